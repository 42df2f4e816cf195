/* smoke.c -- a night and the observability of a grid of targets through the Tcl-free
 * core's C API, printed so that two builds (native and WebAssembly) can be compared:
 * "int KEY VALUE" lines are what the commands print (integer seconds, dates, counts)
 * and must agree exactly; "raw KEY VALUE" lines are the doubles behind them, to 17
 * significant digits, compared within a relative tolerance; "span KEY VALUE" lines are
 * lengths of time in hours, differences of the night's instants, compared within the
 * same tolerance of those instants (compare.py). */
#include <math.h>
#include <stdio.h>

#include "events.h"
#include "night.h"
#include "observe.h"

static void printInstant(const char* key, double secs)
{
    if (isnan(secs)) {
        printf("int %s none\n", key);
        return;
    }
    printf("int %s %.0f\n", key, floor(secs + 0.5));
    printf("raw %s %.17g\n", key, secs);
}

static void printNight(const NIGHT* n)
{
    printf("int night %04d-%02d-%02d %lld %lld\n", n->year, n->month, n->day, n->start, n->end);
    printInstant("sunset", n->sunset);
    printInstant("sunrise", n->sunrise);
    printInstant("civil_dusk", n->civilDusk);
    printInstant("civil_dawn", n->civilDawn);
    printInstant("nautical_dusk", n->nauticalDusk);
    printInstant("nautical_dawn", n->nauticalDawn);
    printInstant("astronomical_dusk", n->astronomicalDusk);
    printInstant("astronomical_dawn", n->astronomicalDawn);
    printInstant("moonrise", n->moonrise);
    printInstant("moonset", n->moonset);
    printf("int moon_illumination %.2f\n", n->moonIllumination);
    printf("raw moon_illumination %.17g\n", n->moonIllumination);
    printf("int dark_hours %.2f\n", n->darkHours);
    printf("span dark_hours %.17g\n", n->darkHours);
}

int main(void)
{
    static const int dates[][3] = {{2024, 6, 14}, {2024, 12, 14}, {2026, 3, 15}};
    const double pi = 3.141592653589793;
    for (unsigned d = 0; d < sizeof dates / sizeof dates[0]; ++d) {
        NIGHT night;
        if (nightOfDate(dates[d][0], dates[d][1], dates[d][2], &night) != 0) {
            printf("int night-failed %u\n", d);
            return 1;
        }
        printNight(&night);
        OBSERVE_CONSTRAINTS constraints;
        observeConstraintsDefault(&constraints);
        constraints.moonSeparation = 20;
        OBSERVE_NIGHT* context = observeNightNew(&night, &constraints);
        if (context == NULL)
            return 1;
        for (int i = 0; i < 24; ++i) {
            for (int j = -6; j <= 8; j += 2) {
                const double ra = i * 2 * pi / 24, dec = j * 10 * pi / 180;
                OBSERVE_WINDOW windows[8];
                OBSERVE_SUMMARY summary;
                const int count = observeNightWindows(context, ra, dec, windows, 8, &summary);
                printf("int target %d %d windows %d hours %.2f\n", i, j * 10, count, summary.hours);
                printf("span hours %.17g\n", summary.hours);
                for (int w = 0; w < count && w < 8; ++w) {
                    printInstant("start", windows[w].start);
                    printInstant("end", windows[w].end);
                }
                printInstant("best", summary.best);
            }
        }
        observeNightFree(context);
    }
    return 0;
}
