// scheduleCommands.h -- the Tcl command of a night's schedule: ::tolvar::schedule.
//
// Internal to the library; not installed.
#ifndef TOLVAR_SCHEDULECOMMANDS_H
#define TOLVAR_SCHEDULECOMMANDS_H

#include <tcl.h>

namespace planTcl {

// Registers ::tolvar::schedule.
void registerScheduleCommands(Tcl_Interp* interp);

}  // namespace planTcl

#endif  // TOLVAR_SCHEDULECOMMANDS_H
