/* batch_api.c -- the batched routines (batch.h) from a C program, through the shared
 * library: each against the routine it batches, element by element and bit for bit, and
 * against the Tcl commands of the same library in an interpreter (tolvar::observable,
 * events and table with -epoch J2000); one thread against eight, bit for bit; buffers a
 * record too small, which must stay untouched while the count needed comes back; the
 * refusals, each with its problem code and index; no elements at all; and the space
 * motion against ERFA's eraPmsafe called here.
 *
 * usage: batch_api LIBRARY */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <erfa.h>
#include <erfam.h>
#include <tcl.h>

#include "batch.h"
#include "events.h"
#include "night.h"
#include "observe.h"
#include "precess.h"
#include "site.h"

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

/* A byte that fills every output before a call that must write nothing. */
#define FILL 0xA5

static int untouched(const void* buffer, size_t bytes)
{
    const unsigned char* p = (const unsigned char*)buffer;
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != FILL)
            return 0;
    return 1;
}

/* The targets: a grid over the sky, places of date (or J2000 with epoch 2000), radians
 * from hours and degrees as batch.h says the Tcl commands convert them. */
#define TARGETS 240
static double raHours[TARGETS], decDegrees[TARGETS], ra[TARGETS], dec[TARGETS];

static void makeTargets(void)
{
    for (int i = 0; i < TARGETS; ++i) {
        raHours[i] = (i * 7 % 96) * 0.25;
        decDegrees[i] = -88.5 + (i * 37 % 178);
        ra[i] = raHours[i] / 24 * (2 * 3.141592653589793);
        dec[i] = decDegrees[i] / 360 * (2 * 3.141592653589793);
    }
}

static BATCH_TARGETS targetsOf(double epoch)
{
    BATCH_TARGETS t;
    memset(&t, 0, sizeof t);
    t.ra = ra;
    t.dec = dec;
    t.epoch = epoch;
    return t;
}

/* A site with a horizon mask that hides much of the south and the east. */
static void maskedSite(TOLVAR_SITE* site)
{
    siteGet(siteFind("paranal"), site);
    const SITE_MASK_POINT mask[] = {{0, 5}, {60, 35}, {120, 20}, {180, 40}, {270, 10}};
    site->maskCount = 5;
    memcpy(site->mask, mask, sizeof mask);
}

/* --- The observability windows -------------------------------------------------- */

/* batchObservable at a site (NULL: the fixed one) against observeNightWindows, target by
 * target, for places of date; threads 1 and 8 alike. */
static void observableMatches(const TOLVAR_SITE* site, const NIGHT* night,
                              const OBSERVE_CONSTRAINTS* c, const char* what)
{
    char label[160];
    BATCH_TARGETS t = targetsOf(NAN);
    BATCH_PROBLEM problem;
    const long long total =
        batchObservable(site, night, c, TARGETS, &t, 1, NULL, NULL, NULL, 0, &problem);
    snprintf(label, sizeof label, "%s: the count of windows", what);
    check(total > 0, label);
    if (total <= 0)
        return;
    OBSERVE_SUMMARY* s1 = malloc(TARGETS * sizeof *s1);
    OBSERVE_SUMMARY* s8 = malloc(TARGETS * sizeof *s8);
    long long off1[TARGETS + 1], off8[TARGETS + 1];
    OBSERVE_WINDOW* w1 = malloc((size_t)total * sizeof *w1);
    OBSERVE_WINDOW* w8 = malloc((size_t)total * sizeof *w8);
    check(batchObservable(site, night, c, TARGETS, &t, 1, s1, off1, w1, total, &problem) == total &&
              problem.code == BATCH_OK,
          "observable, one thread");
    check(batchObservable(site, night, c, TARGETS, &t, 8, s8, off8, w8, total, NULL) == total,
          "observable, eight threads");
    snprintf(label, sizeof label, "%s: eight threads give one thread's bits", what);
    check(memcmp(s1, s8, TARGETS * sizeof *s1) == 0 && memcmp(off1, off8, sizeof off1) == 0 &&
              memcmp(w1, w8, (size_t)total * sizeof *w1) == 0,
          label);
    /* More threads than targets, and more than BATCH_MAX_THREADS: the same bits. */
    check(batchObservable(site, night, c, TARGETS, &t, 1000, s8, off8, w8, total, NULL) == total &&
              memcmp(s1, s8, TARGETS * sizeof *s1) == 0 &&
              memcmp(w1, w8, (size_t)total * sizeof *w1) == 0,
          "observable on 1000 threads asked: one thread's bits");
    OBSERVE_NIGHT* context =
        site == NULL ? observeNightNew(night, c) : observeNightNewAtSite(site, night, c);
    int same = context != NULL && off1[0] == 0 && off1[TARGETS] == total;
    for (int i = 0; i < TARGETS && same; ++i) {
        OBSERVE_WINDOW w[64];
        OBSERVE_SUMMARY s;
        const int n = observeNightWindows(context, ra[i], dec[i], w, 64, &s);
        same = n == off1[i + 1] - off1[i] && memcmp(&s, &s1[i], sizeof s) == 0 &&
               (n == 0 || memcmp(w, w1 + off1[i], (size_t)n * sizeof *w) == 0);
    }
    observeNightFree(context);
    snprintf(label, sizeof label, "%s: each target's observeNightWindows, bit for bit", what);
    check(same, label);

    /* A window too few: the count comes back, nothing is written. */
    memset(s8, FILL, TARGETS * sizeof *s8);
    memset(off8, FILL, sizeof off8);
    memset(w8, FILL, (size_t)total * sizeof *w8);
    check(batchObservable(site, night, c, TARGETS, &t, 8, s8, off8, w8, total - 1, &problem) ==
                  total &&
              untouched(s8, TARGETS * sizeof *s8) && untouched(off8, sizeof off8) &&
              untouched(w8, (size_t)total * sizeof *w8),
          "observable: a window too few writes nothing and gives the count");
    free(s1);
    free(s8);
    free(w1);
    free(w8);
}

/* --- The Tcl commands, for places of J2000 ---------------------------------------- */

static Tcl_Interp* interp;

static Tcl_Obj* eval(const char* script)
{
    if (Tcl_Eval(interp, script) != TCL_OK) {
        printf("FAIL: %s: %s\n", script, Tcl_GetStringResult(interp));
        failures++;
        return NULL;
    }
    return Tcl_GetObjResult(interp);
}

/* A dict's value as a double, NAN for "" (none). */
static double dictNumber(Tcl_Obj* dict, const char* key)
{
    Tcl_Obj* value = NULL;
    double number;
    Tcl_DictObjGet(NULL, dict, Tcl_NewStringObj(key, -1), &value);
    if (value == NULL || Tcl_GetCharLength(value) == 0 ||
        Tcl_GetDoubleFromObj(NULL, value, &number) != TCL_OK)
        return NAN;
    return number;
}

/* An instant as the commands give it: rounded to the nearest second, NAN kept. */
static double rounded(double secs)
{
    return isnan(secs) ? NAN : floor(secs + 0.5);
}

static int sameNumber(double a, double b)
{
    return (isnan(a) && isnan(b)) || a == b;
}

/* Whether tolvar::observable's records (in the order given) hold the batch's values: the
 * numbers to the bit, the instants as the command rounds them. */
static int recordsMatch(Tcl_Obj* records, int n, const OBSERVE_SUMMARY* summaries,
                        const long long* offsets, const OBSERVE_WINDOW* windows)
{
    int same = records != NULL;
    for (int i = 0; i < n && same; ++i) {
        Tcl_Obj *record, *windowList = NULL;
        int count = 0;
        Tcl_ListObjIndex(NULL, records, i, &record);
        const OBSERVE_SUMMARY* s = &summaries[i];
        same = dictNumber(record, "hours") == s->hours &&
               sameNumber(dictNumber(record, "best"), rounded(s->best)) &&
               sameNumber(dictNumber(record, "best_airmass"), s->bestAirmass) &&
               sameNumber(dictNumber(record, "moon_separation"), s->moonSeparation) &&
               sameNumber(dictNumber(record, "sky"), s->sky);
        Tcl_DictObjGet(NULL, record, Tcl_NewStringObj("windows", -1), &windowList);
        Tcl_ListObjLength(NULL, windowList, &count);
        same = same && count == offsets[i + 1] - offsets[i];
        for (int k = 0; k < count && same; ++k) {
            Tcl_Obj *pair, *start, *end;
            double a, b;
            Tcl_ListObjIndex(NULL, windowList, k, &pair);
            Tcl_ListObjIndex(NULL, pair, 0, &start);
            Tcl_ListObjIndex(NULL, pair, 1, &end);
            Tcl_GetDoubleFromObj(NULL, start, &a);
            Tcl_GetDoubleFromObj(NULL, end, &b);
            same = a == rounded(windows[offsets[i] + k].start) &&
                   b == rounded(windows[offsets[i] + k].end);
        }
    }
    return same;
}

/* tolvar::observable, events and table with -epoch J2000 against the batch at the
 * default site (-site default is the fixed site's values; without -site the same). */
static void tclMatches(const NIGHT* night)
{
    const int n = 40;
    BATCH_TARGETS t = targetsOf(2000.0);
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    c.moonSeparation = 25;
    OBSERVE_SUMMARY summaries[40];
    long long offsets[41];
    OBSERVE_WINDOW windows[400];
    const long long total =
        batchObservable(NULL, night, &c, n, &t, 4, summaries, offsets, windows, 400, NULL);
    check(total > 0 && total <= 400, "observable of J2000 places");

    Tcl_Obj* list = Tcl_NewListObj(0, NULL);
    Tcl_IncrRefCount(list);
    for (int i = 0; i < n; ++i) {
        Tcl_Obj* triple[3] = {Tcl_NewIntObj(i), Tcl_NewDoubleObj(raHours[i]),
                              Tcl_NewDoubleObj(decDegrees[i])};
        Tcl_ListObjAppendElement(NULL, list, Tcl_NewListObj(3, triple));
    }
    Tcl_SetVar2Ex(interp, "targets", NULL, list, 0);
    Tcl_DecrRefCount(list);
    char script[256];
    snprintf(script, sizeof script,
             "tolvar::observable $targets -date %04d-%02d-%02d -epoch J2000 -moonsep 25",
             night->year, night->month, night->day);
    check(recordsMatch(eval(script), n, summaries, offsets, windows),
          "observable: tolvar::observable -epoch J2000's values, bit for bit");
    int same;

    TARGET_EVENTS events[40];
    check(batchEvents(NULL, night, 12.5, n, &t, 3, events, n, NULL) == n, "events of J2000");
    same = 1;
    for (int i = 0; i < n && same; ++i) {
        snprintf(script, sizeof script,
                 "tolvar::events %.17g %.17g -date %04d-%02d-%02d -epoch J2000 -altitude 12.5",
                 raHours[i], decDegrees[i], night->year, night->month, night->day);
        Tcl_Obj* d = eval(script);
        same = d != NULL && sameNumber(dictNumber(d, "rise"), rounded(events[i].rise)) &&
               sameNumber(dictNumber(d, "transit"), rounded(events[i].transit)) &&
               sameNumber(dictNumber(d, "set"), rounded(events[i].set)) &&
               dictNumber(d, "max_altitude") == events[i].maxAltitude &&
               dictNumber(d, "hours") == events[i].hours &&
               dictNumber(d, "circumpolar") == events[i].circumpolar &&
               dictNumber(d, "never_up") == events[i].neverUp;
    }
    check(same, "events: tolvar::events -epoch J2000's values, bit for bit");

    /* A table of 25 rows, 0 to 12 hours by 0.5, and one row of each target. */
    const long long at = night->start + 3600;
    double ahead[25];
    for (int k = 0; k < 25; ++k)
        ahead[k] = k == 0 ? 0 : ahead[k - 1] + 0.5;
    BATCH_ROW rows[25];
    check(batchTableInstants(NULL, &t, at, 25, ahead, 8, rows, 25, NULL) == 25, "table rows");
    snprintf(script, sizeof script, "tolvar::table 0 12 0.5 %.17g %.17g -at %lld -epoch J2000",
             raHours[0], decDegrees[0], at);
    Tcl_Obj* table = eval(script);
    static const char* const names[] = {"time",
                                        "ut",
                                        "lst",
                                        "ha",
                                        "airmass",
                                        "zd",
                                        "alt",
                                        "az",
                                        "sky",
                                        "moon_alt",
                                        "moon_fraction",
                                        "moon_separation",
                                        "moon_illumination",
                                        "sun_alt",
                                        "sky_total"};
    int rowCount = 0;
    same = table != NULL && Tcl_ListObjLength(NULL, table, &rowCount) == TCL_OK && rowCount == 25;
    for (int k = 0; k < 25 && same; ++k) {
        Tcl_Obj* row;
        Tcl_ListObjIndex(NULL, table, k, &row);
        const BATCH_ROW* r = &rows[k];
        const double values[] = {r->time,
                                 r->ut,
                                 r->lst,
                                 r->ha,
                                 r->airmass,
                                 r->zenithDistance,
                                 r->altitude,
                                 r->azimuth,
                                 r->sky,
                                 r->moonAltitude,
                                 r->moonFraction,
                                 r->moonSeparation,
                                 r->moonIllumination,
                                 r->sunAltitude,
                                 r->skyTotal};
        for (size_t v = 0; v < sizeof values / sizeof values[0]; ++v)
            same = same && sameNumber(dictNumber(row, names[v]), values[v]);
        static const char* const twilights[] = {"day", "civil", "nautical", "astronomical",
                                                "night"};
        Tcl_Obj *twilight = NULL, *mark = NULL;
        Tcl_DictObjGet(NULL, row, Tcl_NewStringObj("twilight", -1), &twilight);
        Tcl_DictObjGet(NULL, row, Tcl_NewStringObj("mark", -1), &mark);
        same = same && r->twilight >= 0 &&
               strcmp(Tcl_GetString(twilight), twilights[r->twilight]) == 0 &&
               strcmp(Tcl_GetString(mark), r->mark ? "yes" : "no") == 0;
    }
    check(same, "table: tolvar::table -epoch J2000's rows, bit for bit");

    BATCH_ROW one[40];
    check(batchTableTargets(NULL, at, 1.5, n, &t, 8, one, n, NULL) == n, "table of targets");
    same = 1;
    for (int i = 0; i < n && same; ++i) {
        BATCH_TARGETS single = t;
        single.ra = &ra[i];
        single.dec = &dec[i];
        const double a = 1.5;
        BATCH_ROW r;
        same = batchTableInstants(NULL, &single, at, 1, &a, 1, &r, 1, NULL) == 1 &&
               memcmp(&r, &one[i], sizeof r) == 0;
        snprintf(script, sizeof script,
                 "lindex [tolvar::table 1.5 1.5 1 %.17g %.17g -at %lld -epoch J2000] 0", raHours[i],
                 decDegrees[i], at);
        Tcl_Obj* row = eval(script);
        same = same && row != NULL && dictNumber(row, "az") == r.azimuth &&
               dictNumber(row, "airmass") == r.airmass &&
               sameNumber(dictNumber(row, "sky_total"), r.skyTotal);
    }
    check(same, "table of targets: each target's one row, and tolvar::table's");
}

/* Moving targets of a list {name ra dec pmra pmdec epoch parallax rv}, J2000:
 * tolvar::observable's and tolvar::season's values against the batch's with the same
 * motion in its arrays. */
static void tclMotionMatches(const NIGHT* night)
{
    enum { N = 24 };
    double pmRa[N], pmDec[N], pmEpoch[N], parallax[N], rv[N];
    Tcl_Obj* list = Tcl_NewListObj(0, NULL);
    Tcl_IncrRefCount(list);
    for (int i = 0; i < N; ++i) {
        /* Motions up to some 40 arcseconds a year, some of them none. */
        pmRa[i] = i % 5 == 0 ? 0 : (i * 7919 % 80001) - 40000.5;
        pmDec[i] = i % 5 == 0 ? 0 : (i * 6007 % 60001) - 30000.25;
        pmEpoch[i] = i % 3 == 0 ? NAN : 2016.0;
        parallax[i] = i % 4 * 150.5;
        rv[i] = i % 3 * 40.0 - 40;
        Tcl_Obj* fields[8] = {Tcl_NewIntObj(i),
                              Tcl_NewDoubleObj(raHours[i]),
                              Tcl_NewDoubleObj(decDegrees[i]),
                              Tcl_NewDoubleObj(pmRa[i]),
                              Tcl_NewDoubleObj(pmDec[i]),
                              isnan(pmEpoch[i]) ? Tcl_NewObj() : Tcl_NewDoubleObj(pmEpoch[i]),
                              Tcl_NewDoubleObj(parallax[i]),
                              Tcl_NewDoubleObj(rv[i])};
        Tcl_ListObjAppendElement(NULL, list, Tcl_NewListObj(8, fields));
    }
    Tcl_SetVar2Ex(interp, "moving", NULL, list, 0);
    Tcl_DecrRefCount(list);
    BATCH_TARGETS t = targetsOf(2000.0);
    t.pmRa = pmRa;
    t.pmDec = pmDec;
    t.pmEpoch = pmEpoch;
    t.parallax = parallax;
    t.radialVelocity = rv;

    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    OBSERVE_SUMMARY summaries[N];
    long long offsets[N + 1];
    OBSERVE_WINDOW windows[200];
    check(batchObservable(NULL, night, &c, N, &t, 3, summaries, offsets, windows, 200, NULL) > 0,
          "observable of moving targets");
    char script[200];
    snprintf(script, sizeof script, "tolvar::observable $moving -date %04d-%02d-%02d -epoch J2000",
             night->year, night->month, night->day);
    check(recordsMatch(eval(script), N, summaries, offsets, windows),
          "motion: tolvar::observable's values for a moving target list, bit for bit");

    double hours[N * OBSERVE_MONTHS];
    int best[N];
    check(batchSeason(NULL, 2027, &c, N, &t, 4, hours, best, N, NULL, NULL, NULL) == N,
          "season of moving targets");
    Tcl_Obj* records = eval("tolvar::season $moving -year 2027 -epoch J2000");
    int same = records != NULL;
    for (int i = 0; i < N && same; ++i) {
        Tcl_Obj *record, *monthly = NULL;
        Tcl_ListObjIndex(NULL, records, i, &record);
        Tcl_DictObjGet(NULL, record, Tcl_NewStringObj("hours", -1), &monthly);
        for (int m = 0; m < OBSERVE_MONTHS && same; ++m) {
            Tcl_Obj* value;
            double h;
            Tcl_ListObjIndex(NULL, monthly, m, &value);
            same = Tcl_GetDoubleFromObj(NULL, value, &h) == TCL_OK &&
                   h == hours[i * OBSERVE_MONTHS + m];
        }
        same = same && sameNumber(dictNumber(record, "best_month"), best[i] ? best[i] : NAN);
    }
    check(same, "motion: tolvar::season's hours for a moving target list, bit for bit");
}

/* --- Events, nights, seasons ----------------------------------------------------- */

static void eventsMatch(const TOLVAR_SITE* site, const NIGHT* night, const char* what)
{
    char label[160];
    BATCH_TARGETS t = targetsOf(NAN);
    TARGET_EVENTS e1[TARGETS], e8[TARGETS];
    check(batchEvents(site, night, 20, TARGETS, &t, 1, e1, TARGETS, NULL) == TARGETS &&
              batchEvents(site, night, 20, TARGETS, &t, 8, e8, TARGETS, NULL) == TARGETS,
          "events");
    int same = memcmp(e1, e8, sizeof e1) == 0;
    snprintf(label, sizeof label, "%s: eight threads give one thread's bits", what);
    check(same, label);
    for (int i = 0; i < TARGETS && same; ++i) {
        TARGET_EVENTS e;
        const STATUS status = site == NULL
                                  ? eventsOfTarget(night, ra[i], dec[i], 20, &e)
                                  : eventsOfTargetAtSite(site, night, ra[i], dec[i], 20, &e);
        same = status == 0 && memcmp(&e, &e1[i], sizeof e) == 0;
    }
    snprintf(label, sizeof label, "%s: each target's events, bit for bit", what);
    check(same, label);
    memset(e8, FILL, sizeof e8);
    check(batchEvents(site, night, 20, TARGETS, &t, 8, e8, TARGETS - 1, NULL) == TARGETS &&
              untouched(e8, sizeof e8),
          "events: a record too few writes nothing and gives the count");
}

/* Whether two nights hold the same values, field by field (the record has padding). */
static int sameNight(const NIGHT* a, const NIGHT* b)
{
    const double x[] = {a->sunset,       a->sunrise,      a->civilDusk,        a->civilDawn,
                        a->nauticalDusk, a->nauticalDawn, a->astronomicalDusk, a->astronomicalDawn,
                        a->moonrise,     a->moonset,      a->moonIllumination, a->darkHours};
    const double y[] = {b->sunset,       b->sunrise,      b->civilDusk,        b->civilDawn,
                        b->nauticalDusk, b->nauticalDawn, b->astronomicalDusk, b->astronomicalDawn,
                        b->moonrise,     b->moonset,      b->moonIllumination, b->darkHours};
    return a->start == b->start && a->end == b->end && a->year == b->year && a->month == b->month &&
           a->day == b->day && memcmp(x, y, sizeof x) == 0;
}

static int sameNights(const NIGHT* a, const NIGHT* b, int count)
{
    for (int k = 0; k < count; ++k)
        if (!sameNight(&a[k], &b[k]))
            return 0;
    return 1;
}

static void nightsMatch(void)
{
    enum { DATES = 60 };
    int year[DATES], month[DATES], day[DATES];
    long long secs[DATES];
    for (int k = 0; k < DATES; ++k) {
        year[k] = 1990 + k;
        month[k] = 1 + k % 12;
        day[k] = 1 + k * 5 % 28;
        secs[k] = 631152000LL + (long long)k * 86400 * 211 + k * 3607;
    }
    NIGHT n1[DATES], n8[DATES];
    NIGHT_STATES s1[DATES], s8[DATES];
    check(batchNightsOfDates(NULL, DATES, year, month, day, 1, n1, s1, DATES, NULL) == DATES &&
              batchNightsOfDates(NULL, DATES, year, month, day, 8, n8, s8, DATES, NULL) == DATES &&
              sameNights(n1, n8, DATES) && memcmp(s1, s8, sizeof s1) == 0,
          "nights of dates: eight threads give one thread's bits");
    int same = 1;
    for (int k = 0; k < DATES && same; ++k) {
        NIGHT n;
        same = nightOfDate(year[k], month[k], day[k], &n) == 0 && sameNight(&n, &n1[k]);
    }
    check(same, "nights of dates: nightOfDate's, bit for bit");

    TOLVAR_SITE site;
    siteGet(siteFind("mauna kea"), &site);
    check(batchNightsAt(&site, DATES, secs, 1, n1, s1, DATES, NULL) == DATES &&
              batchNightsAt(&site, DATES, secs, 8, n8, NULL, DATES, NULL) == DATES &&
              sameNights(n1, n8, DATES),
          "nights at instants: eight threads give one thread's bits");
    same = 1;
    for (int k = 0; k < DATES && same; ++k) {
        NIGHT n;
        NIGHT_STATES s;
        same = nightAtSite(&site, secs[k], &n, &s) == 0 && sameNight(&n, &n1[k]) &&
               memcmp(&s, &s1[k], sizeof s) == 0;
    }
    check(same, "nights at instants: nightAtSite's, bit for bit");

    /* A date that does not exist, at index 7: refused, named, nothing written. */
    day[7] = 30;
    month[7] = 2;
    BATCH_PROBLEM problem;
    memset(n8, FILL, sizeof n8);
    check(batchNightsOfDates(NULL, DATES, year, month, day, 8, n8, NULL, DATES, &problem) ==
                  BATCH_ERROR_ARGUMENT &&
              problem.code == BATCH_BAD_DATE && problem.index == 7 && untouched(n8, sizeof n8),
          "nights: 30 February refused at its index, nothing written");
    check(
        batchNightsOfDates(NULL, DATES, year, month, day, 8, n8, NULL, DATES - 1, NULL) == DATES &&
            untouched(n8, sizeof n8),
        "nights: a record too few writes nothing and gives the count");
}

/* A stop test that stops at once. */
static int stopAtOnce(void* data)
{
    ++*(int*)data;
    return 1;
}

/* batchSeason on 1, 5, 16 and 40 threads (a month a thread and more), at the fixed site
 * and at a site with a mask and a Moon and sky constraint, against observeSeason and
 * observeSeasonAtSite, bit for bit. */
static void seasonMatches(const TOLVAR_SITE* masked, const OBSERVE_CONSTRAINTS* moonSky)
{
    enum { N = 12 };
    BATCH_TARGETS t = targetsOf(2000.0);
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    double hours[N * OBSERVE_MONTHS], h[N * OBSERVE_MONTHS];
    int best[N], b[N];
    const int threadCounts[] = {1, 5, 16, 40};
    for (int pass = 0; pass < 2; ++pass) {
        const TOLVAR_SITE* site = pass == 0 ? NULL : masked;
        const OBSERVE_CONSTRAINTS* constraints = pass == 0 ? &c : moonSky;
        check((pass == 0 ? observeSeason(N, ra, dec, 2000.0, 2025, constraints, h, b, NULL, NULL)
                         : observeSeasonAtSite(site, N, ra, dec, 2000.0, 2025, constraints, h, b,
                                               NULL, NULL)) == 0,
              "observeSeason");
        double sum = 0;
        for (int k = 0; k < N * OBSERVE_MONTHS; ++k)
            sum += h[k];
        check(sum > 1000, "the season's targets have hours");
        for (size_t k = 0; k < sizeof threadCounts / sizeof threadCounts[0]; ++k) {
            char label[120];
            snprintf(label, sizeof label,
                     "season%s on %d threads: observeSeason's sums, bit for bit",
                     pass == 0 ? "" : " at a masked site", threadCounts[k]);
            check(batchSeason(site, 2025, constraints, N, &t, threadCounts[k], hours, best, N, NULL,
                              NULL, NULL) == N &&
                      memcmp(h, hours, sizeof h) == 0 && memcmp(b, best, sizeof b) == 0,
                  label);
        }
    }
    memset(hours, FILL, sizeof hours);
    check(batchSeason(NULL, 2025, &c, N, &t, 2, hours, NULL, N - 1, NULL, NULL, NULL) == N &&
              untouched(hours, sizeof hours),
          "season: a target too few writes nothing and gives the count");
    int calls = 0;
    BATCH_PROBLEM problem;
    check(batchSeason(masked, 2025, moonSky, N, &t, 3, hours, best, N, stopAtOnce, &calls,
                      &problem) == BATCH_ERROR_STOPPED &&
              problem.code == BATCH_STOPPED && calls >= 1 && untouched(hours, sizeof hours),
          "season: stopped by its stop test, nothing written");
}

/* --- Space motion ---------------------------------------------------------------- */

/* Barnard's star from Gaia DR3 (ICRS at J2016.0): its events in a night of 2030 are
 * those of the place eraPmsafe carries to the night's midnight, precessed from J2000. */
static void motionMatches(const NIGHT* night)
{
    const double r0 = 269.44850252543 * ERFA_DD2R, d0 = 4.73942005111 * ERFA_DD2R;
    const double pmRa = -801.551, pmDec = 10362.394, parallax = 546.9759, rv = -110.353;
    const double epoch = 2016.0;
    BATCH_TARGETS t;
    memset(&t, 0, sizeof t);
    t.ra = &r0;
    t.dec = &d0;
    t.epoch = 2000.0;
    t.pmRa = &pmRa;
    t.pmDec = &pmDec;
    t.pmEpoch = &epoch;
    t.parallax = &parallax;
    t.radialVelocity = &rv;
    TARGET_EVENTS e;
    check(batchEvents(NULL, night, 30, 1, &t, 1, &e, 1, NULL) == 1, "events of a moving star");

    const double mjd = (double)(night->start + 43200) / 86400 + 40587;
    double a1, b1, r2, d2, pmr2, pmd2, px2, rv2;
    eraEpj2jd(epoch, &a1, &b1);
    const double mas = ERFA_DAS2R / 1000;
    eraPmsafe(r0, d0, pmRa * mas / cos(d0), pmDec * mas, parallax / 1000, rv, a1, b1, 2400000.5,
              mjd, &r2, &d2, &pmr2, &pmd2, &px2, &rv2);
    RADIANS raDate, decDate;
    precessToDate(2000.0, mjd, eraAnp(r2), d2, &raDate, &decDate);
    TARGET_EVENTS expected;
    eventsOfTarget(night, raDate, decDate, 30, &expected);
    check(memcmp(&e, &expected, sizeof e) == 0,
          "motion: the events of eraPmsafe's place of the night, bit for bit");
    /* Fourteen and a half years of 10.4 arcseconds a year, nearly all in declination
     * (eraPmsafe: 150.05 arcseconds north, 11.65 west): the star culminates 0.04168
     * degree higher than the still place, and earlier by 0.774 second of its right
     * ascension and 0.029 of the precession since J2000 of a place 150 arcseconds
     * further north (n sin(ra) tan(dec) over 30 years). */
    TARGET_EVENTS still;
    t.pmRa = t.pmDec = NULL;
    batchEvents(NULL, night, 30, 1, &t, 1, &still, 1, NULL);
    check(fabs(e.maxAltitude - still.maxAltitude - 0.04168) < 0.0002 &&
              fabs(e.transit - still.transit + 0.803) < 0.01,
          "motion: the moving star culminates higher and earlier than the still place");
}

/* --- Refusals -------------------------------------------------------------------- */

static void refusals(const NIGHT* night)
{
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    BATCH_TARGETS t = targetsOf(NAN);
    BATCH_PROBLEM p;
    OBSERVE_SUMMARY s[TARGETS];
    OBSERVE_WINDOW w[16];
    long long offsets[TARGETS + 1];

    /* No targets at all: 0, and the one offset. */
    offsets[0] = 99;
    check(batchObservable(NULL, night, &c, 0, NULL, 8, s, offsets, NULL, 0, &p) == 0 &&
              p.code == BATCH_OK && offsets[0] == 0,
          "observable of no targets");
    check(batchEvents(NULL, night, 0, 0, NULL, 0, NULL, 0, NULL) == 0 &&
              batchTableTargets(NULL, night->start, 0, 0, NULL, 0, NULL, 0, NULL) == 0 &&
              batchTableInstants(NULL, &t, night->start, 0, NULL, 0, NULL, 0, NULL) == 0 &&
              batchNightsAt(NULL, 0, NULL, 0, NULL, NULL, 0, NULL) == 0 &&
              batchSeason(NULL, 2024, &c, 0, NULL, 0, NULL, NULL, 0, NULL, NULL, NULL) == 0,
          "every routine of no elements gives 0");

    struct Case {
        const char* what;
        BATCH_CODE code;
        int index;
    };
    double badDec[TARGETS];
    memcpy(badDec, dec, sizeof badDec);
    badDec[3] = 1.6;
    TOLVAR_SITE badSite;
    siteInit(&badSite);
    badSite.latitude = 91;
    NIGHT other = *night;
    other.start += 3600;
    OBSERVE_CONSTRAINTS badC = c;
    badC.step = 1;
    double pm[TARGETS] = {0};
    pm[5] = 3;
    double pmEpochs[TARGETS];
    for (int i = 0; i < TARGETS; ++i)
        pmEpochs[i] = NAN;
    pmEpochs[9] = 500;

    for (int k = 0; k < 10; ++k) {
        BATCH_TARGETS u = targetsOf(NAN);
        const TOLVAR_SITE* site = NULL;
        const NIGHT* n = night;
        const OBSERVE_CONSTRAINTS* constraints = &c;
        int count = TARGETS, threads = 4;
        struct Case want;
        switch (k) {
        case 0:
            u.dec = badDec;
            want = (struct Case){"a declination beyond a pole", BATCH_BAD_TARGET, 3};
            break;
        case 1:
            site = &badSite;
            want = (struct Case){"a latitude of 91", BATCH_BAD_SITE, -1};
            break;
        case 2:
            n = &other;
            want = (struct Case){"a night an hour late", BATCH_BAD_NIGHT, -1};
            break;
        case 3:
            n = NULL;
            want = (struct Case){"no night", BATCH_NULL_POINTER, -1};
            break;
        case 4:
            constraints = &badC;
            want = (struct Case){"a step of a second", BATCH_BAD_CONSTRAINTS, -1};
            break;
        case 5:
            u.pmDec = pm;
            want = (struct Case){"a motion of places of date", BATCH_BAD_EPOCH, 5};
            break;
        case 6:
            u.epoch = 2000.0;
            u.pmRa = pm;
            u.pmEpoch = pmEpochs;
            want = (struct Case){"a position epoch of 500", BATCH_BAD_MOTION, 9};
            break;
        case 7:
            threads = -1;
            want = (struct Case){"threads -1", BATCH_BAD_THREADS, -1};
            break;
        case 8:
            count = -1;
            want = (struct Case){"count -1", BATCH_BAD_COUNT, -1};
            break;
        default:
            u.ra = NULL;
            want = (struct Case){"no right ascensions", BATCH_NULL_POINTER, -1};
            break;
        }
        memset(s, FILL, sizeof s);
        memset(offsets, FILL, sizeof offsets);
        memset(w, FILL, sizeof w);
        memset(&p, 0, sizeof p);
        const long long r =
            batchObservable(site, n, constraints, count, &u, threads, s, offsets, w, 16, &p);
        char label[400];
        snprintf(label, sizeof label, "observable refuses %s (code %d, index %d: %s)", want.what,
                 (int)p.code, p.index, p.message);
        check(r == BATCH_ERROR_ARGUMENT && p.code == want.code && p.index == want.index &&
                  p.message[0] != '\0' && untouched(s, sizeof s) &&
                  untouched(offsets, sizeof offsets) && untouched(w, sizeof w),
              label);
    }
    /* A buffer NULL with room is refused; NULL with capacity 0 asks for the count. */
    const long long secs = night->start;
    check(
        batchEvents(NULL, night, 0, TARGETS, &t, 2, NULL, 5, &p) == BATCH_ERROR_ARGUMENT &&
            p.code == BATCH_NULL_POINTER &&
            batchTableTargets(NULL, secs, 0, TARGETS, &t, 2, NULL, 5, &p) == BATCH_ERROR_ARGUMENT &&
            p.code == BATCH_NULL_POINTER &&
            batchNightsAt(NULL, 1, &secs, 1, NULL, NULL, 1, &p) == BATCH_ERROR_ARGUMENT &&
            p.code == BATCH_NULL_POINTER &&
            batchSeason(NULL, 2024, &c, TARGETS, &t, 1, NULL, NULL, 3, NULL, NULL, &p) ==
                BATCH_ERROR_ARGUMENT &&
            p.code == BATCH_NULL_POINTER &&
            batchObservable(NULL, night, &c, TARGETS, &t, 2, NULL, NULL, NULL, 3, &p) ==
                BATCH_ERROR_ARGUMENT &&
            p.code == BATCH_NULL_POINTER,
        "a buffer NULL with room is refused");
    check(batchEvents(NULL, night, 0, TARGETS, &t, 2, NULL, 0, &p) == TARGETS &&
              p.code == BATCH_OK && batchNightsAt(NULL, 1, &secs, 1, NULL, NULL, 0, NULL) == 1 &&
              batchObservable(NULL, night, &c, TARGETS, &t, 2, NULL, NULL, NULL, 0, NULL) > 0,
          "NULL buffers with capacity 0 give the count");
    check(batchEvents(NULL, night, 91, TARGETS, &t, 1, NULL, 0, &p) == BATCH_ERROR_ARGUMENT &&
              p.code == BATCH_BAD_LIMIT,
          "events refuse a limit of 91 degrees");
    const double bad = NAN;
    check(batchTableInstants(NULL, &t, night->start, 1, &bad, 1, NULL, 0, &p) ==
                  BATCH_ERROR_ARGUMENT &&
              p.code == BATCH_BAD_INSTANT && p.index == 0,
          "the table refuses a look-ahead that is not a number");
    check(batchTableTargets(NULL, -3000000000LL, 0, TARGETS, &t, 1, NULL, 0, &p) ==
                  BATCH_ERROR_ARGUMENT &&
              p.code == BATCH_BAD_INSTANT,
          "the table refuses an instant before 1900");
    check(batchSeason(NULL, 2100, &c, TARGETS, &t, 1, NULL, NULL, 0, NULL, NULL, &p) ==
                  BATCH_ERROR_ARGUMENT &&
              p.code == BATCH_BAD_DATE,
          "the season refuses the year 2100");
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: batch_api LIBRARY\n");
        return 2;
    }
    makeTargets();
    NIGHT night, paranalNight;
    TOLVAR_SITE paranal;
    maskedSite(&paranal);
    nightOfDate(2026, 3, 14, &night);
    nightOfDateAtSite(&paranal, 2026, 3, 14, &paranalNight, NULL);

    OBSERVE_CONSTRAINTS plain, moonSky;
    observeConstraintsDefault(&plain);
    observeConstraintsDefault(&moonSky);
    moonSky.moonSeparation = 40;
    moonSky.sky = 20.5;
    moonSky.sunBelow = -12;
    observableMatches(NULL, &night, &plain, "fixed site");
    observableMatches(NULL, &night, &moonSky, "fixed site, Moon and sky");
    observableMatches(&paranal, &paranalNight, &moonSky, "Paranal with a mask");
    eventsMatch(NULL, &night, "events, fixed site");
    eventsMatch(&paranal, &paranalNight, "events, Paranal with a mask");
    nightsMatch();
    seasonMatches(&paranal, &moonSky);
    NIGHT night2030;
    nightOfDate(2030, 6, 20, &night2030);
    motionMatches(&night2030);
    refusals(&night);

    Tcl_FindExecutable(argv[0]);
    interp = Tcl_CreateInterp();
    char script[512];
    snprintf(script, sizeof script, "load {%s} Tolvar", argv[1]);
    if (eval(script) != NULL) {
        tclMatches(&night);
        tclMotionMatches(&night);
    }
    Tcl_DeleteInterp(interp);

    if (failures == 0)
        printf("batch_api: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
