// tolvarPackage.cpp -- initialisation of the Tcl package tolvar: the load banner, the
// package and its namespace, the diagnostic command tolvar::test1 and the command tolvar.
//
// State: none of its own. Tcl calls Tolvar_Init once for every interpreter that loads
// the library; each call repeats the whole set-up for that interpreter.

#include <stdio.h>

#include "tolvar.h"
#include "tolvarInternal.h"

namespace {

// Creates ::tolvar:: (if need be) and declares its export patterns; the blanks and tabs
// are part of the text the package has always evaluated.
const char namespaceScript[] =
    " \tnamespace eval ::tolvar:: { \t\tnamespace export help setup test1 \t} ";

// The planning commands of ::tolvar, exported after the namespace's first declaration.
const char* const planningCommands[] = {"night",      "events", "table", "sun",     "chart",
                                        "observable", "season", "site",  "schedule"};

// doTest1 -- write the two diagnostic lines of tolvar::test1.
//
// Given:    nothing.
// Returns:  0.
// Changes:  writes "doTest1" and "Tolvar Version 2.1 x2" to standard error.
int doTest1()
{
    fputs("doTest1\n", stderr);
    fprintf(stderr, "Tolvar Version %s x2\n", tolvarGetVersion());
    return 0;
}

// cmdTest1 -- command procedure of tolvar::test1; its words are ignored.
//
// Given:    the usual object-command arguments, all unused.
// Returns:  TCL_OK, with the interpreter result left empty.
// Changes:  standard error (doTest1).
int cmdTest1(ClientData, Tcl_Interp*, int, Tcl_Obj* const[])
{
    return doTest1();
}

}  // namespace

// Tolvar_Init -- the package's initialisation routine, for "load ... Tolvar".
//
// Given:    interp  the interpreter that loads the library.
// Returns:  TCL_OK; TCL_ERROR only when the interpreter offers no usable stubs table
//           (a Tcl older than 8.6), since nothing can be done then.
// Changes:  writes "Tolvar_Init" to standard output; provides package tolvar 2.1,
//           creates ::tolvar:: with its exports, and registers ::tolvar::test1 and
//           tolvar (global) in interp, whatever namespace the load runs in, then
//           exports the planning commands of ::tolvar (night, events, table, sun,
//           chart, observable, season, site, schedule). The results of these steps are not
//           looked at.
extern "C" TOLVAR_API int Tolvar_Init(Tcl_Interp* interp)
{
    if (!tolvarInternal::initTclStubs(interp))
        return TCL_ERROR;
    // Flushed at once, so that the banner stands before anything the script writes
    // through Tcl's own, separately buffered, channels.
    fputs("Tolvar_Init\n", stdout);
    fflush(stdout);
    Tcl_PkgProvide(interp, "tolvar", tolvarGetVersion());
    Tcl_Eval(interp, namespaceScript);
    // Fully qualified: "load" may run inside a "namespace eval" of the caller's, and a
    // relative name would put the command below the caller's namespace.
    Tcl_CreateObjCommand(interp, "::tolvar::test1", cmdTest1, NULL, NULL);
    tolvarAppInit(interp);
    // The planning commands are exported as well, by a second declaration that leaves the
    // first one's text alone, so that "namespace import tolvar::*" brings them in.
    if (Tcl_Namespace* tolvarNs = Tcl_FindNamespace(interp, "::tolvar", nullptr, 0))
        for (const char* name : planningCommands)
            Tcl_Export(interp, tolvarNs, name, 0);
    return TCL_OK;
}

// _eprintf -- an entry point older link lines still name.
//
// Given:    nothing.
// Returns:  0.
// Changes:  nothing.
extern "C" TOLVAR_API int _eprintf(void)
{
    return 0;
}
