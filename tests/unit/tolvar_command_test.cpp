// tolvar_command_test.cpp -- the private helpers of the prediction command: the 0-to-24
// folding of UT and LST, the span guard, the argument check, and the moonlight and
// magnitude of the sky. None of them reads the clock.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "coord.h"
#include "radians.h"
#include "tolvarInternal.h"
#include "testSite.h"

#include <gtest/gtest.h>

using namespace tolvarInternal;

namespace {

// The folding written as loops: add 24 while below 0, then take 24 while above 24.
double foldByLoops(double hours)
{
    while (hours < 0)
        hours += 24;
    while (hours > 24)
        hours -= 24;
    return hours;
}

uint64_t bitsOf(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

TEST(TolvarFoldHours, SameBitsAsTheLoopsAtTheEdges)
{
    const double cases[] = {0.0,
                            -0.0,
                            24,
                            48,
                            72,
                            -24,
                            -48,
                            23.999999999999996,
                            24.000000000000004,
                            -24.000000000000004,
                            -1e-300,
                            -1e-20,
                            -5e-324,
                            1e-300,
                            5e-324,
                            -23.999999999999996,
                            0.5,
                            -0.5,
                            1e5 + 0.3,
                            -1e5 - 0.7,
                            72.00000000001,
                            -72.00000000001,
                            12345.678,
                            -12345.678,
                            2400000,
                            -2400000};
    for (double hours : cases)
        EXPECT_EQ(bitsOf(foldHours(hours)), bitsOf(foldByLoops(hours))) << hours;
}

TEST(TolvarFoldHours, SameBitsAsTheLoopsOverManyMagnitudes)
{
    // Log-uniform magnitudes from 1e-12 to 1e5 hours, both signs; the loops take up to
    // about 4000 turns each.
    std::mt19937_64 random(20240610);
    std::uniform_real_distribution<double> exponent(-12, 5);
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        const double hours = (i % 2 == 0) ? magnitude : -magnitude;
        ASSERT_EQ(bitsOf(foldHours(hours)), bitsOf(foldByLoops(hours))) << hours;
    }
}

TEST(TolvarFoldHours, HugeValuesLandInTheDay)
{
    // The loops would not end here (adding 24 no longer changes the value).
    const double cases[] = {1e15, -1e15, 3e38, -3e38, 1e300};
    for (double hours : cases) {
        const double folded = foldHours(hours);
        EXPECT_GE(folded, 0) << hours;
        EXPECT_LE(folded, 24) << hours;
    }
    EXPECT_EQ(foldHours(1e15), 16);  // 1e15 = 41666666666666 * 24 + 16
    EXPECT_TRUE(std::isnan(foldHours(NAN)));
}

TEST(TolvarCountLines, CountsAsTheLoopAddsAndStopsAtTheLimit)
{
    struct Case {
        double start, end, step;
        SpanCheck check;
        long count;
    };
    const double big = 9007199254740990.0;  // 2^53 - 2: steps of 1 stall at 2^53
    const Case cases[] = {
        {0, 2, 0.5, SpanCheck::ok, 5},
        {3, 2, 1, SpanCheck::ok, 0},
        {2, 2, 1, SpanCheck::ok, 1},
        {0, 1, 0.1, SpanCheck::ok, 11},  // ten additions of 0.1 fall just short of 1
        {0, 999999, 1, SpanCheck::ok, maxLines},
        {0, 1000000, 1, SpanCheck::tooManyLines, 0},
        {0, 1, 1e-30, SpanCheck::tooManyLines, 0},
        {0, 1e300, 1e-300, SpanCheck::tooManyLines, 0},
        {1e20, 1e20, 1, SpanCheck::stepTooSmall, 0},
        {big, big + 10, 1, SpanCheck::stepTooSmall, 0},
        {-1e20, 1e20, 1e15, SpanCheck::ok, 200001},
    };
    for (const Case& c : cases) {
        long count = -1;
        EXPECT_EQ(countLines(c.start, c.end, c.step, &count), c.check)
            << c.start << " " << c.end << " " << c.step;
        if (c.check == SpanCheck::ok) {
            EXPECT_EQ(count, c.count) << c.start << " " << c.end << " " << c.step;
        }
    }
}

TEST(TolvarReadArgument, AcceptsSexagesimalNumbersOnly)
{
    struct Case {
        const char* text;
        ArgumentCheck check;
        double value;
    };
    const Case cases[] = {
        {"5:30", ArgumentCheck::ok, 5.5},
        {"5 30", ArgumentCheck::ok, 5.5},
        {"+5.5", ArgumentCheck::ok, 5.5},
        {"-0:30", ArgumentCheck::ok, -0.5},
        {"-5:23:28", ArgumentCheck::ok, -(5 + (23 + 28 / 60.0) / 60)},
        {"12:30:45", ArgumentCheck::ok, 12 + (30 + 45 / 60.0) / 60},
        {"  12 ", ArgumentCheck::ok, 12},
        {"12\t", ArgumentCheck::ok, 12},
        {"abc", ArgumentCheck::malformed, 0},
        {"", ArgumentCheck::malformed, 0},
        {"   ", ArgumentCheck::malformed, 0},
        {"-", ArgumentCheck::malformed, 0},
        {"+ ", ArgumentCheck::malformed, 0},
        {"-\t", ArgumentCheck::malformed, 0},
        {"12:", ArgumentCheck::malformed, 0},
        {"12 :30", ArgumentCheck::malformed, 0},
        {"12:30abc", ArgumentCheck::malformed, 0},
        {"1:2:3:4", ArgumentCheck::malformed, 0},
        {"5x", ArgumentCheck::malformed, 0},
        {"1e39", ArgumentCheck::notFinite, 0},
        {"-1e39", ArgumentCheck::notFinite, 0},
    };
    for (const Case& c : cases) {
        double value = 1234;
        EXPECT_EQ(readArgument(c.text, &value), c.check) << '"' << c.text << '"';
        if (c.check == ArgumentCheck::ok) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        } else {
            EXPECT_EQ(value, 1234) << "changed by \"" << c.text << '"';
        }
    }
}

TEST(TolvarMoonlight, NoneWithTheMoonAtOrBelowSixDegreesUnder)
{
    COORD target, moon;
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    coordSetRaDec(&target, 1.0, 0.5, 2.0);
    coordSetRaDec(&moon, 1.1, 0.4, 2.0);
    const double elevations[] = {-6, -10, -90, NAN};
    for (double elevation : elevations)
        EXPECT_EQ(moonlightLevel(&target, &moon, 30, elevation, 40), 0) << elevation;
    EXPECT_EQ(target.flag, COORD_RIGHTA | COORD_POLAR);  // not even converted
}

TEST(TolvarMoonlight, FiniteForATargetAtTheMoonsOwnPlace)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    COORD moon, target, nearby;
    coordSetRaDec(&moon, 1.0, 0.3, 2.0);
    coordCopy(&moon, &target);
    coordSetRaDec(&nearby, 1.0 + 2 * twoPi / 360, 0.3, 2.0);  // two degrees of RA off
    const double atMoon = moonlightLevel(&target, &moon, 20, 40, 50);
    const double offMoon = moonlightLevel(&nearby, &moon, 20, 40, 50);
    EXPECT_TRUE(std::isfinite(atMoon));
    EXPECT_GT(atMoon, offMoon);  // still brightest at the Moon
    EXPECT_TRUE(std::isfinite(skyMagnitude(100, atMoon)));
    EXPECT_EQ(target.flag & (COORD_FRAME_MASK | COORD_NORMALIZED),
              COORD_HOURANGLE | COORD_NORMALIZED);
}

TEST(TolvarSkyMagnitude, DarkSkyAtTheZenithIs22)
{
    // 54.0079 nanolamberts = 34.08 exp(20.7233 - 0.92104 * 22.0), by hand.
    EXPECT_NEAR(skyMagnitude(54.0079, 0), 22.0, 5e-5);
    // Twice the light is 2.5 log10(2) = 0.7526 magnitudes brighter.
    EXPECT_NEAR(skyMagnitude(54.0079, 54.0079), 22.0 - 2.5 * std::log10(2.0), 1e-3);
}

namespace {

// The fixed conversions of the output line: field width and decimals.
struct FixedField {
    int width;
    int precision;
};
const FixedField lineFields[] = {{8, 4}, {6, 2}, {6, 1}, {2, 0}, {4, 2}};

// What printf writes for one fixed conversion.
std::string printfFixed(double value, int width, int precision)
{
    char text[fixedTextSize + 8];
    snprintf(text, sizeof text, "%*.*f", width, precision, value);
    return text;
}

std::string fastFixed(double value, int width, int precision)
{
    char text[fixedTextSize];
    const size_t length = formatFixed(text, sizeof text, value, width, precision);
    EXPECT_EQ(length, strlen(text));
    return text;
}

}  // namespace

TEST(TolvarFormatFixed, SameTextAsPrintfAtTheEdges)
{
    // Exact halves round to even in printf's default mode; negative zero and small
    // negatives keep their "-"; the largest doubles need every digit.
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            1.5,
                            2.5,
                            -0.5,
                            -2.5,
                            0.125,
                            0.375,
                            -0.125,
                            0.25,
                            0.05,
                            0.15,
                            0.45,
                            99.9,
                            99.99995,
                            1.23456,
                            35.9,
                            120.3456,
                            21.53,
                            -12.3,
                            0.42,
                            -0.004,
                            -0.04,
                            -0.4,
                            9.5,
                            10.5,
                            359.995,
                            1e15,
                            -1e15,
                            1e300,
                            -1.7976931348623157e308,
                            4.9e-324,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const FixedField& f : lineFields)
        for (double value : cases)
            EXPECT_EQ(fastFixed(value, f.width, f.precision),
                      printfFixed(value, f.width, f.precision))
                << value << " %" << f.width << "." << f.precision << "f";
}

TEST(TolvarFormatFixed, SameTextAsPrintfOverManyValues)
{
    // Values over the ranges the line holds and far beyond, and exact ties built from
    // small binary fractions, which are where two roundings could disagree.
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> span(-400.0, 400.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_int_distribution<long> whole(-100000, 100000);
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 10; ++i) {
        const double values[] = {span(random), std::ldexp(span(random), exponent(random)),
                                 static_cast<double>(whole(random)) / 1024.0};
        for (double value : values)
            for (const FixedField& f : lineFields)
                if (fastFixed(value, f.width, f.precision) !=
                    printfFixed(value, f.width, f.precision)) {
                    ++mismatches;
                    ADD_FAILURE() << std::hexfloat << value << " %" << f.width << "." << f.precision
                                  << "f";
                }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(TolvarFormatFixed, SameTextAsPrintfAtEveryPrecisionAndWidth)
{
    // The integer path runs to 9 decimals and a scaled magnitude below 2^64; around
    // both limits, and beyond them where printf writes the text, nothing changes.
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -2.5,
                            1.0 / 3,
                            -2.0 / 3,
                            0.999999999999,
                            18446744073.709551,
                            18446744073.709553,
                            1.8446744073709552e19,
                            -1.8446744073709552e19,
                            1.8446744073709550e19,
                            9.2233720368547758e18,
                            1e17,
                            123456789.987654321,
                            5e-324,
                            -2.2250738585072014e-308,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::quiet_NaN()};
    const int widths[] = {0, 1, 4, 8, 12, 30};
    for (int precision = 0; precision <= 17; ++precision)
        for (int width : widths)
            for (double value : cases)
                EXPECT_EQ(fastFixed(value, width, precision), printfFixed(value, width, precision))
                    << std::hexfloat << value << " %" << width << "." << precision << "f";
}

TEST(TolvarFormatFixed, ExactTiesRoundToEvenAtEveryPrecision)
{
    // A value exactly half-way between two texts at precision P is an odd multiple of
    // 2^-(P+1), which printf rounds to the even last digit; odd multiples of smaller
    // powers of two lie just beside such ties.
    std::mt19937_64 random(20260104);
    std::uniform_int_distribution<long long> odd(0, (1LL << 40) - 1);
    for (int precision = 0; precision <= 9; ++precision)
        for (int i = 0; i < 20000; ++i) {
            const double tie = std::ldexp(static_cast<double>(2 * odd(random) + 1),
                                          -(precision + 1) - static_cast<int>(i % 30));
            const double value = (i % 2 == 0) ? tie : -tie;
            ASSERT_EQ(fastFixed(value, 8, precision), printfFixed(value, 8, precision))
                << std::hexfloat << value << " %8." << precision << "f";
        }
}

TEST(TolvarFormatFixed, CutsAtTheBufferEnd)
{
    char text[8];
    memset(text, 'x', sizeof text);
    EXPECT_EQ(formatFixed(text, 5, 123456.789, 8, 4), 4u);
    EXPECT_STREQ(text, "1234");
    EXPECT_EQ(text[5], 'x');
}

TEST(TolvarAirmassMark, YesFromTwoPointOneFiveUp)
{
    struct Case {
        double airmass;
        const char* mark;
    };
    const Case cases[] = {{1.0, "no "},  {std::nextafter(2.15, 0.0), "no "},
                          {2.15, "yes"}, {std::nextafter(2.15, 3.0), "yes"},
                          {99.9, "yes"}, {std::numeric_limits<double>::quiet_NaN(), "yes"}};
    for (const Case& c : cases)
        EXPECT_STREQ(airmassMark(c.airmass), c.mark) << c.airmass;
}
