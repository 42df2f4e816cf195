// clock_test.cpp -- the date and sidereal formulas at chosen clock readings; the
// system clock itself is never read here.
#include <climits>
#include <cmath>

#include "otime.h"
#include "otimeInternal.h"
#include "radians.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

constexpr long long y2000 = 946684800;      // 2000-01-01 00:00:00 UTC
constexpr long long y2000Noon = 946728000;  // 2000-01-01 12:00:00 UTC
// 2000-02-05 22:28:46 UTC: the sidereal formula gives exactly 13 days of count
// (112320000), found by a search that repeats the formula in double precision.
constexpr long long wholeDayInstant = 949703326;
constexpr int day = 8640000;
constexpr int halfDay = 4320000;

// Local mean sidereal time of the site in hours from the standard expression of
// Greenwich mean sidereal time (18.697374558 h + 24.06570982441908 h per day from
// J2000.0) less the site's west longitude.
double referenceLmstHours(long long secs)
{
    double daysFromJ2000 = (secs - 946728000LL) / 86400.0;
    double hours = 18.697374558 + 24.06570982441908 * daysFromJ2000 - siteWestLongitude_deg / 15;
    return hours - 24 * std::floor(hours / 24);
}

}  // namespace

// The instants whose values were worked out by hand.
TEST(Clock, KnownInstants)
{
    EXPECT_EQ(mjdAt(y2000), 51544.0);
    EXPECT_EQ(utRadsAt(y2000), 0.0);
    EXPECT_EQ(stimeAt(y2000), 8360955);  // 23 h 13 m 29.55 s
    EXPECT_EQ(ra2haAt(y2000, 0), -279045);
    EXPECT_NEAR(stRadsAt(y2000), 6.08025805671177, 1e-14);
    EXPECT_EQ(mjdAt(y2000Noon), 51544.5);
    EXPECT_EQ(utRadsAt(y2000Noon), pi);
    EXPECT_EQ(stimeAt(y2000Noon), 4052782);
    EXPECT_EQ(mjdAt(0), 40587.0);
    EXPECT_EQ(mjdAt(-86400), 40586.0);
}

// A formula value of exactly a whole number of days is 24:00:00.00, not 0.
TEST(Clock, WholeDayCountStaysAtTwentyFourHours)
{
    EXPECT_EQ(rawSiderealCount(wholeDayInstant), 13LL * day);
    EXPECT_EQ(stimeAt(wholeDayInstant), day);
    EXPECT_EQ(stRadsAt(wholeDayInstant), twoPi);
    EXPECT_EQ(ha2raAt(wholeDayInstant, 0), 0);
    EXPECT_EQ(ra2haAt(wholeDayInstant, 0), 0);
    EXPECT_EQ(stimeAt(wholeDayInstant + 1), 100);
}

// One-step folding against counting the day loops by hand.
TEST(Clock, FoldsCountsLikeTheDayLoops)
{
    struct Case {
        long long count;
        int folded;
    };
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {day - 1, day - 1},
        {day, day},
        {day + 1, 1},
        {2LL * day, day},
        {2LL * day + 5, 5},
        {-1, day - 1},
        {-day, 0},
        {-day - 1, day - 1},
        {13LL * day, day},
        {2525275645986968064LL, 728064},
        {-2525275646289913856LL, 7366144},
        {LLONG_MAX, 55807},
        {LLONG_MIN + 1, 8584193},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foldSiderealCount(c.count), c.folded) << c.count;
}

// Far from the epoch the count passes 32 bits; before 1970 the day and the time of
// day are split downward so the formula runs on smoothly. Expected counts repeat the
// formula with exact integer day arithmetic in a second program.
TEST(Clock, FarInstants)
{
    struct Case {
        long long secs;
        long long raw;
        int stime;
    };
    const Case cases[] = {
        {10413792000LL, 2695409079LL, 8369079},   // 2300-01-01
        {16725225600LL, 4423422380LL, 8382380},   // 2500-01-01
        {32503680000LL, 8743420150LL, 8380150},   // 3000-01-01
        {-2208988800LL, -760593867LL, 8366133},   // 1900-01-01
        {-5364662400LL, -1624588690LL, 8371310},  // 1800-01-01
        {-1, -147152860LL, 8367140},              // 1969-12-31 23:59:59
        {LLONG_MAX, 2525275645986968064LL, 728064},
        {LLONG_MIN, -2525275646289913856LL, 7366144},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rawSiderealCount(c.secs), c.raw) << c.secs;
        EXPECT_EQ(stimeAt(c.secs), c.stime) << c.secs;
    }
    EXPECT_EQ(stimeAt(0) - stimeAt(-1), 100);  // one second of UT, truncated count
    EXPECT_DOUBLE_EQ(utRadsAt(-1), 86399.0 / 86400 * twoPi);
    EXPECT_EQ(utRadsAt(-86400), 0.0);
    EXPECT_EQ(mjdAt(LLONG_MIN), static_cast<double>(LLONG_MIN) / 86400 + 40587);
}

// The compact formula agrees with the standard sidereal expression to within half a
// second of time over this century and the next.
TEST(Clock, AgreesWithStandardSiderealTime)
{
    for (long long secs = 631152000; secs < 4102444800LL; secs += 86400LL * 97 + 4321) {
        double hours = stimeAt(secs) / 360000.0;
        double difference = hours - referenceLmstHours(secs);
        difference -= 24 * std::round(difference / 24);
        EXPECT_LT(std::fabs(difference) * 3600, 0.5) << secs;
    }
}

// Any int hour angle or right ascension folds into range without overflow.
TEST(Clock, ConversionsStayInRange)
{
    const long long instants[] = {y2000, y2000Noon, wholeDayInstant, -1, LLONG_MAX};
    const int args[] = {0,       1,        -1,      10000000, -10000000,   day,        -day,
                        halfDay, -halfDay, INT_MAX, INT_MIN,  INT_MAX - 1, INT_MIN + 1};
    for (long long secs : instants) {
        long long lst = stimeAt(secs);
        for (int arg : args) {
            int ra = ha2raAt(secs, arg);
            EXPECT_GE(ra, 0) << secs << " " << arg;
            EXPECT_LT(ra, day) << secs << " " << arg;
            EXPECT_EQ(((lst - arg - ra) % day + day) % day, 0) << secs << " " << arg;
            int ha = ra2haAt(secs, arg);
            EXPECT_GT(ha, -halfDay) << secs << " " << arg;
            EXPECT_LE(ha, halfDay) << secs << " " << arg;
            EXPECT_EQ(((lst - arg - ha) % day + day) % day, 0) << secs << " " << arg;
        }
    }
}

// A right ascension twelve hours from the sidereal time is +12 h, never -12 h.
TEST(Clock, OppositeRightAscensionIsPlusTwelveHours)
{
    const long long instants[] = {y2000, y2000Noon, wholeDayInstant};
    for (long long secs : instants) {
        int lst = stimeAt(secs);
        EXPECT_EQ(ra2haAt(secs, lst - halfDay), halfDay) << secs;
        EXPECT_EQ(ra2haAt(secs, lst + halfDay), halfDay) << secs;
        EXPECT_EQ(ra2haAt(secs, lst), 0) << secs;
        EXPECT_EQ(ha2raAt(secs, 10000000), ((lst - 10000000) % day + day) % day) << secs;
    }
}
