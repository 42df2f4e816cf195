/* site_api.c -- the site value and the table of named sites from a C program, through
 * the shared library alone: site.h compiled as C99, the default site, a refusal and its
 * message, a site found by an alias, a mask, the nights' offset and local time. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "site.h"

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        printf("FAIL: %s\n", what);
        failures++;
    }
}

int main(void)
{
    TOLVAR_SITE site;
    SITE_PROBLEM problem;
    SITE_LOCAL_TIME local;
    RADIANS longitude = 0.0, latitude = 0.0;
    int seconds = 0;
    int index;

    check(siteInit(&site) == 0 && strcmp(site.name, "default") == 0, "siteInit");
    check(site.longitude == -111.5960278 && site.latitude == 31.9566389, "default place");
    check(siteValidate(&site, &problem) == 0 && problem.field == SITE_FIELD_NONE,
          "the default validates");
    check(
        siteEngineLongLat(&site, &longitude, &latitude) == 0 && longitude > 1.9 && longitude < 2.0,
        "engine longitude, positive west");

    site.latitude = 91;
    check(siteValidate(&site, &problem) == -1 && problem.field == SITE_FIELD_LATITUDE &&
              strcmp(problem.message, "latitude 91: expected -90 to 90 degrees") == 0,
          "latitude 91 refused");

    index = siteFind("VLT");
    check(index > 0 && siteGet(index, &site) == 0 && strcmp(site.name, "Paranal") == 0,
          "Paranal by an alias");
    check(siteSource(index) != NULL && strncmp(siteSource(index), "https://", 8) == 0,
          "Paranal's source");
    check(siteUtcOffsetOfDate(&site, 2026, 1, 15, &seconds) == 0 && seconds == -14400,
          "Paranal's nights at UTC-4");
    check(siteLocalTime(&site, 1768478400LL, &local) == 0 && local.utcOffset == -10800 &&
              local.isDst == 1,
          "Paranal's summer time in January");

    site.maskCount = 2;
    site.mask[0].azimuth = 0;
    site.mask[0].altitude = 10;
    site.mask[1].azimuth = 180;
    site.mask[1].altitude = 20;
    check(fabs(siteMaskAltitude(&site, 90) - 15) < 1e-12, "mask between points");
    check(fabs(siteMaskAltitude(&site, 270) - 15) < 1e-12, "mask across north");

    check(siteCount() >= 31 && siteAlias(0, 0) != NULL, "the table");
    if (failures == 0)
        printf("site routines: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
