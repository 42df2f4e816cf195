// tolvarsh.cpp -- the tolvarsh executable: an interactive Tcl shell with the tolvar
// command, run by the library's event-driven Tcl_Main.
//
// Not part of the library. It links Tcl directly (for Tcl_Init and the other calls of
// its initialisation procedure) and the library before Tcl, so that its call of
// Tcl_Main reaches the library's event-driven shell and not Tcl's own main routine of
// the same name.
//
// State: none of its own.

#include <tcl.h>

#include "tolvar.h"

namespace {

// The start-up file read before commands from standard input, when no script file is
// given.
constexpr const char startupFile[] = "~/.tolvarshrc";

// initShell -- the shell's application initialisation procedure.
//
// Given:    interp  the shell's new interpreter.
// Returns:  TCL_OK, or TCL_ERROR with Tcl's message in the result when its script
//           library could not be initialised.
// Changes:  interp: Tcl's script library (package require, parray, history and
//           auto-loading), the command tolvar, the package tolvar provided, and the
//           global tcl_rcFileName. The command and the start-up file are set up even
//           when the script library fails, so the shell stays useful.
int initShell(Tcl_Interp* interp)
{
    int code = Tcl_Init(interp);
    Tcl_Obj* initMessage = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(initMessage);

    tolvarAppInit(interp);
    Tcl_PkgProvide(interp, "tolvar", tolvarGetVersion());
    Tcl_SetVar(interp, "tcl_rcFileName", startupFile, TCL_GLOBAL_ONLY);

    Tcl_SetObjResult(interp, initMessage);
    Tcl_DecrRefCount(initMessage);
    return code;
}

}  // namespace

// main -- run the shell; it never returns.
//
// Given:    argc, argv  the command line (see tolvarsh(1)).
// Returns:  does not return; the process ends through Tcl's exit.
// Changes:  everything the shell's commands change.
int main(int argc, char** argv)
{
    Tcl_Main(argc, argv, initShell);
    return 0;
}
