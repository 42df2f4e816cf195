// moonEvents.cpp -- the Moon's place for its rising and setting, from ERFA.
//
// eraMoon98 gives the Moon's geocentric position and velocity in the GCRS at a TT date
// (at the track's nodes, interpolated between them: moonEvents.h); the position is taken back by the light time (about 1.3 s: 0.7 arcsecond) and turned
// to the mean equator and equinox of date by eraPmat06, the matrix of the Sun's place.
// Annual aberration is left out: the Moon shares the Earth's motion about the
// barycentre, and what remains of it is the light time's. The observer's geocentric
// position comes from the WGS84 ellipsoid (eraGd2gc) with the site's latitude as
// geodetic and its elevation, under the local sidereal time; the altitude is read
// against the zenith of the site's latitude, as coordAltAt reads the Sun's.
//
// References: Meeus, Astronomical Algorithms, 2nd ed. 1998, chapter 47 (the series of
//             eraMoon98); Capitaine, Wallace & Chapront 2003, A&A 412, 567 (the IAU
//             2006 precession of eraPmat06).
//
// State: none.

#include <math.h>

#include <erfa.h>
#include <erfam.h>

#include "angleUnits.h"
#include "coord.h"
#include "moon.h"
#include "moonEvents.h"
#include "sun.h"
#include "timeUnits.h"

namespace {

using timeUnits::julianDateOfMjdZero;

const double secondsPerDay = timeUnits::secondsPerDay;

}  // namespace

// MoonEventTrack -- the track's site, precession, TT - UTC and nodes for a stretch of
// dates.
//
// Given:    site  latitude (geodetic, WGS84), sine and cosine of it, and the observer's
//                 distance from the centre in equatorial radii (1 + elevation / a);
//           first, last  modified Julian dates (UTC) of the stretch; a stretch that is
//                        not finite, reversed or longer than the nodes hold leaves the
//                        dates outside the nodes to the series; the matrix and TT - UTC
//                        are taken at the middle, or at the one finite date, or at
//                        J2000.0.
// Changes:  the track.
MoonEventTrack::MoonEventTrack(const engineSite::EngineSite& site, MJD first, MJD last)
    : sinLat(site.sinLat), cosLat(site.cosLat)
{
    // The observer: the ellipsoid's point at longitude 0 gives the distance from the
    // axis and the height above the equator; the sidereal time turns it under the zenith.
    const double height = (site.radius - 1) * engineSite::earthRadiusMetres;
    double terrestrial[3] = {0, 0, 0};
    if (eraGd2gc(ERFA_WGS84, 0, site.latitude, height, terrestrial) != 0)
        terrestrial[0] = terrestrial[2] = NAN;
    axisDistance = terrestrial[0];
    equatorHeight = terrestrial[2];
    const bool finite = isfinite(first) && isfinite(last);
    const MJD j2000 = 51544.5;
    const MJD middle = finite            ? (first + last) / 2
                       : isfinite(first) ? first
                       : isfinite(last)  ? last
                                         : j2000;
    const double ttMinusUtc = sunTtMinusUtc(middle);
    ttMinusUtcDays = (ttMinusUtc < 0 ? 32.184 : ttMinusUtc) / secondsPerDay;
    eraPmat06(julianDateOfMjdZero, middle + ttMinusUtcDays, biasPrecession);
    firstIndex = 0;
    nodeCount = 0;
    if (!finite || !(first <= last) || fabs(first) > 1e7 || fabs(last) > 1e7)
        return;
    firstIndex = static_cast<long long>(floor(first / nodeSpacing));
    const long long lastIndex = static_cast<long long>(floor(last / nodeSpacing)) + 1;
    if (lastIndex - firstIndex + 1 > maxNodes)
        return;
    nodeCount = static_cast<int>(lastIndex - firstIndex + 1);
    for (int k = 0; k < nodeCount; ++k) {
        const double tt = static_cast<double>(firstIndex + k) * nodeSpacing + ttMinusUtcDays;
        double pv[2][3];
        eraMoon98(julianDateOfMjdZero, tt, pv);  // TDB ~ TT here
        for (int i = 0; i < 3; ++i) {
            position[k][i] = pv[0][i];
            velocity[k][i] = pv[1][i];
        }
    }
}

// geometricMoon -- the Moon's geocentric place and motion at a UTC date.
//
// Given:    mjd  modified Julian date, UTC, finite.
// Returned: p, v  position (AU) and velocity (AU/day), GCRS.
// Changes:  nothing else.
void MoonEventTrack::geometricMoon(MJD mjd, double p[3], double v[3]) const
{
    const double units = mjd / nodeSpacing;
    const double whole = floor(units);
    const long long k = static_cast<long long>(whole) - firstIndex;
    if (nodeCount == 0 || k < 0 || k + 1 >= nodeCount) {
        double pv[2][3];
        eraMoon98(julianDateOfMjdZero, mjd + ttMinusUtcDays, pv);
        for (int i = 0; i < 3; ++i) {
            p[i] = pv[0][i];
            v[i] = pv[1][i];
        }
        return;
    }
    const int a = static_cast<int>(k), b = a + 1;
    const double u = units - whole;
    // Cubic Hermite basis on [0, 1]; velocities scale by the node spacing.
    const double h00 = (1 + 2 * u) * (1 - u) * (1 - u), h10 = u * (1 - u) * (1 - u);
    const double h01 = u * u * (3 - 2 * u), h11 = u * u * (u - 1);
    for (int i = 0; i < 3; ++i) {
        p[i] = h00 * position[a][i] + h10 * nodeSpacing * velocity[a][i] + h01 * position[b][i] +
               h11 * nodeSpacing * velocity[b][i];
        v[i] = velocity[a][i] + u * (velocity[b][i] - velocity[a][i]);
    }
}

// upperLimbAltitude -- the Moon's upper limb above the site's horizon.
//
// Given:    mjd   modified Julian date, UTC;
//           lst   the site's local sidereal time, radians.
// Returns:  degrees: the topocentric geometric altitude of the Moon's centre (against
//           the zenith of the site's latitude, as coordAltAt reads it) plus its
//           semi-diameter moonSemiDia(asin(a / distance)); NAN for a date or a sidereal
//           time not finite, or a site eraGd2gc refuses.
// Changes:  nothing.
double MoonEventTrack::upperLimbAltitude(MJD mjd, RADIANS lst) const
{
    if (!isfinite(mjd) || !isfinite(lst))
        return NAN;
    double p[3], v[3];
    geometricMoon(mjd, p, v);
    const double lightTime = eraPm(p) / ERFA_DC;  // days
    double retarded[3];
    for (int i = 0; i < 3; ++i)
        retarded[i] = (p[i] - lightTime * v[i]) * ERFA_DAU;  // metres
    double matrix[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix[i][j] = biasPrecession[i][j];
    double ofDate[3];
    eraRxp(matrix, retarded, ofDate);

    double sinLst, cosLst;
    sincos(lst, &sinLst, &cosLst);
    const double observer[3] = {axisDistance * cosLst, axisDistance * sinLst, equatorHeight};
    double topocentric[3];
    for (int i = 0; i < 3; ++i)
        topocentric[i] = ofDate[i] - observer[i];
    // sin(altitude): the topocentric direction on the zenith's (coordAltAt's sin lat sin
    // dec + cos lat cos dec cos(hour angle)).
    const double zenith[3] = {cosLat * cosLst, cosLat * sinLst, sinLat};
    double unit[3], range;
    eraPn(topocentric, &range, unit);
    const double sinAltitude = unit[0] * zenith[0] + unit[1] * zenith[1] + unit[2] * zenith[2];
    const double centre = asin(fmax(-1.0, fmin(1.0, sinAltitude)));
    const double semiDiameter = moonSemiDia(asin(engineSite::earthRadiusMetres / eraPm(ofDate)));
    return angleUnits::radiansToDegrees(centre + semiDiameter);
}
