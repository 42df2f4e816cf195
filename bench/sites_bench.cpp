// sites_bench.cpp -- what a night at many sites costs through the C routines: 66 sites
// (the site table's entries and made-up ones from pole to pole, round the world) and
// 1,000 targets, each site's night computed afresh (nightOfDateAtSite), its context made
// (observeNightNewAtSite, the default constraints: airmass 2 in astronomical darkness)
// and every target's windows found in it (observeNightWindows); one thread. Beside it,
// the same loop in PyEphem (the night's Sun and Moon events, and each target's rise,
// transit and set at the airmass-2 altitude) timed on a few of the sites and a part of
// the targets and scaled to the whole.
//
// Each round takes a night no earlier round has asked for, so nothing of one is at hand
// for the next. The figure is the median of the rounds, and the least beside it; the
// clock is the real one: this measures, it does not test. Given --benchmark_min_time=T
// with T under 0.1 (the options of the other benchmarks), it runs few rounds and a
// smaller PyEphem sample.
//
// usage: sites_bench [--benchmark_min_time=T] [--python PYTHON] [--pyephem SCRIPT]
//   (the build gives the defaults of the last two: a Python that has ephem, and
//   sites_pyephem.py beside this file; without them the PyEphem figure is left out)

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "night.h"
#include "observe.h"
#include "site.h"

#ifndef SITES_BENCH_PYTHON
#define SITES_BENCH_PYTHON ""
#endif
#ifndef SITES_BENCH_PYEPHEM
#define SITES_BENCH_PYEPHEM ""
#endif

namespace {

using Clock = std::chrono::steady_clock;

const int siteTotal = 66;
const int targetCount = 1000;
const double budgetMs = 60;  // what the whole loop should take, milliseconds

// The sites: the table's entries, then made-up ones to make up the number, their
// latitudes evenly from 85 S to 85 N and their longitudes spread by the golden angle,
// each on the whole-hour offset nearest its longitude.
std::vector<TOLVAR_SITE> makeSites()
{
    std::vector<TOLVAR_SITE> sites;
    for (int i = 0; i < siteCount() && static_cast<int>(sites.size()) < siteTotal; ++i) {
        TOLVAR_SITE site;
        if (siteGet(i, &site) == 0)
            sites.push_back(site);
    }
    const int madeUp = siteTotal - static_cast<int>(sites.size());
    for (int i = 0; i < madeUp; ++i) {
        TOLVAR_SITE site;
        siteInit(&site);
        snprintf(site.name, sizeof site.name, "made-up %d", i);
        site.latitude = -85 + 170.0 * i / std::max(1, madeUp - 1);
        site.longitude = fmod(i * 137.50776405, 360.0) - 180;
        site.elevation = fmod(i * 397.0, 4000.0);
        site.utcOffset =
            std::clamp(round(site.longitude / 15), SITE_MIN_UTC_OFFSET, SITE_MAX_UTC_OFFSET);
        site.zone[0] = '\0';
        sites.push_back(site);
    }
    return sites;
}

// A pseudo-random target list, the same every run: places of date uniform on the sky.
void makeTargets(std::vector<double>& ra, std::vector<double>& dec)
{
    unsigned long long state = 12345;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < targetCount; ++i) {
        ra.push_back(2 * M_PI * uniform());
        dec.push_back(asin(2 * uniform() - 1));
    }
}

// Days from 1970-01-01 of a date and back, to step from one round's night to the next.
long long daysFromCivil(long long y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

void civilFromDays(long long z, int* pYear, int* pMonth, int* pDay)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *pDay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *pMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *pYear = static_cast<int>(yoe + era * 400 + (*pMonth <= 2));
}

// One round's seconds in each stage, and what it found (kept, so that nothing is
// optimised away, and printed as a check that the work was done).
struct Round {
    double night = 0, context = 0, targets = 0;
    double hours = 0;
    long windows = 0;
    double total() const { return night + context + targets; }
};

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every site's night of a date, its context and every target's windows; exits on a
// refusal.
Round runRound(const std::vector<TOLVAR_SITE>& sites, const std::vector<double>& ra,
               const std::vector<double>& dec, int year, int month, int day)
{
    OBSERVE_CONSTRAINTS constraints;
    observeConstraintsDefault(&constraints);
    Round round;
    OBSERVE_WINDOW windows[4];
    OBSERVE_SUMMARY summary;
    for (const TOLVAR_SITE& site : sites) {
        NIGHT night;
        Clock::time_point start = Clock::now();
        if (nightOfDateAtSite(&site, year, month, day, &night, nullptr) != 0) {
            fprintf(stderr, "sites_bench: nightOfDateAtSite refused %s\n", site.name);
            exit(1);
        }
        round.night += since(start);
        start = Clock::now();
        OBSERVE_NIGHT* context = observeNightNewAtSite(&site, &night, &constraints);
        round.context += since(start);
        if (context == nullptr) {
            fprintf(stderr, "sites_bench: observeNightNewAtSite refused %s\n", site.name);
            exit(1);
        }
        start = Clock::now();
        for (int i = 0; i < targetCount; ++i) {
            const int n = observeNightWindows(context, ra[i], dec[i], windows, 4, &summary);
            round.windows += n;
            round.hours += summary.hours;
        }
        round.targets += since(start);
        observeNightFree(context);
    }
    return round;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// PyEphem's loop on a sample of the sites and targets, through the script: its seconds
// for the sample's nights and for its targets' events, or false when it cannot run.
bool pyephemSample(const std::string& python, const std::string& script,
                   const std::vector<TOLVAR_SITE>& sites, const std::vector<int>& which,
                   const std::vector<double>& ra, const std::vector<double>& dec, int count,
                   int year, int month, int day, double* pNightSeconds, double* pTargetSeconds)
{
    if (python.empty() || script.empty())
        return false;
    const std::string command = "'" + python + "' '" + script + "'";
    char name[] = "/tmp/sites_bench_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return false;
    FILE* input = fdopen(fd, "w");
    fprintf(input, "date %d %d %d\n", year, month, day);
    OBSERVE_CONSTRAINTS constraints;
    observeConstraintsDefault(&constraints);
    fprintf(input, "limit %.17g\n", constraints.altitude);
    for (int k : which)
        fprintf(input, "site %.17g %.17g %.17g %.17g\n", sites[k].longitude, sites[k].latitude,
                sites[k].elevation, sites[k].utcOffset);
    for (int i = 0; i < count; ++i)
        fprintf(input, "target %.17g %.17g\n", ra[i], dec[i]);
    fclose(input);
    FILE* output = popen((command + " < " + name).c_str(), "r");
    bool read = false;
    if (output != nullptr) {
        read = fscanf(output, "%lf %lf", pNightSeconds, pTargetSeconds) == 2;
        // the rest of its output too, so that the script never writes to a closed pipe
        while (fgetc(output) != EOF) {
        }
        read = pclose(output) == 0 && read;
    }
    remove(name);
    return read;
}

bool briefRun(int argc, char* argv[])
{
    const char* const option = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], option, strlen(option)) == 0 && atof(argv[i] + strlen(option)) < 0.1)
            return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool brief = briefRun(argc, argv);
    std::string python = SITES_BENCH_PYTHON, script = SITES_BENCH_PYEPHEM;
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "--python") == 0)
            python = argv[++i];
        else if (strcmp(argv[i], "--pyephem") == 0)
            script = argv[++i];
    }
    const std::vector<TOLVAR_SITE> sites = makeSites();
    std::vector<double> ra, dec;
    makeTargets(ra, dec);

    // A first round, not counted, brings the code and the zone-free sites into memory;
    // then each round a night 11 days after the one before, from 2026-01-05.
    const long long firstDay = daysFromCivil(2026, 1, 5);
    const int rounds = brief ? 3 : 15;
    std::vector<double> totals, nights, contexts, targets;
    Round last;
    for (int r = 0; r <= rounds; ++r) {
        int y, m, d;
        civilFromDays(firstDay + 11 * r, &y, &m, &d);
        last = runRound(sites, ra, dec, y, m, d);
        if (r == 0)
            continue;
        totals.push_back(last.total());
        nights.push_back(last.night);
        contexts.push_back(last.context);
        targets.push_back(last.targets);
    }
    const double total = median(totals);
    printf("%d sites x %d targets, one night each, every night new, one thread (%d rounds):\n",
           siteTotal, targetCount, rounds);
    printf("  all of it            %8.2f ms (least %.2f)   budget %.0f ms: %s\n", total * 1e3,
           *std::min_element(totals.begin(), totals.end()) * 1e3, budgetMs,
           total * 1e3 <= budgetMs ? "within" : "OVER");
    printf("  nightOfDateAtSite    %8.2f ms  (%.3f ms a site)\n", median(nights) * 1e3,
           median(nights) * 1e3 / siteTotal);
    printf("  observeNightNewAtSite%8.2f ms  (%.3f ms a site)\n", median(contexts) * 1e3,
           median(contexts) * 1e3 / siteTotal);
    printf("  observeNightWindows  %8.2f ms  (%.3f us a target)\n", median(targets) * 1e3,
           median(targets) * 1e6 / (siteTotal * targetCount));
    printf("  (last round: %ld windows, %.1f hours in all)\n", last.windows, last.hours);

    // PyEphem on a few of the sites, spread through the list, and the first targets.
    const std::vector<int> sample =
        brief ? std::vector<int>{10, 40} : std::vector<int>{10, 25, 40, 55};
    const int sampleTargets = brief ? 50 : 200;
    double nightSeconds, targetSeconds;
    if (!pyephemSample(python, script, sites, sample, ra, dec, sampleTargets, 2026, 1, 5,
                       &nightSeconds, &targetSeconds)) {
        printf("  PyEphem: not run (no Python with ephem, or the script failed)\n");
        return 0;
    }
    const double perNight = nightSeconds / static_cast<double>(sample.size());
    const double perTarget = targetSeconds / static_cast<double>(sample.size() * sampleTargets);
    const double scaled = siteTotal * (perNight + targetCount * perTarget);
    printf(
        "  PyEphem, the same loop (Sun and Moon events, each target's rise, transit and\n"
        "  set), timed on %zu sites x %d targets and scaled: %.2f s (%.1f ms a night, "
        "%.0f us a target): %.0f times the C routines' time\n",
        sample.size(), sampleTargets, scaled, perNight * 1e3, perTarget * 1e6, scaled / total);
    return 0;
}
