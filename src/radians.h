/* radians.h -- the angle type, the circle constants and angle folding.
 *
 * Every angle in the library is a RADIANS value; hour angles, right ascensions and
 * sidereal times use it too, 24 hours being twoPi. The four constants are defined
 * once in the library and only read elsewhere. This header compiles as C and as C++.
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

typedef double RADIANS;

extern TOLVAR_API const RADIANS twoPi;            /* one full turn */
extern TOLVAR_API const RADIANS pi;               /* half a turn */
extern TOLVAR_API const RADIANS piOverTwo;        /* a quarter turn */
extern TOLVAR_API const double meanSiderealRate;  /* sidereal time per unit of UT */

TOLVAR_API RADIANS radNormalize(RADIANS val, RADIANS limit);
TOLVAR_API RADIANS radianDiff(RADIANS one, RADIANS two);

#if !defined(__cplusplus) && !defined(_GNU_SOURCE)
void sincos(double angle, double *sinangle, double *cosangle);
#endif

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_RADIANS_H */
