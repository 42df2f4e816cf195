// tolvarVersion.cpp -- the version of the package, readable without an interpreter.
//
// State: the constant version text; nothing changes after load.

#include "tolvar.h"

namespace {

// The only version the package reports: "package require tolvar" gives it too.
const char version[] = "2.1";

}  // namespace

// tolvarGetVersion -- the package's version text.
//
// Given:    nothing.
// Returns:  "2.1", a constant text owned by the library (not to be changed or freed);
//           the same pointer at every call, from any thread.
// Changes:  nothing.
extern "C" TOLVAR_API const char* tolvarGetVersion(void)
{
    return version;
}
