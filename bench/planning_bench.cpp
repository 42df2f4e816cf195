// planning_bench.cpp -- what the planning commands cost: one night's almanac, one
// target's events, and a row of tolvar::table against a line of the tolvar command.
//
// Each benchmark runs the Tcl command in an interpreter, at fixed instants (-at), so
// the work is the same from run to run. "per_row" and "per_line" are seconds per row of
// tolvar::table and per line of tolvar for the same 1,000-step span.
#undef USE_TCL_STUBS
#include <tcl.h>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "tolvar.h"

namespace {

const long long nightInstant = 1798081200;  // 2026-12-24 evening at the site

Tcl_Interp* planningInterp()
{
    static Tcl_Interp* interp = [] {
        Tcl_FindExecutable(nullptr);
        Tcl_Interp* created = Tcl_CreateInterp();
        tolvarAppInit(created);
        return created;
    }();
    return interp;
}

void runScript(benchmark::State& state, const char* script)
{
    Tcl_Interp* interp = planningInterp();
    Tcl_Obj* code = Tcl_NewStringObj(script, -1);
    Tcl_IncrRefCount(code);
    for (auto _ : state) {
        if (Tcl_EvalObjEx(interp, code, 0) != TCL_OK) {
            state.SkipWithError(Tcl_GetStringResult(interp));
            break;
        }
        benchmark::DoNotOptimize(Tcl_GetObjResult(interp));
        Tcl_ResetResult(interp);
    }
    Tcl_DecrRefCount(code);
}

benchmark::Counter perItem(double items)
{
    return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
}

void Night(benchmark::State& state)
{
    char script[96];
    snprintf(script, sizeof script, "tolvar::night -at %lld", nightInstant);
    runScript(state, script);
}

void Events(benchmark::State& state)
{
    char script[128];
    snprintf(script, sizeof script, "tolvar::events 5:35:17 -5:23:28 -epoch J2000 -at %lld",
             nightInstant);
    runScript(state, script);
}

void TableRows(benchmark::State& state)
{
    char script[128];
    snprintf(script, sizeof script,
             "tolvar::table 0 16.6583 0.0166667 5:35:17 -5:23:28 -at %lld", nightInstant);
    runScript(state, script);
    state.counters["per_row"] = perItem(1000);
}

void CommandLines(benchmark::State& state)
{
    runScript(state, "tolvar 0 16.6583 0.0166667 5:35:17 -5:23:28");
    state.counters["per_line"] = perItem(1000);
}

BENCHMARK(Night)->Unit(benchmark::kMicrosecond);
BENCHMARK(Events)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandLines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
