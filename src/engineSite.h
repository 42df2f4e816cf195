// engineSite.h -- the engine's horizon conversions, airmass and topocentric Moon for a
// site given as a value.
//
// The routines of coord.h and moon.h read the process-wide site of coordSysInit; these
// take the site as an argument instead, so that the planning layer can work for any
// site, on any thread, without writing the engine's state. There is one implementation:
// coordConv, coordAirmass, moonTopoCoord and the getters call these with the site of
// coordSysInit, so for the same site both give the same bits.
//
// Internal to the library; not installed. C++ linkage, hidden from the export table.
#ifndef TOLVAR_ENGINESITE_H
#define TOLVAR_ENGINESITE_H

#include "coord.h"
#include "otime.h"

namespace engineSite {

// A site in the engine's terms.
struct EngineSite {
    RADIANS longitude;  // positive west (the sidereal time a record carries places it)
    RADIANS latitude;   // positive north; taken as geocentric, on a spherical Earth
    double sinLat;      // sin and cos of the latitude, as coordSysInit caches them
    double cosLat;
    double radius;  // the observer's distance from the Earth's centre, Earth radii
};

// The unit of the observer's distance: the Earth's equatorial radius, metres (WGS84).
inline constexpr double earthRadiusMetres = 6378137.0;

// makeSite -- a site from the engine's longitude and latitude (radians, as coordSysLong
// and coordSysLat give them after coordSysInit) and an elevation (metres above sea
// level): the sine and cosine of the latitude by coordSysInit's own sincos, and the
// radius 1 + elevation / earthRadiusMetres (exactly 1 at elevation 0).
EngineSite makeSite(RADIANS westLongitude, RADIANS latitude, double elevation);

// globalSite -- the site of coordSysInit as a value: coordLongLat's longitude and
// latitude, the cached sine and cosine every horizon conversion of coord.h reads, and
// radius 1 (the command's model has no elevation). All zeros but the radius before the
// first coordSysInit.
EngineSite globalSite();

// The routines of coord.h at a site: coordConv, coordHa, coordDec, coordAz, coordAlt
// and coordAirmass with the site's latitude in place of coordSysInit's.
COORD* coordConvAt(const EngineSite& site, COORD* pCoord, int type);
RADIANS coordHaAt(const EngineSite& site, COORD* pCoord);
RADIANS coordDecAt(const EngineSite& site, COORD* pCoord);
RADIANS coordAzAt(const EngineSite& site, COORD* pCoord);
RADIANS coordAltAt(const EngineSite& site, COORD* pCoord);
double coordAirmassAt(const EngineSite& site, COORD* pCoord);

// moonTopoCoordAt -- moonTopoCoord seen from a site: the observer under the zenith (right
// ascension stime, declination the site's latitude) at site.radius Earth radii from the
// centre. With radius 1 it is moonTopoCoord's arithmetic, step for step.
STATUS moonTopoCoordAt(const EngineSite& site, MJD mjd, RADIANS stime, COORD* pCoord);

// moonObserverAt -- the observer's geocentric vector that moonTopoCoordAt takes away from
// the Moon's, Earth radii, right-ascension frame of date, at a sidereal time.
void moonObserverAt(const EngineSite& site, RADIANS stime, double observer[3]);

}  // namespace engineSite

#endif  // TOLVAR_ENGINESITE_H
