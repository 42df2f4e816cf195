// planning_bench.cpp -- what the planning commands cost: one night's almanac, one
// target's events, and a row of tolvar::table against a line of the tolvar command; the
// night's chart for 1, 4 and 10 targets, as an SVG document and as the drawing list,
// and its two parts alone (the drawing list, the SVG writer).
//
// Each benchmark runs the Tcl command in an interpreter, at fixed instants (-at), so
// the work is the same from run to run. "per_row" and "per_line" are seconds per row of
// tolvar::table and per line of tolvar for the same 1,000-step span.
#include "benchInterp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "chartDrawing.h"
#include "chartSvg.h"
#include "nightSky.h"
#include "tolvar.h"

namespace {

const long long nightInstant = 1798081200;  // 2026-12-24 evening at the site

void runScript(benchmark::State& state, const char* script)
{
    Tcl_Interp* interp = packageInterp();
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
    return benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
    snprintf(script, sizeof script, "tolvar::table 0 16.6583 0.0166667 5:35:17 -5:23:28 -at %lld",
             nightInstant);
    runScript(state, script);
    state.counters["per_row"] = perItem(1000);
}

void CommandLines(benchmark::State& state)
{
    runScript(state, "tolvar 0 16.6583 0.0166667 5:35:17 -5:23:28");
    state.counters["per_line"] = perItem(1000);
}

// The first count of ten bright stars spread around the sky, as a Tcl list.
std::string chartTargets(long count)
{
    std::string list;
    for (long i = 0; i < count; ++i)
        list += "{star" + std::to_string(i) + " " + std::to_string(i * 2.4) + " " +
                std::to_string(i * 8 - 20) + "} ";
    return list;
}

void Chart(benchmark::State& state)
{
    const std::string script = "tolvar::chart {" + chartTargets(state.range(0)) +
                               "} -epoch J2000 -at " + std::to_string(nightInstant);
    runScript(state, script.c_str());
}

void ChartItems(benchmark::State& state)
{
    const std::string script = "tolvar::chart::items {" + chartTargets(state.range(0)) +
                               "} -epoch J2000 -at " + std::to_string(nightInstant);
    runScript(state, script.c_str());
}

chart::Request chartRequest(long count)
{
    chart::Request request;
    request.windowStart = NightSky::windowStartAt(nightInstant);
    for (long i = 0; i < count; ++i)
        request.targets.push_back(
            {"star", 0.6283 * static_cast<double>(i), 0.1 * static_cast<double>(i) - 0.3});
    return request;
}

void DrawNight(benchmark::State& state)
{
    const chart::Request request = chartRequest(state.range(0));
    for (auto _ : state) {
        chart::Drawing drawing;
        chart::drawNight(request, &drawing);
        benchmark::DoNotOptimize(drawing.items.data());
    }
}

void SvgWriter(benchmark::State& state)
{
    chart::Drawing drawing;
    chart::drawNight(chartRequest(state.range(0)), &drawing);
    for (auto _ : state)
        benchmark::DoNotOptimize(chart::svgDocument(drawing));
    state.counters["items"] = static_cast<double>(drawing.items.size());
}

BENCHMARK(Night)->Unit(benchmark::kMicrosecond);
BENCHMARK(Events)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(CommandLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(Chart)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChartItems)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawNight)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(SvgWriter)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
