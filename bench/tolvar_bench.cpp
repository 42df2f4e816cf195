// tolvar_bench.cpp -- what one line of the prediction costs.
//
// Command/N runs "tolvar" in an interpreter for N lines; BareStep/N makes the same N
// lines by the per-step computation and its formatting alone. Both report the time per
// line (the "per_line" counter, in seconds); N runs over 1, 10 and 100 times a base
// count, so the figures also show whether the cost grows linearly with the lines, and
// Command/1 shows what a call costs beyond its line. The clock here is the real one:
// this measures, it does not test. command_cost.sh gives repeatable figures.
// This program creates its interpreter itself, so it calls Tcl directly; the library
// reaches the same Tcl through the stubs table that tolvarAppInit sets up.
#include "benchInterp.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include "tolvar.h"
#include "tolvarInternal.h"

namespace {

// A target near the celestial equator (hours, degrees), and steps of one minute.
const double targetRa = 5.588;
const double targetDec = -5.391;
const double stepHours = 1.0 / 60;

// The seconds-per-line counter of a run that made `lines` lines per iteration.
benchmark::Counter perLine(double lines)
{
    return benchmark::Counter(
        lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Command(benchmark::State& state)
{
    const long lines = state.range(0);
    char script[128];
    snprintf(script, sizeof script, "tolvar 0 %.17g %.17g %.17g %.17g", (lines - 0.5) * stepHours,
             stepHours, targetRa, targetDec);
    Tcl_Interp* interp = packageInterp();
    for (auto _ : state) {
        if (Tcl_Eval(interp, script) != TCL_OK) {
            state.SkipWithError(Tcl_GetStringResult(interp));
            break;
        }
        benchmark::DoNotOptimize(Tcl_GetStringResult(interp));
        Tcl_ResetResult(interp);
    }
    state.counters["per_line"] = perLine(static_cast<double>(lines));
}

void BareStep(benchmark::State& state)
{
    const long lines = state.range(0);
    tolvarInternal::predictionTarget(targetRa, targetDec);
    for (auto _ : state) {
        double lookAhead = 0;
        for (long i = 0; i < lines; ++i) {
            benchmark::DoNotOptimize(tolvarInternal::predictionLine(lookAhead));
            lookAhead = lookAhead + stepHours;
        }
    }
    state.counters["per_line"] = perLine(static_cast<double>(lines));
}

BENCHMARK(Command)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareStep)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
