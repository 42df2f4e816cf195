// night.cpp -- one night at the site: the window from local noon to local noon, the Sun
// and the Moon sampled along it, their crossings of the twilight and horizon levels,
// and the almanac built from them.
//
// State: none; a NightSky belongs to the call that made it.

#include <math.h>

#include <algorithm>

#include "angleUnits.h"
#include "moon.h"
#include "crossingSearch.h"
#include "night.h"
#include "nightSky.h"
#include "otimeInternal.h"
#include "prediction.h"
#include "tolvarAssert.h"

namespace {

using angleUnits::hoursPerTurn;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;

const long long secondsPerHour = 3600;
const long long localNoonUtc = (12 - NIGHT_LOCAL_UTC_OFFSET) * secondsPerHour;  // 19 h UT
const double secondsPerDayReal = 86400;
const double mjdOfUnixEpoch = 40587;

const double sunsetAltitude = -0.8333;  // degrees: refraction 34' and semi-diameter 16'
const double civilAltitude = -6;
const double nauticalAltitude = -12;
const double astronomicalAltitude = -18;
const double moonRiseRefraction = 0.5667;  // degrees, with the Moon's semi-diameter

const double earthRadiiPerAu = 149597870.7 / 6378.137;  // AU over the equatorial radius

const int firstYear = 1900;
const int lastYear = 2099;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The calendar date of a count of days since 1970-01-01.
void civilFromDays(long long z, int* pYear, int* pMonth, int* pDay)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *pYear = static_cast<int>(yoe + era * 400 + (m <= 2));
    *pMonth = m;
    *pDay = d;
}

long long floorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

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

// The secs of 1900-01-01 00:00 and 2100-01-01 00:00 UTC.
long long firstSecond() { return daysFromCivil(firstYear, 1, 1) * 86400; }
long long endSecond() { return daysFromCivil(lastYear + 1, 1, 1) * 86400; }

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
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < firstYear || year > lastYear || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    *pStart = daysFromCivil(year, month, day) * secondsPerDay + localNoonUtc;
    return true;
}

MJD NightSky::mjdOf(double secs)
{
    return secs / secondsPerDayReal + mjdOfUnixEpoch;
}

NightSky::NightSky(long long windowStartSecs, Samples bodies, const SunTrack* warmSun)
    : windowStart(windowStartSecs)
{
    if (warmSun != nullptr)
        sun = *warmSun;
    tolvarInternal::predictionSite();
    lstAtStart = stRadsAt(windowStart);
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

RADIANS NightSky::lst(double secs) const
{
    // As a table started at the window's opening advances it: hours at the mean rate.
    const double aheadHours = (secs - static_cast<double>(windowStart)) / secondsPerHour;
    double hours = radiansToHours(lstAtStart) + meanSiderealRate * aheadHours;
    hours = fmod(hours, hoursPerTurn);
    if (hours < 0)
        hours += hoursPerTurn;
    return hoursToRadians(hours);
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

double moonIlluminatedFraction(MJD mjd, SunTrack& sun)
{
    COORD moon;
    moonGeoCoord(mjd, 0, &moon);  // vector in Earth radii
    const double vector[3] = {moon.x, moon.y, moon.z};
    return moonIlluminatedFraction(mjd, vector, sun);
}

double moonIlluminatedFraction(MJD mjd, const double geocentricMoon[3], SunTrack& sun)
{
    const double* moon = geocentricMoon;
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
    civilFromDays(floorDiv(windowStart - localNoonUtc, secondsPerDay), &n.year, &n.month,
                  &n.day);
    const struct {
        double level;
        double* dusk;
        double* dawn;
    } twilights[] = {
        {sunsetAltitude, &n.sunset, &n.sunrise},
        {civilAltitude, &n.civilDusk, &n.civilDawn},
        {nauticalAltitude, &n.nauticalDusk, &n.nauticalDawn},
        {astronomicalAltitude, &n.astronomicalDusk, &n.astronomicalDawn},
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
    n.darkHours = intervalHours(intersectIntervals(sunBelow(astronomicalAltitude), moonDown()));
}

// --- Exported ---------------------------------------------------------------------

extern "C" TOLVAR_API STATUS nightAt(long long secs, NIGHT* pNight)
{
    if (pNight == nullptr || secs < firstSecond() || secs >= endSecond())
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
