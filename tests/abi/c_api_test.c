/* c_api_test.c -- the public headers compiled as C99, and a few calls through the
 * shared library, so that a C caller sees the same names and results. */
#include <stdio.h>
#include <string.h>

#include "UvxWorks.h"
#include "radians.h"
#include "otime.h"
#include "coord.h"
#include "hmsutils.h"
#include "moon.h"
#include "bmoon.h"
#include "tolvar.h"
#include "sun.h"
#include "precess.h"
#include "twilight.h"
#include "crossing.h"
#include "night.h"
#include "events.h"
#include "observe.h"
#include "site.h"
#include "batch.h"

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

static double line(double t, void* clientData)
{
    return t - *(const double*)clientData;
}

static double keepValue(double value, const char* leftover)
{
    (void)leftover;
    return value;
}

/* One call of each planning header's routines, through the shared library. */
static int planningRoutines(void)
{
    COORD sun;
    NIGHT night;
    TARGET_EVENTS events;
    CROSSING crossings[2];
    double ra = 0.0, dec = 0.0, mag = 0.0, level = 5.0;
    int ok = sunGeoCoord(61000.0, &sun) == 0 && sunDistance(61000.0) > 0.98;
    ok = ok && precessToDate(2000.0, 51544.5, 1.0, 0.5, &ra, &dec) == 0;
    ok = ok && twilightExcess(-20.0) == 0.0 && !twilightSkyTotal(54.0, 0.0, 0.0, &mag);
    ok = ok && crossingSearch(line, &level, 0.0, 10.0, 1.0, 0.0, crossings, 2) == 1;
    ok = ok && nightOfDate(2026, 12, 24, &night) == 0 && night.sunset < night.sunrise;
    ok = ok && eventsOfTarget(&night, 1.0, 0.5, 0.0, &events) == 0 && !events.neverUp;
    return ok;
}

int main(void)
{
    COORD c;
    char text[18];
    double s = -1.0, co = -1.0;
    DBLFUNCPTR errFunc = keepValue;

    check(twoPi == 6.283185307179586 && pi == 3.141592653589793, "circle constants");
    check(piOverTwo == 1.5707963267948966 && meanSiderealRate == 1.00273790935, "rates");
    check(radNormalize(twoPi, twoPi) == 0.0, "radNormalize folds a full turn to 0");
    sincos(0.0, &s, &co);
    check(s == 0.0 && co == 1.0, "sincos(0)");

    check(coordSysInit(0.0, 30.0) == 0, "coordSysInit");
    check(coordSetHaDec(&c, 0.0, 0.0, 0.0) == 0 && c.flag == (COORD_HOURANGLE | COORD_POLAR),
          "coordSetHaDec");
    check(coordConv(NULL, 9) == NULL, "coordConv of a null record");
    check(coordAlt(&c) > 1.047 && coordAlt(&c) < 1.048, "altitude of the equator on the meridian");

    check(hmsvalue("12:30:45", errFunc) == 12.5125, "hmsvalue");
    check(strcmp(hmsprint(12.5, text, 2, ' '), " 12:30") == 0, "hmsprint");
    check(bmoonSky(54.0079, 0.132, 0.0) == 54.0079, "bmoonSky at the zenith");
    check(mjd2TropCent(51544.5) == 0.0, "mjd2TropCent at J2000.0");
    check(strcmp(tolvarGetVersion(), "2.1") == 0, "tolvarGetVersion");
    check(_eprintf() == 0, "_eprintf");
    check(planningRoutines(), "the planning routines");

    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
