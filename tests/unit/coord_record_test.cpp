// coord_record_test.cpp -- the coordinate record: the site, creation, setters, copy
// and the getters with their in-place conversions.
#include <math.h>

#include <cstring>

#include "coord.h"
#include "coordRecords.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using coordRecords::sameBits;
using coordRecords::hour;
using coordRecords::degree;
using coordRecords::cartesianRecord;

// The site as the library holds it when loaded, taken during static initialisation,
// before any test can have called coordSysInit.
const COORD siteAtLoad = coordLongLat;
const RADIANS latitudeAtLoad = coordSysLat();
const RADIANS longitudeAtLoad = coordSysLong();

// A record with every field set to something recognisable.
COORD filledRecord()
{
    // flag, stime, a, b, x, y, z
    return {COORD_RIGHTA | COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED,
            0.7,
            1.1,
            0.2,
            0.3,
            0.4,
            0.5};
}

}  // namespace

TEST(CoordSite, HoldsOnlyItsFlagWordUntilConfigured)
{
    EXPECT_EQ(siteAtLoad.flag, COORD_HOURANGLE | COORD_POLAR);
    EXPECT_EQ(siteAtLoad.stime, 0.0);
    EXPECT_EQ(siteAtLoad.a, 0.0);
    EXPECT_EQ(siteAtLoad.b, 0.0);
    EXPECT_EQ(siteAtLoad.x, 0.0);
    EXPECT_EQ(siteAtLoad.y, 0.0);
    EXPECT_EQ(siteAtLoad.z, 0.0);
    EXPECT_EQ(latitudeAtLoad, 0.0);
    EXPECT_EQ(longitudeAtLoad, 0.0);
}

TEST(CoordSite, StoresLongitudeAndLatitudeInRadians)
{
    struct Case {
        double longitude_deg, latitude_deg;
    };
    const Case cases[] = {
        {siteWestLongitude_deg, siteLatitude_deg}, {0, 30}, {149.0661, -31.2733}, {0, -90}};
    for (const Case& c : cases) {
        EXPECT_EQ(coordSysInit(c.longitude_deg, c.latitude_deg), 0);
        EXPECT_NEAR(coordSysLong(), c.longitude_deg * M_PI / 180, 1e-15) << c.longitude_deg;
        EXPECT_NEAR(coordSysLat(), c.latitude_deg * M_PI / 180, 1e-15) << c.latitude_deg;
        EXPECT_EQ(coordLongLat.flag, COORD_HOURANGLE | COORD_POLAR);
        EXPECT_EQ(coordLongLat.stime, 0.0);
    }
}

TEST(CoordNew, GivesAZeroHourAngleRecord)
{
    COORD* p = coordNew();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flag, COORD_HOURANGLE | COORD_POLAR);
    EXPECT_EQ(coordHa(p), 0.0);
    EXPECT_EQ(coordDec(p), 0.0);
    EXPECT_EQ(p->flag, COORD_HOURANGLE | COORD_POLAR);
    EXPECT_EQ(p->stime, 0.0);
    EXPECT_EQ(p->x, 0.0);
    EXPECT_EQ(p->y, 0.0);
    EXPECT_EQ(p->z, 0.0);
    coordFree(p);
    coordFree(nullptr);
}

TEST(CoordSetters, StoreTheWholeFlagWord)
{
    struct Case {
        STATUS (*set)(COORD*, RADIANS, RADIANS, RADIANS);
        int flag;
        const char* name;
    };
    const Case cases[] = {{coordSetHaDec, 9, "coordSetHaDec"},
                          {coordSetRaDec, 25, "coordSetRaDec"},
                          {coordSetAzAlt, 1, "coordSetAzAlt"}};
    for (const Case& c : cases) {
        COORD r = filledRecord();
        EXPECT_EQ(c.set(&r, 2.5, -0.6, 4.25), 0) << c.name;
        EXPECT_EQ(r.flag, c.flag) << c.name;
        EXPECT_EQ(r.a, 2.5) << c.name;
        EXPECT_EQ(r.b, -0.6) << c.name;
        EXPECT_EQ(r.stime, 4.25) << c.name;
        // The old vector stays in place but no longer counts.
        EXPECT_EQ(r.x, 0.3) << c.name;
        EXPECT_EQ(r.y, 0.4) << c.name;
        EXPECT_EQ(r.z, 0.5) << c.name;
        EXPECT_EQ(c.set(nullptr, 1, 1, 1), -1) << c.name;
    }
}

// The stale vector is not reused: a cartesian request rebuilds it from a and b.
TEST(CoordSetters, LeaveTheVectorToBeRecomputed)
{
    COORD r = filledRecord();
    coordSetRaDec(&r, 0.5, 0.25, 1);
    coordConv(&r, -COORD_CARTESIAN);
    EXPECT_NEAR(r.x, cos(0.25) * cos(0.5), 1e-15);
    EXPECT_NEAR(r.y, cos(0.25) * sin(0.5), 1e-15);
    EXPECT_NEAR(r.z, sin(0.25), 1e-15);
}

TEST(CoordSetTime, ChangesOnlyTheSiderealTime)
{
    COORD r = filledRecord();
    EXPECT_EQ(coordSetTime(&r, 3.5), 0);
    COORD expected = filledRecord();
    expected.stime = 3.5;
    EXPECT_TRUE(sameBits(r, expected));
    EXPECT_EQ(coordTime(&r), 3.5);
    EXPECT_EQ(coordSetTime(nullptr, 3.5), -1);
}

TEST(CoordCopy, CopiesAllSevenFields)
{
    COORD from = filledRecord();
    COORD to;
    coordSetAzAlt(&to, 0, 0, 0);
    to.x = to.y = to.z = 0;
    EXPECT_EQ(coordCopy(&from, &to), 0);
    EXPECT_TRUE(sameBits(to, from));
    EXPECT_EQ(coordCopy(&from, &from), 0);
    EXPECT_TRUE(sameBits(from, filledRecord()));
}

TEST(CoordCopy, RefusesNullRecordsAndChangesNothing)
{
    COORD from = filledRecord();
    COORD to = filledRecord();
    to.a = 9;
    EXPECT_EQ(coordCopy(nullptr, &to), -1);
    EXPECT_EQ(to.a, 9.0);
    EXPECT_EQ(coordCopy(&from, nullptr), -1);
    EXPECT_TRUE(sameBits(from, filledRecord()));
}

// At latitude 30 degrees the celestial equator crosses the meridian at altitude 60
// degrees in the south, and the horizon at the east and west points.
TEST(CoordGetters, ConvertAnHourAngleRecordToTheHorizon)
{
    coordSysInit(0, 30);
    struct Case {
        double ha, az, alt;
    };
    const Case cases[] = {{0, pi, pi / 3}, {-pi / 2, pi / 2, 0}, {pi / 2, 3 * pi / 2, 0}};
    for (const Case& c : cases) {
        COORD r;
        coordSetHaDec(&r, c.ha, 0, 0);
        EXPECT_NEAR(coordAlt(&r), c.alt, 1e-15) << c.ha;
        EXPECT_NEAR(coordAz(&r), c.az, 1e-15) << c.ha;
        EXPECT_EQ(r.flag & COORD_FRAME_MASK, COORD_AZ_ALT);
        EXPECT_NEAR(coordHa(&r), c.ha, 1e-15) << c.ha;
        EXPECT_EQ(r.flag & (COORD_FRAME_MASK | COORD_POLAR), COORD_HOURANGLE | COORD_POLAR);
        EXPECT_EQ(r.stime, 0.0);
    }
}

TEST(CoordGetters, MoveBetweenRightAscensionAndHorizonInPlace)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD r;
    coordSetRaDec(&r, 1 * hour, 0.3, 3 * hour);
    EXPECT_NEAR(coordHa(&r), 2 * hour, 1e-15);
    EXPECT_EQ(r.flag, 9);
    coordAlt(&r);
    EXPECT_EQ(r.flag & COORD_FRAME_MASK, COORD_AZ_ALT);
    EXPECT_NEAR(coordRa(&r), 1 * hour, 1e-14);
    EXPECT_NEAR(coordDec(&r), 0.3, 1e-14);
    EXPECT_EQ(r.flag, 0x1F);
    EXPECT_EQ(r.stime, 3 * hour);
}

TEST(CoordGetters, ZenithDistanceIsTheComplementOfAltitude)
{
    coordSysInit(0, 45);
    const double altitudes[] = {0, 0.5, -0.3, piOverTwo};
    for (double alt : altitudes) {
        COORD r;
        coordSetAzAlt(&r, 1, alt, 0);
        EXPECT_EQ(coordZenDist(&r), piOverTwo - alt) << alt;
    }
}

// coordDec keeps an equatorial record in its frame (the declination is the same in
// both) and takes a horizon record to the hour-angle frame.
TEST(CoordGetters, DeclinationKeepsAnEquatorialFrame)
{
    coordSysInit(0, 45);
    COORD r = cartesianRecord(COORD_RIGHTA, 0, 2, 2, 1);
    EXPECT_NEAR(coordDec(&r), pi / 4, 1e-15);
    EXPECT_EQ(r.flag, COORD_RIGHTA | COORD_POLAR | COORD_CARTESIAN);
    EXPECT_NEAR(r.a, pi / 2, 1e-15);

    COORD h;
    coordSetAzAlt(&h, 0, pi / 4, 0);  // due north at the height of the pole: the pole itself
    EXPECT_NEAR(coordDec(&h), pi / 2, 1e-7);
    EXPECT_EQ(h.flag & (COORD_FRAME_MASK | COORD_POLAR), COORD_HOURANGLE | COORD_POLAR);
}

// A record already in the form a getter needs is read without being touched.
TEST(CoordGetters, LeaveAnInFormRecordUnchangedBitForBit)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    struct Case {
        RADIANS (*get)(COORD*);
        int flag;
        const char* name;
    };
    const Case cases[] = {
        {coordHa, COORD_HOURANGLE | COORD_POLAR, "coordHa"},
        {coordHa, COORD_HOURANGLE | COORD_POLAR | COORD_CARTESIAN, "coordHa"},
        {coordRa, COORD_RIGHTA | COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED, "coordRa"},
        {coordDec, COORD_RIGHTA | COORD_POLAR, "coordDec"},
        {coordDec, COORD_HOURANGLE | COORD_POLAR | COORD_NORMALIZED | COORD_CARTESIAN, "coordDec"},
        {coordAz, COORD_AZ_ALT | COORD_POLAR, "coordAz"},
        {coordAlt, COORD_AZ_ALT | COORD_POLAR | COORD_CARTESIAN, "coordAlt"},
        {coordZenDist, COORD_AZ_ALT | COORD_POLAR, "coordZenDist"},
    };
    for (const Case& c : cases) {
        COORD r = filledRecord();
        r.flag = c.flag;
        COORD before = r;
        c.get(&r);
        EXPECT_TRUE(sameBits(r, before)) << c.name << " flag " << c.flag;
    }
}
