/* bmoon.h -- V-band brightness of the moonless and the moonlit night sky.
 *
 * Brightnesses are in nanolamberts, angles in degrees, extinction in magnitudes per
 * airmass. Pure functions: no state, any thread. This header compiles as C and as C++.
 *
 * References: Krisciunas & Schaefer 1991, PASP 103, 1033 (the moonlight model and the
 * relation B = 34.08 exp(20.7233 - 0.92104 V) between nanolamberts and V magnitudes
 * per square arc second).
 */
#ifndef TOLVAR_BMOON_H
#define TOLVAR_BMOON_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* bmoonBright -- brightness of the moonlight scattered into a line of sight.
 *
 * Given:    alpha  the Moon's phase angle, degrees (0 full, 180 new).
 *           rho    angular distance between the Moon and the line of sight, degrees.
 *           k      extinction coefficient, magnitudes per airmass.
 *           zmoon  zenith distance of the Moon, degrees.
 *           zsky   zenith distance of the line of sight, degrees.
 * Returns:  f(rho) I(alpha) 10^(-0.4 k X(zmoon)) (1 - 10^(-0.4 k X(zsky))),
 *           nanolamberts, with I the Moon's brightness at the phase, f the scattering
 *           and X the airmass of the model.
 * Notes:    finite for all finite arguments, also with the line of sight on the Moon
 *           (rho 0); a not-a-number argument gives not-a-number. The model does not
 *           know the horizon: a Moon below it still scatters light, and the caller
 *           decides from which elevation it counts (the command: above -6 degrees).
 */
TOLVAR_API double bmoonBright(double alpha, double rho, double k, double zmoon, double zsky);

/* bmoonSky -- brightness of the moonless sky along a line of sight.
 *
 * Given:    bzenith     brightness of the moonless sky at the zenith, nanolamberts.
 *           extinction  extinction coefficient, magnitudes per airmass.
 *           zdist       zenith distance of the line of sight, degrees.
 * Returns:  bzenith 10^(-0.4 extinction (X - 1)) X, nanolamberts, X the airmass:
 *           exactly bzenith at the zenith.
 * Notes:    a not-a-number argument gives not-a-number.
 */
TOLVAR_API double bmoonSky(double bzenith, double extinction, double zdist);

/* bmoonDeltaV -- the change in the sky's magnitude that moonlight causes.
 *
 * Given:    bmoon  moonlight brightness, nanolamberts.
 *           bsky   moonless-sky brightness, nanolamberts.
 * Returns:  -2.5 log10((bmoon + bsky) / bsky), magnitudes: negative when moonlight
 *           brightens the sky, 0 without it.
 * Notes:    0 when bsky is not positive, when bmoon + bsky is not positive, or when
 *           either is not a number (no change that can be stated); -inf for an
 *           infinite bmoon.
 */
TOLVAR_API double bmoonDeltaV(double bmoon, double bsky);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_BMOON_H */
