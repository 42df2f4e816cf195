/* observe_api.c -- the observability search from a C program, through the shared
 * library alone: a night, the constraints, windows into a caller's array that is too
 * small for all of them, a context shared by several targets, and the refusals; and a
 * year of them, observeSeason, against the hours tolvar::season gives for the same
 * targets, its stop test and its refusals. */
#include <math.h>
#include <stdio.h>

#include "events.h"
#include "night.h"
#include "observe.h"
#include "radians.h"

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

/* Four targets of 2024, as tolvar::season took them: {name ra dec} in hours and
 * degrees (numbers that its sexagesimal reading and C read alike), and the hours it gave
 * for each month (its best_month after them), first with the default constraints and
 * places of date, then with -epoch J2000 -moonsep 30 -dark nautical. They are compared
 * within 0.001 hour: the edges of the darkness and of the Moon's constraint are found to
 * the crossing search's 0.05 second, two a night for 31 nights. */
#define TARGETS 4
static const double raHours[TARGETS] = {18.625, 5.5, 12, 2.5};
static const double decDegrees[TARGETS] = {38.75, -5.375, -70, 80};
static const double seasonDefault[TARGETS][OBSERVE_MONTHS + 1] = {
    {3.8878761657741339, 41.805640603568818, 88.267677598595597, 124.4422501354085,
     172.27108627001448, 193.74107985185253, 207.07494576672718, 178.0510610747337,
     133.75380291508304, 96.261319370600901, 44.453262559241715, 2.3002168173922435, 7},
    {189.86098343233269, 114.50038708209992, 49.840519404477547, 0.96411837160587321, 0, 0, 0,
     3.7657924174600179, 58.256307038532377, 132.97048217746948, 189.78379583391873,
     204.18051771958662, 12},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {204.21818401045269, 122.76706845581531, 58.677316735651765, 2.8664397990703585,
     0.060193797813521494, 31.441292323933705, 102.385921119584, 179.85217537687888,
     246.31656833012897, 307.94377869771591, 314.50784508777986, 275.32156095590858, 11},
};
static const double seasonMoon[TARGETS][OBSERVE_MONTHS + 1] = {
    {11.048813270595339, 55.177484429478653, 102.67067878067493, 139.45037251849971,
     189.71377457439903, 226.40537089056437, 236.09342541416487, 194.8679793772433,
     148.70164207153846, 111.35323024928567, 59.41215910070472, 8.3139668854077673, 7},
    {197.92472861727072, 128.88106699446837, 65.314573149879777, 5.1909668725728988, 0, 0, 0,
     10.105871472226248, 72.214947154786842, 147.04859107871852, 194.98644557171406,
     204.24523016916388, 12},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {221.35515990442698, 138.37956048720412, 75.468135159942875, 9.6430435731013606,
     3.6714792184697256, 48.766990640362096, 119.45013758182527, 194.9341932237148,
     259.592958623502, 333.21054209225701, 337.25456705358289, 292.67574275712172, 11},
};

/* Arguments observeSeason refuses, writing nothing: constraints 0 the defaults, 1 none,
 * 2 a step of 0. */
struct Refusal {
    const char* what;
    int count, noRa, badDec, noHours;
    double epoch;
    int year, constraints;
};
static const struct Refusal refusals[] = {
    {"a negative count", -1, 0, 0, 0, NAN, 2024, 0},
    {"no right ascensions", TARGETS, 1, 0, 0, NAN, 2024, 0},
    {"no room for the hours", TARGETS, 0, 0, 1, NAN, 2024, 0},
    {"a declination past the pole", TARGETS, 0, 1, 0, NAN, 2024, 0},
    {"the year 1899", TARGETS, 0, 0, 0, NAN, 1899, 0},
    {"the year 2100", TARGETS, 0, 0, 0, NAN, 2100, 0},
    {"an infinite epoch", TARGETS, 0, 0, 0, INFINITY, 2024, 0},
    {"an epoch a million years on", TARGETS, 0, 0, 0, 1e6, 2024, 0},
    {"no constraints", TARGETS, 0, 0, 0, NAN, 2024, 1},
    {"a step of 0", TARGETS, 0, 0, 0, NAN, 2024, 2},
};

/* A stop test that asks to stop at its calls-th call. */
struct StopAfter {
    int calls;
    int made;
};

static int stopAfter(void* data)
{
    struct StopAfter* s = (struct StopAfter*)data;
    return ++s->made >= s->calls;
}

static void checkSeason(const double expected[TARGETS][OBSERVE_MONTHS + 1], const double* hours,
                        const int* best, const char* what)
{
    int i, m, same = 1;
    for (i = 0; i < TARGETS; i++) {
        for (m = 0; m < OBSERVE_MONTHS; m++)
            same = same && fabs(hours[i * OBSERVE_MONTHS + m] - expected[i][m]) < 1e-3;
        same = same && best[i] == (int)expected[i][OBSERVE_MONTHS];
    }
    check(same, what);
}

static void season(void)
{
    OBSERVE_CONSTRAINTS constraints, moon, bad;
    RADIANS ra[TARGETS], dec[TARGETS], badDec[TARGETS];
    double hours[TARGETS * OBSERVE_MONTHS];
    int best[TARGETS];
    struct StopAfter stop = {1000, 0};
    int i, untouched;

    for (i = 0; i < TARGETS; i++) {
        /* As the command converts them. */
        ra[i] = raHours[i] / 24 * twoPi;
        dec[i] = decDegrees[i] / 360 * twoPi;
        badDec[i] = dec[i];
    }
    observeConstraintsDefault(&constraints);
    check(observeSeason(TARGETS, ra, dec, NAN, 2024, &constraints, hours, best, NULL, NULL) == 0,
          "observeSeason");
    checkSeason(seasonDefault, hours, best, "the season of the defaults, as tolvar::season");
    moon = constraints;
    moon.moonSeparation = 30;
    moon.sunBelow = -12;
    check(observeSeason(TARGETS, ra, dec, 2000.0, 2024, &moon, hours, best, stopAfter, &stop) == 0,
          "observeSeason with a stop test that never stops it in time");
    checkSeason(seasonMoon, hours, best, "the season with the Moon, as tolvar::season");
    /* The Moon's constraint costs 388 samples a night, for each target and the night's
     * own track: 5 x 366 x 388 = 710,040 samples, a call every 65,536. */
    check(stop.made == 10, "the stop test called every 65,536 samples");

    stop.calls = 2;
    stop.made = 0;
    check(observeSeason(TARGETS, ra, dec, 2000.0, 2024, &moon, hours, NULL, stopAfter, &stop) == 1,
          "stopped by its test");
    check(stop.made == 2, "no call after the one that stops");
    check(observeSeason(0, NULL, NULL, NAN, 2024, &constraints, NULL, NULL, NULL, NULL) == 0,
          "no targets");

    /* Refusals write nothing. */
    bad = constraints;
    bad.step = 0;
    badDec[1] = 1.6;
    for (i = 0; i < (int)(sizeof refusals / sizeof refusals[0]); i++) {
        const struct Refusal* r = &refusals[i];
        int k;
        for (k = 0; k < TARGETS * OBSERVE_MONTHS; k++)
            hours[k] = -1;
        best[0] = -1;
        untouched = observeSeason(r->count, r->noRa ? NULL : ra, r->badDec ? badDec : dec, r->epoch,
                                  r->year,
                                  r->constraints == 0   ? &constraints
                                  : r->constraints == 1 ? NULL
                                                        : &bad,
                                  r->noHours ? NULL : hours, best, NULL, NULL) == -1;
        for (k = 0; k < TARGETS * OBSERVE_MONTHS; k++)
            untouched = untouched && hours[k] == -1;
        check(untouched && best[0] == -1, r->what);
    }
}

int main(void)
{
    NIGHT night;
    OBSERVE_CONSTRAINTS constraints;
    OBSERVE_WINDOW windows[2];
    OBSERVE_SUMMARY summary;
    OBSERVE_NIGHT* context;
    /* A target the Moon passes 1.5 degrees south of in the night of 2024-12-14, kept
     * 2.5 degrees from it: one window before the Moon comes by, one after. */
    const double ra = (5 + 27.0 / 60 + 53.0 / 3600) / 24 * 2 * 3.141592653589793;
    const double dec = 29.6 / 180 * 3.141592653589793;
    double sentinel = -1;
    int count;

    check(nightOfDate(2024, 12, 14, &night) == 0, "nightOfDate");
    check(observeConstraintsDefault(&constraints) == 0, "observeConstraintsDefault");
    check(fabs(constraints.altitude - eventsAltitudeOfAirmass(2.0)) < 1e-12 &&
              constraints.sunBelow == -18 && constraints.moonSeparation == 0 &&
              isnan(constraints.sky) && constraints.step == 300,
          "the default constraints");
    constraints.moonSeparation = 2.5;

    count = observeWindows(&night, ra, dec, &constraints, NULL, 0, NULL);
    check(count == 2, "two windows counted with no room");
    windows[1].start = windows[1].end = sentinel;
    count = observeWindows(&night, ra, dec, &constraints, windows, 1, &summary);
    check(count == 2, "the count needed, with room for one");
    check(windows[0].start >= night.astronomicalDusk && windows[0].start < windows[0].end,
          "the first window written");
    check(windows[1].start == sentinel && windows[1].end == sentinel,
          "nothing written past the room given");
    check(summary.hours > 0 && summary.bestAirmass >= 1 && summary.moonSeparation >= 2.499,
          "the summary");

    context = observeNightNew(&night, &constraints);
    check(context != NULL, "observeNightNew");
    count = observeNightWindows(context, ra, dec, windows, 2, NULL);
    check(count == 2 && windows[0].end < windows[1].start, "both windows, in order");
    count = observeNightWindows(context, 0.0, -1.2, windows, 2, &summary);
    check(count == 0 && summary.hours == 0 && isnan(summary.best), "a target that never rises");
    check(observeNightWindows(context, ra, 2.0, windows, 2, NULL) == -1,
          "a declination past the pole");
    check(observeNightWindows(NULL, ra, dec, windows, 2, NULL) == -1, "no context");
    observeNightFree(context);
    observeNightFree(NULL);

    constraints.step = 0;
    check(observeNightNew(&night, &constraints) == NULL, "a step of 0 refused");
    check(observeWindows(&night, ra, dec, &constraints, windows, 2, NULL) == -1,
          "refused in one call too");

    season();

    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
