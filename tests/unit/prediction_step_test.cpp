// prediction_step_test.cpp -- one step of the command (computeStep, then the line's mark)
// on both sides of its two thresholds: the Moon adds light only above -6 degrees, and
// the line is marked from an airmass of 2.15 up. The clock reading is given, not read.
#include <cmath>
#include <functional>

#include "bmoon.h"
#include "coord.h"
#include "otimeInternal.h"
#include "radians.h"
#include "tolvarInternal.h"
#include "testSite.h"

#include <gtest/gtest.h>

using namespace tolvarInternal;

namespace {

constexpr long long fullMoonNight = 1718852400;  // 2024-06-20 03:00 UTC, Moon 0.97 lit

// The step of the command at the instant secs, for a target at ra (hours), dec (degrees).
PredictionStep stepAt(long long secs, double raHours, double decDegrees)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD target;
    coordSetRaDec(&target, raHours / 24 * twoPi, decDegrees / 360 * twoPi, 0);
    const ClockReading now = {utRadsAt(secs), stRadsAt(secs), mjdAt(secs)};
    PredictionStep step;
    computeStep(&target, now, 0, &step);
    return step;
}

// The instant, to the second, at which value(step at that instant) crosses level between
// from and to (value below level at from, at or above it at to), found by halving.
long long crossing(long long from, long long to, double level,
                   const std::function<double(long long)>& value)
{
    while (to - from > 1) {
        const long long middle = from + (to - from) / 2;
        (value(middle) < level ? from : to) = middle;
    }
    return to;
}

}  // namespace

// The Moon setting: at -5.9 degrees its light is in the sky brightness, at -6.1 it is
// not; and so on either side of the very second at which it sinks through -6 degrees.
TEST(PredictionStep, MoonlightCountsOnlyAboveSixDegreesBelowTheHorizon)
{
    const double ra = 18.6, dec = 20;
    auto minusMoonElev = [&](long long secs) { return -stepAt(secs, ra, dec).moonElev; };
    // The Moon, nearly full, is up at 03:00 UTC and sets in the morning, before 15:00.
    auto secondAtOrBelow = [&](double elevation) {
        return crossing(fullMoonNight, fullMoonNight + 12 * 3600, -elevation, minusMoonElev);
    };
    const long long sinking = secondAtOrBelow(-6);
    struct Case {
        long long secs;
        double elevation, tolerance;
        bool lit;
    };
    const Case cases[] = {
        {secondAtOrBelow(-5.9), -5.9, 0.01, true},
        {sinking - 1, -6, 0.01, true},
        {sinking, -6, 0.01, false},
        {secondAtOrBelow(-6.1), -6.1, 0.01, false},
    };
    for (const Case& c : cases) {
        const PredictionStep step = stepAt(c.secs, ra, dec);
        ASSERT_NEAR(step.moonElev, c.elevation, c.tolerance) << c.secs;
        EXPECT_EQ(step.moonElev > -6, c.lit) << step.moonElev;
        const double darkSky = bmoonSky(54.0079, 0.132, step.zenDist);
        EXPECT_EQ(step.skyLevel, darkSky) << step.moonElev;
        if (c.lit) {
            // Nearly full, a few degrees below the horizon: more light than the dark
            // sky's, and the sky more than half a magnitude brighter.
            EXPECT_GT(step.moonLevel, darkSky) << step.moonElev;
            EXPECT_LT(step.skyBright, 22.0 - 0.5) << step.moonElev;
        } else {
            EXPECT_EQ(step.moonLevel, 0) << step.moonElev;
            EXPECT_NEAR(step.skyBright, 2.5 * std::log10(54.0079 / darkSky) + 22.0, 1e-3)
                << step.moonElev;
        }
        EXPECT_GT(step.moonPhasePrcnt, 0.9) << "the fraction is computed either way";
    }
}

// A target setting through the airmass of 2.15: the line is marked "yes" from the first
// second at which the airmass is 2.15 or more; at 2.1499 it is not.
TEST(PredictionStep, MarksTheLineFromAnAirmassOfTwoPointOneFive)
{
    const long long start = 1718000000;
    const double ra = stepAt(start, 0, 0).stime, dec = 0;  // on the meridian at start
    auto airmass = [&](long long secs) { return stepAt(secs, ra, dec).airmass; };
    ASSERT_LT(airmass(start), 1.5);
    const long long first = crossing(start, start + 8 * 3600, 2.15, airmass);
    const PredictionStep at = stepAt(first, ra, dec);
    const PredictionStep before = stepAt(first - 1, ra, dec);
    EXPECT_GE(at.airmass, 2.15);
    EXPECT_LT(at.airmass, 2.1505);  // a second moves the airmass by a few 1e-4 at most
    EXPECT_LT(before.airmass, 2.15);
    EXPECT_STREQ(airmassMark(at.airmass), "yes");
    EXPECT_STREQ(airmassMark(before.airmass), "no ");

    const long long below = crossing(start, start + 8 * 3600, 2.1499, airmass);
    const PredictionStep near = stepAt(below - 1, ra, dec);
    EXPECT_LT(near.airmass, 2.1499);
    EXPECT_GT(near.airmass, 2.1494);
    EXPECT_STREQ(airmassMark(near.airmass), "no ");
}

// The separation of two directions has one formula: records in place, on copies, and
// unit vectors give the same bits, the angle of the sky model's moonlight; against the
// angle of the dot product worked out here, and the axes' right angles.
TEST(SeparationDegrees, OneAngleForRecordsAndVectors)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    struct Case {
        double raHours1, decDegrees1, raHours2, decDegrees2, degrees;
    };
    const Case cases[] = {
        {0, 0, 6, 0, 90},         {0, 0, 12, 0, 180},          {3, 45, 3, 45, 0},
        {0, 0, 0, 90, 90},        {5.5, -5.4, 5.6, -5.2, NAN}, {18, 60, 2, -30, NAN},
        {23.9, 10, 0.1, 10, NAN},
    };
    for (const Case& c : cases) {
        const double sidereal = 1.234;
        COORD one, two;
        coordSetRaDec(&one, c.raHours1 / 24 * twoPi, c.decDegrees1 / 360 * twoPi, sidereal);
        coordSetRaDec(&two, c.raHours2 / 24 * twoPi, c.decDegrees2 / 360 * twoPi, sidereal);
        const double onCopies = separationDegrees(one, two);
        COORD a = one, b = two;
        const double inPlace = separationDegrees(&a, &b);
        EXPECT_EQ(a.flag & (COORD_FRAME_MASK | COORD_NORMALIZED),
                  COORD_HOURANGLE | COORD_NORMALIZED);
        const double u[3] = {a.x, a.y, a.z}, v[3] = {b.x, b.y, b.z};
        EXPECT_EQ(onCopies, inPlace) << c.raHours1;
        EXPECT_EQ(separationDegrees(u, v), inPlace) << c.raHours1;

        const double r1 = c.raHours1 / 12 * M_PI, d1 = c.decDegrees1 / 180 * M_PI;
        const double r2 = c.raHours2 / 12 * M_PI, d2 = c.decDegrees2 / 180 * M_PI;
        const double cosine = sin(d1) * sin(d2) + cos(d1) * cos(d2) * cos(r1 - r2);
        const double expected = std::isnan(c.degrees) ? acos(cosine) * 180 / M_PI : c.degrees;
        EXPECT_NEAR(inPlace, expected, 1e-6) << c.raHours1;
    }
}
