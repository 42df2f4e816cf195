/* host_symbols.c -- the library's results in a host that defines names the library
 * exports (host_own_symbols.c: pi, twoPi, sincos, tolvar), against the same program
 * without them; and the exported site record as a host reads it.
 *
 * usage: host_symbols [PLAIN]
 *   Prints the results, one per line. With PLAIN, the path of the same program built
 *   without the host's own names, also runs that and compares: exit 0 when every
 *   result is the same and every check holds, 1 otherwise.
 */
#include <stdio.h>
#include <string.h>

#include <tcl.h>
#include "bmoon.h"
#include "coord.h"
#include "moon.h"
#include "radians.h"
#include "tolvar.h"
#include "testSite.h"

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

/* Appends one result, with every digit, to the text. */
static void put(char* text, size_t size, const char* name, double value)
{
    size_t used = strlen(text);
    snprintf(text + used, size - used, "%s %.17g\n", name, value);
}

/* Every result that depends on the library's own constants and sincos. */
static void results(char* text, size_t size)
{
    text[0] = '\0';
    put(text, size, "radianDiff(3.1, 0)", radianDiff(3.1, 0));
    put(text, size, "radNormalize(7, 2 pi)", radNormalize(7, 6.283185307179586));
    COORD c;
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    coordSetRaDec(&c, 1.2, 0.4, 2.5);
    put(text, size, "coordAlt", coordAlt(&c));
    put(text, size, "coordAz", coordAz(&c));
    put(text, size, "coordAirmass", coordAirmass(&c));
    put(text, size, "coordHa", coordHa(&c));
    const double dates[] = {51544.5, 60471.3, 60481.05, 61000.75};
    for (size_t i = 0; i < sizeof dates / sizeof dates[0]; ++i) {
        COORD moon;
        moonTopoCoord(dates[i], 3.0, &moon);
        put(text, size, "moonPhase", moonPhase(dates[i]));
        put(text, size, "moonLong", moonLong(dates[i]));
        put(text, size, "moon altitude", coordAlt(&moon));
    }
    put(text, size, "bmoonBright", bmoonBright(40, 30, 0.132, 50, 40));
}

int main(int argc, char** argv)
{
    char mine[4096];
    results(mine, sizeof mine);
    fputs(mine, stdout);

    /* The host's copy of the site record follows what coordSysInit writes. */
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    check(coordLongLat.flag == (COORD_HOURANGLE | COORD_POLAR), "site record flag");
    check(coordLongLat.a == siteWestLongitude_deg / 360 * 6.283185307179586, "site longitude");
    check(coordLongLat.b == siteLatitude_deg / 360 * 6.283185307179586, "site latitude");
    coordSysInit(-20, 10);
    check(coordLongLat.a == -20 / 360.0 * 6.283185307179586, "site longitude, set again");
    check(coordSysLat() == coordLongLat.b, "coordSysLat reads the same record");
    check(radianDiff(3.1, 0) == 3.1, "radianDiff(3.1, 0) is 3.1");

    /* The package registers its own command procedure, whatever the host calls tolvar. */
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp* interp = Tcl_CreateInterp();
    tolvarAppInit(interp);
    check(Tcl_Eval(interp, "tolvar 1 2") == TCL_ERROR &&
              strcmp(Tcl_GetStringResult(interp),
                     "wrong # args: should be \"tolvar start end step ra dec\"") == 0,
          "the registered command is the library's");
    Tcl_DeleteInterp(interp);

    if (argc > 1) {
        char plain[4096];
        FILE* pipe = popen(argv[1], "r");
        size_t length = pipe != NULL ? fread(plain, 1, sizeof plain - 1, pipe) : 0;
        plain[length] = '\0';
        if (pipe != NULL)
            pclose(pipe);
        /* The plain program prints the same results before its own verdict line. */
        check(strncmp(plain, mine, strlen(mine)) == 0,
              "the same results as the program without the host's own names");
        if (failures)
            printf("without the host's names:\n%s", plain);
    }
    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
