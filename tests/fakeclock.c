/* fakeclock.c -- test-only preload: time() answers the instant in TOLVAR_TEST_TIME
 * (whole seconds since 1970), so end-to-end runs never read the real clock. Without
 * the variable the process fails at once instead of silently using the real time.
 *
 * With TOLVAR_TEST_TICK set to a whole number of seconds, the clock moves on by that
 * much at every reading: each call answers TOLVAR_TEST_TIME and then stores the next
 * instant there, so a test can see how many readings a computation takes and when. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* The whole number held by an environment variable; fails the process when the text
 * is not one. A variable that is not set counts as fallback. */
static long long wholeNumber(const char* name, long long fallback, int required)
{
    const char* text = getenv(name);
    char* end = NULL;
    long long value;
    if (text == NULL || *text == '\0') {
        if (required) {
            fprintf(stderr, "fakeclock: %s is not set\n", name);
            abort();
        }
        return fallback;
    }
    value = strtoll(text, &end, 10);
    if (*end != '\0') {
        fprintf(stderr, "fakeclock: %s is not a whole number: %s\n", name, text);
        abort();
    }
    return value;
}

time_t time(time_t* tloc)
{
    long long secs = wholeNumber("TOLVAR_TEST_TIME", 0, 1);
    long long tick = wholeNumber("TOLVAR_TEST_TICK", 0, 0);
    if (tick != 0) {
        char next[32];
        snprintf(next, sizeof next, "%lld", secs + tick);
        setenv("TOLVAR_TEST_TIME", next, 1);
    }
    if (tloc != NULL)
        *tloc = (time_t)secs;
    return (time_t)secs;
}
