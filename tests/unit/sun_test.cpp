// sun_test.cpp -- the Sun's routines and the track the planning commands read: the dates
// they serve (10,000 Julian years either side of J2000) and what they give at the edges
// of that span and beyond, and the distance from 1900 to 2099 against the Astronomical
// Almanac's low-precision formula.
#include <cmath>
#include <cstring>

#include <erfa.h>

#include "coord.h"
#include "radians.h"
#include "sun.h"
#include "sunTrack.h"
#include "tolvarInternal.h"
#include "planSite.h"

#include <gtest/gtest.h>

namespace {

const double mjdOfJ2000 = 51544.5;
const double span = 10000 * 365.25;  // days either side of J2000 that are served
const double mjd1900 = 15020;        // 1900-01-01
const double mjd2100 = 88069;        // 2100-01-01

}  // namespace

// Inside the span each routine gives a finite place, a distance near 1 AU, TT - UTC of
// 32.184 s or more, and the track agrees with the full theory (within 2e-7 radian, as
// its header promises) up to the edges. A day beyond either edge, far out where the
// theory gives no number (1e10 days and more), at an infinity or at no number, each
// refuses: -1, or false, or NAN for the track's altitude, and nothing written.
TEST(SunRoutines, ServeTenThousandYearsEitherSideOfJ2000)
{
    EXPECT_EQ(SUN_YEARS_FROM_J2000, 10000);
    struct Case {
        double mjd;
        bool served;
    };
    const Case cases[] = {
        {mjdOfJ2000 - span, true},
        {mjdOfJ2000 - span + 0.5, true},
        {mjd1900, true},
        {mjdOfJ2000, true},
        {mjd2100, true},
        {mjdOfJ2000 + span - 0.5, true},
        {mjdOfJ2000 + span, true},
        {mjdOfJ2000 - span - 1, false},
        {mjdOfJ2000 + span + 1, false},
        {1e9, false},
        {-1e9, false},
        {1e10, false},
        {-1e10, false},
        {1e300, false},
        {-1e300, false},
        {INFINITY, false},
        {-INFINITY, false},
        {NAN, false},
    };
    for (const Case& c : cases) {
        COORD sun;
        memset(&sun, 0x5a, sizeof sun);
        const COORD untouched = sun;
        const STATUS status = sunGeoCoord(c.mjd, &sun);
        const double distance = sunDistance(c.mjd);
        const double ttMinusUtc = sunTtMinusUtc(c.mjd);
        SunTrack track;
        RADIANS ra = 7, dec = 8;
        double trackDistance = 9;
        const bool placed = track.place(c.mjd, &ra, &dec, &trackDistance);
        const double altitude = track.altitude(fixedPlanSite().engine, c.mjd, 1.0);
        if (c.served) {
            ASSERT_EQ(status, 0) << c.mjd;
            EXPECT_GE(sun.a, 0) << c.mjd;
            EXPECT_LT(sun.a, twoPi) << c.mjd;
            EXPECT_LE(fabs(sun.b), piOverTwo) << c.mjd;
            EXPECT_GE(distance, 0.979) << c.mjd;
            EXPECT_LE(distance, 1.021) << c.mjd;
            EXPECT_GE(ttMinusUtc, 32.184) << c.mjd;
            EXPECT_LT(ttMinusUtc, 32.184 + 100) << c.mjd;
            ASSERT_TRUE(placed) << c.mjd;
            EXPECT_LT(eraSeps(ra, dec, sun.a, sun.b), 2e-7) << c.mjd;
            EXPECT_NEAR(trackDistance, distance, 1e-8) << c.mjd;
            EXPECT_GE(altitude, -90) << c.mjd;
            EXPECT_LE(altitude, 90) << c.mjd;
        } else {
            EXPECT_EQ(status, -1) << c.mjd;
            EXPECT_EQ(memcmp(&sun, &untouched, sizeof sun), 0) << c.mjd;
            EXPECT_EQ(distance, -1) << c.mjd;
            EXPECT_EQ(ttMinusUtc, -1) << c.mjd;
            EXPECT_FALSE(placed) << c.mjd;
            EXPECT_EQ(ra, 7) << c.mjd;
            EXPECT_EQ(dec, 8) << c.mjd;
            EXPECT_EQ(trackDistance, 9) << c.mjd;
            EXPECT_TRUE(std::isnan(altitude)) << c.mjd;
        }
    }
    EXPECT_EQ(sunGeoCoord(mjdOfJ2000, nullptr), -1);
}

// The Earth's orbit from 1900 to 2099 keeps the Sun between 0.983 and 1.017 AU, as the
// header says, and follows the Astronomical Almanac's low-precision formula (section C),
// R = 1.00014 - 0.01671 cos g - 0.00014 cos 2g with the mean anomaly
// g = 357.528 + 0.9856003 n degrees, n days from J2000, to 1.5e-4 AU: the Moon moves
// the Earth by 3e-5 AU about the barycentre, the planets by as much again, and the
// formula's fixed eccentricity strays by 4e-5 a century from 2000 (at worst 1.1e-4).
TEST(SunDistance, From1900To2099WithinPerihelionAndAphelionAndTheAlmanacFormula)
{
    double nearest = 2, farthest = 0;
    for (double mjd = mjd1900; mjd < mjd2100; mjd += 3.7) {
        const double distance = sunDistance(mjd);
        nearest = fmin(nearest, distance);
        farthest = fmax(farthest, distance);
        const double g = (357.528 + 0.9856003 * (mjd - mjdOfJ2000)) * M_PI / 180;
        const double almanac = 1.00014 - 0.01671 * cos(g) - 0.00014 * cos(2 * g);
        ASSERT_NEAR(distance, almanac, 1.5e-4) << mjd;
    }
    EXPECT_GE(nearest, 0.983);
    EXPECT_LT(nearest, 0.9834);
    EXPECT_LE(farthest, 1.017);
    EXPECT_GT(farthest, 1.0166);
}
