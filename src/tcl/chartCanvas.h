// chartCanvas.h -- the Tcl script that defines ::tolvar::chart::canvas, the Tk canvas
// back-end of the night chart: chartCanvas.tcl, embedded in the library when it is built
// (cmake/embedText.cmake writes the definition).
//
// Internal to the library; not installed.
#ifndef TOLVAR_CHARTCANVAS_H
#define TOLVAR_CHARTCANVAS_H

namespace chart {

// The text of chartCanvas.tcl, zero-terminated.
extern const char canvasScript[];

}  // namespace chart

#endif  // TOLVAR_CHARTCANVAS_H
