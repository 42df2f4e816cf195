// crossing.cpp -- crossings of a level by a smooth curve: bracket on samples, refine by
// regula falsi (the Illinois variant, which keeps both ends moving), and look between
// samples for a curve that only grazes the level.
//
// References: Dowell & Jarratt 1971, BIT 11, 168 (the Illinois method).
//
// State: none.

#include <math.h>

#include <algorithm>
#include <vector>

#include "crossing.h"
#include "crossingSearch.h"
#include "tolvarAssert.h"

namespace {

const double maxGridSteps = 1000000;  // a search of more samples than this is refused

// doubleSpacingAt -- the gap between neighbouring doubles at the end of a stretch farther
// from 0: a grid step below it could not advance the time there.
double doubleSpacingAt(double start, double end)
{
    const double far = fmax(fabs(start), fabs(end));
    return nextafter(far, INFINITY) - far;
}

}  // namespace

namespace crossingInternal {

namespace {

const double refineTolerance = 0.01;   // seconds: the bracket a refinement stops at
const int refineIterations = 100;      // far more than any smooth curve needs
const double extremumTolerance = 0.5;  // seconds: where a grazing extremum is sought
const int extremumIterations = 200;    // enough to take a bracket of 1e41 s to 0.5 s
const double goldenSection = 0.6180339887498949;

// side -- which side of the level a value is on: +1 on or above, -1 below.
int side(double g)
{
    return g >= 0 ? 1 : -1;
}

// extremumTowardLevel -- the instant in [a, b] where s * (curve - level) is least (s the
// side the curve is on), by golden-section search. Far from t = 0 the doubles may lie
// further apart than the tolerance: the search then stops where the next probe would
// not fall strictly inside the bracket, and in any case after extremumIterations.
double extremumTowardLevel(const Curve& curve, double a, double b, double level, int s)
{
    double c = b - goldenSection * (b - a);
    double d = a + goldenSection * (b - a);
    double fc = s * (curve(c) - level);
    double fd = s * (curve(d) - level);
    for (int i = 0; i < extremumIterations && b - a > extremumTolerance; ++i) {
        if (fc < fd) {
            // The bracket becomes [a, d]; the next probe is d - g (d - a).
            const double next = d - goldenSection * (d - a);
            if (!(next > a && next < c))
                break;
            b = d;
            d = c;
            fd = fc;
            c = next;
            fc = s * (curve(c) - level);
        } else {
            // The bracket becomes [c, b]; the next probe is c + g (b - c).
            const double next = c + goldenSection * (b - c);
            if (!(next > d && next < b))
                break;
            a = c;
            c = d;
            fc = fd;
            d = next;
            fd = s * (curve(d) - level);
        }
    }
    return fc < fd ? c : d;
}

// mayGraze -- whether the parabola through three samples around an extremum comes near
// enough to the level (or past it) to look closer. g are the samples less the level,
// all on one side, the middle one nearest the level.
bool mayGraze(double g0, double g1, double g2)
{
    const int s = side(g1);
    const double curvature = s * (g2 - 2 * g1 + g0) / 2;
    if (!(curvature > 0))
        return false;  // not bending toward the level
    const double slope = (g2 - g0) / 2;
    const double vertex = s * g1 - slope * slope / (4 * curvature);
    // Look when the vertex is predicted within half the sample's height of the level:
    // the parabola is only an estimate of the curve between the samples.
    return vertex < 0.5 * (s * g1);
}

void addCrossing(std::vector<CROSSING>& found, double time, bool rising)
{
    CROSSING c;
    c.time = time;
    c.rising = rising ? 1 : 0;
    found.push_back(c);
}

}  // namespace

double refineCrossing(const Curve& curve, double a, double fa, double b, double fb, double level)
{
    double ga = fa - level, gb = fb - level;
    // Callers bracket on their samples, or on a grazing extremum they found between
    // two: the ends lie on opposite sides of the level (or one on it), which is what
    // keeps a crossing between them as the ends move.
    TOLVAR_ASSERT(side(ga) != side(gb) || ga == 0 || gb == 0);
    if (ga == 0)
        return a;
    if (gb == 0)
        return b;
    int lastMoved = 0;  // +1: b moved last, -1: a moved last
    for (int i = 0; i < refineIterations && b - a > refineTolerance; ++i) {
        double t = (a * gb - b * ga) / (gb - ga);
        if (!(t > a && t < b))
            t = a + (b - a) / 2;
        if (!(t > a && t < b))
            break;  // a and b are neighbouring doubles: no instant lies between them
        const double gt = curve(t) - level;
        if (gt == 0)
            return t;
        if (side(gt) == side(gb)) {
            b = t;
            gb = gt;
            if (lastMoved == 1)
                ga /= 2;
            lastMoved = 1;
        } else {
            a = t;
            ga = gt;
            if (lastMoved == -1)
                gb /= 2;
            lastMoved = -1;
        }
    }
    // A secant that falls on an end (or past it, by rounding) says the curve is at the
    // level there to within the rounding of the instant: that end is the crossing, where
    // the middle of the bracket could be up to half the tolerance away.
    const double t = (a * gb - b * ga) / (gb - ga);
    if (t > a && t < b)
        return t;
    return fabs(ga) <= fabs(gb) ? a : b;
}

std::vector<CROSSING> searchSamples(const Curve& curve, const double* times, const double* values,
                                    int n, double level)
{
    std::vector<CROSSING> found;
    for (int k = 0; k + 1 < n; ++k) {
        const double g0 = values[k] - level, g1 = values[k + 1] - level;
        if (side(g0) != side(g1)) {
            const double t =
                refineCrossing(curve, times[k], values[k], times[k + 1], values[k + 1], level);
            addCrossing(found, t, g1 >= 0);
        }
    }
    for (int k = 1; k + 1 < n; ++k) {
        const double g0 = values[k - 1] - level, g1 = values[k] - level, g2 = values[k + 1] - level;
        if (side(g0) != side(g1) || side(g1) != side(g2))
            continue;
        if (!(fabs(g1) < fabs(g0) && fabs(g1) <= fabs(g2)) || !mayGraze(g0, g1, g2))
            continue;
        const int s = side(g1);
        const double tm = extremumTowardLevel(curve, times[k - 1], times[k + 1], level, s);
        const double fm = curve(tm);
        if (side(fm - level) == s)
            continue;  // it comes near but stays on its side
        addCrossing(found, refineCrossing(curve, times[k - 1], values[k - 1], tm, fm, level),
                    s < 0);
        addCrossing(found, refineCrossing(curve, tm, fm, times[k + 1], values[k + 1], level),
                    s > 0);
    }
    std::sort(found.begin(), found.end(),
              [](const CROSSING& x, const CROSSING& y) { return x.time < y.time; });
    return found;
}

}  // namespace crossingInternal

extern "C" TOLVAR_API int crossingSearch(CROSSING_CURVE curve, void* clientData, double start,
                                         double end, double step, double level,
                                         CROSSING* pCrossings, int capacity)
{
    if (curve == nullptr || !isfinite(start) || !isfinite(end) || !isfinite(step) ||
        !isfinite(level) || !(step > 0) || !(end > start) || (end - start) / step > maxGridSteps ||
        step < doubleSpacingAt(start, end) || capacity < 0 ||
        (capacity > 0 && pCrossings == nullptr))
        return -1;
    std::vector<double> times, values;
    const auto stepCount = static_cast<long>(ceil((end - start) / step));
    for (long k = 0; k <= stepCount; ++k) {
        const double t = k == stepCount ? end : start + static_cast<double>(k) * step;
        times.push_back(t);
        values.push_back(curve(t, clientData));
    }
    const crossingInternal::Curve adapter = [curve, clientData](double t) {
        return curve(t, clientData);
    };
    const std::vector<CROSSING> found = crossingInternal::searchSamples(
        adapter, times.data(), values.data(), static_cast<int>(times.size()), level);
    for (size_t i = 0; i < found.size() && i < static_cast<size_t>(capacity); ++i)
        pCrossings[i] = found[i];
    return static_cast<int>(found.size());
}
