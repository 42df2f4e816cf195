/* precess.h -- catalogue coordinates brought to the mean equator and equinox of date.
 *
 * The library's engine and its sidereal time work in coordinates of date. A catalogue
 * gives a right ascension and declination for a standard epoch (J2000, the ICRS, or the
 * mean equator and equinox of another Julian epoch); this routine rotates them with the
 * IAU 2006 precession (ERFA's eraBp06). Angles are radians.
 * Proper motion, parallax, aberration and nutation are not applied. Epochs and dates
 * are those of the Sun's routines: within SUN_YEARS_FROM_J2000 years of J2000.0 (sun.h).
 * This header compiles as C and as C++.
 */
#ifndef TOLVAR_PRECESS_H
#define TOLVAR_PRECESS_H

#include "UvxWorks.h"
#include "radians.h"
#include "otime.h"
#include "sun.h"

TOLVAR_EXTERN_C_BEGIN

/* precessToDate -- a mean place of a Julian epoch as a mean place of date.
 *
 * Given:    epoch  Julian epoch of the catalogue's equator and equinox, years (2000.0
 *                  for J2000). J2000 is taken as the ICRS: the place of date is
 *                  eraPmat06(date) v for the ICRS direction v. Any other epoch E is
 *                  the mean equator and equinox of E, eraPmat06(E) v: its place
 *                  reaches the date as eraPmat06(date) eraPmat06(E)^T (the frame bias
 *                  cancels), so that a place of epoch E taken to the date E is
 *                  unchanged. Epochs just either side of 2000.0 differ from J2000 by
 *                  the frame bias, some 0.02 arcsecond.
 *           mjd    the date to precess to, modified Julian date, UTC days.
 *           ra, dec  the catalogue place, radians.
 * Returned: pRa    right ascension of date, radians in [0, 2 pi);
 *           pDec   declination of date, radians in [-pi/2, pi/2].
 * Returns:  0; -1 (nothing written) for a null pointer, an epoch, date or angle that
 *           is not finite, an epoch or date more than SUN_YEARS_FROM_J2000 years from
 *           J2000.0 (epochs -8000.0 to 12000.0 are served), or a place that does not
 *           come out finite.
 * Notes:    the mean equator and equinox of date includes the frame bias (eraPmat06's
 *           matrix); agrees with those products to far better than 0.001 arcsecond.
 */
TOLVAR_API STATUS precessToDate(double epoch, MJD mjd, RADIANS ra, RADIANS dec, RADIANS* pRa,
                                RADIANS* pDec);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_PRECESS_H */
