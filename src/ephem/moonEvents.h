// moonEvents.h -- the Moon's place for its rising and setting, from ERFA.
//
// The planning layer finds the Moon's rise and set on this place: ERFA's eraMoon98
// (Meeus' truncated lunar theory, of order 10 arcseconds), turned to the mean equator
// and equinox of date by the bias-precession matrix, as the Sun's place is, and seen
// from the site's geocentric position on the WGS84 ellipsoid. The engine's lunar series
// (moon.h), whose topocentric altitude is good to about 0.4 degree, stays the source of
// every Moon column of the tables, of the sky model and of moon_alt; only the events
// and the Moon's always-up and always-down states come from here.
//
// Internal to the library; not installed. A MoonEventTrack is a value owned by one
// night; no shared state.
#ifndef TOLVAR_MOONEVENTS_H
#define TOLVAR_MOONEVENTS_H

#include "engineSite.h"
#include "otime.h"

// eraMoon98 sums some hundred terms (about 3 microseconds), and a night asks for the
// Moon some two hundred times: a track evaluates it at nodes every 12 hours of UTC (at
// multiples of half an MJD, the same nodes for every caller) over the stretch it is
// made for, and between two nodes takes the cubic Hermite polynomial of the positions
// and velocities there: within 0.2 arcsecond of the series (measured over two months
// of nodes). An instant outside the stretch is computed directly.
class MoonEventTrack {
public:
    // A track for a site and the instants from first to last (UTC modified Julian dates,
    // first <= last, at most three days apart for all of it to be interpolated): the
    // bias-precession matrix is taken at the middle and held (the precession moves the
    // equator by less than 0.2 arcsecond a day), and so is TT - UTC (a leap second
    // within the stretch moves the Moon by 0.5 arcsecond).
    MoonEventTrack(const engineSite::EngineSite& site, MJD first, MJD last);

    // upperLimbAltitude -- the Moon's upper limb, degrees of topocentric geometric
    // altitude (no refraction): the altitude of its centre plus its geocentric
    // semi-diameter, at mjd (UTC) for the track's site at its local sidereal time lst
    // (radians). NAN for a date or a sidereal time that is not finite.
    double upperLimbAltitude(MJD mjd, RADIANS lst) const;

private:
    static constexpr double nodeSpacing = 0.5;  // days
    static constexpr int maxNodes = 8;
    double sinLat, cosLat;  // the site's zenith: sine and cosine of its latitude
    double axisDistance;    // the observer's distance from the Earth's axis, metres
    double equatorHeight;   // and from the equator's plane, metres (north positive)
    double biasPrecession[3][3];
    double ttMinusUtcDays;
    long long firstIndex;  // node k is at MJD (firstIndex + k) * nodeSpacing
    int nodeCount;
    double position[maxNodes][3];  // geocentric, AU, GCRS
    double velocity[maxNodes][3];  // AU per day

    // The Moon's geometric geocentric position (AU) and velocity (AU/day), GCRS, at a
    // UTC date: interpolated within the nodes, else from the series.
    void geometricMoon(MJD mjd, double p[3], double v[3]) const;
};

#endif  // TOLVAR_MOONEVENTS_H
