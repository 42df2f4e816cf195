// night.cpp -- one night at the site: the window from local noon to local noon, the Sun
// and the Moon sampled along it, their crossings of the twilight and horizon levels,
// and the almanac built from them.
//
// State: none; a NightSky belongs to the call that made it.

#include <math.h>

#include <algorithm>

#include "angleUnits.h"
#include "calendar.h"
#include "moon.h"
#include "crossingSearch.h"
#include "night.h"
#include "nightSky.h"
#include "prediction.h"
#include "timeUnits.h"
#include "tolvarAssert.h"

namespace {

using angleUnits::radiansToDegrees;
using timeUnits::floorDiv;
using timeUnits::secondsPerDay;
using timeUnits::secondsPerHour;

const long long localNoonUtc = (12 - NIGHT_LOCAL_UTC_OFFSET) * secondsPerHour;  // 19 h UT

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
    : windowStart(windowStartSecs), clock(windowStartSecs)
{
    if (warmSun != nullptr)
        sun = *warmSun;
    tolvarInternal::predictionSite();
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
        const double parallax = moonParallax(mjdOf(t));
        const double altitude = radiansToDegrees(coordAlt(&moon));
        moonAltitudes.push_back(altitude);
        moonRiseMargins.push_back(altitude + moonRiseRefraction +
                                  radiansToDegrees(moonSemiDia(parallax)));
    }
}

double NightSky::sunAltitude(double secs)
{
    return sun.altitude(mjdOf(secs), lst(secs));
}

bool NightSky::sunPlace(double secs, RADIANS* pRa, RADIANS* pDec, double* pDistance)
{
    return sun.place(mjdOf(secs), pRa, pDec, pDistance);
}

void NightSky::moonPlace(double secs, COORD* pMoon) const
{
    moonTopoCoord(mjdOf(secs), lst(secs), pMoon);
}

double NightSky::moonAltitude(double secs) const
{
    COORD moon;
    moonPlace(secs, &moon);
    return radiansToDegrees(coordAlt(&moon));
}

double NightSky::moonAboveRiseLevel(double secs) const
{
    const double semiDiameter = radiansToDegrees(moonSemiDia(moonParallax(mjdOf(secs))));
    return moonAltitude(secs) + moonRiseRefraction + semiDiameter;
}

void geocentricMoon(const COORD& topocentric, double geocentric[3])
{
    const RADIANS lst = topocentric.stime;
    COORD observer = {};
    coordSetRaDec(&observer, lst, coordSysLat(), lst);
    coordConv(&observer, COORD_RIGHTA | COORD_CARTESIAN);
    geocentric[0] = topocentric.x + observer.x;
    geocentric[1] = topocentric.y + observer.y;
    geocentric[2] = topocentric.z + observer.z;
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
    const double cosElongation = (moon[0] * sunDirection.x + moon[1] * sunDirection.y +
                                  moon[2] * sunDirection.z) / moonDistance;
    const double sinElongation = sqrt(std::max(0.0, 1 - cosElongation * cosElongation));
    const double sunDistanceRadii = sunDistanceAu * earthRadiiPerAu;
    const double phaseAngle = atan2(sunDistanceRadii * sinElongation,
                                    moonDistance - sunDistanceRadii * cosElongation);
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
    return crossingInternal::searchSamples(curve, times.data(), sunAltitudes.data(),
                                           gridSize(), level);
}

std::vector<CROSSING> NightSky::moonCrossings()
{
    if (moonRiseMargins.empty())
        return {};
    const crossingInternal::Curve curve = [this](double t) { return moonAboveRiseLevel(t); };
    // A grid that samples the Moon at all samples it at every grid time.
    TOLVAR_ASSERT(moonRiseMargins.size() == times.size());
    return crossingInternal::searchSamples(curve, times.data(), moonRiseMargins.data(),
                                           gridSize(), 0);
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

void NightSky::summary(NIGHT* pNight)
{
    NIGHT& n = *pNight;
    n.start = start();
    n.end = end();
    long long year;
    calendar::civilFromDays(floorDiv(windowStart - localNoonUtc, secondsPerDay), &year,
                            &n.month, &n.day);
    n.year = static_cast<int>(year);
    const struct {
        double level;
        double* dusk;
        double* dawn;
    } twilights[] = {
        {NIGHT_SUNSET_ALTITUDE, &n.sunset, &n.sunrise},
        {NIGHT_CIVIL_ALTITUDE, &n.civilDusk, &n.civilDawn},
        {NIGHT_NAUTICAL_ALTITUDE, &n.nauticalDusk, &n.nauticalDawn},
        {NIGHT_ASTRONOMICAL_ALTITUDE, &n.astronomicalDusk, &n.astronomicalDawn},
    };
    for (const auto& t : twilights) {
        const std::vector<CROSSING> crossings = sunCrossings(t.level);
        *t.dusk = firstCrossing(crossings, false);
        *t.dawn = lastCrossing(crossings, true);
    }
    const std::vector<CROSSING> moon = moonCrossings();
    n.moonrise = firstCrossing(moon, true);
    n.moonset = firstCrossing(moon, false);
    n.moonIllumination = moonIllumination(static_cast<double>(start() + secondsPerDay / 2));
    n.darkHours =
        intervalHours(intersectIntervals(sunBelow(NIGHT_ASTRONOMICAL_ALTITUDE), moonDown()));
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

// The states of a night's events as far as its record tells them: found or not. The
// full reasons come with the site's own night.
static void statesOfRecord(const NIGHT& n, NIGHT_STATES* pStates)
{
    auto state = [](double t) { return isnan(t) ? NIGHT_EVENT_OUTSIDE : NIGHT_EVENT_FOUND; };
    *pStates = {state(n.sunset),           state(n.sunrise),          state(n.civilDusk),
                state(n.civilDawn),        state(n.nauticalDusk),     state(n.nauticalDawn),
                state(n.astronomicalDusk), state(n.astronomicalDawn), state(n.moonrise),
                state(n.moonset)};
}

extern "C" TOLVAR_API STATUS nightOfDateAtSite(const TOLVAR_SITE* pSite, int year, int month,
                                               int day, NIGHT* pNight, NIGHT_STATES* pStates)
{
    if (pSite == nullptr || nightOfDate(year, month, day, pNight) != 0)
        return -1;
    if (pStates != nullptr)
        statesOfRecord(*pNight, pStates);
    return 0;
}

extern "C" TOLVAR_API STATUS nightAtSite(const TOLVAR_SITE* pSite, long long secs,
                                         NIGHT* pNight, NIGHT_STATES* pStates)
{
    if (pSite == nullptr || nightAt(secs, pNight) != 0)
        return -1;
    if (pStates != nullptr)
        statesOfRecord(*pNight, pStates);
    return 0;
}
