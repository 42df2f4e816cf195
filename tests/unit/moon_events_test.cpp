// moon_events_test.cpp -- the Moon's place for its rising and setting (moonEvents.h):
// its upper limb's altitude against PyEphem's at sites from the pole to the equator, the
// track's interpolation against the series it interpolates, and dates that are not
// finite.
#include <cmath>

#include <erfa.h>

#include "angleUnits.h"
#include "engineSite.h"
#include "moonEvents.h"

#include <gtest/gtest.h>

namespace {

using angleUnits::degreesToRadians;

const double julianDateOfMjdZero = 2400000.5;

// The local sidereal time ERFA's gmst06 gives at a UTC date (UT1 taken as UTC) and an
// east longitude, radians: within 0.4 s of the library's clock.
double siderealTimeAt(double mjd, double eastLongitude)
{
    return eraAnp(eraGmst06(julianDateOfMjdZero, mjd, julianDateOfMjdZero, mjd + 69.184 / 86400) +
                  degreesToRadians(eastLongitude));
}

// A site from degrees east, degrees north and metres.
engineSite::EngineSite siteOf(double eastLongitude, double latitude, double elevation)
{
    return engineSite::makeSite(degreesToRadians(-eastLongitude), degreesToRadians(latitude),
                                elevation);
}

}  // namespace

// The upper limb's topocentric geometric altitude against PyEphem's (pressure 0: the
// centre's alt plus radius) within 0.01 degree, the Moon's horizontal parallax of about
// a degree included: at a moonset at 60 degrees south (PyEphem's horizon -0:34, so
// -0.5667 there), high and low in the sky, at 78 north, on the equator and at a
// mountain site 2635 m up.
TEST(MoonEvents, UpperLimbAgainstPyEphem)
{
    struct Case {
        double eastLongitude, latitude, elevation;  // degrees, degrees, metres
        double mjd;                                 // UTC
        double upperLimb;                           // PyEphem, degrees
    };
    const Case cases[] = {
        {-45, -60, 0, 61119.87220245, -0.56668},                // 2026-03-20 20:55:58, a moonset
        {-45, -60, 0, 61113.27083333, 28.62212},                // 2026-03-14 06:30
        {-70.4042, -24.6272, 2635, 61223.96527778, -17.28001},  // 2026-07-02 23:10
        {15, 78, 0, 61395.5, 15.75912},                         // 2026-12-21 12:00
        {100, 0, 0, 62506.125, 37.40260},                       // 2030-01-05 03:00
        {-75, 45, 0, 49969.11111111, 33.75258},                 // 1995-09-09 02:40
    };
    for (const Case& c : cases) {
        const engineSite::EngineSite site = siteOf(c.eastLongitude, c.latitude, c.elevation);
        const MoonEventTrack track(site, c.mjd - 0.5, c.mjd + 0.5);
        const double lst = siderealTimeAt(c.mjd, c.eastLongitude);
        EXPECT_NEAR(track.upperLimbAltitude(c.mjd, lst), c.upperLimb, 0.01)
            << c.latitude << " " << c.mjd;
    }
}

// Between its nodes the track follows the series within 0.2 arcsecond (a track whose
// stretch is reversed has no nodes and evaluates the series at every instant), through a
// day and a half of instants that fall between nodes and on them.
TEST(MoonEvents, InterpolationFollowsTheSeries)
{
    const engineSite::EngineSite site = siteOf(-45, -60, 0);
    const double first = 61119.29;  // a window's start at 19 h UT, 2026-03-19
    const MoonEventTrack track(site, first, first + 1.5);
    const MoonEventTrack direct(site, first, first - 1);
    for (double d = 0; d <= 1.5; d += 1.0 / 48) {
        const double mjd = first + d, lst = siderealTimeAt(mjd, -45);
        EXPECT_NEAR(track.upperLimbAltitude(mjd, lst), direct.upperLimbAltitude(mjd, lst),
                    0.2 / 3600)
            << d;
    }
    // on a node and outside the stretch, both the series
    for (double mjd : {61119.5, first - 3, first + 5})
        EXPECT_NEAR(track.upperLimbAltitude(mjd, 1.0), direct.upperLimbAltitude(mjd, 1.0),
                    0.2 / 3600)
            << mjd;
}

// A date or a sidereal time that is not finite gives NAN; a track over a stretch that is
// not finite still answers from the series (the precession of its one finite date).
TEST(MoonEvents, NotFinite)
{
    const engineSite::EngineSite site = siteOf(0, 52, 0);
    const MoonEventTrack track(site, 61119, 61120);
    EXPECT_TRUE(std::isnan(track.upperLimbAltitude(NAN, 1.0)));
    EXPECT_TRUE(std::isnan(track.upperLimbAltitude(INFINITY, 1.0)));
    EXPECT_TRUE(std::isnan(track.upperLimbAltitude(61119.5, NAN)));
    const MoonEventTrack unbounded(site, 61119, INFINITY);
    const double altitude = unbounded.upperLimbAltitude(61119.5, 1.0);
    EXPECT_TRUE(std::isfinite(altitude));
    EXPECT_NEAR(altitude, track.upperLimbAltitude(61119.5, 1.0), 1e-3);
}
