// calendar_test.cpp -- the library's one calendar and its units of time: day numbers of
// dates known by other means (the Unix epoch, the start and end of the years the
// planning serves, leap days, the Gregorian rule for centuries), the way back for every
// day of four centuries, and division of instants that rounds towards minus infinity.
#include <climits>

#include "calendar.h"
#include "timeUnits.h"

#include <gtest/gtest.h>

TEST(Calendar, DayNumbersOfKnownDates)
{
    // Day numbers from the instants of the dates' 0 h UTC (seconds / 86400), which the
    // POSIX clock gives them: date -u -d 1900-01-01 +%s is -2208988800.
    struct Case {
        long long year;
        int month, day;
        long long days;
    };
    const Case cases[] = {
        {1970, 1, 1, 0},      {1969, 12, 31, -1},        {1900, 1, 1, -25567},
        {2100, 1, 1, 47482},  {2000, 1, 1, 10957},       {2000, 2, 29, 11016},
        {2000, 3, 1, 11017},  {1900, 2, 28, -25509},     {1900, 3, 1, -25508},
        {2024, 6, 17, 19891}, {2099, 12, 31, 47481},     {1858, 11, 17, -40587},
        {1, 1, 1, -719162},   {-4713, 11, 24, -2440588},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendar::daysFromCivil(c.year, c.month, c.day), c.days)
            << c.year << "-" << c.month << "-" << c.day;
        long long year;
        int month, day;
        calendar::civilFromDays(c.days, &year, &month, &day);
        EXPECT_EQ(year, c.year);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
    }
    // The planning's years, and MJD 0.
    static_assert(calendar::daysFromCivil(1900, 1, 1) * timeUnits::secondsPerDay == -2208988800LL);
    static_assert(calendar::daysFromCivil(2100, 1, 1) * timeUnits::secondsPerDay == 4102444800LL);
    EXPECT_EQ(timeUnits::mjdOfSeconds(-40587.0 * 86400), 0);
}

TEST(Calendar, EveryDayOfFourCenturiesAndBack)
{
    long long expected = calendar::daysFromCivil(1800, 1, 1);
    int leapDays = 0;
    for (long long year = 1800; year < 2200; ++year) {
        ASSERT_EQ(calendar::daysInYear(year), calendar::isLeapYear(year) ? 366 : 365);
        leapDays += calendar::isLeapYear(year);
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= calendar::daysInMonth(year, month); ++day) {
                ASSERT_EQ(calendar::daysFromCivil(year, month, day), expected)
                    << year << "-" << month << "-" << day;
                long long y;
                int m, d;
                calendar::civilFromDays(expected, &y, &m, &d);
                ASSERT_TRUE(y == year && m == month && d == day) << expected;
                ++expected;
            }
        }
    }
    // 97 leap years in 400: 1800, 1900 and 2100 are not, 2000 is.
    EXPECT_EQ(leapDays, 97);
}

TEST(Calendar, WhichDatesExist)
{
    struct Case {
        long long year;
        int month, day;
        bool exists;
    };
    const Case cases[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
        {2024, 4, 30, true}, {2024, 4, 31, false}, {2024, 12, 31, true}, {2024, 13, 1, false},
        {2024, 0, 1, false}, {2024, 1, 0, false},  {2024, 1, 32, false}, {2024, -1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendar::isCivilDate(c.year, c.month, c.day), c.exists)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(TimeUnits, DivisionRoundsTowardsMinusInfinity)
{
    struct Case {
        long long a, b, quotient, remainder;
    };
    const Case cases[] = {
        {0, 86400, 0, 0},
        {86399, 86400, 0, 86399},
        {86400, 86400, 1, 0},
        {-1, 86400, -1, 86399},
        {-86400, 86400, -1, 0},
        {-86401, 86400, -2, 86399},
        {7, -2, -4, -1},
        {-7, -2, 3, -1},
        {59, 60, 0, 59},
        {-61, 60, -2, 59},
        {LLONG_MIN, 86400, -106751991167301LL, 30592},
        {LLONG_MAX, 86400, 106751991167300LL, 55807},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeUnits::floorDiv(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(timeUnits::floorMod(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
    static_assert(timeUnits::secondsPerDay == 86400 && timeUnits::secondsPerHour == 3600 &&
                  timeUnits::minutesPerDay == 1440);
}
