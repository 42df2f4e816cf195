// chartLayout.h -- where the night chart's labels go: the box each shape covers, and a
// placer that gives a label the first of its candidate places that hides nothing.
//
// The chart's labels are placed after everything they could hide is drawn. What may not
// be hidden at all (other text, the transit dots, the ticks) is an obstacle; what may be
// hidden only behind an opaque halo (the curves and the limit lines) is a curve. A label
// takes the first of its candidates that meets neither; failing that, where the label
// allows a halo, the first that meets no obstacle, with a halo; failing that, no place,
// and the label is left out (what it says the legend or an axis says as well).
//
// The boxes are estimates on the generous side: a text's width from textWidth, its
// height the ascent and descent of the face the chart asks for, so that the box a browser
// lays out for the text lies inside.
//
// Internal to the library; not installed. State: none.
#ifndef TOLVAR_CHARTLAYOUT_H
#define TOLVAR_CHARTLAYOUT_H

#include <vector>

#include "chartDrawing.h"

namespace chart {

// A box in chart pixels, left <= right and top <= bottom.
struct Box {
    double left, top, right, bottom;
};

// DejaVu Sans's ascent and descent in ems (1901 and 483 of 2048), rounded up: how far a
// line of text reaches above and below its baseline.
inline constexpr double ascentEms = 0.93;
inline constexpr double descentEms = 0.24;

// Whether two boxes overlap, or come closer than gap pixels (0 or more).
bool boxesMeet(const Box& a, const Box& b, double gap);

// textBox -- the box a text item covers.
//
// Given:    item  a text item: its anchor point on the baseline, text, size, weight,
//                 anchor and turn.
// Returns:  the box of the text's advance width (textWidth) along the baseline, from
//           ascentEms of the size above it to descentEms below; text read upwards has
//           them turned, ascent to the left.
Box textBox(const Item& item);

// shapeBox -- the box a rect, line or circle covers, its stroke included.
Box shapeBox(const Item& item);

class Placer {
public:
    // Something no label may overlap or come within gap pixels of.
    void obstacle(const Box& box) { obstacles.push_back(box); }
    // A polyline (x y x y ..., two points or more) of a stroke's half width, pixels.
    void curve(const std::vector<double>& points, double halfWidth);

    bool meetsObstacle(const Box& box) const;
    bool meetsCurve(const Box& box) const;

    // The place chosen among candidates: index -1 for none.
    struct Choice {
        int index;
        bool halo;
    };
    // choose -- the first candidate that meets no obstacle and no curve; else, when
    // haloAllowed, the first that meets no obstacle, with a halo, those marked even
    // (standing on one colour, which the halo can match) before the others; else none.
    Choice choose(const std::vector<Box>& candidates, bool haloAllowed,
                  const std::vector<bool>& even = {}) const;

    // The room left between label boxes, pixels.
    static constexpr double gap = 1;

private:
    struct Curve {
        std::vector<double> points;
        double halfWidth;
        Box bounds;
    };
    std::vector<Box> obstacles;
    std::vector<Curve> curves;
};

}  // namespace chart

#endif  // TOLVAR_CHARTLAYOUT_H
