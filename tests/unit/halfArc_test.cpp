// halfArc_test.cpp -- a target whose lowest or highest point is exactly its altitude
// limit, to the last bit of cos H0, through both routines that find a target's time
// above a limit: the events (eventsOfTarget) and the observability search
// (observeWindows). The lower culmination on the limit counts as always above it
// (circumpolar, the whole darkness); the upper culmination on it as no time above it
// (rise, transit and set at one instant).
#include <cmath>

#include "angleUnits.h"
#include "coord.h"
#include "events.h"
#include "halfArc.h"
#include "night.h"
#include "observe.h"
#include "prediction.h"
#include "siderealClock.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;

// cos H0 for a limit (degrees) and a declination (radians) at the site, written out here
// as the routines compute it: (sin h0 - sin(lat) sin(dec)) / (cos(lat) cos(dec)).
double cosHalfArc(double limit, double dec)
{
    const double lat = coordSysLat();
    return (sin(degreesToRadians(limit)) - sin(lat) * sin(dec)) / (cos(lat) * cos(dec));
}

// The limit nearest `start` (a culmination's altitude, degrees) at which cos H0 is
// exactly `cosine` in doubles, found by stepping one double at a time; NAN if none is
// within a few thousand steps. Not every declination has one (the numerator may step
// over the denominator); the declinations below do, and the tests check it.
double limitWhereCosineIs(double cosine, double dec, double start)
{
    double up = start, down = start;
    for (int k = 0; k < 4000; ++k) {
        if (cosHalfArc(up, dec) == cosine)
            return up;
        if (cosHalfArc(down, dec) == cosine)
            return down;
        up = nextafter(up, INFINITY);
        down = nextafter(down, -INFINITY);
    }
    return NAN;
}

struct Boundary {
    double limit;   // cos H0 is exactly +-1 here
    double higher;  // the next limit up, with cos H0 past the boundary's value
    double lower;   // the next limit down
};

// The limit at which cos H0 is exactly `cosine` and its neighbours, which lie on either
// side of the boundary.
Boundary boundaryAt(double cosine, double dec, double culmination)
{
    Boundary b;
    b.limit = limitWhereCosineIs(cosine, dec, culmination);
    b.higher = b.limit;
    do
        b.higher = nextafter(b.higher, INFINITY);
    while (cosHalfArc(b.higher, dec) == cosine);
    b.lower = b.limit;
    do
        b.lower = nextafter(b.lower, -INFINITY);
    while (cosHalfArc(b.lower, dec) == cosine);
    return b;
}

struct Night {
    NIGHT night;
    double darkHours;  // astronomical dusk to dawn
    RADIANS midnightLst;
};

Night juneNight()
{
    Night n;
    EXPECT_EQ(nightOfDate(2024, 6, 17, &n.night), 0);
    n.darkHours = (n.night.astronomicalDawn - n.night.astronomicalDusk) / 3600;
    n.midnightLst = SiderealClock(n.night.start).at(static_cast<double>(n.night.start) + 43200);
    return n;
}

// Hours above the limit in the default darkness, by observeWindows; count of windows.
double observedHours(const NIGHT& night, RADIANS ra, RADIANS dec, double limit, int* pCount)
{
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    c.altitude = limit;
    OBSERVE_SUMMARY s;
    *pCount = observeWindows(&night, ra, dec, &c, nullptr, 0, &s);
    return s.hours;
}

}  // namespace

// The lower culmination exactly on the limit: always above it, the whole darkness; a
// hair higher the target dips below it once a day, a hair lower it is circumpolar again.
TEST(HalfArcTies, TheLowerCulminationOnTheLimitIsCircumpolar)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    const Night n = juneNight();
    const double lat = coordSysLat();
    for (double decDegrees : {62.0, 70.0, 80.0}) {
        const double dec = degreesToRadians(decDegrees);
        // The lowest altitude: lat + dec - 90 degrees.
        const double lowest = radiansToDegrees(asin(sin(lat) * sin(dec) - cos(lat) * cos(dec)));
        const Boundary b = boundaryAt(-1, dec, lowest);
        ASSERT_EQ(cosHalfArc(b.limit, dec), -1.0) << decDegrees;
        ASSERT_GT(cosHalfArc(b.higher, dec), -1.0);
        ASSERT_LT(cosHalfArc(b.lower, dec), -1.0);
        EXPECT_NEAR(b.limit, lowest, 1e-9);
        EXPECT_EQ(AltitudeLimit(b.limit, lat).cosHalfArc(sin(dec), cos(dec)), -1.0);

        const RADIANS ra = n.midnightLst;
        struct Case {
            double limit;
            int circumpolar;
        };
        for (const Case& c : {Case{b.limit, 1}, Case{b.lower, 1}, Case{b.higher, 0}}) {
            TARGET_EVENTS e;
            ASSERT_EQ(eventsOfTarget(&n.night, ra, dec, c.limit, &e), 0);
            EXPECT_EQ(e.circumpolar, c.circumpolar) << decDegrees << " " << c.limit;
            EXPECT_EQ(e.neverUp, 0);
            if (c.circumpolar) {
                EXPECT_TRUE(std::isnan(e.rise) && std::isnan(e.set)) << decDegrees;
            }
            // Up all night either way: the dip below the limit is at noon.
            EXPECT_NEAR(e.hours, n.darkHours, 1e-9) << decDegrees;
            int count;
            EXPECT_NEAR(observedHours(n.night, ra, dec, c.limit, &count), n.darkHours, 1e-9)
                << decDegrees;
            EXPECT_EQ(count, 1);
        }
        // At the boundary the dip comes at local midnight, in the dark: a target that
        // touches the limit there still counts every hour of the night.
        const RADIANS opposite = radNormalize(ra + pi, twoPi);
        TARGET_EVENTS e;
        ASSERT_EQ(eventsOfTarget(&n.night, opposite, dec, b.limit, &e), 0);
        EXPECT_EQ(e.circumpolar, 1) << decDegrees;
        EXPECT_NEAR(e.hours, n.darkHours, 1e-9) << decDegrees;
        int count;
        EXPECT_NEAR(observedHours(n.night, opposite, dec, b.limit, &count), n.darkHours, 1e-9);
        EXPECT_EQ(count, 1);
    }
}

// The upper culmination exactly on the limit: the target reaches it at the transit only,
// with no time above it; a hair higher it never does, a hair lower it rises and sets a
// moment either side of the transit.
TEST(HalfArcTies, TheUpperCulminationOnTheLimitHasNoTimeAbove)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    const Night n = juneNight();
    const double lat = coordSysLat();
    for (double decDegrees : {-40.0, 10.0, 30.0}) {
        const double dec = degreesToRadians(decDegrees);
        // The highest altitude: 90 - |lat - dec| degrees.
        const double highest = radiansToDegrees(asin(sin(lat) * sin(dec) + cos(lat) * cos(dec)));
        const Boundary b = boundaryAt(1, dec, highest);
        ASSERT_EQ(cosHalfArc(b.limit, dec), 1.0) << decDegrees;
        ASSERT_GT(cosHalfArc(b.higher, dec), 1.0);
        ASSERT_LT(cosHalfArc(b.lower, dec), 1.0);
        EXPECT_NEAR(b.limit, highest, 1e-6);
        EXPECT_EQ(AltitudeLimit(b.limit, lat).cosHalfArc(sin(dec), cos(dec)), 1.0);

        // Transiting at local midnight, in the dark.
        const RADIANS ra = n.midnightLst;
        TARGET_EVENTS e;
        ASSERT_EQ(eventsOfTarget(&n.night, ra, dec, b.limit, &e), 0);
        EXPECT_EQ(e.circumpolar, 0) << decDegrees;
        EXPECT_EQ(e.neverUp, 0) << decDegrees;
        EXPECT_EQ(e.rise, e.transit) << decDegrees;
        EXPECT_EQ(e.set, e.transit) << decDegrees;
        EXPECT_GT(e.transit, n.night.astronomicalDusk);
        EXPECT_LT(e.transit, n.night.astronomicalDawn);
        EXPECT_EQ(e.hours, 0) << decDegrees;
        int count;
        EXPECT_EQ(observedHours(n.night, ra, dec, b.limit, &count), 0) << decDegrees;
        EXPECT_EQ(count, 0);

        ASSERT_EQ(eventsOfTarget(&n.night, ra, dec, b.higher, &e), 0);
        EXPECT_EQ(e.neverUp, 1) << decDegrees;
        EXPECT_TRUE(std::isnan(e.rise) && std::isnan(e.set));
        EXPECT_EQ(e.hours, 0);
        EXPECT_EQ(observedHours(n.night, ra, dec, b.higher, &count), 0);
        EXPECT_EQ(count, 0);

        ASSERT_EQ(eventsOfTarget(&n.night, ra, dec, b.lower, &e), 0);
        EXPECT_EQ(e.neverUp, 0) << decDegrees;
        EXPECT_LT(e.rise, e.transit);
        EXPECT_GT(e.set, e.transit);
        EXPECT_LT(e.set - e.rise, 1) << decDegrees;  // seconds
        EXPECT_LT(e.hours, 1.0 / 3600);
    }
}

// A pole keeps its altitude, the latitude's: circumpolar against a limit just below it,
// never up against one just above.
TEST(HalfArcTies, APoleKeepsItsAltitude)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    const Night n = juneNight();
    const double latitude = radiansToDegrees(coordSysLat());
    struct Case {
        double limit;
        int circumpolar, neverUp;
    };
    for (const Case& c : {Case{latitude - 1e-9, 1, 0}, Case{latitude + 1e-9, 0, 1}}) {
        TARGET_EVENTS e;
        ASSERT_EQ(eventsOfTarget(&n.night, 1, piOverTwo, c.limit, &e), 0);
        EXPECT_EQ(e.circumpolar, c.circumpolar) << c.limit;
        EXPECT_EQ(e.neverUp, c.neverUp) << c.limit;
        int count;
        EXPECT_NEAR(observedHours(n.night, 1, piOverTwo, c.limit, &count),
                    c.circumpolar ? n.darkHours : 0, 1e-9);
        EXPECT_NEAR(e.hours, c.circumpolar ? n.darkHours : 0, 1e-9);
    }
}
