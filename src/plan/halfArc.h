// halfArc.h -- how long a fixed target stays above an altitude limit, for a target's
// events (events.h) and the observability search (observe.h) alike.
//
// With the sidereal time linear in time (siderealClock.h), a target of declination dec
// stands at the altitude limit h0 at the hour angles +-H0 with
//     cos H0 = (sin h0 - sin(lat) sin(dec)) / (cos(lat) cos(dec)),
// and is above it for the 2 H0 around each upper transit. Without a solution it stays
// on one side of the limit all day. The ties are settled so:
//   - cos H0 = -1, the lower culmination exactly at the limit: the target never goes
//     below it, so it is circumpolar (H0 = pi, above the limit the whole day);
//   - cos H0 = +1, the upper culmination exactly at the limit: it reaches the limit at
//     the transit only, so H0 = 0, neither circumpolar nor never up, with no time above
//     it (rise, transit and set at one instant);
//   - a declination within 1e-12 radian of a pole keeps its altitude sin(lat) sin(dec):
//     circumpolar at or above the limit, never up below it.
//
// Planning layer: uses the engine. Internal to the library; not installed.
#ifndef TOLVAR_HALFARC_H
#define TOLVAR_HALFARC_H

#include <math.h>

#include <algorithm>

#include "angleUnits.h"
#include "radians.h"
#include "siderealClock.h"

// A target's pass above a limit.
struct HalfArc {
    double hourAngle;  // H0, radians: pi for a circumpolar target, 0 for one never up
    bool circumpolar;  // never below the limit
    bool neverUp;      // never reaches the limit
};

// The altitude limit at a site's latitude, for the half-arcs of many targets.
class AltitudeLimit {
public:
    // limitDegrees: the least altitude, degrees; latitude: the site's, radians.
    AltitudeLimit(double limitDegrees, RADIANS latitude)
        : sinLimit(sin(angleUnits::degreesToRadians(limitDegrees))),
          sinLat(sin(latitude)),
          cosLat(cos(latitude))
    {
    }
    // The same from the latitude's sine and cosine, given.
    AltitudeLimit(double limitDegrees, double sinLatitude, double cosLatitude)
        : sinLimit(sin(angleUnits::degreesToRadians(limitDegrees))),
          sinLat(sinLatitude),
          cosLat(cosLatitude)
    {
    }

    // The sine of the limit.
    double sine() const { return sinLimit; }

    // cosHalfArc -- cos H0 of a declination given by its sine and cosine, before any
    // test: below -1 or above 1 where the target does not cross the limit.
    double cosHalfArc(double sinDec, double cosDec) const
    {
        return (sinLimit - sinLat * sinDec) / (cosLat * cosDec);
    }

    // halfArc -- the pass of a declination given by its sine and cosine, with the ties
    // settled as above.
    HalfArc halfArc(double sinDec, double cosDec) const
    {
        if (cosDec < poleTolerance) {
            const bool above = sinLat * sinDec >= sinLimit;  // the altitude never changes
            return {above ? pi : 0.0, above, !above};
        }
        const double cosine = cosHalfArc(sinDec, cosDec);
        if (cosine <= -1)
            return {pi, true, false};
        if (cosine > 1)
            return {0.0, false, true};
        return {acos(cosine), false, false};
    }

private:
    static constexpr double poleTolerance = 1e-12;
    double sinLimit, sinLat, cosLat;
};

// forEachPass -- a target's passes above the limit that can reach into [from, to), in
// time order: take(a, b) for each, with a = max(from, transit - halfPass) and
// b = min(to, transit + halfPass), from the transit a sidereal day before firstTransit
// on. b may be at or before a for a pass that does not reach into the span; take
// decides what a pass too short counts for.
//
// Given:    firstTransit  a transit (SiderealClock::firstTransit); halfPass  H0 over
//           SiderealClock::radiansPerSecond(), seconds; from <= to, seconds.
template <typename Take>
void forEachPass(double firstTransit, double halfPass, double from, double to, Take take)
{
    const double day = SiderealClock::siderealDay();
    for (double transit = firstTransit - day; transit - halfPass < to; transit += day)
        take(std::max(from, transit - halfPass), std::min(to, transit + halfPass));
}

#endif  // TOLVAR_HALFARC_H
