// tolvarAppInit.cpp -- registers the prediction command with an interpreter; also the
// application initialisation procedure an embedding shell hands to Tcl_Main.
//
// State: none.

#include "tolvar.h"
#include "chartCommands.h"
#include "observeCommands.h"
#include "options.h"
#include "scheduleCommands.h"
#include "siteCommands.h"
#include "tolvarInternal.h"

// tolvarAppInit -- register the command "tolvar" in the global namespace, and the
// planning commands in ::tolvar, and provide the package tolvar.
//
// Given:    interp  an interpreter; it may be the first thing of the library that sees
//           this interpreter (an embedding shell), so the stubs table is set up here.
// Returns:  TCL_OK whatever the registration gives; TCL_ERROR only when the
//           interpreter offers no usable stubs table (a Tcl older than 8.6).
// Changes:  the command tolvar of interp (string-based, no client data); the ensemble
//           ::tolvar::site; the object commands ::tolvar::night, events, table and sun,
//           observable, season and schedule;
//           the chart commands ::tolvar::chart and ::tolvar::chart::items and the
//           procedure ::tolvar::chart::canvas; provides package tolvar 2.1, so that
//           "package require tolvar" in a shell set up by this procedure alone returns
//           2.1 and loads nothing (providing it again, from Tolvar_Init, changes
//           nothing).
extern "C" TOLVAR_API int tolvarAppInit(Tcl_Interp* interp)
{
    if (!tolvarInternal::initTclStubs(interp))
        return TCL_ERROR;
    Tcl_CreateCommand(interp, "tolvar", tolvar, NULL, NULL);
    planTcl::registerSiteCommands(interp);
    planTcl::registerNightCommands(interp);
    planTcl::registerObserveCommands(interp);
    planTcl::registerScheduleCommands(interp);
    chart::registerChartCommands(interp);
    Tcl_PkgProvide(interp, "tolvar", tolvarGetVersion());
    return TCL_OK;
}
