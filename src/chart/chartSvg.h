// chartSvg.h -- a chart's drawing list as an SVG document.
//
// One <g> per layer, with the layer's name as its id, in drawing order; one element per
// item (rect, line or polyline, circle, text), with its class names and, where the item
// has one, the value it stands for as data-value. Text stays text. Numbers are written
// from the list's hundredths without the C library's locale, so the same list gives the
// same bytes.
//
// Internal to the library; not installed. State: none.
#ifndef TOLVAR_CHARTSVG_H
#define TOLVAR_CHARTSVG_H

#include <string>

#include "chartDrawing.h"

namespace chart {

// svgDocument -- the SVG 1.1 document of a drawing, UTF-8, ending in a newline: a group
// for each layer, the schedule's only when the drawing has a schedule.
std::string svgDocument(const Drawing& drawing);

// xmlEscaped -- text with &, <, >, " and ' written as character references, fit for
// element content and attribute values alike.
std::string xmlEscaped(const std::string& text);

}  // namespace chart

#endif  // TOLVAR_CHARTSVG_H
