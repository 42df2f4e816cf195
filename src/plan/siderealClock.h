// siderealClock.h -- the planning layer's sidereal time: the library's local sidereal
// time read at a night's window start (stRadsAt) and advanced at the mean sidereal rate
// through the night (siderealHoursAhead, prediction.h).
//
// It is the sidereal time of the prediction's steps for a clock reading at the window's
// start (at another site, shifted by the difference in longitude), computed by the same
// routine: the night's Sun and Moon, a target's events, the
// observability search and the chart all read it here, so that a table row, an event and
// a chart point at one instant see the same sidereal time to the last bit. Running at a
// constant rate, it also gives the instants of a target's transits in closed form.
//
// Planning layer: uses the engine only. Internal to the library; not installed. A clock
// is a value; it does not change once made.
#ifndef TOLVAR_SIDEREALCLOCK_H
#define TOLVAR_SIDEREALCLOCK_H

#include <math.h>

#include "angleUnits.h"
#include "otimeInternal.h"
#include "prediction.h"
#include "radians.h"
#include "timeUnits.h"

class SiderealClock {
public:
    // The fixed site's clock of the night whose window opens at start (seconds since
    // 1970 UTC).
    explicit SiderealClock(long long start) : origin(start), stRadsAtOrigin(stRadsAt(start)) {}
    // A site's clock: the fixed site's reading at start shifted by the site's sidereal
    // offset (tolvarInternal::siderealOffsetOf), radians; for an offset of 0 the fixed
    // site's clock to the bit.
    SiderealClock(long long start, RADIANS siderealOffset)
        : origin(start),
          stRadsAtOrigin(tolvarInternal::shiftSidereal(stRadsAt(start), siderealOffset))
    {
    }

    long long start() const { return origin; }

    // at -- the site's local sidereal time at an instant, radians in [0, twoPi]: the
    // reading at start() advanced by (secs - start()) / 3600 mean solar hours, as a step
    // of the prediction advances its reading.
    RADIANS at(double secs) const
    {
        const double hoursAhead =
            (secs - static_cast<double>(origin)) / static_cast<double>(timeUnits::secondsPerHour);
        return angleUnits::hoursToRadians(
            tolvarInternal::siderealHoursAhead(stRadsAtOrigin, hoursAhead));
    }

    // Radians of sidereal time (and of a target's hour angle) per second: at()'s rate.
    static double radiansPerSecond()
    {
        return twoPi * meanSiderealRate / static_cast<double>(timeUnits::secondsPerDay);
    }
    // Seconds of a sidereal day, from one upper transit to the next.
    static double siderealDay() { return twoPi / radiansPerSecond(); }

    // firstTransit -- the first upper transit of a right ascension at or after start():
    // start() + (ra - at(start())) folded into [0, twoPi), over the rate.
    double firstTransit(RADIANS ra) const
    {
        double toTransit = fmod(ra - at(static_cast<double>(origin)), twoPi);
        if (toTransit < 0)
            toTransit += twoPi;
        return static_cast<double>(origin) + toTransit / radiansPerSecond();
    }

private:
    long long origin;
    RADIANS stRadsAtOrigin;
};

#endif  // TOLVAR_SIDEREALCLOCK_H
