// coord_conv_test.cpp -- coordConv: frames, representations, the flag-word rules, and
// round trips through every frame and representation pair checked against spherical
// trigonometry.
#include <math.h>

#include <cstring>

#include "coord.h"
#include "coordRecords.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using coordRecords::sameBits;
using coordRecords::cartesianRecord;
using coordRecords::hour;

// One direction in all three frames, worked out with the spherical triangle of pole,
// zenith and target rather than with the engine's rotations.
struct Place {
    double a[3], b[3];  // polar pair per frame: horizon, hour angle, right ascension
    double v[3][3];     // unit vector per frame
};

const int frames[3] = {COORD_AZ_ALT, COORD_HOURANGLE, COORD_RIGHTA};

Place placeOf(double latitude, double ra, double dec, double stime)
{
    Place p;
    double ha = remainder(stime - ra, twoPi);
    double sinAlt = sin(latitude) * sin(dec) + cos(latitude) * cos(dec) * cos(ha);
    double alt = asin(sinAlt);
    double az =
        atan2(-cos(dec) * sin(ha), sin(dec) * cos(latitude) - cos(dec) * cos(ha) * sin(latitude));
    if (az < 0) {
        az += twoPi;
    }
    p.a[0] = az;
    p.b[0] = alt;
    p.a[1] = ha;
    p.b[1] = dec;
    p.a[2] = ra;
    p.b[2] = dec;
    for (int f = 0; f < 3; ++f) {
        p.v[f][0] = cos(p.b[f]) * cos(p.a[f]);
        p.v[f][1] = cos(p.b[f]) * sin(p.a[f]);
        p.v[f][2] = sin(p.b[f]);
    }
    return p;
}

// A record of the place in frame index f carrying one representation: the polar pair,
// a vector of length 2.5 (not a unit vector) or the unit vector.
COORD recordOf(const Place& p, int f, int representation, double stime)
{
    COORD c;
    c.stime = stime;
    c.a = c.b = c.x = c.y = c.z = 0;
    c.flag = frames[f] | representation;
    if (representation == COORD_POLAR) {
        c.a = p.a[f];
        c.b = p.b[f];
    } else {
        double length = representation == COORD_CARTESIAN ? 2.5 : 1;
        c.x = length * p.v[f][0];
        c.y = length * p.v[f][1];
        c.z = length * p.v[f][2];
        if (representation == COORD_CARTESIAN) {
            c.flag = frames[f] | COORD_CARTESIAN;
        } else {
            c.flag = frames[f] | COORD_CARTESIAN | COORD_NORMALIZED;
        }
    }
    return c;
}

// Checks a record against the place in frame index f, for every representation its
// flag claims; a vector that is not flagged as a unit vector has the given length.
void expectAtPlace(const COORD& c, const Place& p, int f, double length, const char* what)
{
    const double tol = 1e-12;
    ASSERT_EQ(c.flag & COORD_FRAME_MASK, frames[f]) << what;
    if (c.flag & COORD_POLAR) {
        EXPECT_NEAR(remainder(c.a - p.a[f], twoPi), 0, tol) << what;
        EXPECT_NEAR(c.b, p.b[f], tol) << what;
    }
    if (c.flag & COORD_CARTESIAN) {
        double scale = (c.flag & COORD_NORMALIZED) ? 1 : length;
        EXPECT_NEAR(c.x, scale * p.v[f][0], tol) << what;
        EXPECT_NEAR(c.y, scale * p.v[f][1], tol) << what;
        EXPECT_NEAR(c.z, scale * p.v[f][2], tol) << what;
    }
}

}  // namespace

TEST(CoordConv, NullRecordGivesNull)
{
    EXPECT_EQ(coordConv(nullptr, 25), nullptr);
}

TEST(CoordConv, LeavesAnInFormRecordUnchangedBitForBit)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    struct Case {
        int flag, type;
    };
    const Case cases[] = {{0x19, 25}, {0x1F, 28}, {0x1F, 26}, {0x1F, 0x1F}, {0x09, 9}, {0x0B, -1},
                          {0x0F, 12}, {0x0F, -7}, {0x01, 1},  {0x07, 4},    {0x03, 2}, {0x1A, -2}};
    for (const Case& c : cases) {
        COORD r;
        r.flag = c.flag;
        r.stime = 1.25;
        r.a = 0.75;
        r.b = 0.5;
        r.x = 0.125;  // deliberately not matching a and b: nothing may be recomputed
        r.y = -0.25;
        r.z = 3;
        COORD before = r;
        EXPECT_EQ(coordConv(&r, c.type), &r);
        EXPECT_TRUE(sameBits(r, before)) << "flag " << c.flag << " type " << c.type;
    }
}

TEST(CoordConv, LinksHourAngleAndRightAscensionThroughSiderealTime)
{
    struct Case {
        int fromFlag;
        double a, stime;
        int type;
        double expected;
        const char* what;
    };
    const Case cases[] = {
        {25, 23 * hour, 1 * hour, 9, 2 * hour, "ra 23h at 1h is ha +2h"},
        {9, 3 * hour, 1 * hour, 25, 22 * hour, "ha 3h at 1h is ra 22h"},
        {25, pi, 0, 9, -pi, "ra pi at 0 is ha -pi, not folded"},
        {25, 0, pi, 9, pi, "ra 0 at pi is ha +pi, not folded"},
        {9, -pi, pi, 25, twoPi, "ha -pi at pi is ra twoPi, not 0"},
    };
    for (const Case& c : cases) {
        COORD r;
        r.flag = c.fromFlag;
        r.stime = c.stime;
        r.a = c.a;
        r.b = 0.4;
        coordConv(&r, c.type);
        EXPECT_NEAR(r.a, c.expected, 1e-15) << c.what;
        EXPECT_EQ(r.b, 0.4) << c.what;
        EXPECT_EQ(r.flag, c.type) << c.what;
        EXPECT_EQ(r.stime, c.stime) << c.what;
    }
}

TEST(CoordConv, TakesPolarAnglesFromAVector)
{
    struct Case {
        COORD from;
        int type;
        double a, b;
        int flag;
        const char* what;
    };
    const Case cases[] = {
        {cartesianRecord(COORD_RIGHTA, 0, -1, 0, 0), -1, 3 * pi / 2, 0, 0x1B, "ra in [0, 2pi)"},
        {cartesianRecord(COORD_HOURANGLE, 0, -1, 0, 0), -1, -pi / 2, 0, 0x0B, "ha in [-pi, pi]"},
        {cartesianRecord(COORD_AZ_ALT, 0, -1, 0, 0), -1, 3 * pi / 2, 0, 0x03, "az in [0, 2pi)"},
        {cartesianRecord(COORD_HOURANGLE, 3, 4, 0, 0), -1, atan2(4, 3), 0, 0x0B, "any length"},
        {cartesianRecord(COORD_RIGHTA, 0, 0, -2, 0), -1, 0, -pi / 2, 0x1B, "south pole"},
        {cartesianRecord(COORD_RIGHTA, 1, 0, 1, 0), -1, 0, pi / 4, 0x1B, "declination"},
    };
    for (const Case& c : cases) {
        COORD r = c.from;
        coordConv(&r, c.type);
        EXPECT_NEAR(r.a, c.a, 1e-15) << c.what;
        EXPECT_NEAR(r.b, c.b, 1e-15) << c.what;
        EXPECT_EQ(r.flag, c.flag) << c.what;
    }
}

TEST(CoordConv, NormalizesAVectorAndLeavesAZeroVectorZero)
{
    COORD r = cartesianRecord(COORD_HOURANGLE, 3, 0, 4, 0);
    coordConv(&r, -4);
    EXPECT_EQ(r.flag, COORD_HOURANGLE | COORD_CARTESIAN | COORD_NORMALIZED);
    EXPECT_NEAR(r.x, 0.6, 1e-16);
    EXPECT_NEAR(r.z, 0.8, 1e-16);

    COORD zero = cartesianRecord(COORD_AZ_ALT, 0, 0, 0, 0);
    coordConv(&zero, -4);
    EXPECT_EQ(zero.flag, 6);
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(zero.z, 0.0);
}

// The flag word after a conversion: horizon steps work on the vector and drop the
// polar pair, which comes back only when asked for; right ascension to hour angle
// carries along whatever forms are there; COORD_CARTESIAN and COORD_NORMALIZED are
// never cleared.
TEST(CoordConv, SetsTheFlagWordByItsRules)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    struct Case {
        int fromFlag, type, flag;
        const char* what;
    };
    const Case cases[] = {
        {0x01, 25, 0x1F, "horizon polar to ra polar gains the unit vector on the way"},
        {0x19, 12, 0x0F, "ra polar to ha unit vector keeps the polar pair"},
        {0x19, 9, 0x09, "ra polar to ha polar carries only the polar pair"},
        {0x1B, 10, 0x0B, "ra polar and vector to ha keeps both"},
        {0x19, 2, 0x06, "ra polar to the horizon vector loses the polar pair"},
        {0x19, 1, 0x07, "ra polar to horizon polar"},
        {0x09, -7, 0x0F, "all three forms in the record's own frame"},
        {0x0F, 25, 0x1F, "never clears the vector bits"},
        {0x02, 26, 0x1A, "a vector that is not a unit vector stays so"},
    };
    for (const Case& c : cases) {
        COORD r = {c.fromFlag, 1.5, 0.5, 0.3, 1, 1, 1};  // flag, stime, a, b, x, y, z
        coordConv(&r, c.type);
        EXPECT_EQ(r.flag, c.flag) << c.what;
        EXPECT_EQ(r.stime, 1.5) << c.what;
    }
}

// A record with neither representation gains the bits asked for, with nothing
// computed: the components keep whatever they held.
TEST(CoordConv, GivesBitsWithoutComputingWhenThereIsNoSource)
{
    struct Case {
        int type, flag;
    };
    const Case cases[] = {{-1, COORD_HOURANGLE | COORD_POLAR},
                          {-2, COORD_HOURANGLE | COORD_CARTESIAN | COORD_NORMALIZED},
                          {-4, COORD_HOURANGLE | COORD_CARTESIAN | COORD_NORMALIZED},
                          {9, COORD_HOURANGLE | COORD_POLAR}};
    for (const Case& c : cases) {
        COORD r = {COORD_HOURANGLE, 0.5, 11, 12, 13, 14, 15};  // flag, stime, a, b, x, y, z
        coordConv(&r, c.type);
        EXPECT_EQ(r.flag, c.flag) << c.type;
        EXPECT_EQ(r.a, 11.0) << c.type;
        EXPECT_EQ(r.b, 12.0) << c.type;
        EXPECT_EQ(r.x, 13.0) << c.type;
        EXPECT_EQ(r.y, 14.0) << c.type;
        EXPECT_EQ(r.z, 15.0) << c.type;
    }
}

// Every frame and representation to every other and back, at a few sites and
// directions; each leg is checked against the place worked out by spherical
// trigonometry, and the return against the start.
TEST(CoordConv, RoundTripsThroughEveryFrameAndRepresentation)
{
    const double latitudes_deg[] = {siteLatitude_deg, -33.5, 0, 70};
    struct Direction {
        double ra, dec, stime;
    };
    const Direction directions[] = {
        {1.2, 0.4, 2.0}, {5.0, -0.9, 0.3}, {3.0, 1.2, 5.5}, {0.2, -0.2, 6.1}};
    const int representations[] = {COORD_POLAR, COORD_CARTESIAN, COORD_NORMALIZED};
    for (double latitude_deg : latitudes_deg) {
        coordSysInit(siteWestLongitude_deg, latitude_deg);
        for (const Direction& d : directions) {
            Place p = placeOf(latitude_deg * M_PI / 180, d.ra, d.dec, d.stime);
            for (int f1 = 0; f1 < 3; ++f1) {
                for (int r1 : representations) {
                    COORD start = recordOf(p, f1, r1, d.stime);
                    double length = r1 == COORD_CARTESIAN ? 2.5 : 1;
                    for (int f2 = 0; f2 < 3; ++f2) {
                        for (int r2 : representations) {
                            char what[128];
                            snprintf(what, sizeof what,
                                     "lat %g ra %g: frame %d rep %d -> frame %d rep %d",
                                     latitude_deg, d.ra, frames[f1], r1, frames[f2], r2);
                            COORD c = start;
                            coordConv(&c, frames[f2] | r2);
                            EXPECT_EQ(c.flag & r2, r2) << what;
                            expectAtPlace(c, p, f2, length, what);
                            coordConv(&c, start.flag);
                            EXPECT_EQ(c.flag & start.flag, start.flag) << what;
                            expectAtPlace(c, p, f1, length, what);
                            EXPECT_EQ(c.stime, d.stime) << what;
                        }
                    }
                }
            }
        }
    }
}
