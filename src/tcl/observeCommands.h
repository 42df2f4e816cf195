// observeCommands.h -- the Tcl commands of many targets: ::tolvar::observable (a night's
// observing windows of a target list) and ::tolvar::season (their observable hours
// month by month through a year).
//
// Internal to the library; not installed.
#ifndef TOLVAR_OBSERVECOMMANDS_H
#define TOLVAR_OBSERVECOMMANDS_H

#include <tcl.h>

namespace planTcl {

// Registers ::tolvar::observable and ::tolvar::season with interp.
void registerObserveCommands(Tcl_Interp* interp);

}  // namespace planTcl

#endif  // TOLVAR_OBSERVECOMMANDS_H
