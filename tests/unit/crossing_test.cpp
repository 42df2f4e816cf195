// crossing_test.cpp -- the level-crossing search on curves whose crossings are known in
// closed form: plain crossings, a peak or dip that crosses and recrosses between two
// samples, one that comes near and stays on its side, a curve lying on the level, a
// stretch far from t = 0, and the argument checks.
#include <unistd.h>

#include <cmath>
#include <vector>

#include "crossing.h"

#include <gtest/gtest.h>

namespace {

const double day = 86400;

// A cosine of period `period` peaking at `peak` with amplitude 1.
struct Wave {
    double period;
    double peak;
};

double wave(double t, void* clientData)
{
    const Wave& w = *static_cast<const Wave*>(clientData);
    return cos(2 * M_PI * (t - w.peak) / w.period);
}

// Counts its calls, to check what the search costs.
struct Counted {
    Wave wave;
    long calls = 0;
};

double countedWave(double t, void* clientData)
{
    Counted& c = *static_cast<Counted*>(clientData);
    ++c.calls;
    return wave(t, &c.wave);
}

double constant(double, void* clientData)
{
    return *static_cast<const double*>(clientData);
}

double falling(double t, void*)
{
    return -t;
}

double rising(double t, void*)
{
    return t;
}

// The crossings of the level by the wave: peak +- the half-arc, every period.
std::vector<CROSSING> expectedCrossings(const Wave& w, double level, double start, double end)
{
    std::vector<CROSSING> expected;
    const double halfArc = acos(level) / (2 * M_PI) * w.period;
    for (double p = w.peak - 2 * w.period; p < end + w.period; p += w.period) {
        if (p - halfArc >= start && p - halfArc <= end)
            expected.push_back({p - halfArc, 1});
        if (p + halfArc >= start && p + halfArc <= end)
            expected.push_back({p + halfArc, 0});
    }
    return expected;
}

std::vector<CROSSING> search(Wave w, double start, double end, double step, double level)
{
    std::vector<CROSSING> found(16);
    const int count = crossingSearch(wave, &w, start, end, step, level, found.data(),
                                     static_cast<int>(found.size()));
    EXPECT_GE(count, 0);
    EXPECT_LE(count, static_cast<int>(found.size()));
    found.resize(count < 0 ? 0 : count);
    return found;
}

// The failures recorded so far in the running test.
int testPartsRecorded()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

}  // namespace

// A day-long wave in a two-day stretch at several levels and grid steps: every crossing,
// in order, within 0.05 s, with its direction.
TEST(CrossingSearch, FindsEveryCrossingOfAWave)
{
    struct Case {
        double level;
        double step;
    };
    const Case cases[] = {{0, 600}, {0.5, 600}, {-0.9, 600}, {0.99, 300}, {0.3, 3600}, {-0.2, 17}};
    for (const Case& c : cases) {
        const Wave w = {day, 0.3 * day};
        const std::vector<CROSSING> expected = expectedCrossings(w, c.level, 0, 2 * day);
        const std::vector<CROSSING> found = search(w, 0, 2 * day, c.step, c.level);
        ASSERT_EQ(found.size(), expected.size()) << c.level << " " << c.step;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].time, expected[i].time, 0.05) << c.level << " " << i;
            EXPECT_EQ(found[i].rising, expected[i].rising) << c.level << " " << i;
        }
    }
}

// At the instants of a night's planning (some 1.7e9 s from t = 0, where doubles lie
// 2.4e-7 s apart) every crossing is the curve's own to 1e-5 s, far inside the
// refinement's stopping bracket of 0.01 s: waves of a day and of six hours, their
// peaks at 500 offsets within a grid step, at five levels. A refinement whose last
// secant falls on an end (the curve on the level there to within the rounding of the
// instant) returns that end, not the middle of the bracket, which was up to 5 ms away.
TEST(CrossingSearch, RefinesToTheCurvesOwnCrossingAtPlanningInstants)
{
    const double start = 1718391600;  // 2024-06-14 12:00 local time
    const double periods[] = {day, day / 4};
    const double levels[] = {0, 0.5, -0.9, 0.99, 0.3};
    for (double period : periods) {
        for (double level : levels) {
            int worse = 0;
            double worst = 0;
            for (int k = 0; k < 500; ++k) {
                const Wave w = {period, start + 0.3 * period + k * 1.2345};
                const double length = fmax(day, 2 * period);
                const std::vector<CROSSING> expected =
                    expectedCrossings({period, w.peak - start}, level, 0, length);
                const std::vector<CROSSING> found = search(w, start, start + length, 600, level);
                ASSERT_EQ(found.size(), expected.size()) << period << " " << level << " " << k;
                for (size_t i = 0; i < found.size(); ++i) {
                    const double error = fabs(found[i].time - start - expected[i].time);
                    worst = fmax(worst, error);
                    worse += error > 1e-5;
                }
            }
            EXPECT_EQ(worse, 0) << period << " " << level << ": worst " << worst << " s";
        }
    }
}

// A peak that rises above the level for less than one grid step, between samples (the
// body that only grazes its limit), and the mirror case of a dip: found as a pair.
TEST(CrossingSearch, FindsAGrazingPeakOrDipBetweenSamplesAsAPair)
{
    struct Case {
        double peakOffset;  // seconds from the sample before the peak
        double halfArc;     // seconds above the level either side of the peak
        double sign;        // +1 a peak above the level, -1 a dip below it
    };
    const Case cases[] = {{300, 200, 1}, {300, 20, 1},   {100, 60, 1},
                          {450, 100, 1}, {300, 200, -1}, {150, 30, -1}};
    const double step = 600;
    for (const Case& c : cases) {
        Wave w = {day, 10 * step + c.peakOffset};
        const double level = cos(2 * M_PI * c.halfArc / day);
        struct Signed {
            Wave w;
            double sign;
        } curve = {w, c.sign};
        auto value = [](double t, void* data) {
            const Signed& s = *static_cast<const Signed*>(data);
            return s.sign * wave(t, const_cast<Wave*>(&s.w));
        };
        CROSSING found[4];
        const int count =
            crossingSearch(value, &curve, 0, 0.4 * day, step, c.sign * level, found, 4);
        ASSERT_EQ(count, 2) << c.peakOffset << " " << c.halfArc << " " << c.sign;
        EXPECT_NEAR(found[0].time, w.peak - c.halfArc, 0.05);
        EXPECT_NEAR(found[1].time, w.peak + c.halfArc, 0.05);
        EXPECT_EQ(found[0].rising, c.sign > 0 ? 1 : 0);
        EXPECT_EQ(found[1].rising, c.sign > 0 ? 0 : 1);
    }
}

// A peak that stops just short of the level between samples gives nothing; a peak that
// touches it exactly counts as reaching it (on the level is above).
TEST(CrossingSearch, ANearGrazeThatDoesNotCrossGivesNothing)
{
    const double step = 600;
    for (double peakOffset : {0.0, 150.0, 300.0}) {
        Wave w = {day, 10 * step + peakOffset};
        for (double shortBy : {1e-12, 1e-9, 1e-6}) {
            CROSSING found[4];
            EXPECT_EQ(crossingSearch(wave, &w, 0, 0.4 * day, step, 1 + shortBy, found, 4), 0)
                << peakOffset << " " << shortBy;
        }
    }
}

TEST(CrossingSearch, ACurveOnTheLevelCountsAsAbove)
{
    struct Case {
        CROSSING_CURVE curve;
        double value;  // for the constant
        double level;
        int count;
        double time;  // of the one crossing
    };
    double onLevel = 0.25;
    const Case cases[] = {
        {constant, onLevel, 0.25, 0, 0},  // lying on the level all along: no crossing
        {falling, 0, 0, 1, 0},            // on the level at the start, then below: at start
        {rising, 0, 0, 0, 0},             // on the level at the start, then above: none
        {falling, 0, -100, 1, 100},       // reaching the level exactly on a sample
    };
    for (const Case& c : cases) {
        double value = c.value;
        CROSSING found[2];
        const int count = crossingSearch(c.curve, &value, 0, 1000, 50, c.level, found, 2);
        ASSERT_EQ(count, c.count) << c.level;
        if (count == 1) {
            EXPECT_EQ(found[0].time, c.time);
            EXPECT_EQ(found[0].rising, 0);
        }
    }
}

// The count is returned whatever the room; only the first `capacity` are written.
TEST(CrossingSearch, CapacitySmallerThanTheCount)
{
    Wave w = {day, 0.3 * day};
    const std::vector<CROSSING> all = search(w, 0, 2 * day, 600, 0.5);
    ASSERT_EQ(all.size(), 4u);
    for (int capacity : {0, 1, 3}) {
        CROSSING found[5];
        for (CROSSING& f : found)
            f = {-1, 7};
        EXPECT_EQ(crossingSearch(wave, &w, 0, 2 * day, 600, 0.5, found, capacity), 4);
        for (int i = 0; i < 5; ++i) {
            if (i < capacity) {
                EXPECT_EQ(found[i].time, all[i].time) << capacity << " " << i;
            } else {
                EXPECT_EQ(found[i].time, -1) << capacity << " " << i;
                EXPECT_EQ(found[i].rising, 7) << capacity << " " << i;
            }
        }
    }
    EXPECT_EQ(crossingSearch(wave, &w, 0, 2 * day, 600, 0.5, nullptr, 0), 4);
}

// The documented cost: about one call per sample and some ten per crossing.
TEST(CrossingSearch, CallsTheCurveAboutOncePerSample)
{
    Counted c = {{day, 0.3 * day}};
    CROSSING found[4];
    ASSERT_EQ(crossingSearch(countedWave, &c, 0, 2 * day, 600, 0.5, found, 4), 4);
    EXPECT_LE(c.calls, 2 * day / 600 + 1 + 4 * 12);
}

// Far from t = 0 neighbouring doubles lie 2 s (at 1e16) to 128 s (at 1e18) apart, wider
// than the refinements' tolerances. The search still returns, at about one call a sample
// and a few per crossing, with every crossing within that spacing of the true one: four
// plain crossings of a day-long wave, and a peak above the level for 1000 s between two
// samples 1800 s apart found as a pair. Each search runs first in a child process that
// an alarm ends, so that a search that never returns fails here instead of hanging.
TEST(CrossingSearch, ReturnsFarFromTimeZero)
{
    struct Case {
        double start;
        double length;  // of the stretch, seconds
        double step;
        double peakAhead;  // the first peak, seconds after start
        double halfArc;    // seconds above the level either side of a peak
    };
    const Case cases[] = {
        {1e16, 2 * day, 600, 0.3 * day, 0.2 * day},
        {1e18, 2 * day, 600, 0.3 * day, 0.2 * day},
        {-1e18, 2 * day, 600, 0.3 * day, 0.2 * day},
        {1e16, 0.4 * day, 1800, 10 * 1800 + 900, 500},
        {1e18, 0.4 * day, 1800, 10 * 1800 + 900, 500},
        {-1e18, 0.4 * day, 1800, 10 * 1800 + 900, 500},
    };
    for (const Case& c : cases) {
        const double start = c.start, end = c.start + c.length;
        Counted curve = {{day, start + c.peakAhead}};
        const double level = cos(2 * M_PI * c.halfArc / day);
        CROSSING found[8];
        const int partsBefore = testPartsRecorded();
        EXPECT_EXIT(
            {
                alarm(10);
                crossingSearch(countedWave, &curve, start, end, c.step, level, found, 8);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.start << " " << c.step;
        if (testPartsRecorded() > partsBefore)
            continue;  // it never returned: nothing to look at
        const int count = crossingSearch(countedWave, &curve, start, end, c.step, level, found, 8);
        // Reckoned from start, where the differences are exact.
        const Wave fromStart = {day, curve.wave.peak - start};
        const std::vector<CROSSING> expected = expectedCrossings(fromStart, level, 0, c.length);
        ASSERT_EQ(count, static_cast<int>(expected.size())) << c.start << " " << c.step;
        const double samples = c.length / c.step + 1;
        EXPECT_LE(curve.calls, samples + 30 * count) << c.start << " " << c.step;
        const double spacing = nextafter(fabs(start), INFINITY) - fabs(start);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(found[i].time - start, expected[i].time, spacing) << c.start << " " << i;
            EXPECT_EQ(found[i].rising, expected[i].rising) << c.start << " " << i;
        }
    }
}

TEST(CrossingSearch, BadArgumentsChangeNothing)
{
    Wave w = {day, 0.3 * day};
    struct Case {
        CROSSING_CURVE curve;
        double start, end, step, level;
        int capacity;
        bool nullCrossings;
    };
    const Case cases[] = {
        {nullptr, 0, day, 600, 0, 4, false},
        {wave, 0, day, 0, 0, 4, false},
        {wave, 0, day, -600, 0, 4, false},
        {wave, day, day, 600, 0, 4, false},
        {wave, day, 0, 600, 0, 4, false},
        {wave, NAN, day, 600, 0, 4, false},
        {wave, 0, INFINITY, 600, 0, 4, false},
        {wave, 0, day, NAN, 0, 4, false},
        {wave, 0, day, INFINITY, 0, 4, false},
        {wave, 0, day, 600, NAN, 4, false},
        {wave, 0, day, 600, INFINITY, 4, false},
        {wave, 0, 1e7, 9.9e-3, 0, 4, false},            // more than a million steps
        {wave, 1e18, 1e18 + 65536, 100, 0, 4, false},   // doubles 128 apart: 100 s no step
        {wave, -1e16 - 4096, -1e16, 1.5, 0, 4, false},  // doubles 2 apart
        {wave, 0, day, 600, 0, 4, true},                // room claimed, no array
        {wave, 0, day, 600, 0, -1, false},              // negative room
    };
    for (const Case& c : cases) {
        CROSSING found[4];
        for (CROSSING& f : found)
            f = {-1, 7};
        EXPECT_EQ(crossingSearch(c.curve, &w, c.start, c.end, c.step, c.level,
                                 c.nullCrossings ? nullptr : found, c.capacity),
                  -1)
            << c.start << " " << c.end << " " << c.step << " " << c.level << " " << c.capacity;
        for (const CROSSING& f : found)
            EXPECT_EQ(f.time, -1);
    }
}
