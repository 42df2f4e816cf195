/* otime.h -- dates and sidereal times from the system clock, for the fixed site.
 *
 * Every routine here reads the system clock (time(), whole seconds since 1970-01-01
 * UTC) once per call, so two calls may see different seconds. The local sidereal times
 * are those of the observatory site only (longitude 111.5960278 degrees west): its
 * longitude is part of the sidereal formula, and coordSysInit does not change it.
 * Sidereal counts are 32-bit hundredths of a second of time: one day is 8640000. The
 * routines keep no state and may be called from any thread. This header compiles as C
 * and as C++.
 */
#ifndef TOLVAR_OTIME_H
#define TOLVAR_OTIME_H

#include "UvxWorks.h"
#include "radians.h"

TOLVAR_EXTERN_C_BEGIN

/* MJD -- a modified Julian date: days since 1858-11-17 0 h, with fraction. */
typedef double MJD;

/* getMJD -- the modified Julian date now.
 *
 * Given:    nothing; reads the clock once.
 * Returns:  days with fraction, UTC (51544.0 at 2000-01-01 0 h).
 */
TOLVAR_API MJD getMJD(void);

/* getUTrads -- the universal time of day now, as an angle.
 *
 * Given:    nothing; reads the clock once.
 * Returns:  radians in [0, twoPi): 0 at midnight UTC, pi at noon.
 */
TOLVAR_API RADIANS getUTrads(void);

/* getStime -- the site's local mean sidereal time now (fixed site only).
 *
 * Given:    nothing; reads the clock once.
 * Returns:  hundredths of a second of sidereal time, in [0, 8640000]: a formula value
 *           of a whole number of days gives 8640000, not 0.
 */
TOLVAR_API int getStime(void);

/* getSTrads -- the site's local mean sidereal time now, as an angle (fixed site only).
 *
 * Given:    nothing; reads the clock once.
 * Returns:  radians in [0, twoPi]: exactly twoPi where getStime would give 8640000.
 */
TOLVAR_API RADIANS getSTrads(void);

/* ha2ra -- the right ascension on the hour circle at a given hour angle, now (fixed
 * site only).
 *
 * Given:    arg  hour angle, hundredths of a second, positive west, any int; reads the
 *                clock once.
 * Returns:  right ascension, hundredths of a second, in [0, 8640000).
 */
TOLVAR_API int ha2ra(int arg);

/* ra2ha -- the hour angle of a given right ascension, now (fixed site only).
 *
 * Given:    arg  right ascension, hundredths of a second, any int; reads the clock once.
 * Returns:  hour angle, hundredths of a second, positive west, in (-4320000, 4320000].
 */
TOLVAR_API int ra2ha(int arg);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_OTIME_H */
