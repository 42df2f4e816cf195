// sunTrack.h -- the Sun's place along a stretch of time, cheaply.
//
// sunGeoCoord evaluates the full planetary theory at every call (about 80 microseconds).
// A night's work asks for the Sun hundreds of times, so SunTrack evaluates the theory at
// nodes every two days of UTC (at even MJDs, the same nodes for every caller) and
// interpolates between the two nodes around an instant: the Sun's geometric geocentric
// position by the cubic Hermite polynomial of the positions and velocities the theory
// gives, the Earth's barycentric velocity (for aberration) and the bias-precession
// matrix linearly. Within 2e-7 radian (0.05 arcsecond, where a leap second falls between
// two nodes; 0.002 arcsecond elsewhere) of sunGeoCoord. Every planning
// command takes the Sun from here, so a table row, an event and a chart point agree.
//
// Internal to the library; not installed. A SunTrack is a plain value with a small
// cache of nodes; one per call, no shared state.
#ifndef TOLVAR_SUNTRACK_H
#define TOLVAR_SUNTRACK_H

#include <math.h>

#include "coord.h"
#include "engineSite.h"
#include "otime.h"

class SunTrack {
public:
    // The Sun's apparent geocentric right ascension and declination of date, radians
    // (right ascension in [0, 2 pi)), and distance in astronomical units, at mjd (UTC).
    // False, with nothing written, for a date sunGeoCoord refuses (not finite, or more
    // than SUN_YEARS_FROM_J2000 years from J2000.0).
    bool place(MJD mjd, RADIANS* pRa, RADIANS* pDec, double* pDistance = nullptr);

    // The Sun's topocentric altitude, degrees, geometric (no refraction), at mjd for a
    // site (its latitude; the Sun's diurnal parallax for the equatorial radius, no
    // elevation) and its local sidereal time lst (radians). NAN for a date place refuses
    // (the planning commands only ask within the years 1900-2099).
    double altitude(const engineSite::EngineSite& site, MJD mjd, RADIANS lst);

private:
    struct Node {
        long long index = 0;  // node at MJD 2 index
        bool valid = false;
        double position[3] = {0, 0, 0};       // geometric geocentric Sun, AU, ICRS axes
        double velocity[3] = {0, 0, 0};       // its rate, AU per day
        double earthVelocity[3] = {0, 0, 0};  // the Earth's barycentric velocity / c
        double biasPrecession[3][3] = {};     // ICRS to mean equator and equinox of date
    };
    static const int cacheSize = 4;
    Node cache[cacheSize];
    // The last place asked for: a row asks for the same instant twice.
    double lastMjd = NAN;
    RADIANS lastRa = 0, lastDec = 0;
    double lastDistance = 1;

    const Node& node(long long index);
};

#endif  // TOLVAR_SUNTRACK_H
