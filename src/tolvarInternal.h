// tolvarInternal.h -- module-private pieces of the package modules (tolvar.cpp,
// tolvarPackage.cpp, tolvarAppInit.cpp), declared here so that the unit tests can reach
// them: what faces Tcl, and the command's own argument checks and working state. The
// Tcl-free part of the module (one step of the prediction, the site, the sky routines,
// the fixed-point text) has headers of its own, prediction.h and fixedText.h, included
// here for the callers that use both. Not installed; nothing here is exported from the
// shared library.
#ifndef TOLVAR_TOLVARINTERNAL_H
#define TOLVAR_TOLVARINTERNAL_H

#include <tcl.h>

#include "argumentText.h"
#include "fixedText.h"
#include "prediction.h"

namespace tolvarInternal {

// The oldest Tcl whose stubs table the library is compiled against; every entry point
// that is the first to see an interpreter asks Tcl_InitStubs for it.
inline constexpr char tclVersionNeeded[] = "8.6";

// Sets the library's stubs table from interp unless it is set already (tclStubs.cpp).
bool initTclStubs(Tcl_Interp* interp);

bool checkArguments(Tcl_Interp* interp, const char* const texts[5], double values[5]);
bool checkSpan(Tcl_Interp* interp, const char* const texts[], double start, double end,
               double step);
void predictionTarget(double raHours, double decDegrees);
const char* predictionLine(double lookAhead);

}  // namespace tolvarInternal

#endif  // TOLVAR_TOLVARINTERNAL_H
