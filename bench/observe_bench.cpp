// observe_bench.cpp -- what the observability search costs: tolvar::observable for one
// night and tolvar::season for a year, for 1, 1,000 and 10,000 targets spread over the
// sky, and the exported C routine without Tcl.
//
// A warm call is the same target list for the same night again (the list's reading and
// the records of its last search kept by the interpreter, which gives them again); the
// same list for another search is read already but searched anew; a cold call is a night
// the interpreter has not seen, with a target list freshly made from text; a new list
// is a list freshly made from text for a night the interpreter keeps. Each figure
// is the median of several calls, including freeing the result. The clock here is the
// real one: this measures, it does not test. Given --benchmark_min_time=T with T under
// 0.1 (the options of the other benchmarks), it only runs each figure briefly.
//
// This program creates its interpreter itself, so it calls Tcl directly; the library
// reaches the same Tcl through the stubs table that tolvarAppInit sets up.

#include "benchInterp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "night.h"
#include "observe.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const warmDate = "2024-06-10";
// Nights no call has asked for before: one per cold call.
const char* const coldDates[] = {"2024-01-05", "2024-02-05", "2024-03-05", "2024-04-05",
                                 "2024-05-05", "2024-07-05", "2024-08-05", "2024-09-05",
                                 "2024-10-05", "2024-11-05", "2024-12-05"};
const int coldCalls = sizeof coldDates / sizeof coldDates[0];

// Milliseconds for 1,000 targets: the goals of a warm call and of a new list, and the
// figures they were set against (before the interpreter kept the readings of its lists
// and the records of its last search of each; measured on another machine, so that only
// their ratios carry over).
const double warmGoal = 0.4, warmBefore = 0.69, newListGoal = 1.2, newListBefore = 2.3;

// A pseudo-random target list, the same every run: positions uniform on the sky, as
// sexagesimal text the way a catalogue gives them.
std::string targetText(int count, unsigned seed)
{
    unsigned long long state = seed * 2654435761ULL + 1;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    std::string text;
    char item[96];
    for (int i = 0; i < count; ++i) {
        const double ra = 24 * uniform();
        const double dec = asin(2 * uniform() - 1) * 180 / M_PI;
        const double absDec = fabs(dec);
        snprintf(item, sizeof item, "{T%d %02d:%02d:%04.1f %c%02d:%02d:%02d} ", i,
                 static_cast<int>(ra), static_cast<int>(fmod(ra * 60, 60)), fmod(ra * 3600, 60),
                 dec < 0 ? '-' : '+', static_cast<int>(absDec),
                 static_cast<int>(fmod(absDec * 60, 60)),
                 static_cast<int>(fmod(absDec * 3600, 60)));
        text += item;
    }
    return text;
}

// Seconds one call of the words takes, freeing its result included; exits on an error.
double timeCall(Tcl_Interp* interp, const std::vector<Tcl_Obj*>& words)
{
    const Clock::time_point start = Clock::now();
    if (Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), 0) != TCL_OK) {
        fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        exit(1);
    }
    Tcl_ResetResult(interp);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median and the least of several calls: the machine is shared, and the least is
// what a call costs undisturbed.
struct Figure {
    double median;
    double least;
};

Figure figureOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front()};
}

std::vector<Tcl_Obj*> words(std::initializer_list<Tcl_Obj*> objects)
{
    std::vector<Tcl_Obj*> list(objects);
    for (Tcl_Obj* o : list)
        Tcl_IncrRefCount(o);
    return list;
}

void release(const std::vector<Tcl_Obj*>& list)
{
    for (Tcl_Obj* o : list)
        Tcl_DecrRefCount(o);
}

Tcl_Obj* text(const char* s)
{
    return Tcl_NewStringObj(s, -1);
}

Tcl_Obj* text(const std::string& s)
{
    return Tcl_NewStringObj(s.data(), static_cast<int>(s.size()));
}

// The median of calls of a command on one list for one night, the first call not counted.
Figure warmCall(Tcl_Interp* interp, Tcl_Obj* list, const std::vector<const char*>& options,
                int calls)
{
    std::vector<Tcl_Obj*> w =
        words({text("tolvar::observable"), list, text("-date"), text(warmDate)});
    for (const char* o : options) {
        w.push_back(text(o));
        Tcl_IncrRefCount(w.back());
    }
    timeCall(interp, w);
    std::vector<double> times;
    for (int i = 0; i < calls; ++i)
        times.push_back(timeCall(interp, w));
    release(w);
    return figureOf(times);
}

// The median of calls of one list for the kept night, each a search the call before did
// not make (the airmass limit alternating between two values), so that each is searched
// and its records made anew.
Figure otherSearchCall(Tcl_Interp* interp, Tcl_Obj* list, int calls)
{
    std::vector<Tcl_Obj*> w[2] = {words({text("tolvar::observable"), list, text("-date"),
                                         text(warmDate), text("-airmass"), text("2")}),
                                  words({text("tolvar::observable"), list, text("-date"),
                                         text(warmDate), text("-airmass"), text("2.000001")})};
    timeCall(interp, w[0]);
    std::vector<double> times;
    for (int i = 0; i < calls; ++i)
        times.push_back(timeCall(interp, w[(i + 1) % 2]));
    release(w[0]);
    release(w[1]);
    return figureOf(times);
}

// The median of calls for the kept night, each with a list freshly made from text.
Figure newListCall(Tcl_Interp* interp, const std::string& targets, int calls)
{
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        std::vector<Tcl_Obj*> w =
            words({text("tolvar::observable"), text(targets), text("-date"), text(warmDate)});
        times.push_back(timeCall(interp, w));
        release(w);
    }
    return figureOf(times);
}

// The median of calls each for a new night with a list freshly made from text.
Figure coldCall(Tcl_Interp* interp, const std::string& targets)
{
    std::vector<double> times;
    for (int i = 0; i < coldCalls; ++i) {
        std::vector<Tcl_Obj*> w =
            words({text("tolvar::observable"), text(targets), text("-date"), text(coldDates[i])});
        times.push_back(timeCall(interp, w));
        release(w);
    }
    return figureOf(times);
}

Figure seasonCall(Tcl_Interp* interp, Tcl_Obj* list, const std::vector<const char*>& options,
                  int calls)
{
    std::vector<Tcl_Obj*> w = words({text("tolvar::season"), list, text("-year"), text("2024")});
    for (const char* o : options) {
        w.push_back(text(o));
        Tcl_IncrRefCount(w.back());
    }
    std::vector<double> times;
    for (int i = 0; i < calls; ++i)
        times.push_back(timeCall(interp, w));
    release(w);
    return figureOf(times);
}

// The exported routine alone: one context, then every target of the list.
double cRoutinePerTarget(int count)
{
    NIGHT night;
    nightOfDate(2024, 6, 10, &night);
    OBSERVE_CONSTRAINTS constraints;
    observeConstraintsDefault(&constraints);
    OBSERVE_NIGHT* context = observeNightNew(&night, &constraints);
    std::vector<double> ra(count), dec(count);
    for (int i = 0; i < count; ++i) {
        ra[i] = fmod(i * 2.399963, 2 * M_PI);
        dec[i] = asin(2 * (i + 0.5) / count - 1);
    }
    OBSERVE_WINDOW windows[4];
    OBSERVE_SUMMARY summary;
    std::vector<double> times;
    for (int rep = 0; rep < 7; ++rep) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < count; ++i)
            observeNightWindows(context, ra[i], dec[i], windows, 4, &summary);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    observeNightFree(context);
    return figureOf(times).least / count;
}

void printRow(const char* what, int count, Figure f)
{
    printf("  %-34s %6d targets  %9.3f ms (least %9.3f)  %9.3f us/target\n", what, count,
           f.median * 1e3, f.least * 1e3, f.median * 1e6 / count);
}

}  // namespace

// Whether the options ask for a brief run: --benchmark_min_time below 0.1 (seconds).
bool briefRun(int argc, char* argv[])
{
    const char* const option = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], option, strlen(option)) == 0 && atof(argv[i] + strlen(option)) < 0.1)
            return true;
    return false;
}

int main(int argc, char* argv[])
{
    const bool brief = briefRun(argc, argv);
    auto calls = [brief](int many) { return brief ? 1 : many; };
    Tcl_Interp* interp = newPackageInterp();
    const int counts[] = {1, 1000, 10000};
    std::vector<std::string> texts;
    std::vector<Tcl_Obj*> lists;
    for (int count : counts) {
        texts.push_back(targetText(count, 7));
        lists.push_back(text(texts.back()));
        Tcl_IncrRefCount(lists.back());
    }

    printf(
        "Median of several calls, the result freed included; cold: a night not seen before "
        "and the list from text; warm: the same night and list again.\n");
    printf(
        "tolvar::observable, one night, airmass 2 in astronomical darkness "
        "(the defaults):\n");
    Figure warm[3], newList[3];
    for (int k = 0; k < 3; ++k) {
        printRow("cold (new night, list from text)", counts[k], coldCall(interp, texts[k]));
        warm[k] = warmCall(interp, lists[k], {}, calls(counts[k] > 1000 ? 21 : 101));
        printRow("warm (same night, same list)", counts[k], warm[k]);
        printRow("same list, another search", counts[k],
                 otherSearchCall(interp, lists[k], calls(counts[k] > 1000 ? 21 : 101)));
        newList[k] = newListCall(interp, texts[k], calls(counts[k] > 1000 ? 21 : 101));
        printRow("new list (same night, from text)", counts[k], newList[k]);
    }
    // The goals for 1,000 targets beside the figures they were set against.
    printf(
        "  1,000 targets, ms: warm %.3f (goal %.2f, before %.2f), new list %.3f (goal %.2f, "
        "before %.2f)\n",
        warm[1].median * 1e3, warmGoal, warmBefore, newList[1].median * 1e3, newListGoal,
        newListBefore);
    printf("  each target beyond the first 1,000 (warm, medians): %.3f us\n",
           (warm[2].median - warm[1].median) / (counts[2] - counts[1]) * 1e6);
    printf("  the C routine alone (observeNightWindows, summary included): %.3f us/target\n",
           cRoutinePerTarget(10000) * 1e6);

    printf("tolvar::observable, one night, with Moon and sky constraints (warm):\n");
    const struct {
        const char* what;
        std::vector<const char*> options;
    } variants[] = {
        {"-moonsep 30", {"-moonsep", "30"}},
        {"-sky 21", {"-sky", "21"}},
        {"-moonsep 30 -sky 21", {"-moonsep", "30", "-sky", "21"}},
    };
    for (const auto& v : variants)
        for (int k = 1; k < 3; ++k)
            printRow(v.what, counts[k], warmCall(interp, lists[k], v.options, calls(5)));

    printf("tolvar::season, the 366 nights of 2024:\n");
    Figure season[3];
    for (int k = 0; k < 3; ++k) {
        season[k] = seasonCall(interp, lists[k], {}, calls(counts[k] > 1000 ? 3 : 5));
        printRow("the defaults", counts[k], season[k]);
    }
    printf("  each target beyond the first 1,000 (medians): %.3f us a year\n",
           (season[2].median - season[1].median) / (counts[2] - counts[1]) * 1e6);
    printRow("-moonsep 30", counts[1], seasonCall(interp, lists[1], {"-moonsep", "30"}, calls(3)));
    if (!brief)
        printRow("-sky 21", counts[1], seasonCall(interp, lists[1], {"-sky", "21"}, 1));

    for (Tcl_Obj* list : lists)
        Tcl_DecrRefCount(list);
    return 0;
}
