// benchInterp.h -- the interpreter the benchmarks run the package's commands in.
//
// The benchmark programs create their interpreter themselves, so they call Tcl
// directly; the library reaches the same Tcl through the stubs table that
// tolvarAppInit sets up.
#ifndef TOLVAR_BENCHINTERP_H
#define TOLVAR_BENCHINTERP_H

#undef USE_TCL_STUBS
#include <tcl.h>

#include "tolvar.h"

// A new interpreter with the package's commands.
inline Tcl_Interp* newPackageInterp()
{
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* interp = Tcl_CreateInterp();
    tolvarAppInit(interp);
    return interp;
}

// One interpreter with the package's commands, made at the first call and kept.
inline Tcl_Interp* packageInterp()
{
    static Tcl_Interp* interp = newPackageInterp();
    return interp;
}

#endif  // TOLVAR_BENCHINTERP_H
