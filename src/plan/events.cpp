// events.cpp -- rise, transit and set of a fixed target in closed form.
//
// With the sidereal time linear in time, a target's hour angle is too, and its altitude
// limit h0 is reached at the hour angles +-H0 with
//     cos H0 = (sin h0 - sin(lat) sin(dec)) / (cos(lat) cos(dec)),
// which has no solution when the target stays above (circumpolar) or below the limit.
//
// State: none.

#include <math.h>

#include <algorithm>
#include <vector>

#include "angleUnits.h"
#include "coord.h"
#include "events.h"
#include "nightSky.h"
#include "otimeInternal.h"
#include "prediction.h"

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;

const double secondsPerDay = 86400;
// Radians of hour angle per second of time.
double siderealRadiansPerSecond()
{
    return twoPi * meanSiderealRate / secondsPerDay;
}

// A declination within this of a pole keeps a constant altitude for the search.
const double poleTolerance = 1e-12;
const double lowestAirmassAltitude = -5;  // degrees: below, coordAirmass is held at 99.9
const double heldAirmass = 99.9;

// The site's sidereal time at the window's start, radians, as NightSky takes it.
RADIANS lstAtStart(long long start)
{
    return angleUnits::hoursToRadians(angleUnits::radiansToHours(stRadsAt(start)));
}

// The engine's altitude of a target of date at a sidereal time, degrees.
double altitudeAt(RADIANS ra, RADIANS dec, RADIANS lst)
{
    COORD target;
    coordSetRaDec(&target, ra, dec, lst);
    return radiansToDegrees(coordAlt(&target));
}

// The intervals of the night between astronomical dusk and dawn.
std::vector<Interval> darkness(const NIGHT& night)
{
    const double dusk = isnan(night.astronomicalDusk) ? static_cast<double>(night.start)
                                                      : night.astronomicalDusk;
    const double dawn = isnan(night.astronomicalDawn) ? static_cast<double>(night.end)
                                                      : night.astronomicalDawn;
    if (isnan(night.astronomicalDusk) && isnan(night.astronomicalDawn))
        return {};
    if (!(dusk < dawn))
        return {};
    return {{dusk, dawn}};
}

}  // namespace

extern "C" TOLVAR_API STATUS eventsOfTarget(const NIGHT* pNight, RADIANS ra, RADIANS dec,
                                            double limit, TARGET_EVENTS* pEvents)
{
    if (pNight == nullptr || pEvents == nullptr || !isfinite(ra) || !isfinite(dec) ||
        !isfinite(limit) || fabs(dec) > piOverTwo)
        return -1;
    tolvarInternal::predictionSite();
    const NIGHT& night = *pNight;
    const double start = static_cast<double>(night.start);
    const double end = static_cast<double>(night.end);
    const double rate = siderealRadiansPerSecond();
    const RADIANS lst0 = lstAtStart(night.start);

    // Upper transits: the first at or after the window's start, then one a sidereal day on.
    const double siderealDay = twoPi / rate;
    const double firstTransit = start + radNormalize(ra - lst0, twoPi) / rate;
    const double middle = start + secondsPerDay / 2;
    double transit = firstTransit;
    if (firstTransit + siderealDay < end &&
        fabs(firstTransit + siderealDay - middle) < fabs(firstTransit - middle))
        transit = firstTransit + siderealDay;

    TARGET_EVENTS e;
    e.transit = transit;
    e.limit = limit;
    e.maxAltitude = altitudeAt(ra, dec, lst0 + rate * (transit - start));
    e.rise = e.set = NAN;
    e.circumpolar = e.neverUp = 0;

    const double sinLimit = sin(degreesToRadians(limit));
    const double sinLat = sin(coordSysLat()), cosLat = cos(coordSysLat());
    const double sinDec = sin(dec), cosDec = cos(dec);
    double halfArc;  // hour angle, radians, of the limit either side of the transit
    if (cosDec < poleTolerance) {
        const double sinAltitude = sinLat * sinDec;  // the altitude never changes
        halfArc = sinAltitude >= sinLimit ? pi : 0;
        e.circumpolar = sinAltitude >= sinLimit;
        e.neverUp = !e.circumpolar;
    } else {
        const double cosHalfArc = (sinLimit - sinLat * sinDec) / (cosLat * cosDec);
        if (cosHalfArc < -1) {
            halfArc = pi;
            e.circumpolar = 1;
        } else if (cosHalfArc > 1) {
            halfArc = 0;
            e.neverUp = 1;
        } else {
            halfArc = acos(cosHalfArc);
        }
    }
    if (!e.circumpolar && !e.neverUp) {
        const double rise = transit - halfArc / rate, set = transit + halfArc / rate;
        if (rise >= start && rise < end)
            e.rise = rise;
        if (set >= start && set < end)
            e.set = set;
    }

    // Hours above the limit in the dark: the passes around every transit that can reach
    // into the window, against astronomical darkness.
    std::vector<Interval> up;
    if (e.circumpolar) {
        up.push_back({start, end});
    } else if (!e.neverUp) {
        for (double t = firstTransit - siderealDay; t - halfArc / rate < end; t += siderealDay) {
            const double from = std::max(start, t - halfArc / rate);
            const double to = std::min(end, t + halfArc / rate);
            if (from < to)
                up.push_back({from, to});
        }
    }
    e.hours = intervalHours(intersectIntervals(up, darkness(night)));
    *pEvents = e;
    return 0;
}

extern "C" TOLVAR_API double eventsAltitudeOfAirmass(double airmass)
{
    if (!(airmass >= 1 && airmass < heldAirmass))
        return NAN;
    tolvarInternal::predictionSite();
    auto airmassAt = [](double altitude) {
        COORD direction;
        coordSetAzAlt(&direction, 0, degreesToRadians(altitude), 0);
        return coordAirmass(&direction);
    };
    if (airmassAt(90) >= airmass)
        return 90;
    double low = lowestAirmassAltitude, high = 90;  // airmass falls as the altitude rises
    while (high - low > 1e-10) {
        const double middle = low + (high - low) / 2;
        if (airmassAt(middle) > airmass)
            low = middle;
        else
            high = middle;
    }
    return high;
}
