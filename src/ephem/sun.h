/* sun.h -- the Sun's place, from the IAU's standard routines (ERFA).
 *
 * Dates are modified Julian dates in UTC, as getMJD gives them; the routines derive TT
 * (UTC + 32.184 s + the leap seconds to date) themselves. Directions are apparent
 * geocentric places on the mean equator and equinox of date: annual aberration is
 * applied, nutation is not, which suits the library's mean sidereal time: the hour
 * angle LST - RA and the declination then differ from apparent ones by the nutation
 * terms, at most about 10 arcseconds. This header compiles as C and as C++.
 *
 * The routines here and precessToDate (precess.h) serve the dates within
 * SUN_YEARS_FROM_J2000 Julian years of J2000.0 (2000 January 1.5, MJD 51544.5): MJD
 * -3600955.5 to 3704044.5, the years -8000 to 12000. They refuse any other date, and a
 * date that is not finite, returning -1 and writing nothing. Far from 1900-2100 the
 * planetary theory degrades smoothly: across the whole span its values stay finite and
 * the Sun's distance within 0.979 to 1.021 AU, but they are no longer arc-second places.
 */
#ifndef TOLVAR_SUN_H
#define TOLVAR_SUN_H

#include "UvxWorks.h"
#include "radians.h"
#include "otime.h"
#include "coord.h"

TOLVAR_EXTERN_C_BEGIN

/* SUN_YEARS_FROM_J2000 -- the dates the Sun's and the precession routines serve: at most
 * this many Julian years (of 365.25 days) either side of J2000.0, MJD 51544.5. */
#define SUN_YEARS_FROM_J2000 10000.0

/* sunGeoCoord -- the Sun's geocentric direction at an instant.
 *
 * Given:    mjd    modified Julian date, UTC days (TT is derived inside).
 * Returned: pSun   right-ascension record, polar and cartesian (unit vector), mean
 *                  equator and equinox of date; stime left 0. Attach a sidereal time
 *                  with coordSetTime to read its hour angle, altitude or azimuth.
 * Returns:  0, or -1 (record untouched) for a null record or a date that is not finite
 *           or lies more than SUN_YEARS_FROM_J2000 years from J2000.0.
 * Notes:    good to about 1 arcsecond from 1900 to 2100 (Earth's heliocentric
 *           position from eraEpv00, aberration from eraAb, frame bias and precession
 *           from eraPmat06); no parallax: the topocentric place differs by at most
 *           8.8 arcseconds.
 */
TOLVAR_API STATUS sunGeoCoord(MJD mjd, COORD* pSun);

/* sunDistance -- the Sun's geocentric distance.
 *
 * Given:    mjd    modified Julian date, UTC days.
 * Returns:  astronomical units: between 0.983 and 1.017 from 1900 to 2100 (0.979 to
 *           1.021 across the whole span served); -1 for a date that is not finite or
 *           lies more than SUN_YEARS_FROM_J2000 years from J2000.0.
 */
TOLVAR_API double sunDistance(MJD mjd);

/* sunTtMinusUtc -- TT less UTC at an instant.
 *
 * Given:    mjd    modified Julian date, UTC days.
 * Returns:  seconds: 32.184 plus TAI - UTC from ERFA's table of leap seconds (eraDat);
 *           for dates before 1960, where UTC was not defined, 32.184 alone; after the
 *           table's last entry its last value; -1 for a date that is not finite or
 *           lies more than SUN_YEARS_FROM_J2000 years from J2000.0.
 */
TOLVAR_API double sunTtMinusUtc(MJD mjd);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_SUN_H */
