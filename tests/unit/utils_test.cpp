// utils_test.cpp -- integer time texts (phms, phm) and tagged messages (pdisplay).
#include <climits>
#include <cstdio>
#include <string>

#include "hmsutils.h"

#include <gtest/gtest.h>

// Counts of 10^-decpt seconds as hours, minutes and seconds, split by hand.
TEST(Phms, SplitsCounts)
{
    struct Case {
        int arg;
        int decpt;
        const char* text;
    };
    const Case cases[] = {
        {4052782, 2, " 11:15:27.82"},
        {-279045, 2, "-00:46:30.45"},
        {3723, 0, " 01:02:03"},
        {0, 0, " 00:00:00"},
        {0, 2, " 00:00:00.00"},
        {-1, 1, "-00:00:00.1"},
        {8640000, 2, " 24:00:00.00"},
        {360000000, 0, " 100000:00:00"},  // hours take the digits they need
        {123456, 3, " 00:02:03.456"},
        {INT_MAX, 5, " 05:57:54.83647"},
        {INT_MIN, 0, "-596523:14:08"},  // magnitude 2^31 s, beyond an int
        {INT_MIN, 2, "-5965:13:56.48"},
        {INT_MAX, 0, " 596523:14:07"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(phms(c.arg, c.decpt), c.text) << c.arg << " " << c.decpt;
}

// Decimal places outside 0-5 are held to that range instead of overflowing.
TEST(Phms, ClampsDecimalPlaces)
{
    struct Case {
        int arg;
        int decpt;
        const char* text;
    };
    const Case cases[] = {
        {123456, 9, " 00:00:01.23456"},  // read as 5 places
        {123456, INT_MAX, " 00:00:01.23456"},
        {123456, -3, " 34:17:36"},  // read as whole seconds
        {INT_MIN, INT_MIN, "-596523:14:08"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(phms(c.arg, c.decpt), c.text) << c.arg << " " << c.decpt;
}

// Seconds as hours and minutes; the seconds are dropped, not rounded.
TEST(Phm, DropsSeconds)
{
    struct Case {
        int arg;
        const char* text;
    };
    const Case cases[] = {
        {45296, " 12:34"}, {-59, "-00:00"},         {0, " 00:00"},           {3599, " 00:59"},
        {-3600, "-01:00"}, {INT_MIN, "-596523:14"}, {INT_MAX, " 596523:14"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(phm(c.arg), c.text) << c.arg;
}

// phms and phm keep separate result buffers.
TEST(Phm, KeepsItsOwnBuffer)
{
    const char* seconds = phms(3723, 0);
    const char* minutes = phm(45296);
    EXPECT_NE(seconds, minutes);
    EXPECT_STREQ(seconds, " 01:02:03");
}

// Row and column come from truncating division of where by 100.
TEST(Pdisplay, PrintsRowColumnAndMessage)
{
    struct Case {
        const char* msg;
        int where;
        const char* line;
    };
    const Case cases[] = {
        {"ready", 1205, "12,5: ready\n"},
        {"x", -1205, "-12,-5: x\n"},
        {"", 0, "0,0: \n"},
        {nullptr, 7, "0,7: \n"},
        {"edge", INT_MIN, "-21474836,-48: edge\n"},
    };
    for (const Case& c : cases) {
        fflush(stdout);
        testing::internal::CaptureStdout();
        int written = pdisplay(c.msg, c.where);
        fflush(stdout);
        std::string line = testing::internal::GetCapturedStdout();
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(written, static_cast<int>(line.size()));
    }
}
