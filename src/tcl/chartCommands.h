// chartCommands.h -- the Tcl commands of the night chart: ::tolvar::chart (the SVG
// document), ::tolvar::chart::items (the drawing list) and the Tcl procedure
// ::tolvar::chart::canvas (the same list on a Tk canvas, when Tk is loaded).
//
// Internal to the library; not installed.
#ifndef TOLVAR_CHARTCOMMANDS_H
#define TOLVAR_CHARTCOMMANDS_H

#include <tcl.h>

namespace chart {

// registerChartCommands -- create the chart commands in an interpreter.
//
// Given:    interp  an interpreter whose stubs table is set up.
// Returns:  nothing; a failure of the canvas procedure's definition is not reported (the
//           other commands work without it).
// Changes:  the commands ::tolvar::chart and ::tolvar::chart::items and the procedure
//           ::tolvar::chart::canvas of interp. Tk is neither needed nor loaded.
void registerChartCommands(Tcl_Interp* interp);

}  // namespace chart

#endif  // TOLVAR_CHARTCOMMANDS_H
