/* otime.h -- dates and times from the system clock.
 *
 * MJD is a modified Julian date in days. The clock routines read the system clock
 * once per call; sidereal counts are 32-bit hundredths of a second of time (one day
 * is 8640000). This header compiles as C and as C++.
 */
#ifndef TOLVAR_OTIME_H
#define TOLVAR_OTIME_H

#include "UvxWorks.h"
#include "radians.h"

TOLVAR_EXTERN_C_BEGIN

typedef double MJD;

TOLVAR_API MJD getMJD(void);
TOLVAR_API RADIANS getUTrads(void);
TOLVAR_API int getStime(void);
TOLVAR_API RADIANS getSTrads(void);
TOLVAR_API int ha2ra(int arg);
TOLVAR_API int ra2ha(int arg);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_OTIME_H */
