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
// Beside the times, the instructions of one call of each of the three paths for 1,000
// targets, counted by valgrind's callgrind (repeatable where times are not): the
// program runs itself under it once a path (--instructions=warm, other, new or cold,
// with --calls=N), callgrind counting only the calls measured. Without valgrind on the PATH,
// or in a brief run, the counts are left out.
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

#include <unistd.h>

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
// The same list for another search and a cold call, 1,000 targets: the milliseconds
// before the records shared what targets have alike (measured on the machine the goals
// were set on, so that only the ratios carry over), the goals as ratios of them, and
// the instructions of one call of each path then, as printInstructions counts them
// (callgrind, a Release build, glibc 2.36 and Tcl 8.6.13 of Debian 12).
const double otherBefore = 0.40, otherGoalRatio = 0.58, coldBefore = 0.64, coldGoalRatio = 0.52;
const double warmInstructionsBefore = 53351, otherInstructionsBefore = 4100877,
             newListInstructionsBefore = 4982951, coldInstructionsBefore = 6866962;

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

// One call of the words, freeing its result included; exits on an error. The calls
// whose instructions are counted are this routine's (callgrind's --toggle-collect
// names it), so it is kept out of line and named apart.
extern "C" __attribute__((noinline)) void observeBenchMeasuredCall(Tcl_Interp* interp, int count,
                                                                   Tcl_Obj* const words[])
{
    if (Tcl_EvalObjv(interp, count, words, 0) != TCL_OK) {
        fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        exit(1);
    }
    Tcl_ResetResult(interp);
}

// The same call, not counted: the calls that prepare a measured one.
void unmeasuredCall(Tcl_Interp* interp, const std::vector<Tcl_Obj*>& words)
{
    if (Tcl_EvalObjv(interp, static_cast<int>(words.size()), words.data(), 0) != TCL_OK) {
        fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        exit(1);
    }
    Tcl_ResetResult(interp);
}

// Seconds one call of the words takes, freeing its result included; exits on an error.
double timeCall(Tcl_Interp* interp, const std::vector<Tcl_Obj*>& words)
{
    const Clock::time_point start = Clock::now();
    observeBenchMeasuredCall(interp, static_cast<int>(words.size()), words.data());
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
    unmeasuredCall(interp, w);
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
    unmeasuredCall(interp, w[0]);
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

// The median of calls each for a new night with a list freshly made from text (at most
// calls of them).
Figure coldCall(Tcl_Interp* interp, const std::string& targets, int calls = coldCalls)
{
    std::vector<double> times;
    for (int i = 0; i < std::min(calls, coldCalls); ++i) {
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

// The value of an option --name=value among the arguments, or null.
const char* optionValue(int argc, char* argv[], const char* name)
{
    const size_t length = strlen(name);
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    return nullptr;
}

// The calls of one path for 1,000 targets whose instructions callgrind counts, when the
// program runs under it (--instructions=path --calls=N): each path's preparing calls are
// not counted. False for an unknown path.
bool countedCalls(const char* path, int calls)
{
    Tcl_Interp* interp = newPackageInterp();
    const std::string targets = targetText(1000, 7);
    Tcl_Obj* list = text(targets);
    Tcl_IncrRefCount(list);
    bool known = true;
    if (strcmp(path, "warm") == 0) {
        warmCall(interp, list, {}, calls);
    } else if (strcmp(path, "other") == 0) {
        otherSearchCall(interp, list, calls);
    } else if (strcmp(path, "new") == 0 || strcmp(path, "cold") == 0) {
        // The kept night first (and what any first call makes), not counted.
        std::vector<Tcl_Obj*> w =
            words({text("tolvar::observable"), text(targets), text("-date"), text(warmDate)});
        unmeasuredCall(interp, w);
        release(w);
        if (path[0] == 'n')
            newListCall(interp, targets, calls);
        else
            coldCall(interp, targets, calls);
    } else {
        known = false;
    }
    Tcl_DecrRefCount(list);
    Tcl_DeleteInterp(interp);
    return known;
}

// The instructions of one call of a path, counted by running this program under
// callgrind; 0 where that fails.
double instructionsPerCall(const char* self, const char* path, int calls)
{
    char outFile[] = "/tmp/observe_bench_callgrind_XXXXXX";
    const int fd = mkstemp(outFile);
    if (fd < 0)
        return 0;
    close(fd);
    const std::string command = std::string("valgrind --tool=callgrind --callgrind-out-file=") +
                                outFile + " --toggle-collect=observeBenchMeasuredCall '" + self +
                                "' --instructions=" + path + " --calls=" + std::to_string(calls) +
                                " >/dev/null 2>&1";
    double total = 0;
    if (system(command.c_str()) == 0) {
        FILE* f = fopen(outFile, "r");
        char line[256];
        while (f != nullptr && fgets(line, sizeof line, f) != nullptr)
            if (strncmp(line, "totals:", 7) == 0 || strncmp(line, "summary:", 8) == 0)
                total = atof(strchr(line, ':') + 1);
        if (f != nullptr)
            fclose(f);
    }
    remove(outFile);
    return total / calls;
}

// The instructions of a call of each path for 1,000 targets beside those before, when
// valgrind is at hand.
void printInstructions(const char* self)
{
    if (system("valgrind --version >/dev/null 2>&1") != 0) {
        printf("  instructions: valgrind not found, left out\n");
        return;
    }
    const struct {
        const char* path;
        const char* what;
        int calls;
        double before;
    } paths[] = {
        {"warm", "warm (the same search again)", 10, warmInstructionsBefore},
        {"other", "same list, another search", 10, otherInstructionsBefore},
        {"new", "new list (same night, from text)", 10, newListInstructionsBefore},
        {"cold", "cold (new night, list from text)", 10, coldInstructionsBefore},
    };
    printf("  instructions of one call, 1,000 targets (callgrind):\n");
    for (const auto& p : paths) {
        const double count = instructionsPerCall(self, p.path, p.calls);
        printf("    %-34s %12.0f", p.what, count);
        if (p.before > 0 && count > 0)
            printf("  (before %.0f: %.2fx)", p.before, count / p.before);
        printf("\n");
    }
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
    if (const char* path = optionValue(argc, argv, "--instructions"); path != nullptr) {
        const char* calls = optionValue(argc, argv, "--calls");
        return countedCalls(path, calls != nullptr ? std::max(1, atoi(calls)) : 1) ? 0 : 2;
    }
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
    Figure warm[3], newList[3], other[3], cold[3];
    for (int k = 0; k < 3; ++k) {
        cold[k] = coldCall(interp, texts[k]);
        printRow("cold (new night, list from text)", counts[k], cold[k]);
        warm[k] = warmCall(interp, lists[k], {}, calls(counts[k] > 1000 ? 21 : 101));
        printRow("warm (same night, same list)", counts[k], warm[k]);
        other[k] = otherSearchCall(interp, lists[k], calls(counts[k] > 1000 ? 21 : 101));
        printRow("same list, another search", counts[k], other[k]);
        newList[k] = newListCall(interp, texts[k], calls(counts[k] > 1000 ? 21 : 101));
        printRow("new list (same night, from text)", counts[k], newList[k]);
    }
    // The goals for 1,000 targets beside the figures they were set against.
    printf(
        "  1,000 targets, ms: warm %.3f (goal %.2f, before %.2f), new list %.3f (goal %.2f, "
        "before %.2f)\n",
        warm[1].median * 1e3, warmGoal, warmBefore, newList[1].median * 1e3, newListGoal,
        newListBefore);
    printf(
        "  1,000 targets, ms: same list, another search %.3f (before %.2f, goal %.2f: %.2fx of "
        "%.2fx), cold %.3f (before %.2f, goal %.2f: %.2fx of %.2fx)\n",
        other[1].median * 1e3, otherBefore, otherBefore * otherGoalRatio,
        other[1].median * 1e3 / otherBefore, otherGoalRatio, cold[1].median * 1e3, coldBefore,
        coldBefore * coldGoalRatio, cold[1].median * 1e3 / coldBefore, coldGoalRatio);
    if (!brief) {
        // This program's own file, for valgrind to run.
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0) {
            self[length] = '\0';
            printInstructions(self);
        }
    }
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
