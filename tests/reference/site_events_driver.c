/* site_events_driver.c -- a site's nights through the C routines alone, printed for a
 * reference test to compare (site_reference.py): for every night of a run of local dates,
 * the almanac of nightOfDateAtSite with the state of each event (NIGHT_STATES), and on
 * some of the nights the rise, transit and set of a grid of targets
 * (eventsOfTargetAtSite).
 *
 * usage: site_events_driver SITE YEAR MONTH DAY NIGHTS EVERY < TARGETS
 *   SITE     a name of the site table (siteFind: "Paranal", "hanle", "South Pole"), or a
 *            made-up site LONGITUDE,LATITUDE,ELEVATION,UTCOFFSET (degrees east, degrees
 *            north, metres, hours east of UTC)
 *   YEAR MONTH DAY NIGHTS  the first evening's local date and how many nights follow
 *   EVERY    the targets are computed on every EVERY-th night from the first (0: never)
 *   TARGETS  on standard input, one a line: "RA DEC LIMIT", J2000 right ascension
 *            (hours) and declination (degrees), precessed to each night's middle, and
 *            the altitude limit (degrees)
 *
 * Output, one record a line, numbers of seconds since 1970 UTC with three decimals ("nan"
 * for NAN):
 *   site LONGITUDE LATITUDE ELEVATION UTCOFFSET NAME (the name last: it may hold spaces)
 *   night Y-M-D START END ILLUMINATION DARKHOURS SAME  then ten pairs "VALUE STATE":
 *         sunset sunrise civilDusk civilDawn nauticalDusk nauticalDawn
 *         astronomicalDusk astronomicalDawn moonrise moonset
 *         (SAME: 1 when nightAtSite at the window's middle, or the nearest instant
 *         of the years it serves, gives the same record and states to the bit, else 0)
 *   target INDEX RISE TRANSIT SET MAXALTITUDE CIRCUMPOLAR NEVERUP HOURS
 * Exit status 0; 1 for bad arguments or when a routine refuses a call it should take.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "night.h"
#include "precess.h"
#include "site.h"

#define MAX_TARGETS    4096
#define UNIX_EPOCH_MJD 40587.0
#define DEGREES        (3.14159265358979323846 / 180)
/* The instants the planning serves: 1900-01-01 0 h UTC to before 2100-01-01 0 h UTC. */
#define FIRST_INSTANT (-2208988800LL)
#define LAST_INSTANT  4102444800LL

typedef struct {
    double ra, dec, limit; /* radians, radians, degrees (J2000 place) */
} TARGET;

static TARGET targets[MAX_TARGETS];

/* Days from 1970-01-01 of a Gregorian date, to step from one local date to the next. */
static long long daysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

static void civilFromDays(long long z, int* pYear, int* pMonth, int* pDay)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = (int)(doy - (153 * mp + 2) / 5 + 1);
    const int m = (int)(mp < 10 ? mp + 3 : mp - 9);
    *pYear = (int)(yoe + era * 400 + (m <= 2));
    *pMonth = m;
    *pDay = d;
}

/* The site named by the first argument; 0, or -1 when there is none such. */
static int siteOfArgument(const char* text, TOLVAR_SITE* pSite)
{
    double longitude, latitude, elevation, utcOffset;
    char tail;
    if (sscanf(text, "%lf,%lf,%lf,%lf%c", &longitude, &latitude, &elevation, &utcOffset, &tail) ==
        4) {
        siteInit(pSite);
        snprintf(pSite->name, sizeof pSite->name, "%s", text);
        pSite->longitude = longitude;
        pSite->latitude = latitude;
        pSite->elevation = elevation;
        pSite->utcOffset = utcOffset;
        pSite->zone[0] = '\0';
    } else {
        const int index = siteFind(text);
        if (index < 0 || siteGet(index, pSite) != 0)
            return -1;
    }
    SITE_PROBLEM problem;
    if (siteValidate(pSite, &problem) != 0) {
        fprintf(stderr, "site %s: %s\n", text, problem.message);
        return -1;
    }
    return 0;
}

/* Whether two doubles have the same bits (NAN and all). */
static int sameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

/* Whether two nights and their states are the same to the bit, field by field (the
 * records' padding is not theirs to compare). */
static int sameNight(const NIGHT* a, const NIGHT_STATES* as, const NIGHT* b, const NIGHT_STATES* bs)
{
    return a->start == b->start && a->end == b->end && a->year == b->year && a->month == b->month &&
           a->day == b->day && sameBits(a->sunset, b->sunset) && sameBits(a->sunrise, b->sunrise) &&
           sameBits(a->civilDusk, b->civilDusk) && sameBits(a->civilDawn, b->civilDawn) &&
           sameBits(a->nauticalDusk, b->nauticalDusk) &&
           sameBits(a->nauticalDawn, b->nauticalDawn) &&
           sameBits(a->astronomicalDusk, b->astronomicalDusk) &&
           sameBits(a->astronomicalDawn, b->astronomicalDawn) &&
           sameBits(a->moonrise, b->moonrise) && sameBits(a->moonset, b->moonset) &&
           sameBits(a->moonIllumination, b->moonIllumination) &&
           sameBits(a->darkHours, b->darkHours) && as->sunset == bs->sunset &&
           as->sunrise == bs->sunrise && as->civilDusk == bs->civilDusk &&
           as->civilDawn == bs->civilDawn && as->nauticalDusk == bs->nauticalDusk &&
           as->nauticalDawn == bs->nauticalDawn && as->astronomicalDusk == bs->astronomicalDusk &&
           as->astronomicalDawn == bs->astronomicalDawn && as->moonrise == bs->moonrise &&
           as->moonset == bs->moonset;
}

static void printEvent(double value, int state)
{
    printf(" %.3f %d", value, state);
}

int main(int argc, char** argv)
{
    TOLVAR_SITE site;
    int year, month, day, nights, every;
    if (argc != 7 || siteOfArgument(argv[1], &site) != 0 || sscanf(argv[2], "%d", &year) != 1 ||
        sscanf(argv[3], "%d", &month) != 1 || sscanf(argv[4], "%d", &day) != 1 ||
        sscanf(argv[5], "%d", &nights) != 1 || sscanf(argv[6], "%d", &every) != 1 || nights < 0 ||
        every < 0) {
        fprintf(stderr, "usage: %s SITE YEAR MONTH DAY NIGHTS EVERY < TARGETS\n", argv[0]);
        return 1;
    }
    int count = 0;
    double raHours, decDegrees, limit;
    while (count < MAX_TARGETS && scanf("%lf %lf %lf", &raHours, &decDegrees, &limit) == 3) {
        targets[count].ra = raHours * 15 * DEGREES;
        targets[count].dec = decDegrees * DEGREES;
        targets[count].limit = limit;
        ++count;
    }

    int failed = 0;
    printf("site %.10g %.10g %.10g %.10g %s\n", site.longitude, site.latitude, site.elevation,
           site.utcOffset, site.name);
    const long long first = daysFromCivil(year, month, day);
    for (int k = 0; k < nights; ++k) {
        int y, m, d;
        civilFromDays(first + k, &y, &m, &d);
        NIGHT night, again;
        NIGHT_STATES states, againStates;
        if (nightOfDateAtSite(&site, y, m, d, &night, &states) != 0) {
            fprintf(stderr, "nightOfDateAtSite refused %04d-%02d-%02d\n", y, m, d);
            failed = 1;
            continue;
        }
        /* the window's middle, or its nearest instant that nightAtSite serves (the
         * first and last windows of the years reach a little beyond them) */
        long long probe = night.start + 43200;
        if (probe >= LAST_INSTANT)
            probe = LAST_INSTANT - 1;
        if (probe < FIRST_INSTANT)
            probe = FIRST_INSTANT;
        const int same = nightAtSite(&site, probe, &again, &againStates) == 0 &&
                         sameNight(&night, &states, &again, &againStates);
        printf("night %04d-%02d-%02d %lld %lld %.6f %.6f %d", night.year, night.month, night.day,
               night.start, night.end, night.moonIllumination, night.darkHours, same);
        printEvent(night.sunset, states.sunset);
        printEvent(night.sunrise, states.sunrise);
        printEvent(night.civilDusk, states.civilDusk);
        printEvent(night.civilDawn, states.civilDawn);
        printEvent(night.nauticalDusk, states.nauticalDusk);
        printEvent(night.nauticalDawn, states.nauticalDawn);
        printEvent(night.astronomicalDusk, states.astronomicalDusk);
        printEvent(night.astronomicalDawn, states.astronomicalDawn);
        printEvent(night.moonrise, states.moonrise);
        printEvent(night.moonset, states.moonset);
        printf("\n");
        if (every == 0 || k % every != 0)
            continue;
        const double middle = (double)(night.start + 43200) / 86400 + UNIX_EPOCH_MJD;
        for (int i = 0; i < count; ++i) {
            RADIANS ra, dec;
            TARGET_EVENTS events;
            if (precessToDate(2000.0, middle, targets[i].ra, targets[i].dec, &ra, &dec) != 0 ||
                eventsOfTargetAtSite(&site, &night, ra, dec, targets[i].limit, &events) != 0) {
                fprintf(stderr, "target %d refused on %04d-%02d-%02d\n", i, y, m, d);
                failed = 1;
                continue;
            }
            printf("target %d %.3f %.3f %.3f %.6f %d %d %.6f\n", i, events.rise, events.transit,
                   events.set, events.maxAltitude, events.circumpolar, events.neverUp,
                   events.hours);
        }
    }
    return failed;
}
