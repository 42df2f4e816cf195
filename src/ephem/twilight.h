/* twilight.h -- the twilight brightening of the V-band sky, for planning.
 *
 * The moonlit-sky model (bmoon.h) knows nothing of the Sun. This adds an approximate
 * twilight term: the observed zenith twilight brightness in V as a function of the
 * Sun's depression, converted to nanolamberts (the unit of bmoon.h) and taken as an
 * excess over the dark night sky, so it fades to exactly 0 once the Sun is 15.85
 * degrees below the horizon. It is applied in every direction alike (the real twilight
 * sky is brighter towards the Sun); good to a few tenths of a magnitude, for planning,
 * not photometry.
 *
 * References: Patat, Ugolnikov & Postylyakov 2006, A&A 455, 385 (Table 1, V band);
 *             Krisciunas & Schaefer 1991, PASP 103, 1033 (the magnitude relation).
 * This header compiles as C and as C++.
 */
#ifndef TOLVAR_TWILIGHT_H
#define TOLVAR_TWILIGHT_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* twilightExcess -- twilight brightness in excess of the dark night sky.
 *
 * Given:    sunAlt  the Sun's geometric altitude, degrees, from -90 to 0 (the Sun at
 *                   or below the horizon).
 * Returns:  nanolamberts, 0 or more: with z = 90 - sunAlt and x = z - 95, the zenith
 *           twilight m = 11.84 + 1.518 x - 0.057 x^2 V mag/arcsec^2 as
 *           34.08 exp(20.7233 - 0.92104 m), less the same of the night level V = 21.6;
 *           0 from sunAlt = -15.85 (where the fit reaches 21.6) down to -90. The fit
 *           holds for z from 95 to 105 (rms 0.18 mag); from sunAlt = -5 to 0 the value
 *           follows the formula (2.5e9 at 0) but has no meaning. -1, which no
 *           brightness is, for an altitude above 0, below -90 or not a number.
 */
TOLVAR_API double twilightExcess(double sunAlt);

/* twilightSkyTotal -- sky brightness with moonlight and twilight, V mag/arcsec^2.
 *
 * Given:    skyLevel   dark sky at the target, nanolamberts (bmoonSky), > 0;
 *           moonLevel  moonlight at the target, nanolamberts (bmoonBright), >= 0;
 *           sunAlt     the Sun's geometric altitude, degrees, from -90 to -5.
 * Returned: pMag       (24.2520107 - ln(skyLevel + moonLevel + twilightExcess(sunAlt)))
 *                      / 0.92104: equal to the moonlit sky magnitude bit for bit when
 *                      the Sun is below -15.85 degrees.
 * Returns:  1 with *pMag set; 0 (nothing written) when the Sun is above -5 degrees,
 *           where no model holds, below -90 or not a number, or for a null pMag or
 *           levels that give no finite magnitude.
 */
TOLVAR_API BOOL twilightSkyTotal(double skyLevel, double moonLevel, double sunAlt, double* pMag);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_TWILIGHT_H */
