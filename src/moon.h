/* moon.h -- a low-precision lunar ephemeris.
 *
 * Ecliptic longitude, latitude and horizontal parallax from a few periodic terms in
 * Julian centuries from J2000.0, good to a few tenths of a degree; from them the Moon's
 * geocentric and topocentric place as COORD records (right ascension and declination
 * of date) and its signed phase angle. Dates are MJD, UTC days. The series routines are
 * pure; moonTopoCoord reads the site of coordSysInit (coord.h). This header compiles as
 * C and as C++.
 *
 * References: The Astronomical Almanac, low-precision formulae for the Moon.
 */
#ifndef TOLVAR_MOON_H
#define TOLVAR_MOON_H

#include "UvxWorks.h"
#include "radians.h"
#include "otime.h"
#include "coord.h"

TOLVAR_EXTERN_C_BEGIN

/* mjd2TropCent -- Julian centuries since J2000.0.
 *
 * Given:    mjd  modified Julian date, days.
 * Returns:  T = (mjd - 51544.5) / 36525: 0 at J2000.0.
 */
TOLVAR_API double mjd2TropCent(MJD mjd);

/* moonLong -- the Moon's geocentric ecliptic longitude.
 *
 * Given:    mjd  modified Julian date, days.
 * Returns:  radians in [0, 2 pi); about 3.897122 (223.29 degrees) at J2000.0.
 * Notes:    a date so remote that the sum passes 1e12 radians gives 0; a
 *           not-a-number date gives not-a-number.
 */
TOLVAR_API RADIANS moonLong(MJD mjd);

/* moonLat -- the Moon's geocentric ecliptic latitude.
 *
 * Given:    mjd  modified Julian date, days.
 * Returns:  radians folded into [0, 2 pi): a southern latitude -b comes back as
 *           2 pi - b (subtract twoPi from values above pi for a signed latitude). The
 *           series stays within +-5.86 degrees.
 */
TOLVAR_API RADIANS moonLat(MJD mjd);

/* moonParallax -- the Moon's equatorial horizontal parallax.
 *
 * Given:    mjd  modified Julian date, days.
 * Returns:  radians, between about 0.0154 and 0.0178 (0.88 to 1.02 degrees).
 */
TOLVAR_API RADIANS moonParallax(MJD mjd);

/* moonSemiDia -- the Moon's apparent geocentric semi-diameter.
 *
 * Given:    parallax  horizontal parallax, radians.
 * Returns:  0.2725 x parallax, radians (the Moon's radius over the Earth's).
 */
TOLVAR_API RADIANS moonSemiDia(RADIANS parallax);

/* moonDist -- the Moon's distance from the Earth's centre.
 *
 * Given:    parallax  horizontal parallax, radians, not 0.
 * Returns:  1 / sin(parallax), Earth radii: about 63.1 at J2000.0; infinite for 0.
 */
TOLVAR_API double moonDist(RADIANS parallax);

/* moonGeoCoord -- the Moon's geocentric place as a right-ascension record.
 *
 * Given:    mjd     modified Julian date, days.
 *           stime   local sidereal time to attach to the record, radians.
 * Returned: pCoord  flag 27 (COORD_RIGHTA, polar and cartesian, not normalized), stime
 *                   as given, a = right ascension in [0, 2 pi), b = declination, and
 *                   x, y, z the geocentric vector in Earth radii.
 * Returns:  0, or -1 for a NULL pCoord (nothing written).
 */
TOLVAR_API STATUS moonGeoCoord(MJD mjd, RADIANS stime, COORD* pCoord);

/* moonTopoCoord -- the Moon's place seen from the configured site.
 *
 * Given:    mjd     modified Julian date, days.
 *           stime   the site's local sidereal time at the same instant, radians (the
 *                   right ascension of its zenith).
 * Returned: pCoord  flag 27, stime as given, a and b the topocentric right ascension in
 *                   [0, 2 pi) and declination, x, y, z the vector from the observer to
 *                   the Moon in Earth radii.
 * Returns:  0, or -1 for a NULL pCoord (nothing written).
 * Notes:    the site must be configured (coordSysInit); its latitude is taken as
 *           geocentric, on a spherical Earth of radius 1. The longitude is carried by
 *           stime alone. The observer is thus at sea level: the planning's topocentric
 *           Moon for a site of elevation h metres (night.h, observe.h) is this formula
 *           with the observer 1 + h / 6378137 Earth radii from the centre, and the same
 *           arithmetic, to the bit, for h = 0 (the default site's elevation).
 */
TOLVAR_API STATUS moonTopoCoord(double mjd, RADIANS stime, COORD* pCoord);

/* moonPhase -- the Moon's signed phase angle, from its mean elongation.
 *
 * Given:    mjd  modified Julian date, days.
 * Returns:  180 degrees less the Moon's mean elongation from the Sun, radians in
 *           [-pi, pi): 0 at mean full Moon, positive while waxing, negative while
 *           waning, -pi at mean new Moon exactly.
 * Notes:    the mean elongation strays from the true one by up to about 8 degrees.
 *           A date so remote that the elongation passes 1e12 radians gives 0.
 */
TOLVAR_API RADIANS moonPhase(MJD mjd);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_MOON_H */
