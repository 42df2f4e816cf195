// coord_collim_test.cpp -- tangent-plane offsets: coordCollim, coordUnCollim and
// coordXYDiff, each against the others and against spherical trigonometry.
#include <math.h>

#include <cstring>

#include "coord.h"
#include "coordRecords.h"
#include "radians.h"

#include <gtest/gtest.h>

namespace {

using coordRecords::sameBits;
using coordRecords::polarRecord;
using coordRecords::cartesianRecord;

// The place at standard coordinates (eta, chi) from a centre, as a second method: it
// lies at distance atan(sqrt(eta^2 + chi^2)) from the centre, in the direction that
// makes the angle atan2(eta, chi) with the circle of increasing b.
void placeAtOffset(double a0, double b0, double eta, double chi, double* pA, double* pB)
{
    double rho = atan(sqrt(eta * eta + chi * chi));
    double theta = atan2(eta, chi);
    *pB = asin(sin(b0) * cos(rho) + cos(b0) * sin(rho) * cos(theta));
    *pA = a0 + atan2(sin(theta) * sin(rho), cos(b0) * cos(rho) - sin(b0) * sin(rho) * cos(theta));
}

struct Offset {
    double a, b, eta, chi;
};

// Centres over a range of heights in their frame, offsets of both signs and sizes.
const Offset offsets[] = {
    {0.8, 0.8, 0.03, -0.02}, {0.8, 0.8, -0.03, 0.02}, {2.0, 0, 0.01, 0.01},
    {5.5, -0.6, 0.2, -0.1},  {1.0, 1.2, 0.05, 0.05},  {3.0, -1.3, -0.02, 0.04},
    {0.3, 0.1, 0.3, 0.25},   {4.0, 0.5, -1e-6, 2e-6},
};

}  // namespace

TEST(CoordCollim, MovesTheCentreToTheOffsetPlace)
{
    for (const Offset& o : offsets) {
        COORD centre = polarRecord(COORD_RIGHTA, o.a, o.b, 1);
        double a, b;
        placeAtOffset(o.a, o.b, o.eta, o.chi, &a, &b);
        EXPECT_EQ(coordCollim(&centre, o.eta, o.chi, nullptr), 0);
        EXPECT_NEAR(remainder(centre.a - a, twoPi), 0, 1e-14) << o.a << " " << o.b;
        EXPECT_NEAR(centre.b, b, 1e-14) << o.a << " " << o.b;
        EXPECT_EQ(centre.flag, COORD_RIGHTA | COORD_POLAR);
        EXPECT_EQ(centre.stime, 1.0);
    }
}

TEST(CoordCollim, WorkedExample)
{
    COORD centre = polarRecord(COORD_HOURANGLE, 0.8, 0.8, 0);
    COORD diff;
    coordCollim(&centre, 0.03, -0.02, &diff);
    EXPECT_NEAR(centre.a, 0.842, 5e-4);
    EXPECT_NEAR(centre.b, 0.780, 5e-4);
    EXPECT_EQ(diff.flag, COORD_HOURANGLE | COORD_POLAR);
    EXPECT_NEAR(diff.a, 0.8 - centre.a, 1e-16);
    EXPECT_NEAR(diff.b, 0.8 - centre.b, 1e-16);

    COORD moved = centre;
    COORD back;
    coordUnCollim(&moved, 0.03, -0.02, &back);
    EXPECT_NEAR(moved.a, 0.8, 1e-9);
    EXPECT_NEAR(moved.b, 0.8, 1e-9);

    COORD original = polarRecord(COORD_HOURANGLE, 0.8, 0.8, 0);
    double eta, chi;
    coordXYDiff(&original, &centre, &eta, &chi);
    EXPECT_NEAR(eta, 0.03, 1e-9);
    EXPECT_NEAR(chi, -0.02, 1e-9);
}

// Along the circle of constant a the offset is the tangent of the angle moved.
TEST(CoordCollim, WithEtaZeroMovesAlongB)
{
    COORD centre = polarRecord(COORD_RIGHTA, 1.5, 0.4, 0);
    coordCollim(&centre, 0, 0.1, nullptr);
    EXPECT_EQ(centre.a, 1.5);
    EXPECT_NEAR(centre.b, 0.4 + atan(0.1), 1e-15);
}

// The first angle is folded once only: a small value moved to smaller a goes negative.
TEST(CoordCollim, FoldsTheFirstAngleOnceOnly)
{
    COORD centre = polarRecord(COORD_RIGHTA, 0.01, 0.2, 0);
    coordCollim(&centre, -0.05, 0, nullptr);
    EXPECT_NEAR(centre.a, 0.01 - atan2(0.05, cos(0.2)), 1e-15);
    EXPECT_NEAR(centre.a, -0.041, 5e-4);

    COORD high = polarRecord(COORD_RIGHTA, twoPi - 0.01, 0.2, 0);
    coordCollim(&high, 0.05, 0, nullptr);
    EXPECT_NEAR(high.a, -0.01 + atan2(0.05, cos(0.2)), 1e-15);
}

// A moved record has only its polar pair; a later cartesian request rebuilds the
// vector from the new angles.
TEST(CoordCollim, DropsTheStaleVector)
{
    COORD centre = polarRecord(COORD_HOURANGLE, 0.5, 0.3, 0);
    coordConv(&centre, -4);
    coordCollim(&centre, 0.1, 0.1, nullptr);
    EXPECT_EQ(centre.flag, COORD_HOURANGLE | COORD_POLAR);
    coordConv(&centre, -2);
    EXPECT_NEAR(centre.x, cos(centre.b) * cos(centre.a), 1e-15);
    EXPECT_NEAR(centre.z, sin(centre.b), 1e-15);

    COORD pos = polarRecord(COORD_HOURANGLE, 0.5, 0.3, 0);
    coordConv(&pos, -4);
    coordUnCollim(&pos, 0.1, 0.1, nullptr);
    EXPECT_EQ(pos.flag, COORD_HOURANGLE | COORD_POLAR);
}

// A centre given as a vector gains its polar pair in place, frame kept.
TEST(CoordCollim, GivesAVectorRecordItsPolarPair)
{
    COORD centre = cartesianRecord(COORD_AZ_ALT, 0, 2, 0, 0);
    coordCollim(&centre, 0.01, 0, nullptr);
    EXPECT_EQ(centre.flag, COORD_AZ_ALT | COORD_POLAR);
    EXPECT_NEAR(centre.a, pi / 2 + 0.01 - 0, 1e-4);
}

// coordCollim then coordXYDiff gives back the offsets; coordCollim then coordUnCollim
// gives back the centre; both write the same difference, centre minus offset place.
TEST(CoordCollim, IsUndoneByXYDiffAndUnCollim)
{
    for (const Offset& o : offsets) {
        COORD centre = polarRecord(COORD_HOURANGLE, o.a, o.b, 2.5);
        COORD moved = centre;
        COORD collimDiff;
        coordCollim(&moved, o.eta, o.chi, &collimDiff);

        double eta, chi;
        COORD before = centre;
        coordXYDiff(&before, &moved, &eta, &chi);
        EXPECT_NEAR(eta, o.eta, 1e-12) << o.a << " " << o.b;
        EXPECT_NEAR(chi, o.chi, 1e-12) << o.a << " " << o.b;

        COORD back = moved;
        COORD unCollimDiff;
        coordUnCollim(&back, o.eta, o.chi, &unCollimDiff);
        EXPECT_NEAR(remainder(back.a - o.a, twoPi), 0, 1e-11) << o.a << " " << o.b;
        EXPECT_NEAR(back.b, o.b, 1e-11) << o.a << " " << o.b;

        EXPECT_EQ(unCollimDiff.flag, COORD_HOURANGLE | COORD_POLAR);
        EXPECT_EQ(unCollimDiff.stime, 2.5);
        EXPECT_NEAR(remainder(unCollimDiff.a - collimDiff.a, twoPi), 0, 1e-11) << o.a << " " << o.b;
        EXPECT_NEAR(unCollimDiff.b, collimDiff.b, 1e-11) << o.a << " " << o.b;
        EXPECT_GE(unCollimDiff.a, -pi);
        EXPECT_LE(unCollimDiff.a, pi);
    }
}

// With no offset along a the position is simply lowered by yRads itself, and this path
// never fails, even at the pole.
TEST(CoordUnCollim, FoldsTheDifferenceIntoHalfTurns)
{
    // A position just below a full turn whose centre lies past it: the centre's a is
    // folded once to about 0.041, and the difference, after minus before, comes back
    // as the small positive step (about 0.05098), not as a turn less.
    COORD pos = polarRecord(COORD_HOURANGLE, twoPi - 0.01, 0.2, 0);
    COORD diff;
    coordUnCollim(&pos, -0.05, 0.0, &diff);
    EXPECT_NEAR(pos.a, 0.040975, 1e-5);
    EXPECT_NEAR(diff.a, 0.050975, 1e-5);
    EXPECT_GE(diff.a, -pi);
    EXPECT_LE(diff.a, pi);
}

TEST(CoordUnCollim, WithXZeroLowersBByYItself)
{
    COORD pos = polarRecord(COORD_RIGHTA, 2, 0.5, 1);
    COORD diff;
    coordUnCollim(&pos, 0, 0.1, &diff);
    EXPECT_EQ(pos.a, 2.0);
    EXPECT_EQ(pos.b, 0.5 - 0.1);
    EXPECT_EQ(diff.flag, COORD_RIGHTA | COORD_POLAR);
    EXPECT_EQ(diff.a, 0.0);
    EXPECT_NEAR(diff.b, -0.1, 1e-16);

    COORD pole = polarRecord(COORD_RIGHTA, 2, piOverTwo, 1);
    coordUnCollim(&pole, 0, -0.3, nullptr);
    EXPECT_EQ(pole.b, piOverTwo + 0.3);
}

// Too near the pole of its frame for the offset: the position stays, and the
// difference is an hour-angle polar record of zeros at the position's sidereal time.
TEST(CoordUnCollim, FailsNearThePoleAndSaysSoInTheDifference)
{
    struct Case {
        double poleDistance, xRads, yRads;
        const char* what;
    };
    const Case cases[] = {
        {0.1, 0.2, 0, "offset along a beyond the polar distance"},
        {0.1, -0.2, 0.05, "the same, westward"},
        {0.1, 0.05, -0.2, "centre beyond the pole"},
        // Far south the circle of constant b is smaller than the offset asks for:
        // sin(atan 2.4) = 0.92 exceeds sin 2.5 = 0.60.
        {2.5, 2.4, 0, "no change in a gives the offset"},
    };
    for (const Case& c : cases) {
        COORD pos = polarRecord(COORD_RIGHTA, 1, piOverTwo - c.poleDistance, 4);
        COORD before = pos;
        COORD diff = polarRecord(COORD_RIGHTA, 7, 7, 7);
        EXPECT_EQ(coordUnCollim(&pos, c.xRads, c.yRads, &diff), 0) << c.what;
        EXPECT_TRUE(sameBits(pos, before)) << c.what;
        EXPECT_EQ(diff.flag, COORD_HOURANGLE | COORD_POLAR) << c.what;
        EXPECT_EQ(diff.a, 0.0) << c.what;
        EXPECT_EQ(diff.b, 0.0) << c.what;
        EXPECT_EQ(diff.stime, 4.0) << c.what;
        EXPECT_EQ(coordUnCollim(&pos, c.xRads, c.yRads, nullptr), 0) << c.what;
        EXPECT_TRUE(sameBits(pos, before)) << c.what;
    }
}

// Offsets so small that their squares vanish leave no defined change in a; that is a
// failure, not a not-a-number in the record.
TEST(CoordUnCollim, TreatsVanishingOffsetsAsNoSolution)
{
    COORD pos = polarRecord(COORD_HOURANGLE, 1, 0.3, 0);
    COORD before = pos;
    COORD diff;
    coordUnCollim(&pos, 1e-200, 0, &diff);
    EXPECT_TRUE(sameBits(pos, before));
    EXPECT_EQ(diff.a, 0.0);
}

TEST(CoordXYDiff, GivesTheStandardCoordinates)
{
    COORD centre = polarRecord(COORD_RIGHTA, 1, 0.4, 0);
    COORD same = centre;
    double eta = 7, chi = 7;
    EXPECT_EQ(coordXYDiff(&centre, &same, &eta, &chi), 0);
    EXPECT_EQ(eta, 0.0);
    EXPECT_NEAR(chi, 0, 1e-16);

    COORD onEquator = polarRecord(COORD_RIGHTA, 1, 0, 0);
    COORD star = polarRecord(COORD_RIGHTA, 1.01, 0, 0);
    coordXYDiff(&onEquator, &star, &eta, &chi);
    EXPECT_NEAR(eta, tan(0.01), 1e-16);
    EXPECT_EQ(chi, 0.0);

    COORD above = polarRecord(COORD_RIGHTA, 1, 0.3, 0);
    coordXYDiff(&onEquator, &above, &eta, &chi);
    EXPECT_NEAR(eta, 0, 1e-16);
    EXPECT_NEAR(chi, tan(0.3), 1e-15);
}

// A star 90 degrees or more from the centre has no place in the tangent plane. Beyond
// 90 degrees the formula gives the place of the star's antipode; at exactly 90 degrees
// (the cosine of the distance is then 0) a huge but finite offset in the star's
// direction.
TEST(CoordXYDiff, StaysFiniteForStarsFarFromTheCentre)
{
    COORD centre = polarRecord(COORD_RIGHTA, 0, 0.6, 0);
    COORD overThePole = polarRecord(COORD_RIGHTA, pi, piOverTwo - 0.6, 0);  // cosine exactly 0
    double eta, chi;
    coordXYDiff(&centre, &overThePole, &eta, &chi);
    EXPECT_TRUE(isfinite(eta));
    EXPECT_TRUE(isfinite(chi));
    EXPECT_GT(chi, 1e300);  // straight up in b, across the pole

    COORD far = polarRecord(COORD_RIGHTA, 2.5, -0.4, 0);
    COORD antipode = polarRecord(COORD_RIGHTA, 2.5 - pi, 0.4, 0);
    double etaFar, chiFar, etaAnti, chiAnti;
    coordXYDiff(&centre, &far, &etaFar, &chiFar);
    coordXYDiff(&centre, &antipode, &etaAnti, &chiAnti);
    EXPECT_NEAR(etaFar, etaAnti, 1e-12);
    EXPECT_NEAR(chiFar, chiAnti, 1e-12);
}
