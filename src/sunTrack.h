// sunTrack.h -- the Sun's place along a stretch of time, cheaply.
//
// sunGeoCoord evaluates the full planetary theory at every call (some microseconds). A
// night's work asks for the Sun hundreds of times, so SunTrack evaluates it at nodes
// every half day of UTC (at MJD multiples of 0.5, the same nodes for every caller) and
// interpolates the apparent unit vector and distance between them with a cubic through
// the four surrounding nodes: within 1e-9 radian of sunGeoCoord. Every planning command
// takes the Sun from here, so a table row, an event and a chart point agree.
//
// Internal to the library; not installed. A SunTrack is a plain value with a small
// cache of nodes; one per call, no shared state.
#ifndef TOLVAR_SUNTRACK_H
#define TOLVAR_SUNTRACK_H

#include "coord.h"
#include "otime.h"

class SunTrack {
public:
    // The Sun's apparent geocentric right ascension and declination of date, radians
    // (right ascension in [0, 2 pi)), and distance in astronomical units, at mjd (UTC).
    void place(MJD mjd, RADIANS* pRa, RADIANS* pDec, double* pDistance = nullptr);

    // The Sun's topocentric altitude, degrees, geometric (no refraction), at mjd for the
    // site's local sidereal time lst (radians); the site must be configured.
    double altitude(MJD mjd, RADIANS lst);

private:
    struct Node {
        long long index = 0;  // node at MJD index / 2
        bool valid = false;
        double vector[3] = {0, 0, 0};
        double distance = 0;
    };
    static const int cacheSize = 8;
    Node cache[cacheSize];

    const Node& node(long long index);
};

#endif  // TOLVAR_SUNTRACK_H
