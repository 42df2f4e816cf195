// crossingSearch.h -- the crossing search of crossing.h for C++ callers, over samples
// a caller has already computed (the night context samples the Sun and the Moon once
// and searches several levels on the same samples).
//
// Internal to the library; not installed.
#ifndef TOLVAR_CROSSINGSEARCH_H
#define TOLVAR_CROSSINGSEARCH_H

#include <functional>
#include <vector>

#include "crossing.h"

namespace crossingInternal {

using Curve = std::function<double(double)>;

// Every crossing of level by curve, bracketed on the n samples values[k] = curve(times[k])
// (times increasing, n >= 2) and refined on the curve itself; in time order.
std::vector<CROSSING> searchSamples(const Curve& curve, const double* times, const double* values,
                                    int n, double level);

// The instant in [a, b] where curve crosses level, given values fa, fb on opposite
// sides of it (or one of them on it); within 0.05 s, or within the spacing of doubles
// at a and b where that is wider (|t| from about 3e14). Regula falsi, Illinois variant:
// when the same end moves twice running, the value held at the other end is halved.
// References: Dowell & Jarratt 1971, BIT 11, 168.
double refineCrossing(const Curve& curve, double a, double fa, double b, double fb, double level);

}  // namespace crossingInternal

#endif  // TOLVAR_CROSSINGSEARCH_H
