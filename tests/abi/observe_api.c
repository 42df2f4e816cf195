/* observe_api.c -- the observability search from a C program, through the shared
 * library alone: a night, the constraints, windows into a caller's array that is too
 * small for all of them, a context shared by several targets, and the refusals. */
#include <math.h>
#include <stdio.h>

#include "events.h"
#include "night.h"
#include "observe.h"

static int failures = 0;

static void check(int ok, const char *what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

int main(void)
{
    NIGHT night;
    OBSERVE_CONSTRAINTS constraints;
    OBSERVE_WINDOW windows[2];
    OBSERVE_SUMMARY summary;
    OBSERVE_NIGHT *context;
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

    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
