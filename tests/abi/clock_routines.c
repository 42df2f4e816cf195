/* clock_routines.c -- the six exported clock routines, called as a C program would,
 * with time() frozen by the fakeclock preload at the instant named on the command line.
 * The expected values are worked out by hand from the sidereal formula. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "otime.h"

static int failures = 0;

static void checkInt(const char* what, int got, int want)
{
    if (got != want) {
        printf("FAIL: %s = %d, want %d\n", what, got, want);
        failures++;
    }
}

static void checkDouble(const char* what, double got, double want)
{
    if (got != want) {
        printf("FAIL: %s = %.17g, want %.17g\n", what, got, want);
        failures++;
    }
}

int main(int argc, char** argv)
{
    const char* instant = argc > 1 ? argv[1] : "";
    const char* frozen = getenv("TOLVAR_TEST_TIME");
    if (frozen == NULL || strcmp(frozen, instant) != 0) {
        printf("FAIL: the clock must be frozen at the instant under test\n");
        return 1;
    }
    if (strcmp(instant, "946684800") == 0) { /* 2000-01-01 00:00:00 UTC */
        checkDouble("getMJD", getMJD(), 51544.0);
        checkDouble("getUTrads", getUTrads(), 0.0);
        checkInt("getStime", getStime(), 8360955); /* 23:13:29.55 */
        checkDouble("getSTrads", getSTrads(), 8360955 / 8640000.0 * twoPi);
        checkInt("ra2ha(0)", ra2ha(0), -279045);
        checkInt("ha2ra(0)", ha2ra(0), 8360955);
        checkInt("ha2ra(10000000)", ha2ra(10000000), 7000955);
    } else if (strcmp(instant, "946728000") == 0) { /* 2000-01-01 12:00:00 UTC */
        checkDouble("getMJD", getMJD(), 51544.5);
        checkDouble("getUTrads", getUTrads(), pi);
        checkInt("getStime", getStime(), 4052782);
        checkInt("ra2ha(4052782 - 4320000)", ra2ha(4052782 - 4320000), 4320000);
    } else if (strcmp(instant, "949703326") == 0) { /* the formula gives exactly 24 h */
        checkInt("getStime", getStime(), 8640000);
        checkDouble("getSTrads", getSTrads(), twoPi);
        checkInt("ha2ra(0)", ha2ra(0), 0);
    } else {
        printf("FAIL: no expected values for the instant \"%s\"\n", instant);
        return 1;
    }
    printf("%s: %d failed\n", instant, failures);
    return failures ? 1 : 0;
}
