// tolvarInternal.h -- module-private pieces of the package modules (tolvar.cpp,
// tolvarPackage.cpp, tolvarAppInit.cpp), declared here so that the unit tests can reach
// them. Not installed; nothing here is exported from the shared library.
#ifndef TOLVAR_TOLVARINTERNAL_H
#define TOLVAR_TOLVARINTERNAL_H

#include <cstddef>

#include <tcl.h>

#include "coord.h"
#include "otime.h"

namespace tolvarInternal {

// The oldest Tcl whose stubs table the library is compiled against; every entry point
// that is the first to see an interpreter asks Tcl_InitStubs for it.
inline constexpr char tclVersionNeeded[] = "8.6";

// Sets the library's stubs table from interp unless it is set already (tclStubs.cpp).
bool initTclStubs(Tcl_Interp* interp);

// The most lines one call of the command may produce.
inline constexpr long maxLines = 1000000;

// What reading one argument of the command found.
enum class ArgumentCheck {
    ok,         // a number, followed by nothing but white space
    malformed,  // no number (empty, blanks, a lone sign, a word), or text after it
    notFinite,  // a field too large for single precision (infinite), or a not-a-number sum
};

// How a span of look-aheads stands against maxLines.
enum class SpanCheck {
    ok,            // at most maxLines lines (count holds the number)
    tooManyLines,  // more than maxLines lines
    stepTooSmall,  // adding the step leaves the look-ahead where it is
};

ArgumentCheck readArgument(const char* text, double* pValue);
bool checkArguments(Tcl_Interp* interp, const char* const texts[5], double values[5]);
bool checkSpan(Tcl_Interp* interp, const char* const texts[], double start, double end,
               double step);
SpanCheck countLines(double start, double end, double step, long* pCount);
double foldHours(double hours);

// Room for any double in fixed notation with up to 17 decimals: a sign, 309 digits
// before the point, the point, the decimals and the terminator.
inline constexpr size_t fixedTextSize = 1 + 309 + 1 + 17 + 1;
size_t formatFixed(char* out, size_t size, double value, int width, int precision);
double moonlightLevel(COORD* pTarget, COORD* pMoon, double alpha, double moonElev,
                      double zenDist);
double skyMagnitude(double skyLevel, double moonLevel);
double darkSkyLevel(double zenDist);
double moonlightAtSeparation(double alpha, double rho, double moonElev, double zenDist);
const char* airmassMark(double value);
// One reading of the clock as a step of the command takes it: UT of day and the
// site's local sidereal time, radians, and the modified Julian date.
struct ClockReading {
    RADIANS utRads;
    RADIANS stRads;
    MJD mjd;
};

// Everything one step of the command computes.
struct PredictionStep {
    double utime;           // hours, 0 to 24
    double stime;           // hours, 0 to 24
    MJD mjd;                // the step's date
    double ha;              // hours
    double airmass;         // 1 to 99.9
    double zenDist;         // degrees
    double azimuth;         // degrees, from north through east
    COORD moon;             // the Moon's topocentric place, as the step left it
    COORD moonTopocentric;  // the same as moonTopoCoord gave it: vector in Earth radii
    double skyLevel;        // nanolamberts of dark sky at the target
    double moonElev;        // degrees
    double alpha;           // the Moon's phase angle, degrees
    double moonPhasePrcnt;  // illuminated fraction, linear in the phase angle
    double moonLevel;       // nanolamberts of moonlight at the target
    double skyBright;       // V magnitudes per square arc second
};

void computeStep(COORD* pTarget, const ClockReading& now, double lookAhead,
                 PredictionStep* pStep);
void predictionSite();
void predictionTarget(double raHours, double decDegrees);
const char* predictionLine(double lookAhead);

}  // namespace tolvarInternal

#endif  // TOLVAR_TOLVARINTERNAL_H
