// observe_test.cpp -- the observability search: the night's track of the Moon and the
// Sun against their exact places, catalogue places brought to the date against
// precessToDate, the closed-form passes against the engine's own altitude and against
// eventsOfTarget, and the exported routines' rules.
#include <algorithm>
#include <cmath>
#include <vector>

#include "angleUnits.h"
#include "coord.h"
#include "events.h"
#include "night.h"
#include "nightSky.h"
#include "observe.h"
#include "observeNight.h"
#include "precess.h"
#include "tolvarInternal.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;
using observeInternal::ObserveNight;
using observeInternal::TargetPlace;
using observeInternal::TargetPlacer;

const double arcsecond = 1.0 / 3600;  // degrees

// One night in each month of 2024, the 5th.
std::vector<long long> nightsOf2024()
{
    std::vector<long long> starts;
    for (int month = 1; month <= 12; ++month) {
        long long start;
        NightSky::windowStartOfDate(2024, month, 5, &start);
        starts.push_back(start);
    }
    return starts;
}

OBSERVE_CONSTRAINTS defaults()
{
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    return c;
}

double angleDegrees(const double a[3], const double b[3])
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    return radiansToDegrees(
        atan2(sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]), dot));
}

// The engine's altitude of a target of date at an instant of a night, degrees, with the
// engine set to the fixed site (the planning never sets it).
double engineAltitude(const NightSky& sky, RADIANS ra, RADIANS dec, double t)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD c;
    coordSetRaDec(&c, ra, dec, sky.lst(t));
    return radiansToDegrees(coordAlt(&c));
}

TEST(ObserveTrack, FollowsTheMoonAndTheSunThroughTheDark)
{
    double worstMoon = 0, worstMoonAltitude = 0, worstSun = 0;
    for (long long start : nightsOf2024()) {
        const ObserveNight night(start, defaults(), true);
        NightSky sky(start);
        ASSERT_TRUE(night.tracked());
        for (const Interval& d : night.darkness()) {
            for (double t = d.start; t <= d.end; t += 419) {
                const observeInternal::SkyState s = night.stateAt(t);
                COORD moon;
                sky.moonPlace(t, &moon);
                const double exact[3] = {cos(moon.b) * cos(moon.a), cos(moon.b) * sin(moon.a),
                                         sin(moon.b)};
                worstMoon = std::max(worstMoon, angleDegrees(s.moon, exact));
                worstMoonAltitude =
                    std::max(worstMoonAltitude, fabs(s.moonAltitude - sky.moonAltitude(t)));
                worstSun = std::max(worstSun, fabs(s.sunAltitude - sky.sunAltitude(t)));
            }
        }
    }
    EXPECT_LT(worstMoon, 0.5 * arcsecond);
    EXPECT_LT(worstMoonAltitude, 0.5 * arcsecond);
    EXPECT_LT(worstSun, 0.001);
}

TEST(ObserveEpoch, BringsPlacesToTheDateAsPrecessToDateDoes)
{
    struct Case {
        double epoch;
        double raHours;
        double decDegrees;
    };
    const Case cases[] = {{2000, 5.588, -5.391}, {2000, 18.616, 38.784}, {2016, 0.01, 89.9},
                          {1950, 23.99, -89.5},  {2050.5, 12, 0},        {2000, 6, 66.56}};
    const MJD date = 60471.5;
    for (const Case& c : cases) {
        const observeInternal::EpochToDate toDate(c.epoch, date);
        RADIANS ra, dec, expectedRa, expectedDec;
        toDate.apply(c.raHours, c.decDegrees, &ra, &dec);
        precessToDate(c.epoch, date, angleUnits::hoursToRadians(c.raHours),
                      degreesToRadians(c.decDegrees), &expectedRa, &expectedDec);
        EXPECT_NEAR(remainder(ra - expectedRa, twoPi) * cos(dec), 0, 1e-13) << c.raHours;
        EXPECT_NEAR(dec, expectedDec, 1e-13) << c.decDegrees;
    }
    const observeInternal::EpochToDate ofDate(NAN, date);
    RADIANS ra, dec;
    ofDate.apply(6, 30, &ra, &dec);
    EXPECT_EQ(ra, angleUnits::hoursToRadians(6));
    EXPECT_EQ(dec, degreesToRadians(30));
}

TEST(ObservePlace, KnowsTargetsThatNeverSetOrNeverRise)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    // The site at 31.96 degrees north: the highest altitude is 90 - |lat - dec|, the
    // lowest dec - (90 - lat).
    struct Case {
        double decDegrees;
        double limit;
        bool circumpolar;
        bool neverUp;
    };
    const Case cases[] = {
        {89.3, 30, true, false},  {85, 30, false, false},  {-70, 0, false, true},
        {-58.0, 0, false, false}, {-58.1, 0, false, true}, {90, 31, true, false},
        {90, 32, false, true},    {-90, -90, true, false}, {40, -90, true, false},
        {0, 58, false, false},    {0, 58.1, false, true},
    };
    for (const Case& c : cases) {
        const TargetPlace p =
            TargetPlacer(c.limit, coordSysLat()).place(1, degreesToRadians(c.decDegrees));
        EXPECT_EQ(p.circumpolar, c.circumpolar) << c.decDegrees << " " << c.limit;
        EXPECT_EQ(p.neverUp, c.neverUp) << c.decDegrees << " " << c.limit;
    }
}

TEST(ObserveWindows, EndWhereTheEngineReachesTheLimitOrTheDarkness)
{
    const OBSERVE_CONSTRAINTS c = defaults();
    for (long long start : nightsOf2024()) {
        const ObserveNight night(start, c, true);
        const NightSky sky(start);
        const Interval dark = night.darkness().front();
        const TargetPlacer placer = night.placer();
        std::vector<Interval> windows;
        for (double raHours = 0; raHours < 24; raHours += 1.5) {
            for (double decDegrees = -40; decDegrees <= 90; decDegrees += 10) {
                const RADIANS ra = angleUnits::hoursToRadians(raHours);
                const RADIANS dec = degreesToRadians(decDegrees);
                night.windows(placer.place(ra, dec), &windows);
                for (const Interval& w : windows) {
                    for (double edge : {w.start, w.end}) {
                        if (edge == dark.start || edge == dark.end)
                            continue;
                        EXPECT_NEAR(engineAltitude(sky, ra, dec, edge), c.altitude, 1e-5)
                            << raHours << " " << decDegrees;
                    }
                    const double middle = (w.start + w.end) / 2;
                    EXPECT_GE(engineAltitude(sky, ra, dec, middle), c.altitude);
                    EXPECT_GE(w.start, dark.start);
                    EXPECT_LE(w.end, dark.end);
                }
            }
        }
    }
}

TEST(ObserveWindows, TotalTheHoursOfEventsOfTarget)
{
    const OBSERVE_CONSTRAINTS c = defaults();
    for (long long start : nightsOf2024()) {
        NIGHT n;
        ASSERT_EQ(nightAt(start, &n), 0);
        const ObserveNight night(start, c, false);
        const TargetPlacer placer = night.placer();
        std::vector<Interval> windows;
        for (double raHours = 0.25; raHours < 24; raHours += 2) {
            for (double decDegrees = -50; decDegrees <= 90; decDegrees += 20) {
                const RADIANS ra = angleUnits::hoursToRadians(raHours);
                const RADIANS dec = degreesToRadians(decDegrees);
                TARGET_EVENTS e;
                ASSERT_EQ(eventsOfTarget(&n, ra, dec, c.altitude, &e), 0);
                night.windows(placer.place(ra, dec), &windows);
                EXPECT_NEAR(intervalHours(windows), e.hours, 1e-6) << raHours << " " << decDegrees;
            }
        }
    }
}

TEST(ObserveExported, WindowsAndTheirSummaryFromC)
{
    NIGHT n;
    ASSERT_EQ(nightOfDate(2024, 12, 14, &n), 0);
    OBSERVE_CONSTRAINTS c;
    ASSERT_EQ(observeConstraintsDefault(&c), 0);
    EXPECT_NEAR(c.altitude, eventsAltitudeOfAirmass(2), 0);
    c.moonSeparation = 2.5;
    // Passing 1.5 degrees north of the Moon: two windows, one either side of it.
    const RADIANS ra = angleUnits::hoursToRadians(5 + 27.0 / 60 + 53.0 / 3600);
    const RADIANS dec = degreesToRadians(29.6);
    EXPECT_EQ(observeWindows(&n, ra, dec, &c, nullptr, 0, nullptr), 2);
    OBSERVE_WINDOW w[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
    OBSERVE_SUMMARY s;
    EXPECT_EQ(observeWindows(&n, ra, dec, &c, w, 3, &s), 2);
    EXPECT_LT(w[0].start, w[0].end);
    EXPECT_LT(w[0].end, w[1].start);
    EXPECT_EQ(w[2].start, -1);
    EXPECT_NEAR(s.hours, (w[0].end - w[0].start + w[1].end - w[1].start) / 3600, 1e-12);
    EXPECT_GE(s.moonSeparation, 2.5 - 1e-3);

    OBSERVE_NIGHT* context = observeNightNew(&n, &c);
    ASSERT_NE(context, nullptr);
    OBSERVE_WINDOW again[2];
    EXPECT_EQ(observeNightWindows(context, ra, dec, again, 2, nullptr), 2);
    EXPECT_EQ(again[1].end, w[1].end);
    observeNightFree(context);
    observeNightFree(nullptr);
}

// A year's months: the hours of the windows of each night that opens in the month, night
// by night through observeWindows, and the month with the most of them.
TEST(ObserveSeason, SumsTheNightsOfEachMonth)
{
    OBSERVE_CONSTRAINTS plain = defaults(), moon = defaults();
    moon.moonSeparation = 40;
    moon.step = 600;
    const RADIANS ra[] = {angleUnits::hoursToRadians(5.5), angleUnits::hoursToRadians(16.25)};
    const RADIANS dec[] = {degreesToRadians(-5.5), degreesToRadians(-26.5)};
    const int months[] = {1, 5, 11};  // a few of the year's, to keep the test short
    for (const OBSERVE_CONSTRAINTS& c : {plain, moon}) {
        double hours[2 * OBSERVE_MONTHS];
        int best[2];
        ASSERT_EQ(observeSeason(2, ra, dec, NAN, 2025, &c, hours, best, nullptr, nullptr), 0);
        for (int i = 0; i < 2; ++i) {
            for (int month : months) {
                double sum = 0;
                for (int day = 1; day <= 31; ++day) {
                    NIGHT n;
                    if (nightOfDate(2025, month, day, &n) != 0)
                        continue;
                    OBSERVE_SUMMARY s;
                    ASSERT_GE(observeWindows(&n, ra[i], dec[i], &c, nullptr, 0, &s), 0);
                    sum += s.hours;
                }
                EXPECT_NEAR(hours[i * OBSERVE_MONTHS + month - 1], sum, 1e-9)
                    << i << " " << month << " " << c.moonSeparation;
            }
            // The month of the most hours, the first of equals.
            const double* year = hours + i * OBSERVE_MONTHS;
            const int most = static_cast<int>(std::max_element(year, year + OBSERVE_MONTHS) - year);
            EXPECT_EQ(best[i], year[most] > 0 ? most + 1 : 0) << i;
        }
        // Orion in the winter, Antares in the summer.
        EXPECT_EQ(best[0] == 12 || best[0] == 1, true) << best[0];
        EXPECT_TRUE(best[1] >= 5 && best[1] <= 7) << best[1];
    }
}

TEST(ObserveExported, RefusesWhatItCannotServe)
{
    NIGHT n;
    ASSERT_EQ(nightOfDate(2024, 6, 10, &n), 0);
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    OBSERVE_WINDOW w[1];
    EXPECT_EQ(observeConstraintsDefault(nullptr), -1);
    EXPECT_EQ(observeWindows(nullptr, 0, 0, &c, w, 1, nullptr), -1);
    EXPECT_EQ(observeWindows(&n, 0, 0, nullptr, w, 1, nullptr), -1);
    EXPECT_EQ(observeWindows(&n, NAN, 0, &c, w, 1, nullptr), -1);
    EXPECT_EQ(observeWindows(&n, 0, 2, &c, w, 1, nullptr), -1);
    EXPECT_EQ(observeWindows(&n, 0, 0, &c, nullptr, 1, nullptr), -1);
    EXPECT_EQ(observeWindows(&n, 0, 0, &c, w, -1, nullptr), -1);
    EXPECT_EQ(observeNightWindows(nullptr, 0, 0, w, 1, nullptr), -1);

    NIGHT shifted = n;
    shifted.start += 1;  // not a local noon
    EXPECT_EQ(observeNightNew(&shifted, &c), nullptr);
    struct Bad {
        const char* what;
        OBSERVE_CONSTRAINTS c;
    };
    const Bad bad[] = {
        {"altitude", {91, -18, 0, NAN, 300}},    {"darkness", {30, 1, 0, NAN, 300}},
        {"separation", {30, -18, -1, NAN, 300}}, {"sky", {30, -18, 0, INFINITY, 300}},
        {"step", {30, -18, 0, NAN, 1}},          {"altitude NAN", {NAN, -18, 0, NAN, 300}},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(observeNightNew(&n, &b.c), nullptr) << b.what;
}

}  // namespace
