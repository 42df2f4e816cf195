/* fakeclock.c -- test-only preload: time() answers the instant in TOLVAR_TEST_TIME
 * (whole seconds since 1970), so end-to-end runs never read the real clock. Without
 * the variable the process fails at once instead of silently using the real time. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

time_t time(time_t *tloc)
{
    const char *text = getenv("TOLVAR_TEST_TIME");
    char *end = NULL;
    long long secs;
    if (text == NULL || *text == '\0') {
        fputs("fakeclock: TOLVAR_TEST_TIME is not set\n", stderr);
        abort();
    }
    secs = strtoll(text, &end, 10);
    if (*end != '\0') {
        fprintf(stderr, "fakeclock: TOLVAR_TEST_TIME is not a whole number: %s\n", text);
        abort();
    }
    if (tloc != NULL)
        *tloc = (time_t)secs;
    return (time_t)secs;
}
