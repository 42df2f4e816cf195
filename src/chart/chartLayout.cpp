// chartLayout.cpp -- the boxes of the chart's shapes and the placing of its labels.
//
// State: none.

#include "chartLayout.h"

#include <math.h>

#include <algorithm>

#include "chartText.h"

namespace chart {

namespace {

// Whether the segment from (x0, y0) to (x1, y1) meets a box (Liang and Barsky's
// clipping: the part of the segment's parameter range inside all four edges).
bool segmentMeetsBox(double x0, double y0, double x1, double y1, const Box& box)
{
    double low = 0, high = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;  // parallel to the edge and outside it
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            low = std::max(low, r);
        else
            high = std::min(high, r);
        if (low > high)
            return false;
    }
    return true;
}

Box grown(const Box& box, double by)
{
    return {box.left - by, box.top - by, box.right + by, box.bottom + by};
}

}  // namespace

bool boxesMeet(const Box& a, const Box& b, double gap)
{
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap &&
           b.top < a.bottom + gap;
}

Box textBox(const Item& item)
{
    const double width = textWidth(item.text, item.fontSize, item.bold);
    const double ascent = ascentEms * item.fontSize, descent = descentEms * item.fontSize;
    // Along the baseline, from the anchor: where the text starts and ends.
    const double from = item.anchor == Anchor::start    ? 0
                        : item.anchor == Anchor::middle ? -width / 2
                                                        : -width;
    const double x = item.coords[0], y = item.coords[1];
    if (!item.upward)
        return {x + from, y - ascent, x + from + width, y + descent};
    // Turned a quarter anticlockwise: the baseline runs upwards, the ascent to the left.
    return {x - ascent, y - from - width, x + descent, y - from};
}

Box shapeBox(const Item& item)
{
    const std::vector<double>& c = item.coords;
    const double half = item.stroke.empty() ? 0 : item.strokeWidth / 2;
    switch (item.shape) {
    case Shape::rect:
        return grown({c[0], c[1], c[2], c[3]}, half);
    case Shape::circle:
        return grown({c[0] - c[2], c[1] - c[2], c[0] + c[2], c[1] + c[2]}, half);
    case Shape::line: {
        Box box = {c[0], c[1], c[0], c[1]};
        for (size_t i = 0; i + 1 < c.size(); i += 2) {
            box.left = std::min(box.left, c[i]);
            box.right = std::max(box.right, c[i]);
            box.top = std::min(box.top, c[i + 1]);
            box.bottom = std::max(box.bottom, c[i + 1]);
        }
        return grown(box, half);
    }
    case Shape::text:
        return textBox(item);
    }
    return {0, 0, 0, 0};
}

void Placer::curve(const std::vector<double>& points, double halfWidth)
{
    if (points.size() < 4)
        return;
    Curve c{points, halfWidth, {points[0], points[1], points[0], points[1]}};
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        c.bounds.left = std::min(c.bounds.left, points[i]);
        c.bounds.right = std::max(c.bounds.right, points[i]);
        c.bounds.top = std::min(c.bounds.top, points[i + 1]);
        c.bounds.bottom = std::max(c.bounds.bottom, points[i + 1]);
    }
    curves.push_back(std::move(c));
}

bool Placer::meetsObstacle(const Box& box) const
{
    for (const Box& o : obstacles)
        if (boxesMeet(box, o, gap))
            return true;
    return false;
}

bool Placer::meetsCurve(const Box& box) const
{
    for (const Curve& c : curves) {
        // The box grown by the stroke's half width and the gap meets the curve's centre line.
        const Box reach = grown(box, c.halfWidth + gap);
        if (!boxesMeet(reach, c.bounds, 0))
            continue;
        const std::vector<double>& p = c.points;
        for (size_t i = 0; i + 3 < p.size(); i += 2)
            if (segmentMeetsBox(p[i], p[i + 1], p[i + 2], p[i + 3], reach))
                return true;
    }
    return false;
}

Placer::Choice Placer::choose(const std::vector<Box>& candidates, bool haloAllowed,
                              const std::vector<bool>& even) const
{
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!meetsObstacle(candidates[i]) && !meetsCurve(candidates[i]))
            return {static_cast<int>(i), false};
    if (!haloAllowed)
        return {-1, false};
    int uneven = -1;
    for (size_t i = 0; i < candidates.size(); ++i)
        if (!meetsObstacle(candidates[i])) {
            if (i >= even.size() || even[i])
                return {static_cast<int>(i), true};
            if (uneven < 0)
                uneven = static_cast<int>(i);
        }
    return {uneven, uneven >= 0};
}

}  // namespace chart
