/* fixedclock.c -- benchmark-only preload: time() answers one instant, the whole seconds
 * since 1970 in TOLVAR_BENCH_TIME, read at the first call. Every run then computes the
 * same lines (the Moon up or down alike) and executes the same instructions, and a
 * reading costs next to nothing, so the figures hold the command's own work only. */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* tloc)
{
    static time_t instant = -1;
    if (instant == -1) {
        const char* text = getenv("TOLVAR_BENCH_TIME");
        instant = text != NULL ? (time_t)strtoll(text, NULL, 10) : 0;
    }
    if (tloc != NULL)
        *tloc = instant;
    return instant;
}
