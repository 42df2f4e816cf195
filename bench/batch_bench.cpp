// batch_bench.cpp -- what the batched routines cost per element, on one thread and on as
// many as the machine has: the observable windows of 20,000 targets in one night
// (batchObservable) with the default constraints (the closed form) and with a Moon and a
// sky constraint (sampled every 5 minutes), their events (batchEvents), the table's row of
// each at one instant (batchTableTargets), the months of a year of 2,000 of them
// (batchSeason), and the nights of 400 dates (batchNightsOfDates), at the fixed site, the
// targets uniform on the sky and precessed from J2000.
//
// Each figure is the median of the rounds, in nanoseconds per element, the least beside
// it, and the speed-up of the threads over one; the core count is the processors online
// (sysconf). The clock is the real one: this measures, it does not test. Given
// --benchmark_min_time=T with T under 0.1 (the options of the other benchmarks), it runs
// few rounds.
//
// usage: batch_bench [--benchmark_min_time=T]

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "batch.h"
#include "benchFigures.h"
#include "night.h"
#include "observe.h"

namespace {

using Clock = std::chrono::steady_clock;

const int targetCount = 20000;
const int dateCount = 400;
const int seasonCount = 2000;

// The median and least of rounds of one call over count elements.
Figure timeCalls(int rounds, int count, const std::function<long long()>& call)
{
    std::vector<double> perElement;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        const long long result = call();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (result < 0) {
            fprintf(stderr, "batch_bench: a call failed (%lld)\n", result);
            exit(1);
        }
        perElement.push_back(ns / count);
    }
    return figureOf(perElement);
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        double minTime;
        if (sscanf(argv[i], "--benchmark_min_time=%lf", &minTime) == 1 && minTime < 0.1)
            rounds = 2;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int cores = online > 0 ? static_cast<int>(online) : 1;

    std::vector<double> ra, dec;
    uniformSky(targetCount, &ra, &dec);
    BATCH_TARGETS t;
    memset(&t, 0, sizeof t);
    t.ra = ra.data();
    t.dec = dec.data();
    t.epoch = 2000.0;
    NIGHT night;
    nightOfDate(2026, 3, 14, &night);
    OBSERVE_CONSTRAINTS plain, moonSky;
    observeConstraintsDefault(&plain);
    observeConstraintsDefault(&moonSky);
    moonSky.moonSeparation = 30;
    moonSky.sky = 20.5;

    std::vector<OBSERVE_SUMMARY> summaries(targetCount);
    std::vector<long long> offsets(targetCount + 1);
    std::vector<OBSERVE_WINDOW> windows(4 * targetCount);
    std::vector<TARGET_EVENTS> events(targetCount);
    std::vector<BATCH_ROW> rows(targetCount);
    std::vector<int> year(dateCount), month(dateCount), day(dateCount);
    for (int k = 0; k < dateCount; ++k) {
        year[k] = 2020 + k / 100;
        month[k] = 1 + k % 12;
        day[k] = 1 + k % 28;
    }
    std::vector<NIGHT> nights(dateCount);
    std::vector<double> hours(seasonCount * OBSERVE_MONTHS);
    const long long at = night.start + 10 * 3600;

    struct Work {
        const char* name;
        int count;
        std::function<long long(int threads)> call;
    };
    const Work works[] = {
        {"observable, darkness and height", targetCount,
         [&](int threads) {
             return batchObservable(nullptr, &night, &plain, targetCount, &t, threads,
                                    summaries.data(), offsets.data(), windows.data(),
                                    static_cast<long long>(windows.size()), nullptr);
         }},
        {"observable, with Moon and sky", targetCount,
         [&](int threads) {
             return batchObservable(nullptr, &night, &moonSky, targetCount, &t, threads,
                                    summaries.data(), offsets.data(), windows.data(),
                                    static_cast<long long>(windows.size()), nullptr);
         }},
        {"events", targetCount,
         [&](int threads) {
             return batchEvents(nullptr, &night, 30, targetCount, &t, threads, events.data(),
                                targetCount, nullptr);
         }},
        {"table row of each target", targetCount,
         [&](int threads) {
             return batchTableTargets(nullptr, at, 0, targetCount, &t, threads, rows.data(),
                                      targetCount, nullptr);
         }},
        {"season (365 nights) of 2,000", seasonCount,
         [&](int threads) {
             return batchSeason(nullptr, 2026, &plain, seasonCount, &t, threads, hours.data(),
                                nullptr, seasonCount, nullptr, nullptr, nullptr);
         }},
        {"nights of dates", dateCount,
         [&](int threads) {
             return batchNightsOfDates(nullptr, dateCount, year.data(), month.data(), day.data(),
                                       threads, nights.data(), nullptr, dateCount, nullptr);
         }},
    };

    printf(
        "batch_bench: %d cores online; nanoseconds per element, median (least) of %d "
        "rounds\n",
        cores, rounds);
    printf("%-34s %8s %18s %18s %8s\n", "routine", "elements", "1 thread",
           (std::to_string(cores) + " threads").c_str(), "speed-up");
    for (const Work& w : works) {
        const Figure one = timeCalls(rounds, w.count, [&] { return w.call(1); });
        const Figure many = timeCalls(rounds, w.count, [&] { return w.call(cores); });
        printf("%-34s %8d %9.0f (%6.0f) %9.0f (%6.0f) %8.2f\n", w.name, w.count, one.median,
               one.least, many.median, many.least, one.median / many.median);
    }
    return 0;
}
