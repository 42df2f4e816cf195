// sidereal_test.cpp -- one sidereal time for the planning: a table row whose clock
// reading is a night's window start (the chart's points are such rows), the night's
// grid, a target's events and the observability search see the same sidereal time at
// an instant, to the bit, and so the same hour angle and altitude of a target.
#include <cmath>
#include <cstring>
#include <vector>

#include "angleUnits.h"
#include "coord.h"
#include "events.h"
#include "night.h"
#include "nightSky.h"
#include "observe.h"
#include "observeNight.h"
#include "prediction.h"
#include "siderealClock.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using angleUnits::degreesToRadians;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;

bool sameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// A row of the prediction at an instant of a night, as the chart takes it: a step for a
// clock reading at the window's start.
tolvarInternal::PredictionStep rowAt(long long start, RADIANS ra, RADIANS dec, double t)
{
    const tolvarInternal::ClockReading now = tolvarInternal::clockReadingAt(start);
    COORD place;
    coordSetRaDec(&place, ra, dec, now.stRads);
    tolvarInternal::PredictionStep s;
    tolvarInternal::computeStep(&place, now, (t - static_cast<double>(start)) / 3600, &s);
    return s;
}

}  // namespace

TEST(SiderealTime, ARowTheNightTheEventsAndTheSearchAgreeToTheBit)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    const RADIANS ra = hoursToRadians(18.6156), dec = degreesToRadians(38.7837);
    OBSERVE_CONSTRAINTS constraints;
    observeConstraintsDefault(&constraints);
    struct Date {
        int year, month, day;
    };
    for (const Date& date :
         {Date{2024, 1, 15}, Date{2024, 6, 17}, Date{2099, 12, 30}, Date{1900, 3, 1}}) {
        NIGHT n;
        ASSERT_EQ(nightOfDate(date.year, date.month, date.day, &n), 0);
        const NightSky sky(n.start);
        const SiderealClock clock(n.start);
        const observeInternal::ObserveNight search(n.start, constraints, true);
        TARGET_EVENTS e;
        ASSERT_EQ(eventsOfTarget(&n, ra, dec, 0, &e), 0);

        // The chart's five-minute marks, instants between them, the night's dark and the
        // target's transit.
        std::vector<double> instants;
        for (int k = 0; k <= 288; k += 7)
            instants.push_back(static_cast<double>(n.start) + 300.0 * k);
        for (double t = static_cast<double>(n.start) + 0.37; t < n.end; t += 4321.123)
            instants.push_back(t);
        instants.push_back(e.transit);
        for (double t : instants) {
            const tolvarInternal::PredictionStep row = rowAt(n.start, ra, dec, t);
            const RADIANS lst = hoursToRadians(row.stime);
            EXPECT_TRUE(sameBits(sky.lst(t), lst)) << n.start << " " << t;
            EXPECT_TRUE(sameBits(clock.at(t), lst)) << n.start << " " << t;

            // The row's hour angle and zenith distance from the night's sidereal time.
            COORD target;
            coordSetRaDec(&target, ra, dec, sky.lst(t));
            EXPECT_TRUE(sameBits(radiansToHours(coordHa(&target)), row.ha)) << t;
            EXPECT_TRUE(sameBits(90 - radiansToDegrees(coordAlt(&target)), row.zenDist)) << t;

            // The search's state: the same sidereal time, as its sine and cosine.
            if (t >= search.darkness().front().start && t <= search.darkness().back().end) {
                const observeInternal::SkyState state = search.stateAt(t);
                EXPECT_TRUE(sameBits(state.cosLst, cos(lst))) << n.start << " " << t;
                EXPECT_TRUE(sameBits(state.sinLst, sin(lst))) << n.start << " " << t;
            }
        }
        // The transit's altitude of the events is the row's at the transit.
        const tolvarInternal::PredictionStep atTransit = rowAt(n.start, ra, dec, e.transit);
        EXPECT_TRUE(sameBits(90 - e.maxAltitude, atTransit.zenDist)) << n.start;
    }
}

// The clock's closed forms: its rate is that of the sidereal time it gives, and the first
// transit of a right ascension is where the hour angle is 0.
TEST(SiderealTime, TheClockTransitsAndRate)
{
    NIGHT n;
    ASSERT_EQ(nightOfDate(2024, 6, 17, &n), 0);
    const SiderealClock clock(n.start);
    const double start = static_cast<double>(n.start);
    EXPECT_NEAR(SiderealClock::siderealDay(), 86164.0905, 1e-3);  // seconds
    const double rate = radianDiff(clock.at(start + 3600), clock.at(start)) / 3600;
    EXPECT_NEAR(rate, SiderealClock::radiansPerSecond(), 1e-15);
    for (double raHours : {0.0, 3.3, 12.0, 17.9, 23.99}) {
        const RADIANS ra = hoursToRadians(raHours);
        const double transit = clock.firstTransit(ra);
        EXPECT_GE(transit, start);
        EXPECT_LT(transit, start + SiderealClock::siderealDay());
        // An instant near 1.7e9 seconds is a double to 2.4e-7 second: 1.7e-11 radian.
        EXPECT_NEAR(radianDiff(clock.at(transit), ra), 0, 3e-11) << raHours;
    }
}
