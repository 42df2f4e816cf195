/* schedule_api.c -- a night's schedule from a C program, through the shared library
 * alone: blocks in a caller's array, observations into one smaller than their count,
 * the reasons and the summary, the same schedule for the fixed site given as NULL and as
 * the default site, and the refusals. */
#include <math.h>
#include <stdio.h>

#include "night.h"
#include "observe.h"
#include "schedule.h"
#include "site.h"

static int failures = 0;

/* Whether two observations are the same, field by field (the padding aside). */
static int same(const SCHEDULE_OBSERVATION* a, const SCHEDULE_OBSERVATION* b)
{
    return a->block == b->block && a->start == b->start && a->end == b->end && a->slew == b->slew &&
           a->airmassStart == b->airmassStart && a->airmassMiddle == b->airmassMiddle &&
           a->airmassEnd == b->airmassEnd && a->moonSeparation == b->moonSeparation &&
           (a->sky == b->sky || (isnan(a->sky) && isnan(b->sky)));
}

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

#define BLOCKS  6
#define DEGREES (3.14159265358979323846 / 180)

int main(void)
{
    NIGHT night;
    TOLVAR_SITE site;
    SCHEDULE_BLOCK blocks[BLOCKS];
    SCHEDULE_OPTIONS options;
    SCHEDULE_OBSERVATION observations[BLOCKS], two[2];
    SCHEDULE_INTERVAL idle[BLOCKS + 2];
    SCHEDULE_SUMMARY summary, again;
    int reasons[BLOCKS];
    static const char* const names[BLOCKS] = {"f", "e", "d", "c", "b", "a"};
    int i, count, k;
    double observed = 0;

    check(nightOfDate(2026, 3, 15, &night) == 0, "nightOfDate");
    check(scheduleOptionsDefault(&options) == 0, "scheduleOptionsDefault");
    check(options.method == SCHEDULE_DISPATCH && options.slewRate == 0.8 && options.settle == 0 &&
              isnan(options.start) && isnan(options.end) && options.resolution == 300 &&
              options.sunBelow == -18,
          "the default options");
    for (i = 0; i < BLOCKS; ++i) {
        blocks[i].name = names[i];
        blocks[i].ra = (6 + 1.5 * i) * 15 * DEGREES;
        blocks[i].dec = (10 + 7 * i) * DEGREES;
        blocks[i].duration = 3600;
        blocks[i].priority = 1 + i % 3;
        blocks[i].earliest = NAN;
        blocks[i].latest = NAN;
        observeConstraintsDefault(&blocks[i].constraints);
        blocks[i].done = i == 5;
    }
    options.method = SCHEDULE_OPTIMAL;
    count = scheduleNightAtSite(NULL, &night, blocks, BLOCKS, &options, observations, BLOCKS,
                                reasons, idle, BLOCKS + 2, &summary);
    check(count == 5 && summary.placed == 5, "five blocks of an hour placed, one done");
    check(reasons[5] == SCHEDULE_DONE, "the block done");
    for (k = 0; k < count; ++k) {
        const SCHEDULE_OBSERVATION* o = &observations[k];
        check(reasons[o->block] == SCHEDULE_PLACED, "an observation's block placed");
        check(o->end - o->start == 3600, "an observation lasts its block's duration");
        check(o->start == floor(o->start), "starts on a whole second");
        check(k == 0 ? o->slew == 0 : o->slew > 0 && o->start >= observations[k - 1].end + o->slew,
              "slews between observations, none before the first");
        check(o->airmassMiddle >= 1 && o->airmassMiddle <= 2 + 1e-9, "the airmass limit held");
        observed += (o->end - o->start) / 3600;
    }
    check(fabs(summary.observed - observed) < 1e-12, "the hours observed");
    check(summary.darkTime > 9 && summary.darkTime < 10, "the dark time of mid-March");
    check(summary.bound >= summary.weighted && summary.gap >= 0 && summary.gap < 1 &&
              summary.iterations >= 1,
          "optimal's bound and gap");

    /* Room for two: the count of all, the first two written, the rest the same. */
    check(scheduleNightAtSite(NULL, &night, blocks, BLOCKS, &options, two, 2, NULL, NULL, 0,
                              &again) == count,
          "the count with room for two");
    check(same(&two[0], &observations[0]) && same(&two[1], &observations[1]),
          "the first two observations");
    check(again.weighted == summary.weighted, "the same schedule without reasons or idle");

    /* The default site given: the fixed site's schedule to the bit. */
    siteInit(&site);
    check(scheduleNightAtSite(&site, &night, blocks, BLOCKS, &options, two, 2, NULL, NULL, 0,
                              &again) == count &&
              same(&two[0], &observations[0]) && same(&two[1], &observations[1]),
          "the default site as the fixed site");

    /* Refusals: nothing written. */
    k = -7;
    blocks[0].duration = -1;
    check(scheduleNightAtSite(NULL, &night, blocks, BLOCKS, &options, observations, BLOCKS, &k,
                              NULL, 0, NULL) == -1 &&
              k == -7,
          "a negative duration refused");
    blocks[0].duration = 3600;
    blocks[1].priority = 0;
    check(scheduleNightAtSite(NULL, &night, blocks, BLOCKS, &options, NULL, 0, NULL, NULL, 0,
                              NULL) == -1,
          "a priority of 0 refused");
    blocks[1].priority = 1;
    options.slewRate = 0;
    check(scheduleNightAtSite(NULL, &night, blocks, BLOCKS, &options, NULL, 0, NULL, NULL, 0,
                              NULL) == -1,
          "a slew rate of 0 refused");
    options.slewRate = 0.8;
    check(scheduleNightAtSite(NULL, &night, blocks, BLOCKS, &options, NULL, 3, NULL, NULL, 0,
                              NULL) == -1,
          "room without an array refused");
    check(scheduleNightAtSite(NULL, NULL, blocks, BLOCKS, &options, NULL, 0, NULL, NULL, 0, NULL) ==
              -1,
          "no night refused");
    check(
        scheduleNightAtSite(NULL, &night, NULL, 0, &options, NULL, 0, NULL, NULL, 0, &again) == 0 &&
            again.placed == 0 && again.weighted == 0 && again.bound == 0,
        "no blocks: an empty schedule");

    if (failures == 0)
        printf("schedule_api: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
