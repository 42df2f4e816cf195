// moon_test.cpp -- the lunar ephemeris: the series, the geocentric and topocentric
// records and the phase.
//
// Series values were worked out once from the series by a second, separate computation
// (in double precision, same constants); the T = 0 longitude was also summed by hand. The
// accuracy check compares with a published ephemeris and with an independent lunar
// theory, within the series' stated accuracy.
#include <cmath>

#include "coord.h"
#include "moon.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

double degrees(double angle)
{
    return angle * 360 / twoPi;
}

double radians(double angle)
{
    return angle / 360 * twoPi;
}

double length(const COORD& c)
{
    return sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// A signed latitude from the folded one.
double signedLatitude(double folded)
{
    return folded > pi ? folded - twoPi : folded;
}

// Angle between two directions given as right ascension and declination, radians.
double angleBetween(double ra1, double dec1, double ra2, double dec2)
{
    double cosAngle = sin(dec1) * sin(dec2) + cos(dec1) * cos(dec2) * cos(ra1 - ra2);
    return acos(fmin(1.0, cosAngle));
}

}  // namespace

TEST(MoonTime, JulianCenturiesFromJ2000)
{
    struct Case {
        double mjd;
        double t;
    };
    const Case cases[] = {{51544.5, 0}, {88069.5, 1}, {15019.5, -1}, {69807, 0.5}};
    for (const Case& c : cases) {
        EXPECT_EQ(mjd2TropCent(c.mjd), c.t) << c.mjd;
    }
}

TEST(MoonSeries, LongitudeLatitudeParallax)
{
    // At T = 0 by hand: 218.32 + 6.29 sin 134.9 - 1.27 sin 259.2 + 0.66 sin 235.7
    // + 0.21 sin 269.9 - 0.19 sin 357.5 - 0.11 sin 186.6 = 223.2887 degrees.
    // MJD 51558 has a southern latitude, -5.2973 degrees, folded to 354.7027.
    struct Case {
        double mjd;
        double lng, lat, parallax;
    };
    const Case cases[] = {
        {51544.5, 3.8971224495228993, 0.0908051074738805, 0.015848555474174263},
        {51558.0, 0.5190979309931292, 6.190730360532362, 0.017014349231375736},
        {48724.0, 2.3255606417783596, 6.225461883163573, 0.01732948371511439},
        {60000.0, 0.6756331803835565, 0.003038010860475835, 0.016703001614181402},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(moonLong(c.mjd), c.lng, 1e-11) << c.mjd;
        EXPECT_NEAR(moonLat(c.mjd), c.lat, 1e-11) << c.mjd;
        EXPECT_NEAR(moonParallax(c.mjd), c.parallax, 1e-13) << c.mjd;
    }
    EXPECT_NEAR(degrees(moonLong(51544.5)), 223.2887, 5e-5);
}

TEST(MoonSeries, FoldedIntoOneTurnOverTwoCenturies)
{
    for (double mjd = 15019.5; mjd <= 88069.5; mjd += 97.3) {
        double lng = moonLong(mjd), lat = moonLat(mjd), parallax = moonParallax(mjd);
        EXPECT_GE(lng, 0.0) << mjd;
        EXPECT_LT(lng, twoPi) << mjd;
        EXPECT_GE(lat, 0.0) << mjd;
        EXPECT_LT(lat, twoPi) << mjd;
        EXPECT_LE(fabs(signedLatitude(lat)), radians(5.86)) << mjd;
        EXPECT_GT(parallax, radians(0.878)) << mjd;
        EXPECT_LT(parallax, radians(1.023)) << mjd;
    }
}

TEST(MoonSeries, SemiDiameterAndDistance)
{
    struct Case {
        double parallax;
        double semiDia, dist;
    };
    const Case cases[] = {
        {0.015848555474174263, 0.004318731366712487, 63.09987466311874},  // J2000.0
        {0.017014349231375736, 0.0046364101655498886, 58.77675578673852},
        {piOverTwo, 0.2725 * piOverTwo, 1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(moonSemiDia(c.parallax), c.semiDia, 1e-15) << c.parallax;
        EXPECT_NEAR(moonDist(c.parallax), c.dist, 1e-11) << c.parallax;
    }
    EXPECT_NEAR(degrees(moonSemiDia(moonParallax(51544.5))), 0.24745, 5e-6);
}

TEST(MoonGeo, RecordHoldsPlaceAndDistance)
{
    struct Case {
        double mjd;
        double raHours, decDegrees;
    };
    const Case cases[] = {
        {51544.5, 14.828544338988387, -10.861657878221862},
        {51558.0, 1.9693681297667907, 6.4189703596894585},
        {48724.0, 8.982771898080149, 13.671579789764511},
        {60000.0, 2.418068355357131, 14.57025673674821},
    };
    for (const Case& c : cases) {
        COORD moon = {};
        moon.flag = COORD_AZ_ALT | COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED;
        ASSERT_EQ(moonGeoCoord(c.mjd, 1.25, &moon), 0);
        EXPECT_EQ(moon.flag, 27) << c.mjd;
        EXPECT_EQ(moon.stime, 1.25);
        EXPECT_NEAR(moon.a * 24 / twoPi, c.raHours, 1e-10) << c.mjd;
        EXPECT_NEAR(degrees(moon.b), c.decDegrees, 1e-9) << c.mjd;
        double dist = moonDist(moonParallax(c.mjd));
        EXPECT_NEAR(length(moon), dist, 1e-12 * dist) << c.mjd;
        // The vector points along the angles.
        EXPECT_NEAR(moon.x, dist * cos(moon.b) * cos(moon.a), 1e-11) << c.mjd;
        EXPECT_NEAR(moon.y, dist * cos(moon.b) * sin(moon.a), 1e-11) << c.mjd;
        EXPECT_NEAR(moon.z, dist * sin(moon.b), 1e-11) << c.mjd;
    }
}

TEST(MoonGeo, BuiltFromTheSeriesRoutinesBitForBit)
{
    // The record is the direction of moonLong and moonLat at the distance of
    // moonParallax, rotated by the obliquity, to the last bit: however the place shares
    // work between the series, every number stays the one the formulas give. Dates from
    // 1900 to 2100 and far beyond, where the arguments of the terms are large.
    for (int i = 0; i < 20000; ++i) {
        const double mjd = (i % 2 == 0) ? 15020.0 + i * 3.6525 : 51544.5 + (i - 10000) * 1e3;
        const double lng = moonLong(mjd), lat = moonLat(mjd);
        const double dist = moonDist(moonParallax(mjd));
        const double l = cos(lat) * cos(lng);
        const double m = 0.9175 * cos(lat) * sin(lng) - 0.3978 * sin(lat);
        const double n = 0.3978 * cos(lat) * sin(lng) + 0.9175 * sin(lat);
        COORD want = {};
        coordSetRaDec(&want, radNormalize(atan2(m, l), twoPi), atan2(n, sqrt(1.0 - n * n)), 0.5);
        coordConv(&want, COORD_RIGHTA | COORD_NORMALIZED);
        COORD got = {};
        moonGeoCoord(mjd, 0.5, &got);
        ASSERT_EQ(got.a, want.a) << mjd;
        ASSERT_EQ(got.b, want.b) << mjd;
        ASSERT_EQ(got.x, want.x * dist) << mjd;
        ASSERT_EQ(got.y, want.y * dist) << mjd;
        ASSERT_EQ(got.z, want.z * dist) << mjd;
    }
}

TEST(MoonGeo, AgreesWithPublishedAndIndependentEphemerides)
{
    // The first row is a published worked example for 1992 April 12, 0h TD: apparent
    // longitude, latitude, parallax, right ascension and declination. The others come
    // from a full, independent lunar theory (geocentric apparent place of date). The
    // series is good to 0.3 degree in longitude, 0.2 in latitude and 0.003 in
    // parallax, so the direction within their quadratic sum.
    struct Case {
        double mjd;
        double lng, lat, parallax, ra, dec;
    };
    const Case cases[] = {
        {48724.00, 133.162655, -3.229126, 0.991990, 134.688470, 13.768368},
        {51544.50, 223.3237, 5.1718, 0.9081, 222.4522, -10.9007},
        {55000.00, 21.8791, 5.1489, 0.9612, 18.2534, 13.2950},
        {58849.00, 346.1384, -4.8940, 0.9049, 349.1686, -9.9748},
        {60310.75, 164.8597, 2.9777, 0.9026, 167.2203, 8.7082},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(degrees(radianDiff(moonLong(c.mjd), radians(c.lng))), 0, 0.3) << c.mjd;
        EXPECT_NEAR(degrees(signedLatitude(moonLat(c.mjd))), c.lat, 0.2) << c.mjd;
        EXPECT_NEAR(degrees(moonParallax(c.mjd)), c.parallax, 0.003) << c.mjd;
        COORD moon = {};
        moonGeoCoord(c.mjd, 0, &moon);
        double offset = angleBetween(moon.a, moon.b, radians(c.ra), radians(c.dec));
        EXPECT_LT(degrees(offset), 0.36) << c.mjd;
    }
}

TEST(MoonTopo, FlagsTimeAndDistance)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    for (double mjd = 51544.5; mjd < 51574.5; mjd += 1.7) {
        RADIANS stime = fmod(mjd * 0.37, twoPi);
        COORD geo = {}, topo = {};
        moonGeoCoord(mjd, stime, &geo);
        ASSERT_EQ(moonTopoCoord(mjd, stime, &topo), 0);
        EXPECT_EQ(topo.flag, 27) << mjd;
        EXPECT_EQ(topo.stime, stime) << mjd;
        EXPECT_LE(fabs(length(topo) - length(geo)), 1.0 + 1e-12) << mjd;
        // The polar angles describe the new vector.
        EXPECT_GE(topo.a, 0.0) << mjd;
        EXPECT_LT(topo.a, twoPi) << mjd;
        EXPECT_NEAR(topo.b, atan2(topo.z, hypot(topo.x, topo.y)), 1e-14) << mjd;
        // Parallax shifts the Moon by no more than its horizontal parallax.
        double shift = angleBetween(geo.a, geo.b, topo.a, topo.b);
        EXPECT_LE(shift, moonParallax(mjd) + 1e-12) << mjd;
    }
}

TEST(MoonTopo, ObserverVectorIsSubtracted)
{
    // A few hundred dates over a century, sidereal times round the clock and latitudes
    // from pole to pole: topocentric = geocentric - (cos lat cos st, cos lat sin st,
    // sin lat).
    for (int i = 0; i < 360; ++i) {
        double mjd = 33282.5 + i * 101.46;
        RADIANS stime = fmod(i * 0.7377, twoPi);
        double latitude = -90 + (i * 37) % 181;
        coordSysInit(siteWestLongitude_deg, latitude);
        double phi = coordSysLat();
        COORD geo = {}, topo = {};
        moonGeoCoord(mjd, stime, &geo);
        moonTopoCoord(mjd, stime, &topo);
        EXPECT_NEAR(topo.x, geo.x - cos(phi) * cos(stime), 1e-11) << i;
        EXPECT_NEAR(topo.y, geo.y - cos(phi) * sin(stime), 1e-11) << i;
        EXPECT_NEAR(topo.z, geo.z - sin(phi), 1e-11) << i;
    }
}

TEST(MoonTopo, OverheadAndUnderfoot)
{
    // With the Moon in the zenith the observer is one Earth radius nearer and sees it in
    // the same direction; at the antipode one radius farther, in the same direction too.
    const double mjd = 51544.5;
    COORD geo = {};
    moonGeoCoord(mjd, 0, &geo);
    double dist = length(geo);

    coordSysInit(siteWestLongitude_deg, degrees(geo.b));
    COORD topo = {};
    moonTopoCoord(mjd, geo.a, &topo);
    EXPECT_NEAR(length(topo), dist - 1, 1e-11);
    EXPECT_NEAR(topo.a, geo.a, 1e-12);
    EXPECT_NEAR(topo.b, geo.b, 1e-12);

    coordSysInit(siteWestLongitude_deg, -degrees(geo.b));
    moonTopoCoord(mjd, radNormalize(geo.a + pi, twoPi), &topo);
    EXPECT_NEAR(length(topo), dist + 1, 1e-11);
    EXPECT_NEAR(topo.a, geo.a, 1e-12);
    EXPECT_NEAR(topo.b, geo.b, 1e-12);
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
}

TEST(MoonPhase, EpochFullAndNewMoon)
{
    struct Case {
        double mjd;
        double phase;
        double tol;
    };
    const Case cases[] = {
        {47891, 2.461814014901285, 1e-12},       // 180 - 38.948447 = 141.051553 degrees
        {47902.5704, 0, 1e-5},                   // mean full Moon
        {47917.3257, -3.139471229823908, 1e-9},  // just before mean new Moon
        {47917.3457, 3.139458703142748, 1e-9},   // just after
        {50000.25, -0.21443201500892428, 1e-9},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(moonPhase(c.mjd), c.phase, c.tol) << c.mjd;
    }
    EXPECT_NEAR(degrees(moonPhase(47891)), 141.051553, 1e-9);
}

TEST(MoonPhase, SignedWithinHalfATurn)
{
    for (double mjd = 40000; mjd < 70000; mjd += 3.77) {
        double phase = moonPhase(mjd);
        EXPECT_GE(phase, -pi) << mjd;
        EXPECT_LT(phase, pi) << mjd;
    }
    // Waxing after new Moon (positive and falling), waning before it (negative).
    EXPECT_GT(moonPhase(47920), moonPhase(47925));
    EXPECT_GT(moonPhase(47920), 0);
    EXPECT_LT(moonPhase(47915), 0);
}

TEST(MoonRecord, NullRecordIsRefused)
{
    EXPECT_EQ(moonGeoCoord(51544.5, 0, nullptr), -1);
    EXPECT_EQ(moonTopoCoord(51544.5, 0, nullptr), -1);
}

TEST(MoonRecord, NonFiniteDateReturnsWithoutTrapping)
{
    EXPECT_TRUE(std::isnan(moonLong(NAN)));
    EXPECT_TRUE(std::isnan(moonPhase(NAN)));
    COORD moon = {};
    EXPECT_EQ(moonGeoCoord(NAN, 0, &moon), 0);
    EXPECT_EQ(moon.flag, 27);
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    EXPECT_EQ(moonTopoCoord(HUGE_VAL, 0, &moon), 0);
    EXPECT_EQ(moon.flag, 27);
}
