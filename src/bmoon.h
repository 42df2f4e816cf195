/* bmoon.h -- V-band brightness of the moonless and the moonlit night sky.
 *
 * Brightnesses are in nanolamberts, angles in degrees, extinction in magnitudes per
 * airmass. Pure functions; no state. This header compiles as C and as C++.
 */
#ifndef TOLVAR_BMOON_H
#define TOLVAR_BMOON_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

TOLVAR_API double bmoonBright(double alpha, double rho, double k, double zmoon, double zsky);
TOLVAR_API double bmoonSky(double bzenith, double extinction, double zdist);
TOLVAR_API double bmoonDeltaV(double bmoon, double bsky);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_BMOON_H */
