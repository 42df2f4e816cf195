// coord_airmass_test.cpp -- airmass, airmass prediction, parallactic angle and time
// advance of records.
#include <math.h>

#include <cstring>
#include <limits>

#include "coord.h"
#include "coordRecords.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using coordRecords::sameBits;
using coordRecords::degree;
using coordRecords::cartesianRecord;

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

COORD horizonRecord(double az, double alt)
{
    COORD c;
    coordSetAzAlt(&c, az, alt, 1.5);
    c.x = c.y = c.z = 0;
    return c;
}

COORD hourAngleRecord(double ha, double dec, double stime)
{
    COORD c;
    coordSetHaDec(&c, ha, dec, stime);
    c.x = c.y = c.z = 0;
    return c;
}

// Parallactic angle by the textbook formula tan q = sin H / (tan phi cos d - sin d cos H),
// positive west of the meridian, as a second method for coordZenAngle.
double textbookParallacticAngle(double ha, double dec, double latitude)
{
    return atan2(sin(ha), tan(latitude) * cos(dec) - sin(dec) * cos(ha));
}

// Distance between two angles on the circle.
double circleGap(double one, double two)
{
    return fabs(remainder(one - two, twoPi));
}

class CoordAirmassTest : public testing::Test {
protected:
    void SetUp() override { coordSysInit(siteWestLongitude_deg, siteLatitude_deg); }
};

}  // namespace

TEST_F(CoordAirmassTest, FollowsTheSphericalShellModel)
{
    struct Case {
        double alt_deg, airmass;
    };
    const Case cases[] = {
        {90, 1.0}, {60, 1.154353}, {30, 1.994609}, {10, 5.600517}, {0, 33.256578}};
    for (const Case& c : cases) {
        COORD p = horizonRecord(0.4, c.alt_deg * degree);
        COORD before = p;
        EXPECT_NEAR(coordAirmass(&p), c.airmass, 5e-7) << c.alt_deg;
        EXPECT_TRUE(sameBits(p, before)) << c.alt_deg;
    }
}

TEST_F(CoordAirmassTest, IsHeldAt99Point9LowDown)
{
    const double altitudes_deg[] = {-4.62, -5, -30, -90};
    for (double alt_deg : altitudes_deg) {
        COORD p = horizonRecord(2, alt_deg * degree);
        EXPECT_EQ(coordAirmass(&p), 99.9) << alt_deg;
    }
    COORD justAbove = horizonRecord(2, -4.60 * degree);
    EXPECT_LT(coordAirmass(&justAbove), 99.9);
}

// An equatorial record is seen from the site: on the meridian at declination equal to
// the latitude the target is at the zenith.
TEST_F(CoordAirmassTest, SeesAnEquatorialRecordFromTheSite)
{
    COORD overhead = hourAngleRecord(0, siteLatitude_deg * degree, 0);
    EXPECT_NEAR(coordAirmass(&overhead), 1, 1e-12);
    COORD southAt30 = hourAngleRecord(0, (siteLatitude_deg - 60) * degree, 0);
    EXPECT_NEAR(coordAirmass(&southAt30), 1.994609, 5e-7);
    EXPECT_EQ(southAt30.flag, COORD_HOURANGLE | COORD_POLAR);
}

// For the airmass of a given altitude the predicted place has that altitude again, to
// single precision: the inverse formula undoes the forward one.
TEST_F(CoordAirmassTest, PredictionInvertsTheAirmassFormula)
{
    const double altitudes_deg[] = {85, 80, 45, 20, 5, 0.5, -3};
    for (double alt_deg : altitudes_deg) {
        COORD sample = horizonRecord(1, alt_deg * degree);
        double airmass = coordAirmass(&sample);
        // A declination equal to the latitude passes through the zenith, so it reaches
        // every altitude down to 2 * latitude - 90 degrees.
        COORD p = hourAngleRecord(0.1, siteLatitude_deg * degree, 2);
        COORD h = p;
        coordConv(&h, 1);  // the same place, held in the horizon frame
        ASSERT_EQ(coordMassPredict(&h, airmass), 0) << alt_deg;
        EXPECT_EQ(h.flag & (COORD_FRAME_MASK | COORD_POLAR), COORD_AZ_ALT | COORD_POLAR);
        EXPECT_NEAR(h.b / degree, alt_deg, 1e-4) << alt_deg;
        ASSERT_EQ(coordMassPredict(&p, airmass), 0) << alt_deg;
        EXPECT_NEAR(coordAirmass(&p) / airmass, 1, 2e-6) << alt_deg;
    }
}

TEST_F(CoordAirmassTest, PredictionGivesAWesternHourAngleOnTheSameDeclination)
{
    struct Case {
        double dec_deg, airmass;
    };
    const Case cases[] = {{0, 1.5}, {0, 3}, {-20, 2.15}, {50, 1.2}, {70, 1.8}, {-40, 20}, {85, 2}};
    for (const Case& c : cases) {
        COORD p = hourAngleRecord(-1, c.dec_deg * degree, 0.5);
        ASSERT_EQ(coordMassPredict(&p, c.airmass), 0) << c.dec_deg;
        EXPECT_EQ(p.flag, COORD_HOURANGLE | COORD_POLAR);
        EXPECT_GE(p.a, 0.0);
        EXPECT_LE(p.a, pi);
        EXPECT_NEAR(p.b, c.dec_deg * degree, 1e-15);
        EXPECT_EQ(p.stime, 0.5);
        // Second method for the hour angle: the altitude of the result, by spherical
        // trigonometry, must carry the wanted airmass.
        double lat = siteLatitude_deg * degree;
        double sinAlt = sin(lat) * sin(p.b) + cos(lat) * cos(p.b) * cos(p.a);
        double rs = 552.5 * sinAlt;
        EXPECT_NEAR((sqrt(rs * rs + 1106) - rs) / c.airmass, 1, 2e-6) << c.dec_deg;
    }
}

// The airmass is taken in single precision: 1 + 1e-8 is 1 there, and asks for the
// zenith as well (in double it would lie some 30 arc seconds off).
TEST_F(CoordAirmassTest, PredictionAsksForTheZenithAtAnAirmassOfOneOrLess)
{
    coordSysInit(0, 0);
    const double airmasses[] = {1, 0.5, -3, 1 + 1e-8};
    for (double airmass : airmasses) {
        COORD p = hourAngleRecord(2, 0, 0);
        ASSERT_EQ(coordMassPredict(&p, airmass), 0) << airmass;
        EXPECT_EQ(p.a, 0.0) << airmass;
    }
}

TEST_F(CoordAirmassTest, PredictionKeepsTheRecordsFrameAndForms)
{
    // Right-ascension frame: the new right ascension is stime minus the hour angle.
    COORD ra;
    coordSetRaDec(&ra, 2, 0.2, 1);
    COORD expected = hourAngleRecord(0, 0.2, 1);
    ASSERT_EQ(coordMassPredict(&expected, 1.7), 0);
    ASSERT_EQ(coordMassPredict(&ra, 1.7), 0);
    EXPECT_EQ(ra.flag, COORD_RIGHTA | COORD_POLAR);
    EXPECT_NEAR(remainder(ra.a - (1 - expected.a), twoPi), 0, 1e-15);
    EXPECT_NEAR(ra.b, 0.2, 1e-15);

    // Both forms held: they must agree with each other afterwards.
    COORD both = hourAngleRecord(-0.5, 0.3, 1);
    coordConv(&both, -4);
    ASSERT_EQ(coordMassPredict(&both, 2.5), 0);
    ASSERT_EQ(both.flag, COORD_HOURANGLE | COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED);
    EXPECT_NEAR(both.x, cos(both.b) * cos(both.a), 1e-15);
    EXPECT_NEAR(both.y, cos(both.b) * sin(both.a), 1e-15);
    EXPECT_NEAR(both.z, sin(both.b), 1e-15);
}

// Nothing changes when no hour angle gives the airmass: a declination that never rises
// high enough, an airmass no altitude has, or a celestial pole.
TEST_F(CoordAirmassTest, PredictionFailsCleanly)
{
    struct Case {
        double dec, airmass;
        const char* what;
    };
    const Case cases[] = {
        {-70 * degree, 2, "never rises above -12 degrees"},
        {80 * degree, 1.01, "circumpolar, never near the zenith"},
        {0, 1106.5, "beyond the nadir's airmass"},
        {0, 1e6, "far beyond the nadir's airmass"},
        {0, notANumber, "not a number"},
        {0, infinity, "infinite"},
        {piOverTwo, 1.9, "north celestial pole"},
        {-piOverTwo, 1.9, "south celestial pole"},
    };
    for (const Case& c : cases) {
        COORD p = hourAngleRecord(0.25, c.dec, 3);
        coordConv(&p, -4);
        COORD before = p;
        EXPECT_EQ(coordMassPredict(&p, c.airmass), -1) << c.what;
        EXPECT_TRUE(sameBits(p, before)) << c.what;
    }
}

// 1106 is the airmass straight down: it is still an altitude, the nadir, which a
// declination of minus the colatitude reaches at lower culmination.
TEST_F(CoordAirmassTest, PredictionReachesTheNadir)
{
    coordSysInit(0, 0);
    COORD p = hourAngleRecord(0, 0, 0);
    ASSERT_EQ(coordMassPredict(&p, 1106), 0);
    EXPECT_NEAR(p.a, pi, 1e-7);
}

TEST_F(CoordAirmassTest, ZenAngleAgreesWithTheTextbookFormula)
{
    const double lat = siteLatitude_deg * degree;
    struct Case {
        double ha, dec_deg;
    };
    const Case cases[] = {{1, 10},   {-1, 10}, {2.5, -30}, {-0.3, 60},
                          {0.3, 60}, {3, 80},  {-2, 45},   {0.05, -10}};
    for (const Case& c : cases) {
        COORD p = hourAngleRecord(c.ha, c.dec_deg * degree, 0);
        COORD before = p;
        double q = coordZenAngle(&p);
        EXPECT_TRUE(sameBits(p, before));
        EXPECT_GE(q, 0.0);
        EXPECT_LE(q, twoPi);
        EXPECT_LT(circleGap(q, textbookParallacticAngle(c.ha, c.dec_deg * degree, lat)), 1e-9)
            << c.ha << " " << c.dec_deg;
    }
}

// On the meridian the angle is 0 south of the zenith (pole and zenith on the same
// side) and pi between the zenith and the pole.
TEST_F(CoordAirmassTest, ZenAngleOnTheMeridian)
{
    COORD south = hourAngleRecord(0, 0, 0);
    EXPECT_LT(circleGap(coordZenAngle(&south), 0), 1e-7);
    COORD betweenZenithAndPole = hourAngleRecord(0, 60 * degree, 0);
    EXPECT_NEAR(coordZenAngle(&betweenZenithAndPole), pi, 1e-7);
    COORD belowThePole = hourAngleRecord(pi, 60 * degree, 0);
    EXPECT_LT(circleGap(coordZenAngle(&belowThePole), 0), 1e-7);
}

TEST_F(CoordAirmassTest, ZenAngleUsesTheAzimuthNearTheZenith)
{
    const double edge = twoPi * 0.24861111111111112;  // 89.5 degrees
    struct Case {
        double az, expected;
    };
    const Case cases[] = {{0.3, 0.3 + pi}, {4, 4 + pi - twoPi}, {pi, twoPi}, {0, pi}};
    for (const Case& c : cases) {
        COORD p = horizonRecord(c.az, edge);
        // The azimuth is read back after two rotations, so it carries their rounding.
        EXPECT_LT(circleGap(coordZenAngle(&p), c.expected), 1e-14) << c.az;
    }
}

// A celestial pole and the nadir have no parallactic angle; the routine gives the limit
// along the meridian toward the zenith at a pole (pi at the north pole, 0 at the south
// pole, which the formula approaches just off the pole) and 0 at the nadir.
TEST_F(CoordAirmassTest, ZenAngleAtThePolesAndTheNadir)
{
    COORD nearNorth = hourAngleRecord(0, piOverTwo - 1e-6, 0);
    COORD nearSouth = hourAngleRecord(0, -piOverTwo + 1e-6, 0);
    EXPECT_NEAR(coordZenAngle(&nearNorth), pi, 1e-4);
    EXPECT_NEAR(coordZenAngle(&nearSouth), 0, 1e-4);
    const double hourAngles[] = {0, 1, -2, 3};
    for (double ha : hourAngles) {
        COORD north = hourAngleRecord(ha, piOverTwo, 0);
        EXPECT_EQ(coordZenAngle(&north), pi) << ha;
        COORD south = hourAngleRecord(ha, -piOverTwo, 0);
        EXPECT_EQ(coordZenAngle(&south), 0.0) << ha;
    }
    const double azimuths[] = {0, 1, 4};
    for (double az : azimuths) {
        COORD nadir = horizonRecord(az, -piOverTwo);
        EXPECT_EQ(coordZenAngle(&nadir), 0.0) << az;
    }
}

TEST_F(CoordAirmassTest, TimeAdvanceFoldsTheSiderealTimeTurnByTurn)
{
    // One turn off while above 2 pi, one on while below 0: whole turns land on 2 pi
    // from above and on +0 from below, and each step rounds as the loops do.
    struct Case {
        double stime, expected;
    };
    const Case cases[] = {{5 * twoPi, twoPi}, {-5 * twoPi, 0}, {twoPi, twoPi}, {-twoPi, 0}};
    COORD rate = hourAngleRecord(0, 0, 0);
    for (const Case& c : cases) {
        COORD p = hourAngleRecord(0.3, 0.2, c.stime);
        COORD result;
        coordTimeAdv(&p, 0, &rate, &result);
        EXPECT_EQ(result.stime, c.expected) << c.stime;
        EXPECT_FALSE(std::signbit(result.stime)) << c.stime;
    }
    const double starts[] = {15.263118249171477, -40.5, 3.0};
    const double intervals[] = {89.860240578528845, 1000.25, -777.125};
    for (double start : starts) {
        for (double interval : intervals) {
            double byLoops = start + interval * meanSiderealRate;
            while (byLoops > twoPi)
                byLoops -= twoPi;
            while (byLoops < 0)
                byLoops += twoPi;
            COORD p = hourAngleRecord(0.3, 0.2, start);
            COORD result;
            coordTimeAdv(&p, interval, &rate, &result);
            EXPECT_EQ(result.stime, byLoops) << start << " " << interval;
        }
    }
}

TEST_F(CoordAirmassTest, TimeAdvanceOfNothingKeepsThePlace)
{
    struct Case {
        double stime, expectedStime;
    };
    const Case cases[] = {{1, 1}, {-0.5, twoPi - 0.5}, {twoPi, twoPi}, {twoPi + 0.25, 0.25}};
    for (const Case& c : cases) {
        COORD p;
        coordSetRaDec(&p, 1.2, 0.4, c.stime);
        COORD rate = hourAngleRecord(0.01, 0.02, 0);
        COORD result;
        EXPECT_EQ(coordTimeAdv(&p, 0, &rate, &result), 0);
        EXPECT_NEAR(result.stime, c.expectedStime, 1e-15) << c.stime;
        EXPECT_EQ(result.flag & (COORD_FRAME_MASK | COORD_POLAR), COORD_RIGHTA | COORD_POLAR);
        EXPECT_NEAR(remainder(result.a - 1.2, twoPi), 0, 1e-14) << c.stime;
        EXPECT_NEAR(result.b, 0.4, 1e-15) << c.stime;
    }
}

TEST_F(CoordAirmassTest, TimeAdvanceMovesAtAPolarRate)
{
    COORD p;
    coordSetRaDec(&p, 1, 0.2, 1);
    COORD rate;
    coordSetRaDec(&rate, 0.1, 0.01, 0);
    COORD result;
    coordTimeAdv(&p, 0.5, &rate, &result);
    EXPECT_EQ(result.flag, COORD_RIGHTA | COORD_POLAR);
    EXPECT_NEAR(result.a, 1.05, 1e-15);
    EXPECT_NEAR(result.b, 0.205, 1e-15);
    EXPECT_NEAR(result.stime, 1 + 0.5 * 1.00273790935, 1e-15);
    EXPECT_EQ(p.flag, COORD_RIGHTA | COORD_POLAR);
    EXPECT_EQ(p.a, 1.0);
}

// A cartesian rate moves the vector; the polar pair is then rebuilt from it.
TEST_F(CoordAirmassTest, TimeAdvanceMovesAtACartesianRate)
{
    COORD p;
    coordSetRaDec(&p, 0, 0, 1);  // unit vector (1, 0, 0)
    COORD rate = cartesianRecord(COORD_RIGHTA, 0, 0.5, 0.25, 0);
    COORD result;
    coordTimeAdv(&p, 2, &rate, &result);
    // (1, 1, 0.5) has right ascension pi/4 and declination atan(0.5 / sqrt 2).
    EXPECT_EQ(result.flag, COORD_RIGHTA | COORD_POLAR | COORD_CARTESIAN);
    EXPECT_NEAR(result.a, pi / 4, 1e-15);
    EXPECT_NEAR(result.b, atan(0.5 / sqrt(2.0)), 1e-15);
    EXPECT_NEAR(result.x, 1, 1e-15);
    EXPECT_NEAR(result.y, 1, 1e-15);
    EXPECT_NEAR(result.z, 0.5, 1e-15);
}

// Written over its own input, the result is finally converted to its own (advanced)
// flag word, so it stays in the rate's frame and form.
TEST_F(CoordAirmassTest, TimeAdvanceInPlaceStaysInTheRatesFrame)
{
    COORD rate = cartesianRecord(COORD_RIGHTA, 0.01, 0.01, 0.01, 0);

    COORD apart = hourAngleRecord(0.5, 0.1, 2);
    COORD result;
    coordTimeAdv(&apart, 1, &rate, &result);
    EXPECT_EQ(result.flag, COORD_HOURANGLE | COORD_POLAR | COORD_CARTESIAN);

    COORD same = hourAngleRecord(0.5, 0.1, 2);
    coordTimeAdv(&same, 1, &rate, &same);
    EXPECT_EQ(same.flag, COORD_RIGHTA | COORD_CARTESIAN);
}

// However long the interval, the sidereal time is folded at once into [0, 2 pi].
TEST_F(CoordAirmassTest, TimeAdvanceFoldsAnyIntervalQuickly)
{
    const double intervals[] = {1e6, -1e9, 1e300, -1e300};
    for (double interval : intervals) {
        COORD p;
        coordSetRaDec(&p, 1, 0.2, 1);
        COORD rate;
        coordSetRaDec(&rate, 0, 0, 0);
        COORD result;
        coordTimeAdv(&p, interval, &rate, &result);
        EXPECT_GE(result.stime, 0.0) << interval;
        EXPECT_LE(result.stime, twoPi) << interval;
    }
}
