// horizon_bench.cpp -- what a site's horizon mask costs: the events of 1,000 targets
// spread over the sky, one call of eventsOfTargetAtSite each and all of them in one call
// of batchEvents on one thread (the night's search, the mask's included, made ready
// once: the path that serves many targets), and their observable windows
// (observeNightNewAtSite once, then observeNightWindows for each target), at the default
// site with no mask and with a typical mask of 12 points (hills of up to 12 degrees in
// the east, down to 2 in the south-west), through the C routines. All are timed at an
// altitude limit of 0, where the mask hides every rising and setting, and at the default
// airmass limit of 2 (about 30 degrees, above every point of this mask, which then costs
// nothing).
//
// Each figure is the median of the rounds, the least beside it, and the masked figure's
// ratio to the unmasked one (for the events at altitude 0, beside the goal of at most 2);
// the clock is the real one: this measures, it does not test.
// Given --benchmark_min_time=T with T under 0.1 (the options of the other benchmarks), it
// runs few rounds.
//
// usage: horizon_bench [--benchmark_min_time=T]

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "batch.h"
#include "benchFigures.h"
#include "events.h"
#include "night.h"
#include "observe.h"
#include "site.h"

namespace {

using Clock = std::chrono::steady_clock;

const int targetCount = 1000;

// The typical mask: azimuth and altitude, degrees.
const SITE_MASK_POINT typicalMask[] = {{0, 4},   {30, 6},  {60, 9},  {90, 12}, {120, 8}, {150, 5},
                                       {180, 3}, {210, 2}, {240, 3}, {270, 5}, {300, 7}, {330, 5}};

double milliseconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count() * 1e3;
}

// The events of every target, one call each; exits on a refusal.
Figure events(const TOLVAR_SITE& site, const NIGHT& night, double limit,
              const std::vector<double>& ra, const std::vector<double>& dec, int rounds,
              double* pCheck)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        double hours = 0;
        for (int i = 0; i < targetCount; ++i) {
            TARGET_EVENTS e;
            if (eventsOfTargetAtSite(&site, &night, ra[i], dec[i], limit, &e) != 0) {
                fprintf(stderr, "horizon_bench: eventsOfTargetAtSite refused a target\n");
                exit(1);
            }
            hours += e.hours;
        }
        times.push_back(milliseconds(start));
        *pCheck = hours;
    }
    return figureOf(times);
}

// The events of every target in one call of batchEvents on one thread, the places of
// date; exits on a refusal.
Figure batchedEvents(const TOLVAR_SITE& site, const NIGHT& night, double limit,
                     const std::vector<double>& ra, const std::vector<double>& dec, int rounds,
                     double* pCheck)
{
    BATCH_TARGETS t;
    memset(&t, 0, sizeof t);
    t.ra = ra.data();
    t.dec = dec.data();
    t.epoch = NAN;
    std::vector<TARGET_EVENTS> found(targetCount);
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        BATCH_PROBLEM problem;
        if (batchEvents(&site, &night, limit, targetCount, &t, 1, found.data(), targetCount,
                        &problem) != targetCount) {
            fprintf(stderr, "horizon_bench: batchEvents refused: %s\n", problem.message);
            exit(1);
        }
        times.push_back(milliseconds(start));
        double hours = 0;
        for (const TARGET_EVENTS& e : found)
            hours += e.hours;
        *pCheck = hours;
    }
    return figureOf(times);
}

// The night's context and every target's windows in it; exits on a refusal.
Figure windows(const TOLVAR_SITE& site, const NIGHT& night, const OBSERVE_CONSTRAINTS& c,
               const std::vector<double>& ra, const std::vector<double>& dec, int rounds,
               double* pCheck)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        OBSERVE_NIGHT* context = observeNightNewAtSite(&site, &night, &c);
        if (context == nullptr) {
            fprintf(stderr, "horizon_bench: observeNightNewAtSite refused the night\n");
            exit(1);
        }
        double hours = 0;
        OBSERVE_WINDOW found[16];
        for (int i = 0; i < targetCount; ++i) {
            OBSERVE_SUMMARY summary;
            if (observeNightWindows(context, ra[i], dec[i], found, 16, &summary) < 0) {
                fprintf(stderr, "horizon_bench: observeNightWindows refused a target\n");
                exit(1);
            }
            hours += summary.hours;
        }
        observeNightFree(context);
        times.push_back(milliseconds(start));
        *pCheck = hours;
    }
    return figureOf(times);
}

// The ratio the events at an altitude limit of 0 aim at: a mask at most doubles their cost.
const double eventsGoal = 2;

// goal: the ratio aimed at, printed beside the measured one; 0 for none.
void print(const char* what, const Figure& flat, const Figure& masked, double flatHours,
           double maskedHours, double goal = 0)
{
    char aim[32] = "";
    if (goal > 0)
        snprintf(aim, sizeof aim, " (goal x%.2f)", goal);
    printf("%-44s %8.3f ms (least %.3f)  %8.3f ms (least %.3f)  x%.2f%s  [hours %.0f, %.0f]\n",
           what, flat.median, flat.least, masked.median, masked.least, masked.median / flat.median,
           aim, flatHours, maskedHours);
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
    const int rounds = briefRun(argc, argv) ? 3 : 31;
    TOLVAR_SITE flat, masked;
    siteInit(&flat);
    masked = flat;
    masked.maskCount = static_cast<int>(sizeof typicalMask / sizeof typicalMask[0]);
    for (int i = 0; i < masked.maskCount; ++i)
        masked.mask[i] = typicalMask[i];
    NIGHT night;
    if (siteValidate(&masked, nullptr) != 0 ||
        nightOfDateAtSite(&flat, 2024, 6, 10, &night, nullptr) != 0) {
        fprintf(stderr, "horizon_bench: the site or its night was refused\n");
        return 1;
    }
    std::vector<double> ra, dec;
    uniformSky(targetCount, &ra, &dec);

    printf(
        "1,000 targets at the default site, 2024-06-10, %d rounds: no mask, then the "
        "12-point mask\n",
        rounds);
    double a = 0, b = 0;
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    const double airmass2 = c.altitude;
    const Figure eventsFlat = events(flat, night, 0, ra, dec, rounds, &a);
    const Figure eventsMasked = events(masked, night, 0, ra, dec, rounds, &b);
    print("events (eventsOfTargetAtSite), altitude 0", eventsFlat, eventsMasked, a, b, eventsGoal);
    const Figure highFlat = events(flat, night, airmass2, ra, dec, rounds, &a);
    const Figure highMasked = events(masked, night, airmass2, ra, dec, rounds, &b);
    print("events (eventsOfTargetAtSite), airmass 2", highFlat, highMasked, a, b);
    const Figure batchFlat = batchedEvents(flat, night, 0, ra, dec, rounds, &a);
    const Figure batchMasked = batchedEvents(masked, night, 0, ra, dec, rounds, &b);
    print("events (batchEvents, 1 thread), altitude 0", batchFlat, batchMasked, a, b, eventsGoal);
    const Figure batchHighFlat = batchedEvents(flat, night, airmass2, ra, dec, rounds, &a);
    const Figure batchHighMasked = batchedEvents(masked, night, airmass2, ra, dec, rounds, &b);
    print("events (batchEvents, 1 thread), airmass 2", batchHighFlat, batchHighMasked, a, b);

    c.altitude = 0;
    const Figure lowFlat = windows(flat, night, c, ra, dec, rounds, &a);
    const Figure lowMasked = windows(masked, night, c, ra, dec, rounds, &b);
    print("windows, context included, altitude 0", lowFlat, lowMasked, a, b);

    c.altitude = airmass2;
    const Figure defaultFlat = windows(flat, night, c, ra, dec, rounds, &a);
    const Figure defaultMasked = windows(masked, night, c, ra, dec, rounds, &b);
    print("windows, context included, airmass 2", defaultFlat, defaultMasked, a, b);
    return 0;
}
