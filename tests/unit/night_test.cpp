// night_test.cpp -- the night's almanac: both solstices of 2026 against PyEphem 4.1.4
// (the site at sea level, zero pressure, the Sun's centre at the same altitudes, the
// Moon's upper limb at -0:34), the window's edges, dates that do not exist, and nights
// whose Moon does not rise or does not set.
#include <cmath>
#include <cstring>

#include "night.h"
#include "nightRecords.h"

#include <gtest/gtest.h>

namespace {

const long long day = 86400;

// 2026-06-21 and 2026-12-21 at local noon, 19:00 UTC.
const long long juneSolsticeStart = 1782068400;
const long long decemberSolsticeStart = 1797879600;

NIGHT blankNight()
{
    NIGHT n;
    memset(&n, 0x5a, sizeof n);
    return n;
}

bool untouched(const NIGHT& n)
{
    const NIGHT blank = blankNight();
    return memcmp(&n, &blank, sizeof n) == 0;
}

using nightRecords::sameBits;
using nightRecords::sameNight;

}  // namespace

TEST(NightOfDate, BothSolsticesAgainstPyEphem)
{
    struct Case {
        int year, month, day;
        long long start;
        double sun[8];  // sunset, sunrise, civil, nautical, astronomical dusk and dawn
        double moonrise, moonset;
        double illumination;
    };
    const Case cases[] = {
        {2026,
         6,
         21,
         juneSolsticeStart,
         {1782095732, 1782130874, 1782097429, 1782129177, 1782099503, 1782127103, 1782101747,
          1782124858},
         1782069889,
         1782113271,
         0.5419},
        {2026,
         12,
         21,
         decemberSolsticeStart,
         {1797899182, 1797949400, 1797900804, 1797947778, 1797902637, 1797945945, 1797904428,
          1797944154},
         1797890583,
         1797944409,
         0.9518},
    };
    for (const Case& c : cases) {
        NIGHT n = blankNight();
        ASSERT_EQ(nightOfDate(c.year, c.month, c.day, &n), 0);
        EXPECT_EQ(n.start, c.start);
        EXPECT_EQ(n.end, c.start + day);
        EXPECT_EQ(n.year * 10000 + n.month * 100 + n.day, c.year * 10000 + c.month * 100 + c.day);
        const double got[8] = {n.sunset,           n.sunrise,         n.civilDusk,
                               n.civilDawn,        n.nauticalDusk,    n.nauticalDawn,
                               n.astronomicalDusk, n.astronomicalDawn};
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(got[i], c.sun[i], 10) << c.month << " event " << i;
        EXPECT_NEAR(n.moonrise, c.moonrise, 180);
        EXPECT_NEAR(n.moonset, c.moonset, 180);
        EXPECT_NEAR(n.moonIllumination, c.illumination, 0.01);
    }
}

// The events in order, and dark hours no longer than the astronomical night.
TEST(NightOfDate, TheSolsticeNightsInOrder)
{
    NIGHT june, december;
    ASSERT_EQ(nightOfDate(2026, 6, 21, &june), 0);
    ASSERT_EQ(nightOfDate(2026, 12, 21, &december), 0);
    for (const NIGHT* n : {&june, &december}) {
        const double order[] = {static_cast<double>(n->start),
                                n->sunset,
                                n->civilDusk,
                                n->nauticalDusk,
                                n->astronomicalDusk,
                                n->astronomicalDawn,
                                n->nauticalDawn,
                                n->civilDawn,
                                n->sunrise,
                                static_cast<double>(n->end)};
        for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
            EXPECT_LT(order[i - 1], order[i]) << i;
        EXPECT_GE(n->darkHours, 0);
        EXPECT_LE(n->darkHours, (n->astronomicalDawn - n->astronomicalDusk) / 3600);
    }
    // A Moon 95% lit up from before dusk to after dawn leaves no dark hour.
    EXPECT_EQ(december.darkHours, 0);
    EXPECT_NEAR(june.darkHours, 3.219, 0.1);
}

TEST(NightOfDate, DatesThatDoNotExistChangeNothing)
{
    struct Case {
        int year, month, day;
    };
    const Case cases[] = {{2026, 2, 29}, {2026, 4, 31}, {2026, 13, 1},  {2026, 0, 10},
                          {2026, 1, 0},  {2026, 1, 32}, {2026, -1, 1},  {1899, 12, 31},
                          {2100, 1, 1},  {1900, 2, 29}, {2026, 6, -21}, {0, 1, 1}};
    for (const Case& c : cases) {
        NIGHT n = blankNight();
        EXPECT_EQ(nightOfDate(c.year, c.month, c.day, &n), -1)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_TRUE(untouched(n));
    }
    EXPECT_EQ(nightOfDate(2026, 6, 21, nullptr), -1);
    // The ends of the range and a leap day do exist.
    NIGHT n;
    EXPECT_EQ(nightOfDate(1900, 1, 1, &n), 0);
    EXPECT_EQ(nightOfDate(2099, 12, 31, &n), 0);
    EXPECT_EQ(nightOfDate(2000, 2, 29, &n), 0);
    EXPECT_EQ(nightOfDate(2028, 2, 29, &n), 0);
}

// The window's opening instant belongs to it, its closing one to the next night.
TEST(NightAt, TheWindowHoldsItsStartAndNotItsEnd)
{
    NIGHT ofDate, before, next;
    ASSERT_EQ(nightOfDate(2026, 6, 21, &ofDate), 0);
    ASSERT_EQ(nightOfDate(2026, 6, 20, &before), 0);
    ASSERT_EQ(nightOfDate(2026, 6, 22, &next), 0);
    struct Case {
        long long secs;
        const NIGHT* night;
    };
    const Case cases[] = {
        {juneSolsticeStart, &ofDate},           {juneSolsticeStart + 1, &ofDate},
        {juneSolsticeStart + day / 2, &ofDate}, {juneSolsticeStart + day - 1, &ofDate},
        {juneSolsticeStart - 1, &before},       {juneSolsticeStart + day, &next},
    };
    for (const Case& c : cases) {
        NIGHT n = blankNight();
        ASSERT_EQ(nightAt(c.secs, &n), 0) << c.secs;
        EXPECT_TRUE(sameNight(n, *c.night)) << c.secs;
    }
    EXPECT_EQ(before.end, ofDate.start);
    EXPECT_EQ(ofDate.end, next.start);
}

TEST(NightAt, InstantsOutsideTheYearsChangeNothing)
{
    const long long first = -2208988800LL;  // 1900-01-01 00:00 UTC
    const long long end = 4102444800LL;     // 2100-01-01 00:00 UTC
    for (long long secs : {first - 1, end, end + day, -(1LL << 62), 1LL << 62}) {
        NIGHT n = blankNight();
        EXPECT_EQ(nightAt(secs, &n), -1) << secs;
        EXPECT_TRUE(untouched(n));
    }
    NIGHT n;
    EXPECT_EQ(nightAt(first, &n), 0);
    EXPECT_EQ(n.year * 10000 + n.month * 100 + n.day, 18991231);  // its evening was the day before
    EXPECT_EQ(nightAt(end - 1, &n), 0);
    EXPECT_EQ(nightAt(1782100000, nullptr), -1);
}

// The Moon rises some 50 minutes later each day, so once a month a window has no
// moonrise (the last one just before it opened, the next just after it closes), and once
// a month no moonset. Dates found by scanning every night of 2026; PyEphem agrees.
TEST(NightOfDate, TheMoonWithNoRiseOrNoSetInTheWindow)
{
    struct Case {
        int month, day;
        bool rises;
    };
    const Case cases[] = {{1, 10, true}, {1, 26, false},  {6, 20, false},
                          {7, 6, true},  {12, 15, false}, {12, 30, true}};
    for (const Case& c : cases) {
        NIGHT n, before, after;
        ASSERT_EQ(nightOfDate(2026, c.month, c.day, &n), 0);
        ASSERT_EQ(nightAt(n.start - 1, &before), 0);
        ASSERT_EQ(nightAt(n.end, &after), 0);
        if (c.rises) {
            EXPECT_TRUE(std::isnan(n.moonset)) << c.month << "-" << c.day;
            EXPECT_FALSE(std::isnan(n.moonrise));
            // the sets around it: late in the night before, early in the night after
            EXPECT_GT(before.moonset, static_cast<double>(before.end) - 2 * 3600);
            EXPECT_LT(after.moonset, static_cast<double>(after.start) + 2 * 3600);
        } else {
            EXPECT_TRUE(std::isnan(n.moonrise)) << c.month << "-" << c.day;
            EXPECT_FALSE(std::isnan(n.moonset));
            EXPECT_GT(before.moonrise, static_cast<double>(before.end) - 2 * 3600);
            EXPECT_LT(after.moonrise, static_cast<double>(after.start) + 2 * 3600);
        }
        EXPECT_GE(n.darkHours, 0);
        EXPECT_TRUE(std::isfinite(n.darkHours));
        EXPECT_TRUE(std::isfinite(n.moonIllumination));
    }
}
