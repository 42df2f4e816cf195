// twilight.cpp -- the zenith twilight excess over the night sky (Patat et al. 2006).
//
// References: Patat, Ugolnikov & Postylyakov 2006, A&A 455, 385 (Table 1, V band);
//             Krisciunas & Schaefer 1991, PASP 103, 1033 (the magnitude relation).
//
// State: none.

#include <math.h>

#include "prediction.h"
#include "twilight.h"

namespace {

// The V-band zenith twilight fit of Patat, Ugolnikov & Postylyakov (2006), Table 1:
// m = a + b x + c x^2 with x the Sun's zenith distance less 95 degrees.
const double fitZenithStart = 95;  // degrees of solar zenith distance where x = 0
const double fitA = 11.84;
const double fitB = 1.518;
const double fitC = -0.057;
const double nightLevelMag = 21.6;      // the night sky the fit fades into, V mag/arcsec^2
const double excessEndsBelow = -15.85;  // degrees: the fit reaches 21.6 at x = 10.85
const double modelEndsAbove = -5;       // degrees: x = 0, the fit's bright end
const double lowestSunAlt = -90;        // degrees: the nadir
const double highestSunAlt = 0;         // degrees: the horizon, where twilight ends
const double noExcess = -1;             // what twilightExcess gives outside those
const double degreesToZenith = 90;

// Krisciunas & Schaefer's relation between V magnitudes per square arc second and
// nanolamberts, B = 34.08 exp(20.7233 - 0.92104 V), whose inverse the sky magnitude is.
const double relationScale = 34.08;
const double relationOffset = 20.7233;
const double relationSlope = 0.92104;

// nanolamberts -- the surface brightness of a V magnitude per square arc second.
double nanolamberts(double mag)
{
    return relationScale * exp(relationOffset - relationSlope * mag);
}

}  // namespace

extern "C" TOLVAR_API double twilightExcess(double sunAlt)
{
    if (!(sunAlt >= lowestSunAlt && sunAlt <= highestSunAlt))
        return noExcess;
    if (!(sunAlt > excessEndsBelow))
        return 0;
    const double x = (degreesToZenith - sunAlt) - fitZenithStart;
    const double mag = fitA + fitB * x + fitC * x * x;
    const double excess = nanolamberts(mag) - nanolamberts(nightLevelMag);
    return excess > 0 ? excess : 0;
}

extern "C" TOLVAR_API BOOL twilightSkyTotal(double skyLevel, double moonLevel, double sunAlt,
                                            double* pMag)
{
    if (pMag == nullptr || !(sunAlt >= lowestSunAlt && sunAlt <= modelEndsAbove))
        return 0;
    // The excess is added to the dark sky plus moonlight, so that with no excess the
    // sum, and the magnitude, are those of the moonlit sky to the last bit.
    const double moonlitSky = skyLevel + moonLevel;
    const double excess = twilightExcess(sunAlt);
    if (!(moonlitSky + excess > 0) || !isfinite(moonlitSky + excess))
        return 0;
    *pMag = tolvarInternal::skyMagnitude(moonlitSky, excess);
    return 1;
}
