// bmoon.cpp -- V-band brightness of the night sky, moonless and moonlit.
//
// The moonless sky brightens toward the horizon with the airmass; moonlight scattered in
// the atmosphere adds a term that depends on the Moon's phase, its angular distance from
// the line of sight (Rayleigh scattering plus a Mie aureole) and the extinction along
// both paths. The constants are the model's own, each stated where it is defined.
// Brightnesses are in nanolamberts, angles in degrees.
//
// References: Krisciunas & Schaefer 1991, PASP 103, 1033.
//
// State: none. Every routine is a pure function of its arguments; the only shared value
// read is the constant twoPi.
//
// The building blocks (exp10, bmoonIllum, bmoonScatter, bmoonAirmass) sit in the
// namespace bmoonInternal: the math library declares an exp10 of its own at global
// scope, and the namespace keeps the two apart while the unit tests reach ours through
// bmoonInternal.h.

#include <math.h>

#include "angleUnits.h"
#include "bmoon.h"
#include "bmoonInternal.h"
#include "radians.h"

using angleUnits::degreesToRadians;

namespace bmoonInternal {

// Scattering constants in the forms the model uses for a separation in radians: 10^5.36
// for the Rayleigh term, 10^6.15 and 1/40 per degree (1.43239 per radian) for the Mie
// aureole beyond 10 degrees, and 6.2e7 per square degree (18886.27996 per square
// radian) for the inverse-square aureole inside it.
const double rayleighLog = 5.36;
const double mieLog = 6.15;
const double mieSlopePerRadian = 1.43239;
const double mieInverseSquare = 18886.27996;

// The aureole changes form at a separation of 10 degrees (one 36th of a turn).
const double mieBreakTurns = 0.027777777777777776;

// The inverse-square aureole has no finite value at the Moon itself. Separations below
// a thousandth of a second of arc, which the coordinate engine already counts as the
// same direction, take the aureole's value at that distance: the term stays finite and
// continuous, and every separation the engine can tell from the Moon's own keeps the
// model's value.
const double sameDirectionDegrees = 1.0 / 3600000;

// exp10 -- ten to a power, always through the exponential of a non-negative argument.
//
// Given:    x  the power; any double.
// Returns:  10^x: e^(x ln 10) for x >= 0, 1 / e^(-x ln 10) for x < 0, so that
//           exp10(-x) is exactly 1 / exp10(x). Overflows to +inf above about 308,
//           underflows to 0 below about -308; a NaN gives NaN.
// Changes:  nothing.
double exp10(double x)
{
    if (x >= 0.0) {
        return exp(x * M_LN10);
    }
    return 1.0 / exp(-x * M_LN10);
}

// bmoonIllum -- the Moon's illuminance above the atmosphere, in the model's units.
//
// Given:    phase  the Moon's phase angle, degrees: 0 at full Moon, +-180 at new Moon.
// Returns:  10^(-0.4 (3.84 + 0.026 |phase| + 4e-9 phase^4)): about 0.0291 at full Moon,
//           0.00265 at quarter, 8.17e-6 at new Moon; even in phase. An infinite phase
//           gives 0, a NaN gives NaN.
// Changes:  nothing.
double bmoonIllum(double phase)
{
    double phaseFourth = phase * phase * phase * phase;
    double exponent = -0.4 * (3.84 + 0.026 * fabs(phase) + 4e-9 * phaseFourth);
    return exp10(exponent);
}

// mieAureole -- the aureole part of the scattering function for a folded separation.
static double mieAureole(double rho)
{
    if (rho > twoPi * mieBreakTurns) {
        return exp10(mieLog - mieSlopePerRadian * rho);
    }
    double distance = fabs(rho);
    double nearest = degreesToRadians(sameDirectionDegrees);
    if (distance < nearest) {
        distance = nearest;
    }
    return mieInverseSquare / (distance * distance);
}

// bmoonScatter -- the scattering function: Rayleigh plus Mie term.
//
// Given:    separation  angular distance between the Moon and the line of sight,
//           degrees. Its absolute value is folded by whole turns into [-180, 180):
//           0 up to 180 pass unchanged, 180 becomes -180 and 180 to 360 become
//           negative. A folded value above 10 degrees gets the exponential aureole;
//           10 degrees or less, and every negative folded value, the inverse-square
//           aureole at the absolute value, so 180 and 190 degrees take the
//           inverse-square form.
// Returns:  10^5.36 (1.06 + cos^2 rho) plus 10^(6.15 - rho/40deg) beyond 10 degrees,
//           or plus 6.2e7 / rho^2 (rho in degrees) otherwise. Closer than a
//           thousandth of a second of arc (and so at 0, at whole turns, at 1e-300
//           degrees and at separations too large to fold, which fold to 0) the
//           inverse-square term is held at its value there, 6.2e7 / (1/3600000)^2: the
//           result stays finite, about 8.03e20. A NaN separation gives NaN.
// Changes:  nothing.
double bmoonScatter(double separation)
{
    double rho = radNormalize(degreesToRadians(fabs(separation)), pi);
    double cosRho = cos(rho);
    double fraleigh = exp10(rayleighLog) * (1.06 + cosRho * cosRho);
    double fmie = mieAureole(rho);
    return fraleigh + fmie;
}

// bmoonAirmass -- the model's airmass for a zenith distance.
//
// Given:    zdist  zenith distance, degrees.
// Returns:  (1 - 0.96 sin^2 z)^(-1/2): 1 at the zenith, about 1.89 at 60 degrees, 5 at
//           the horizon. The base never falls below 0.04, so every finite zdist gives a
//           value between 1 and 5; an infinite or NaN zdist gives NaN.
// Changes:  nothing.
double bmoonAirmass(double zdist)
{
    double sinZ = sin(degreesToRadians(zdist));
    double base = 1.0 - 0.96 * (sinZ * sinZ);
    return 1.0 / exp(0.5 * log(base));
}

}  // namespace bmoonInternal

// bmoonBright -- brightness of the moonlight scattered into a line of sight.
//
// Given:    alpha  the Moon's phase angle, degrees (0 full, 180 new);
//           rho    angular distance between the Moon and the sky position, degrees
//                  (0 to 180 in use; see bmoonScatter for the rest);
//           k      extinction coefficient, magnitudes per airmass;
//           zmoon  zenith distance of the Moon, degrees;
//           zsky   zenith distance of the sky position, degrees.
// Returns:  f(rho) I(alpha) 10^(-0.4 k X(zmoon)) (1 - 10^(-0.4 k X(zsky))), nanolamberts.
//           Finite for all finite arguments, also with the sky position on the Moon
//           (see bmoonScatter); a NaN argument gives NaN.
// Changes:  nothing.
extern "C" TOLVAR_API double bmoonBright(double alpha, double rho, double k, double zmoon,
                                         double zsky)
{
    double f = bmoonInternal::bmoonScatter(rho);
    double illuminance = bmoonInternal::bmoonIllum(alpha);
    double moonAirmass = bmoonInternal::bmoonAirmass(zmoon);
    double t = -0.4 * k;
    double moonExtinction = bmoonInternal::exp10(t * moonAirmass);
    double skyAirmass = bmoonInternal::bmoonAirmass(zsky);
    double skyExtinction = bmoonInternal::exp10(t * skyAirmass);
    return f * illuminance * moonExtinction * (1.0 - skyExtinction);
}

// bmoonSky -- brightness of the moonless sky along a line of sight.
//
// Given:    bzenith     brightness of the moonless sky at the zenith, nanolamberts;
//           extinction  extinction coefficient, magnitudes per airmass;
//           zdist       zenith distance of the line of sight, degrees.
// Returns:  bzenith 10^(-0.4 extinction (X - 1)) X with X the airmass, nanolamberts:
//           exactly bzenith at the zenith. A NaN argument gives NaN.
// Changes:  nothing.
extern "C" TOLVAR_API double bmoonSky(double bzenith, double extinction, double zdist)
{
    double airmass = bmoonInternal::bmoonAirmass(zdist);
    return bzenith * bmoonInternal::exp10(-0.4 * extinction * (airmass - 1.0)) * airmass;
}

// bmoonDeltaV -- change in the sky's magnitude caused by moonlight.
//
// Given:    bmoon  moonlight brightness, nanolamberts;
//           bsky   moonless-sky brightness, nanolamberts.
// Returns:  -2.5 log10((bmoon + bsky) / bsky), magnitudes: negative when moonlight
//           brightens the sky, 0 without it. A magnitude difference needs a sky that
//           is there and a total that is positive: when bsky is not positive, or the
//           total bmoon + bsky is not positive, or either is NaN, the result is 0 (no
//           change that can be stated). A moonlight infinitely brighter than the sky
//           gives -inf.
// Changes:  nothing.
extern "C" TOLVAR_API double bmoonDeltaV(double bmoon, double bsky)
{
    if (!(bsky > 0.0)) {
        return 0.0;
    }
    double ratio = (bmoon + bsky) / bsky;
    if (!(ratio > 0.0)) {
        return 0.0;
    }
    return -2.5 * log10(ratio);
}
