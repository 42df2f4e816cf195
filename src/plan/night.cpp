// night.cpp -- one night at a site: the window from local noon to local noon, the Sun
// and the Moon sampled along it, their crossings of the twilight and horizon levels,
// and the almanac built from them; the planning values of a site (planSite.h).
//
// State: none; a NightSky belongs to the call that made it, and the site is one of its
// values: nothing here reads or writes the engine's site.

#include <math.h>

#include <algorithm>

#include "angleUnits.h"
#include "calendar.h"
#include "moon.h"
#include "crossingSearch.h"
#include "night.h"
#include "nightSky.h"
#include "planSite.h"
#include "prediction.h"
#include "site.h"
#include "timeUnits.h"
#include "tolvarAssert.h"

namespace {

using angleUnits::radiansToDegrees;
using engineSite::coordAltAt;
using timeUnits::floorDiv;
using timeUnits::secondsPerDay;
using timeUnits::secondsPerHour;

const long long localNoonUtc = (12 - NIGHT_LOCAL_UTC_OFFSET) * secondsPerHour;  // 19 h UT
const int fixedUtcOffset = NIGHT_LOCAL_UTC_OFFSET * secondsPerHour;
const long long noon = secondsPerDay / 2;  // seconds from midnight to noon

const double moonRiseRefraction = 0.5667;  // degrees, with the Moon's semi-diameter

const double earthRadiiPerAu = 149597870.7 / 6378.137;  // AU over the equatorial radius

// The first crossing of the given direction, or NAN.
double firstCrossing(const std::vector<CROSSING>& crossings, bool rising)
{
    for (const CROSSING& c : crossings)
        if ((c.rising != 0) == rising)
            return c.time;
    return NAN;
}

// The last crossing of the given direction, or NAN.
double lastCrossing(const std::vector<CROSSING>& crossings, bool rising)
{
    for (auto it = crossings.rbegin(); it != crossings.rend(); ++it)
        if ((it->rising != 0) == rising)
            return it->time;
    return NAN;
}

// Why an event of the given direction is where it is: found when the curve crosses its
// level that way in the window; else outside the window when it crosses the other way
// only, or always above or below the level when it never crosses it.
int eventState(const std::vector<CROSSING>& crossings, bool rising, bool aboveAtStart)
{
    for (const CROSSING& c : crossings)
        if ((c.rising != 0) == rising)
            return NIGHT_EVENT_FOUND;
    if (!crossings.empty())
        return NIGHT_EVENT_OUTSIDE;
    return aboveAtStart ? NIGHT_EVENT_ALWAYS_ABOVE : NIGHT_EVENT_ALWAYS_BELOW;
}

// The local date whose noon a window opens at: a day of the site's civil time.
void dateOfWindow(long long start, int utcOffset, int* pYear, int* pMonth, int* pDay)
{
    long long year;
    calendar::civilFromDays(floorDiv(start + utcOffset - noon, secondsPerDay), &year, pMonth, pDay);
    *pYear = static_cast<int>(year);
}

// The track of the Moon's rising place over a window: nodes over the whole window, or
// none for a night of the Sun alone, which never asks for the Moon's place.
MoonEventTrack moonEventTrackOf(const PlanSite& site, long long start, NightSky::Samples bodies)
{
    const MJD first = NightSky::mjdOf(static_cast<double>(start));
    if (bodies == NightSky::Samples::sunOnly)
        return MoonEventTrack(site.engine, first, first - 1);  // reversed: no nodes
    return MoonEventTrack(site.engine, first,
                          NightSky::mjdOf(static_cast<double>(start + secondsPerDay)));
}

}  // namespace

// --- Intervals --------------------------------------------------------------------

std::vector<Interval> intersectIntervals(const std::vector<Interval>& one,
                                         const std::vector<Interval>& two)
{
    std::vector<Interval> both;
    size_t i = 0, j = 0;
    while (i < one.size() && j < two.size()) {
        const double start = std::max(one[i].start, two[j].start);
        const double end = std::min(one[i].end, two[j].end);
        if (start < end)
            both.push_back({start, end});
        if (one[i].end < two[j].end)
            ++i;
        else
            ++j;
    }
    return both;
}

double intervalHours(const std::vector<Interval>& intervals)
{
    double seconds = 0;
    for (const Interval& i : intervals)
        seconds += i.end - i.start;
    return seconds / static_cast<double>(secondsPerHour);
}

// --- NightSky ---------------------------------------------------------------------

long long NightSky::windowStartAt(long long secs)
{
    return floorDiv(secs - localNoonUtc, secondsPerDay) * secondsPerDay + localNoonUtc;
}

bool NightSky::windowStartOfDate(int year, int month, int day, long long* pStart)
{
    if (year < NIGHT_FIRST_YEAR || year > NIGHT_LAST_YEAR ||
        !calendar::isCivilDate(year, month, day))
        return false;
    *pStart = calendar::daysFromCivil(year, month, day) * secondsPerDay + localNoonUtc;
    return true;
}

NightSky::NightSky(long long windowStartSecs, Samples bodies, const SunTrack* warmSun)
    : NightSky(fixedPlanSite(), SiteWindow{windowStartSecs, fixedUtcOffset}, bodies, warmSun)
{
}

NightSky::NightSky(const PlanSite& site, const SiteWindow& window, Samples bodies,
                   const SunTrack* warmSun)
    : where(site),
      windowStart(window.start),
      offset(window.utcOffset),
      clock(window.start, site.siderealOffset),
      moonEvents(moonEventTrackOf(site, window.start, bodies))
{
    if (warmSun != nullptr)
        sun = *warmSun;
    const int samples = static_cast<int>(secondsPerDay / gridStep) + 1;
    times.reserve(samples);
    for (int k = 0; k < samples; ++k) {
        const double t = static_cast<double>(windowStart) + k * gridStep;
        times.push_back(t);
        sunAltitudes.push_back(sunAltitude(t));
        if (bodies == Samples::sunOnly)
            continue;
        COORD moon;
        moonPlace(t, &moon);
        moonRa.push_back(moon.a);
        moonDec.push_back(moon.b);
        moonAltitudes.push_back(radiansToDegrees(coordAltAt(where.engine, &moon)));
        moonRiseMargins.push_back(moonAboveRiseLevel(t));
    }
}

double NightSky::sunAltitude(double secs)
{
    return sun.altitude(where.engine, mjdOf(secs), lst(secs));
}

bool NightSky::sunPlace(double secs, RADIANS* pRa, RADIANS* pDec, double* pDistance)
{
    return sun.place(mjdOf(secs), pRa, pDec, pDistance);
}

void NightSky::moonPlace(double secs, COORD* pMoon) const
{
    engineSite::moonTopoCoordAt(where.engine, mjdOf(secs), lst(secs), pMoon);
}

double NightSky::moonAltitude(double secs) const
{
    COORD moon;
    moonPlace(secs, &moon);
    return radiansToDegrees(coordAltAt(where.engine, &moon));
}

double NightSky::moonAboveRiseLevel(double secs) const
{
    return moonEvents.upperLimbAltitude(mjdOf(secs), lst(secs)) + moonRiseRefraction;
}

void geocentricMoon(const engineSite::EngineSite& site, const COORD& topocentric,
                    double geocentric[3])
{
    double observer[3];
    engineSite::moonObserverAt(site, topocentric.stime, observer);
    geocentric[0] = topocentric.x + observer[0];
    geocentric[1] = topocentric.y + observer[1];
    geocentric[2] = topocentric.z + observer[2];
}

double moonIlluminatedFraction(MJD mjd, SunTrack& sun)
{
    COORD moon;
    moonGeoCoord(mjd, 0, &moon);  // vector in Earth radii
    const double vector[3] = {moon.x, moon.y, moon.z};
    return moonIlluminatedFraction(mjd, vector, sun);
}

double moonIlluminatedFraction(MJD mjd, const double moonVector[3], SunTrack& sun)
{
    const double* moon = moonVector;
    const double moonDistance = sqrt(moon[0] * moon[0] + moon[1] * moon[1] + moon[2] * moon[2]);
    RADIANS sunRa, sunDec;
    double sunDistanceAu;
    if (!sun.place(mjd, &sunRa, &sunDec, &sunDistanceAu))
        return NAN;
    COORD sunDirection;
    coordSetRaDec(&sunDirection, sunRa, sunDec, 0);
    coordConv(&sunDirection, COORD_RIGHTA | COORD_NORMALIZED);
    // cos of the geocentric elongation; then the phase angle i at the Moon, from the
    // triangle Earth-Moon-Sun (Meeus, Astronomical Algorithms, 48.2-48.3).
    const double cosElongation =
        (moon[0] * sunDirection.x + moon[1] * sunDirection.y + moon[2] * sunDirection.z) /
        moonDistance;
    const double sinElongation = sqrt(std::max(0.0, 1 - cosElongation * cosElongation));
    const double sunDistanceRadii = sunDistanceAu * earthRadiiPerAu;
    const double phaseAngle =
        atan2(sunDistanceRadii * sinElongation, moonDistance - sunDistanceRadii * cosElongation);
    return (1 + cos(phaseAngle)) / 2;
}

double NightSky::moonIllumination(double secs)
{
    return moonIlluminatedFraction(mjdOf(secs), sun);
}

std::vector<CROSSING> NightSky::sunCrossings(double level)
{
    const crossingInternal::Curve curve = [this](double t) { return sunAltitude(t); };
    // The constructor samples the Sun at every grid time: the search reads gridSize()
    // altitudes.
    TOLVAR_ASSERT(sunAltitudes.size() == times.size());
    return crossingInternal::searchSamples(curve, times.data(), sunAltitudes.data(), gridSize(),
                                           level);
}

std::vector<CROSSING> NightSky::moonCrossings()
{
    if (moonRiseMargins.empty())
        return {};
    const crossingInternal::Curve curve = [this](double t) { return moonAboveRiseLevel(t); };
    // A grid that samples the Moon at all samples it at every grid time.
    TOLVAR_ASSERT(moonRiseMargins.size() == times.size());
    return crossingInternal::searchSamples(curve, times.data(), moonRiseMargins.data(), gridSize(),
                                           0);
}

std::vector<Interval> NightSky::intervalsBelow(const std::vector<CROSSING>& crossings,
                                               bool belowAtStart) const
{
    std::vector<Interval> below;
    double openedAt = belowAtStart ? static_cast<double>(start()) : NAN;
    for (const CROSSING& c : crossings) {
        if (!c.rising && isnan(openedAt)) {
            openedAt = c.time;
        } else if (c.rising && !isnan(openedAt)) {
            below.push_back({openedAt, c.time});
            openedAt = NAN;
        }
    }
    if (!isnan(openedAt))
        below.push_back({openedAt, static_cast<double>(end())});
    return below;
}

std::vector<Interval> NightSky::sunBelow(double level)
{
    return intervalsBelow(sunCrossings(level), sunAltitudes.front() < level);
}

std::vector<Interval> NightSky::moonDown()
{
    const bool downAtStart = !moonRiseMargins.empty() && moonRiseMargins.front() < 0;
    return intervalsBelow(moonCrossings(), downAtStart);
}

void NightSky::summary(NIGHT* pNight, NIGHT_STATES* pStates)
{
    NIGHT& n = *pNight;
    NIGHT_STATES states;
    n.start = start();
    n.end = end();
    dateOfWindow(windowStart, offset, &n.year, &n.month, &n.day);
    const struct {
        double level;
        double* dusk;
        double* dawn;
        int* duskState;
        int* dawnState;
    } twilights[] = {
        {NIGHT_SUNSET_ALTITUDE, &n.sunset, &n.sunrise, &states.sunset, &states.sunrise},
        {NIGHT_CIVIL_ALTITUDE, &n.civilDusk, &n.civilDawn, &states.civilDusk, &states.civilDawn},
        {NIGHT_NAUTICAL_ALTITUDE, &n.nauticalDusk, &n.nauticalDawn, &states.nauticalDusk,
         &states.nauticalDawn},
        {NIGHT_ASTRONOMICAL_ALTITUDE, &n.astronomicalDusk, &n.astronomicalDawn,
         &states.astronomicalDusk, &states.astronomicalDawn},
    };
    for (const auto& t : twilights) {
        const std::vector<CROSSING> crossings = sunCrossings(t.level);
        *t.dusk = firstCrossing(crossings, false);
        *t.dawn = lastCrossing(crossings, true);
        // Above at the start as sunBelow counts it: not below the level.
        const bool aboveAtStart = !(sunAltitudes.front() < t.level);
        *t.duskState = eventState(crossings, false, aboveAtStart);
        *t.dawnState = eventState(crossings, true, aboveAtStart);
    }
    const std::vector<CROSSING> moon = moonCrossings();
    n.moonrise = firstCrossing(moon, true);
    n.moonset = firstCrossing(moon, false);
    const bool moonUpAtStart = !(moonRiseMargins.front() < 0);
    states.moonrise = eventState(moon, true, moonUpAtStart);
    states.moonset = eventState(moon, false, moonUpAtStart);
    if (pStates != nullptr)
        *pStates = states;
    n.moonIllumination = moonIllumination(static_cast<double>(start() + secondsPerDay / 2));
    n.darkHours =
        intervalHours(intersectIntervals(sunBelow(NIGHT_ASTRONOMICAL_ALTITUDE), moonDown()));
}

// --- Sites -------------------------------------------------------------------------

bool planSiteOf(const TOLVAR_SITE* pSite, PlanSite* pPlan)
{
    RADIANS longitude, latitude;
    if (pSite == nullptr || siteEngineLongLat(pSite, &longitude, &latitude) != 0)
        return false;
    const TOLVAR_SITE& site = *pSite;
    if (!(site.elevation >= SITE_MIN_ELEVATION && site.elevation <= SITE_MAX_ELEVATION) ||
        !(site.extinction >= 0 && site.extinction <= SITE_MAX_EXTINCTION) ||
        !(site.darkSky >= SITE_MIN_DARK_SKY && site.darkSky <= SITE_MAX_DARK_SKY))
        return false;
    pPlan->engine = engineSite::makeSite(longitude, latitude, site.elevation);
    pPlan->siderealOffset = tolvarInternal::siderealOffsetOf(longitude);
    pPlan->sky = tolvarInternal::skyModelOf(site.extinction, site.darkSky);
    return true;
}

PlanSite fixedPlanSite()
{
    TOLVAR_SITE site;
    siteInit(&site);
    PlanSite plan;
    const bool made = planSiteOf(&site, &plan);
    // The default site is within every range.
    TOLVAR_ASSERT(made);
    (void)made;
    return plan;
}

namespace {

// The window of a local date given as days since 1970-01-01, any year the site's offset
// serves; false where it cannot give one.
bool windowOfDays(const TOLVAR_SITE& site, long long days, SiteWindow* pWindow)
{
    long long year;
    int month, day, offset;
    calendar::civilFromDays(days, &year, &month, &day);
    if (year < 1 || year > 9999 ||
        siteUtcOffsetOfDate(&site, static_cast<int>(year), month, day, &offset) != 0)
        return false;
    pWindow->start = days * secondsPerDay + noon - offset;
    pWindow->utcOffset = offset;
    return true;
}

}  // namespace

bool siteWindowOfDate(const TOLVAR_SITE& site, int year, int month, int day, SiteWindow* pWindow)
{
    if (year < NIGHT_FIRST_YEAR || year > NIGHT_LAST_YEAR ||
        !calendar::isCivilDate(year, month, day))
        return false;
    return windowOfDays(site, calendar::daysFromCivil(year, month, day), pWindow);
}

bool siteWindowAt(const TOLVAR_SITE& site, long long secs, SiteWindow* pWindow, int* pYear,
                  int* pMonth, int* pDay)
{
    // The local date by the offset of the UTC date first, then by that of the date found.
    long long days = floorDiv(secs, secondsPerDay);
    SiteWindow window;
    for (int pass = 0; pass < 2; ++pass) {
        if (!windowOfDays(site, days, &window))
            return false;
        days = floorDiv(secs + window.utcOffset - noon, secondsPerDay);
    }
    if (!windowOfDays(site, days, &window))
        return false;
    // Where the offsets of neighbouring dates differ, the window of the day before may
    // hold the instant, or the next one follow it across a gap.
    if (window.start > secs) {
        SiteWindow before;
        if (!windowOfDays(site, days - 1, &before))
            return false;
        if (secs < before.start + secondsPerDay) {
            window = before;
            --days;
        }
    } else if (secs >= window.start + secondsPerDay) {
        if (!windowOfDays(site, days + 1, &window))
            return false;
        ++days;
    }
    long long year;
    calendar::civilFromDays(days, &year, pMonth, pDay);
    *pYear = static_cast<int>(year);
    *pWindow = window;
    return true;
}

// --- Exported ---------------------------------------------------------------------

extern "C" TOLVAR_API STATUS nightAt(long long secs, NIGHT* pNight)
{
    if (pNight == nullptr || secs < NightSky::firstInstant || secs >= NightSky::endInstant)
        return -1;
    NightSky sky(NightSky::windowStartAt(secs));
    sky.summary(pNight);
    return 0;
}

extern "C" TOLVAR_API STATUS nightOfDate(int year, int month, int day, NIGHT* pNight)
{
    long long start;
    if (pNight == nullptr || !NightSky::windowStartOfDate(year, month, day, &start))
        return -1;
    NightSky sky(start);
    sky.summary(pNight);
    return 0;
}

extern "C" TOLVAR_API STATUS nightOfDateAtSite(const TOLVAR_SITE* pSite, int year, int month,
                                               int day, NIGHT* pNight, NIGHT_STATES* pStates)
{
    PlanSite plan;
    SiteWindow window;
    if (pNight == nullptr || !planSiteOf(pSite, &plan) ||
        !siteWindowOfDate(*pSite, year, month, day, &window))
        return -1;
    NightSky sky(plan, window);
    sky.summary(pNight, pStates);
    return 0;
}

extern "C" TOLVAR_API STATUS nightAtSite(const TOLVAR_SITE* pSite, long long secs, NIGHT* pNight,
                                         NIGHT_STATES* pStates)
{
    PlanSite plan;
    SiteWindow window;
    int year, month, day;
    if (pNight == nullptr || secs < NightSky::firstInstant || secs >= NightSky::endInstant ||
        !planSiteOf(pSite, &plan) || !siteWindowAt(*pSite, secs, &window, &year, &month, &day))
        return -1;
    NightSky sky(plan, window);
    sky.summary(pNight, pStates);
    return 0;
}
