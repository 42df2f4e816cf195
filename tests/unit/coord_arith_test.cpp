// coord_arith_test.cpp -- differences, sums, scaling, equality, dot product, angular
// separation and the diagnostic dump of records.
#include <math.h>

#include <cstring>
#include <limits>
#include <string>

#include "coord.h"
#include "coordRecords.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using coordRecords::polarRecord;
using coordRecords::cartesianRecord;
using coordRecords::hour;

const int representationBits = COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED;
const double tolerance = 4.84813681109536e-9;  // a thousandth of a second of arc

// Angular distance by the haversine formula, a second method for coordSeparation.
double haversineDistance(double a1, double b1, double a2, double b2)
{
    double sb = sin((b2 - b1) / 2), sa = sin((a2 - a1) / 2);
    return 2 * asin(sqrt(sb * sb + cos(b1) * cos(b2) * sa * sa));
}

std::string dumpOf(COORD c)
{
    testing::internal::CaptureStdout();
    coordDump(&c);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(CoordDiffPolar, SubtractsAnglesWithoutFolding)
{
    COORD one = polarRecord(COORD_RIGHTA, 23 * hour, 0.5, 2);
    one.flag |= COORD_CARTESIAN | COORD_NORMALIZED;
    COORD two = polarRecord(COORD_RIGHTA, 1 * hour, 0.2, 3);
    COORD diff;
    EXPECT_EQ(coordDiffPolar(&one, &two, &diff), 0);
    EXPECT_NEAR(diff.a, 22 * hour, 1e-15);
    EXPECT_NEAR(diff.b, 0.3, 1e-15);
    EXPECT_EQ(diff.flag, COORD_RIGHTA | COORD_POLAR);
    EXPECT_EQ(diff.stime, 2.0);
    coordDiffPolar(&two, &one, &diff);
    EXPECT_NEAR(diff.a, -22 * hour, 1e-15);
    EXPECT_EQ(diff.stime, 3.0);
}

// A cartesian operand gains its polar pair in place before the angles are added.
TEST(CoordAdd, AddsAnglesWhenTheSecondOperandIsPolar)
{
    COORD one = cartesianRecord(COORD_HOURANGLE, 0, 2, 0, 1);
    COORD offset = polarRecord(COORD_HOURANGLE, 0.1, 0.2, 0);
    COORD sum;
    EXPECT_EQ(coordAdd(&one, &offset, &sum), 0);
    EXPECT_EQ(one.flag, COORD_HOURANGLE | COORD_POLAR | COORD_CARTESIAN);
    EXPECT_NEAR(sum.a, pi / 2 + 0.1, 1e-15);
    EXPECT_NEAR(sum.b, 0.2, 1e-15);
    EXPECT_EQ(sum.flag, COORD_HOURANGLE | COORD_POLAR);
    EXPECT_EQ(sum.stime, 1.0);
}

TEST(CoordAdd, AddsVectorsWhenTheSecondOperandIsCartesian)
{
    COORD one = polarRecord(COORD_RIGHTA, 0, 0, 1);  // gains the unit vector (1, 0, 0)
    COORD two = cartesianRecord(COORD_RIGHTA, 0.5, -1, 2, 0);
    COORD sum;
    EXPECT_EQ(coordAdd(&one, &two, &sum), 0);
    EXPECT_EQ(sum.flag, COORD_RIGHTA | COORD_CARTESIAN);
    EXPECT_NEAR(sum.x, 1.5, 1e-15);
    EXPECT_NEAR(sum.y, -1, 1e-15);
    EXPECT_NEAR(sum.z, 2, 1e-15);
    EXPECT_EQ(one.flag, COORD_RIGHTA | representationBits);
}

TEST(CoordDiffCart, OfAUnitVectorWithItselfIsAZeroVector)
{
    COORD one = polarRecord(COORD_HOURANGLE, 0.7, 0.3, 0);
    coordConv(&one, -4);
    COORD diff;
    EXPECT_EQ(coordDiffCart(&one, &one, &diff), 0);
    EXPECT_EQ(diff.flag, COORD_HOURANGLE | COORD_CARTESIAN);
    EXPECT_EQ(diff.x, 0.0);
    EXPECT_EQ(diff.y, 0.0);
    EXPECT_EQ(diff.z, 0.0);
}

// The result may be either operand: every component is read before it is written.
TEST(CoordArithmetic, MayWriteTheResultOverAnOperand)
{
    COORD one = cartesianRecord(COORD_RIGHTA, 1, 2, 3, 0.5);
    COORD two = cartesianRecord(COORD_RIGHTA, 0.5, 0.25, 4, 1.5);
    coordDiffCart(&one, &two, &two);
    EXPECT_EQ(two.x, 0.5);
    EXPECT_EQ(two.y, 1.75);
    EXPECT_EQ(two.z, -1.0);
    EXPECT_EQ(two.stime, 0.5);

    COORD p = polarRecord(COORD_AZ_ALT, 1, 0.5, 0);
    COORD q = polarRecord(COORD_AZ_ALT, 0.25, 0.125, 0);
    coordAddPolar(&p, &q, &p);
    EXPECT_EQ(p.a, 1.25);
    EXPECT_EQ(p.b, 0.625);
}

TEST(CoordMultScalar, ScalesAnglesOrVectorAndDropsTheStaleForm)
{
    COORD both = polarRecord(COORD_RIGHTA, 0.5, 0.25, 1);
    coordConv(&both, -4);
    COORD doubled;
    EXPECT_EQ(coordMultScalar(&both, 2, &doubled), 0);
    EXPECT_EQ(doubled.a, 1.0);
    EXPECT_EQ(doubled.b, 0.5);
    EXPECT_EQ(doubled.flag & representationBits, COORD_POLAR);
    EXPECT_EQ(doubled.flag & COORD_FRAME_MASK, COORD_RIGHTA);

    COORD unit = cartesianRecord(COORD_AZ_ALT, 0.6, 0, 0.8, 0);
    unit.flag |= COORD_NORMALIZED;
    COORD scaled;
    coordMultScalar(&unit, 3, &scaled);
    EXPECT_NEAR(scaled.x, 1.8, 1e-15);
    EXPECT_NEAR(scaled.z, 2.4, 1e-15);
    EXPECT_EQ(scaled.flag, COORD_AZ_ALT | COORD_CARTESIAN);

    COORD neither = polarRecord(COORD_HOURANGLE, 0.5, 0.25, 1);
    neither.flag = COORD_HOURANGLE;
    COORD copy;
    coordMultScalar(&neither, 3, &copy);
    EXPECT_EQ(copy.a, 0.5);
    EXPECT_EQ(copy.flag, COORD_HOURANGLE);
}

TEST(CoordDivideScalar, ScalesByTheReciprocal)
{
    COORD rate = polarRecord(COORD_HOURANGLE, 1, -2, 0);
    COORD result;
    EXPECT_EQ(coordDivideScalar(&rate, 4, &result), 0);
    EXPECT_EQ(result.a, 0.25);
    EXPECT_EQ(result.b, -0.5);
    coordDivideScalar(&rate, 0, &result);  // an infinite factor, not an error
    EXPECT_EQ(result.a, std::numeric_limits<double>::infinity());
}

TEST(CoordIsEqual, ComparesWithinAThousandthOfAnArcSecond)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD r = polarRecord(COORD_RIGHTA, 1 * hour, 0.3, 3 * hour);
    COORD inHourAngle = r;
    coordConv(&inHourAngle, 9);
    EXPECT_EQ(coordIsEqual(&r, &inHourAngle), 1);
    EXPECT_EQ(coordIsEqual(&inHourAngle, &r), 1);
    EXPECT_EQ(r.flag, COORD_RIGHTA | COORD_POLAR);
    EXPECT_EQ(inHourAngle.flag, COORD_HOURANGLE | COORD_POLAR);

    COORD nearby = r;
    nearby.b += 0.9 * tolerance;
    EXPECT_EQ(coordIsEqual(&r, &nearby), 1);
    nearby.b = r.b + 1.1 * tolerance;
    EXPECT_EQ(coordIsEqual(&r, &nearby), 0);

    COORD later = r;
    later.stime += 1.1 * tolerance;
    EXPECT_EQ(coordIsEqual(&r, &later), 0);
    later.stime = r.stime + 0.9 * tolerance;
    EXPECT_EQ(coordIsEqual(&r, &later), 1);
}

TEST(CoordIsEqual, HandlesItselfNullAndUnfoldedAngles)
{
    COORD r = cartesianRecord(COORD_HOURANGLE, 1, 0, 0, 0);
    EXPECT_EQ(coordIsEqual(&r, &r), 1);
    EXPECT_EQ(r.flag, COORD_HOURANGLE | COORD_CARTESIAN);
    EXPECT_EQ(coordIsEqual(&r, nullptr), 0);
    EXPECT_EQ(coordIsEqual(nullptr, &r), 0);

    COORD north = polarRecord(COORD_AZ_ALT, 0, 0.5, 0);
    COORD almostNorth = polarRecord(COORD_AZ_ALT, twoPi - 1e-12, 0.5, 0);
    EXPECT_EQ(coordIsEqual(&north, &almostNorth), 0);

    // Vectors compare component by component when the first has no polar pair.
    COORD v = cartesianRecord(COORD_HOURANGLE, 1, 0, 0, 0);
    COORD w = polarRecord(COORD_HOURANGLE, 0, 0, 0);
    EXPECT_EQ(coordIsEqual(&v, &w), 1);
    w.a = 1e-6;
    EXPECT_EQ(coordIsEqual(&v, &w), 0);
}

TEST(CoordDotProduct, UsesTheVectorsAtTheirLength)
{
    COORD one = cartesianRecord(COORD_RIGHTA, 1, 2, 3, 0);
    COORD two = cartesianRecord(COORD_RIGHTA, -2, 0.5, 4, 0);
    EXPECT_EQ(coordDotProduct(&one, &two), 11.0);

    COORD polar = polarRecord(COORD_RIGHTA, pi / 2, 0, 0);  // gains the unit vector (0, 1, 0)
    EXPECT_NEAR(coordDotProduct(&one, &polar), 2, 1e-15);
    EXPECT_EQ(polar.flag, COORD_RIGHTA | representationBits);
}

TEST(CoordSeparation, MeasuresTheAngleBetweenTwoDirections)
{
    struct Case {
        double a1, b1, a2, b2;
    };
    const Case cases[] = {{0, 0, pi / 2, 0}, {0.3, 0.2, 0.31, 0.2}, {1, -0.5, 4, 0.7},
                          {2, 1.5, 5, 1.4},  {0.1, 0.1, 0.1, -1.2}, {0, 0, 0, 1e-7}};
    for (const Case& c : cases) {
        COORD one = polarRecord(COORD_HOURANGLE, c.a1, c.b1, 0);
        COORD two = polarRecord(COORD_HOURANGLE, c.a2, c.b2, 0);
        // The angle comes from the dot product, whose rounding (a few 1e-16) weighs
        // 1 / sin(angle) times as much in the angle.
        double expected = haversineDistance(c.a1, c.b1, c.a2, c.b2);
        EXPECT_NEAR(coordSeparation(&one, &two), expected, 2e-15 + 5e-16 / sin(expected))
            << c.a1 << "," << c.b1 << " to " << c.a2 << "," << c.b2;
        EXPECT_EQ(one.flag, COORD_HOURANGLE | COORD_POLAR);
        EXPECT_EQ(two.flag, COORD_HOURANGLE | COORD_POLAR);
    }
}

// Rounding can carry the dot product of two unit vectors past +-1; identical
// directions must still give 0 and opposite ones pi, never a not-a-number.
TEST(CoordSeparation, GivesZeroAndPiAtTheEnds)
{
    const double angles[][2] = {{0.1, 0.2}, {0.7, 0.3},  {1.3, -0.9},
                                {2.9, 1.1}, {4.4, -0.1}, {5.9, 0.77}};
    for (const auto& ab : angles) {
        COORD one = polarRecord(COORD_RIGHTA, ab[0], ab[1], 0);
        COORD same = one;
        COORD opposite = polarRecord(COORD_RIGHTA, ab[0] + pi, -ab[1], 0);
        double zero = coordSeparation(&one, &same);
        double half = coordSeparation(&one, &opposite);
        // A dot product one unit in the last place short of 1 leaves sqrt(2^-52), the
        // resolution of the dot-product formula at the ends.
        EXPECT_LE(zero, 2.2e-8) << ab[0];
        EXPECT_GE(zero, 0.0) << ab[0];
        EXPECT_NEAR(half, pi, 2.2e-8) << ab[0];
    }
    COORD longVector = cartesianRecord(COORD_RIGHTA, 3, 4, 12, 0);
    COORD same = longVector;
    EXPECT_EQ(coordSeparation(&longVector, &same), 0.0);
    COORD reversed = cartesianRecord(COORD_RIGHTA, -3, -4, -12, 0);
    EXPECT_EQ(coordSeparation(&longVector, &reversed), pi);
}

TEST(CoordDump, PrintsTheRecordInItsFixedLayout)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD* fresh = coordNew();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(dumpOf(*fresh),
              "flag=0x9 (HOURANGLE|POLAR), stime=0.000000\n"
              "polar    (  0.000000,  0.000000)\n");
    coordFree(fresh);

    COORD r = polarRecord(COORD_RIGHTA, 1 * hour, 0.3, 3 * hour);
    coordConv(&r, 28);
    EXPECT_EQ(dumpOf(r),
              "flag=0x1f (RIGHTA|POLAR|CARTESIAN|NORMALIZED), stime=3.000000\n"
              "polar    (  1.000000, 17.188734)\n"
              "cartesian (0.922784,0.247259,0.295520)\n"
              "\n");

    // In the horizon frame the first angle is in degrees.
    COORD h = polarRecord(COORD_AZ_ALT, pi, -pi / 4, 12 * hour);
    EXPECT_EQ(dumpOf(h),
              "flag=0x1 (AZ_ALT|POLAR), stime=12.000000\n"
              "polar    (180.000000,-45.000000)\n");

    COORD v = cartesianRecord(COORD_HOURANGLE, 3, -4, 0.5, 0);
    EXPECT_EQ(dumpOf(v),
              "flag=0xa (HOURANGLE|CARTESIAN), stime=0.000000\n"
              "cartesian (3.000000,-4.000000,0.500000)\n"
              "\n");

    COORD bare = polarRecord(COORD_AZ_ALT, 0, 0, 0);
    bare.flag = COORD_AZ_ALT;
    EXPECT_EQ(dumpOf(bare), "flag=0x0 (AZ_ALT), stime=0.000000\n");
}

// A damaged record holding a not-a-number is shown as such in words, never as "nan".
TEST(CoordDump, ShowsANotANumberAsInvalid)
{
    COORD r = polarRecord(COORD_RIGHTA, std::numeric_limits<double>::quiet_NaN(), 0, 0);
    r.flag |= COORD_CARTESIAN;
    r.x = r.y = r.z = std::numeric_limits<double>::quiet_NaN();
    std::string text = dumpOf(r);
    EXPECT_EQ(text,
              "flag=0x1b (RIGHTA|POLAR|CARTESIAN), stime=0.000000\n"
              "polar    (   invalid,  0.000000)\n"
              "cartesian (invalid,invalid,invalid)\n"
              "\n");
    EXPECT_EQ(text.find("nan"), std::string::npos);
}
