// events_test.cpp -- a target's rise, transit and set: the engine's own altitude at the
// instants found, a target that never rises, a circumpolar one, one whose limit is
// exactly its transit altitude, the airmass limit, and bad input.
#include <cmath>
#include <cstring>

#include "coord.h"
#include "events.h"
#include "night.h"
#include "otime.h"
#include "otimeInternal.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

const double degree = M_PI / 180;
const double latitude = 31.9566389;  // degrees north

NIGHT juneNight()
{
    NIGHT n;
    EXPECT_EQ(nightOfDate(2026, 6, 21, &n), 0);
    return n;
}

// The engine's altitude of a target of date at an instant of the night, degrees, with
// the night's sidereal time: the library's at the window's start, advanced at the mean
// sidereal rate. The engine is set to the fixed site here: the planning never sets it.
double altitudeAt(const NIGHT& n, double ra, double dec, double secs)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD c;
    coordSetRaDec(&c, ra, dec,
                  stRadsAt(n.start) +
                      (secs - static_cast<double>(n.start)) * twoPi * meanSiderealRate / 86400);
    return coordAlt(&c) / degree;
}

TARGET_EVENTS blankEvents()
{
    TARGET_EVENTS e;
    memset(&e, 0x5a, sizeof e);
    return e;
}

}  // namespace

// Targets that rise and set: the limit is reached at rise and set, the transit is the
// highest point, in the window, nearest local midnight.
TEST(EventsOfTarget, RiseTransitAndSetMeetTheLimit)
{
    const NIGHT n = juneNight();
    struct Case {
        double raHours, decDegrees, limit;
    };
    const Case cases[] = {{18.6, 38.8, 0}, {17.0, -20, 0}, {19.5, 10, 30},
                          {16.5, -55, 0},  {21, 57, 60},   {18, 5, -3}};
    for (const Case& c : cases) {
        TARGET_EVENTS e = blankEvents();
        const double ra = c.raHours * 15 * degree, dec = c.decDegrees * degree;
        ASSERT_EQ(eventsOfTarget(&n, ra, dec, c.limit, &e), 0);
        EXPECT_EQ(e.circumpolar, 0);
        EXPECT_EQ(e.neverUp, 0);
        EXPECT_EQ(e.limit, c.limit);
        EXPECT_LT(e.rise, e.transit);
        EXPECT_LT(e.transit, e.set);
        EXPECT_GE(e.rise, n.start);
        EXPECT_LT(e.set, n.end);
        EXPECT_LT(fabs(e.transit - (n.start + 43200)), 43200 / meanSiderealRate);
        EXPECT_NEAR(altitudeAt(n, ra, dec, e.rise), c.limit, 1e-6) << c.raHours;
        EXPECT_NEAR(altitudeAt(n, ra, dec, e.set), c.limit, 1e-6) << c.raHours;
        EXPECT_NEAR(e.maxAltitude, 90 - fabs(latitude - c.decDegrees), 1e-9);
        EXPECT_NEAR(altitudeAt(n, ra, dec, e.transit), e.maxAltitude, 1e-6);
        EXPECT_LT(altitudeAt(n, ra, dec, e.transit - 60), e.maxAltitude);
        EXPECT_LT(altitudeAt(n, ra, dec, e.transit + 60), e.maxAltitude);
        // the hours above the limit in the astronomical night
        const double from = fmax(e.rise, n.astronomicalDusk);
        const double to = fmin(e.set, n.astronomicalDawn);
        EXPECT_NEAR(e.hours, fmax(0, to - from) / 3600, 1e-9) << c.raHours;
    }
}

// Never above the limit, always above it, and exactly reaching it at the transit.
TEST(EventsOfTarget, NeverUpCircumpolarAndGrazing)
{
    const NIGHT n = juneNight();
    const double darkHours = (n.astronomicalDawn - n.astronomicalDusk) / 3600;
    struct Case {
        double decDegrees, limit;
        int circumpolar, neverUp;
        double hours;
    };
    const Case cases[] = {
        {-62, 0, 0, 1, 0},            // culminates at -3.96 degrees
        {-58.05, 0, 0, 1, 0},         // just short of the horizon
        {-90, 0, 0, 1, 0},            // the south pole
        {62, 0, 1, 0, darkHours},     // lowest at 3.96 degrees
        {90, 0, 1, 0, darkHours},     // the north pole, at the latitude's altitude
        {90, latitude + 1, 0, 1, 0},  // the pole below a limit above it
        {45, 80, 0, 1, 0},            // transit at 76.96 below an 80 degree limit
        {-30, -90, 1, 0, darkHours},  // every altitude is above -90
    };
    for (const Case& c : cases) {
        TARGET_EVENTS e = blankEvents();
        ASSERT_EQ(eventsOfTarget(&n, 18.5 * 15 * degree, c.decDegrees * degree, c.limit, &e), 0);
        EXPECT_EQ(e.circumpolar, c.circumpolar) << c.decDegrees << " " << c.limit;
        EXPECT_EQ(e.neverUp, c.neverUp) << c.decDegrees << " " << c.limit;
        EXPECT_TRUE(std::isnan(e.rise)) << c.decDegrees;
        EXPECT_TRUE(std::isnan(e.set)) << c.decDegrees;
        EXPECT_FALSE(std::isnan(e.transit));
        EXPECT_NEAR(e.hours, c.hours, 1e-9) << c.decDegrees << " " << c.limit;
    }
}

// A limit equal to the altitude at the transit, as the events report it: the target
// reaches it there, a rise and a set at the transit itself; a hair higher it never does.
TEST(EventsOfTarget, ALimitExactlyAtTheTransitAltitudeGrazes)
{
    const NIGHT n = juneNight();
    for (double decDegrees : {-50.0, -20.0, 10.0, 45.0, 75.0}) {
        const double ra = 18.5 * 15 * degree, dec = decDegrees * degree;
        TARGET_EVENTS first;
        ASSERT_EQ(eventsOfTarget(&n, ra, dec, 0, &first), 0);
        TARGET_EVENTS e = blankEvents();
        ASSERT_EQ(eventsOfTarget(&n, ra, dec, first.maxAltitude, &e), 0);
        EXPECT_EQ(e.neverUp, 0) << decDegrees;
        EXPECT_EQ(e.circumpolar, 0) << decDegrees;
        EXPECT_NEAR(e.rise, e.transit, 1) << decDegrees;
        EXPECT_NEAR(e.set, e.transit, 1) << decDegrees;
        EXPECT_EQ(e.maxAltitude, first.maxAltitude);
        EXPECT_LT(e.hours, 1.0 / 3600);
        ASSERT_EQ(eventsOfTarget(&n, ra, dec, first.maxAltitude + 1e-6, &e), 0);
        EXPECT_EQ(e.neverUp, 1) << decDegrees;
        ASSERT_EQ(eventsOfTarget(&n, ra, dec, first.maxAltitude - 1e-3, &e), 0);
        EXPECT_EQ(e.neverUp, 0) << decDegrees;
        EXPECT_LT(e.set - e.rise, 600) << decDegrees;
        EXPECT_GT(e.set - e.rise, 1) << decDegrees;
    }
}

// The limit of an airmass: where coordAirmass gives it back.
TEST(EventsAltitudeOfAirmass, TheEnginesAirmassAtTheAltitudeFound)
{
    for (double airmass : {1.0, 1.0001, 1.2, 1.5, 2.0, 2.15, 3.0, 5.0, 10.0, 30.0, 99.0}) {
        const double altitude = eventsAltitudeOfAirmass(airmass);
        ASSERT_TRUE(std::isfinite(altitude)) << airmass;
        COORD direction;
        coordSetAzAlt(&direction, 0, altitude * degree, 0);
        EXPECT_NEAR(coordAirmass(&direction), airmass, 1e-7 * airmass) << airmass;
    }
    EXPECT_EQ(eventsAltitudeOfAirmass(1), 90);
    EXPECT_NEAR(eventsAltitudeOfAirmass(2), 30, 0.1);  // about sec z at moderate heights
    double previous = 90;
    for (double airmass = 1.1; airmass < 99; airmass *= 1.3) {
        const double altitude = eventsAltitudeOfAirmass(airmass);
        EXPECT_LT(altitude, previous) << airmass;
        previous = altitude;
    }
    for (double airmass : {0.999, 0.0, -2.0, 99.9, 100.0, double(INFINITY), double(NAN)})
        EXPECT_TRUE(std::isnan(eventsAltitudeOfAirmass(airmass))) << airmass;
}

// An airmass limit is the altitude limit of that airmass.
TEST(EventsOfTarget, AnAirmassLimitIsItsAltitudeLimit)
{
    const NIGHT n = juneNight();
    const double ra = 18.6 * 15 * degree, dec = 38.8 * degree;
    const double limit = eventsAltitudeOfAirmass(2);
    TARGET_EVENTS e;
    ASSERT_EQ(eventsOfTarget(&n, ra, dec, limit, &e), 0);
    EXPECT_NEAR(altitudeAt(n, ra, dec, e.rise), limit, 1e-6);
    COORD atRise;
    coordSetRaDec(&atRise, ra, dec,
                  stRadsAt(n.start) +
                      (e.rise - static_cast<double>(n.start)) * twoPi * meanSiderealRate / 86400);
    EXPECT_NEAR(coordAirmass(&atRise), 2, 1e-6);
}

TEST(EventsOfTarget, BadInputChangesNothing)
{
    const NIGHT n = juneNight();
    struct Case {
        double ra, dec, limit;
    };
    const Case cases[] = {{NAN, 0, 0},     {INFINITY, 0, 0}, {1, NAN, 0},     {1, 1.5708, 0},
                          {1, -1.5708, 0}, {1, 0, NAN},      {1, 0, INFINITY}};
    for (const Case& c : cases) {
        TARGET_EVENTS e = blankEvents();
        EXPECT_EQ(eventsOfTarget(&n, c.ra, c.dec, c.limit, &e), -1) << c.ra << " " << c.dec;
        const TARGET_EVENTS blank = blankEvents();
        EXPECT_EQ(memcmp(&e, &blank, sizeof e), 0);
    }
    TARGET_EVENTS e;
    EXPECT_EQ(eventsOfTarget(nullptr, 1, 0, 0, &e), -1);
    EXPECT_EQ(eventsOfTarget(&n, 1, 0, 0, nullptr), -1);
}
