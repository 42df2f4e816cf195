/* radians.h -- the angle type, the circle constants and angle folding.
 *
 * Every angle in the library is a RADIANS value; hour angles, right ascensions and
 * sidereal times use it too, 24 hours being twoPi. The four constants are defined once
 * in the library, never written after load, and read by every module. Everything here
 * is pure and may be called from any thread. This header compiles as C and as C++.
 */
#ifndef TOLVAR_RADIANS_H
#define TOLVAR_RADIANS_H

#include "UvxWorks.h"

/* The C library declares sincos with this very signature whenever _GNU_SOURCE is in
 * force (always so under g++); take its declaration then, so the two never clash. */
#if defined(__cplusplus) || defined(_GNU_SOURCE)
#include <math.h>
#endif

TOLVAR_EXTERN_C_BEGIN

/* RADIANS -- an angle in radians, double precision. */
typedef double RADIANS;

extern TOLVAR_API const RADIANS twoPi;           /* one full turn: 6.283185307179586 */
extern TOLVAR_API const RADIANS pi;              /* half a turn: 3.141592653589793 */
extern TOLVAR_API const RADIANS piOverTwo;       /* a quarter turn: 1.5707963267948966 */
extern TOLVAR_API const double meanSiderealRate; /* sidereal time per unit of UT:
                                                     1.00273790935 */

/* radNormalize -- fold an angle into the one-turn window that ends at limit.
 *
 * Given:    val    angle, radians; accepted within +-1e12 (the bounds included).
 *           limit  open upper end of the window, radians: twoPi gives [0, 2 pi), pi
 *                  gives [-pi, pi); any other value works the same way.
 * Returns:  val plus or minus whole turns, in [limit - twoPi, limit); a val equal to
 *           limit comes back as limit - twoPi.
 * Notes:    A val beyond +-1e12 (infinities included) gives exactly 0: its last bit
 *           is already worth about 1e-4 radians. A val that is not a number comes back
 *           unchanged. A limit beyond +-1e12 still gives a value in the window, equal
 *           to val plus whole turns to within a few units in the last place of limit;
 *           a window that holds no double (a limit beyond about +-7.2e16, or an
 *           infinite one) gives not-a-number. A limit that is not a number gives val
 *           with its whole turns removed (values of 10 or less in magnitude unchanged).
 */
TOLVAR_API RADIANS radNormalize(RADIANS val, RADIANS limit);

/* radianDiff -- signed difference of two angles, folded to the nearest equivalent.
 *
 * Given:    one, two  angles, radians.
 * Returns:  one - two folded into [-pi, pi), radians; half a turn either way gives -pi.
 * Notes:    a difference beyond +-1e12 gives 0 (see radNormalize).
 */
TOLVAR_API RADIANS radianDiff(RADIANS one, RADIANS two);

/* sincos -- the sine and cosine of one angle (the C library's extension, exported by
 * this library under the same name and signature).
 *
 * Given:    angle     radians.
 * Returned: sinangle  sin(angle); cosangle  cos(angle): the math library's own values.
 * Returns:  nothing.
 * Notes:    both pointers must be valid; there is no failure case.
 */
#if !defined(__cplusplus) && !defined(_GNU_SOURCE)
void sincos(double angle, double* sinangle, double* cosangle);
#endif

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_RADIANS_H */
