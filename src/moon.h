/* moon.h -- a low-precision lunar ephemeris.
 *
 * Ecliptic longitude, latitude and horizontal parallax from a few periodic terms in
 * Julian centuries from J2000.0; from them the Moon's geocentric and topocentric
 * place as COORD records and its signed phase angle. This header compiles as C and
 * as C++.
 */
#ifndef TOLVAR_MOON_H
#define TOLVAR_MOON_H

#include "UvxWorks.h"
#include "radians.h"
#include "otime.h"
#include "coord.h"

TOLVAR_EXTERN_C_BEGIN

TOLVAR_API double mjd2TropCent(MJD mjd);
TOLVAR_API RADIANS moonLong(MJD mjd);
TOLVAR_API RADIANS moonLat(MJD mjd);
TOLVAR_API RADIANS moonParallax(MJD mjd);
TOLVAR_API RADIANS moonSemiDia(RADIANS parallax);
TOLVAR_API double moonDist(RADIANS parallax);
TOLVAR_API STATUS moonGeoCoord(MJD mjd, RADIANS stime, COORD *pCoord);
TOLVAR_API STATUS moonTopoCoord(double mjd, RADIANS stime, COORD *pCoord);
TOLVAR_API RADIANS moonPhase(MJD mjd);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_MOON_H */
