// planSite.h -- a site as the planning layer reads it: the engine's terms of its place,
// how far its sidereal time runs ahead of the fixed site's, its sky, and the windows of
// its nights.
//
// Every planning routine takes its site as one of these values and never writes the
// engine's site (coordSysInit): the one place a TOLVAR_SITE becomes the engine's terms
// is planSiteOf, through siteEngineLongLat. For the default site (siteInit) the values
// are the fixed site's to the bit: the engine's latitude and its sine and cosine as
// coordSysInit leaves them, a radius of exactly 1, a sidereal offset of exactly 0 and the
// command's sky.
//
// Planning layer: uses the engine. Internal to the library; not installed.
#ifndef TOLVAR_PLANSITE_H
#define TOLVAR_PLANSITE_H

#include "engineSite.h"
#include "prediction.h"
#include "site.h"

struct PlanSite {
    engineSite::EngineSite engine;  // place, west-positive longitude, observer's radius
    RADIANS siderealOffset;         // radians added to the fixed site's sidereal time
    tolvarInternal::SkyModel sky;   // extinction and moonless zenith sky
};

// planSiteOf -- a site's planning values. False, with nothing written, for a null site
// or a longitude, latitude, elevation, extinction or dark sky out of the ranges of site.h
// or not a number. The civil time, the zone and the mask are not read here.
bool planSiteOf(const TOLVAR_SITE* pSite, PlanSite* pPlan);

// fixedPlanSite -- the fixed site's values: planSiteOf of the default site (siteInit).
PlanSite fixedPlanSite();

// A night's window at a site: the local noon that opens it, seconds since 1970 UTC, and
// the offset of the site's civil time that day, seconds east of UTC.
struct SiteWindow {
    long long start;
    int utcOffset;
};

// siteWindowOfDate -- the window of a local date (1900-01-01 to 2099-12-31) at a site,
// whose offset comes from siteUtcOffsetOfDate. False, with nothing written, for a date
// outside those years or that does not exist, or an offset the site cannot give.
bool siteWindowOfDate(const TOLVAR_SITE& site, int year, int month, int day, SiteWindow* pWindow);

// siteWindowAt -- the window at a site that holds an instant (start <= secs <
// start + 86400), or where a change of the standard offset leaves a gap between two
// windows, the one after the instant; its local date too, of any year the site's offset
// serves (1 to 9999). False where the site cannot give an offset.
bool siteWindowAt(const TOLVAR_SITE& site, long long secs, SiteWindow* pWindow, int* pYear,
                  int* pMonth, int* pDay);

#endif  // TOLVAR_PLANSITE_H
