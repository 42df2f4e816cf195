// hmsutils_test.cpp -- reading and writing sexagesimal text: hmsvalue and hmsprint.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hmsutils.h"
#include "hmsutilsInternal.h"

#include <gtest/gtest.h>

namespace {

// What the error routine last saw; it returns a value no reading can give, so a
// test can tell that its result was passed back.
struct ErrorCall {
    bool called;
    double value;
    std::string leftover;
};
ErrorCall lastError;
constexpr double errorResult = -7777.0;

double recordError(double value, const char* leftover)
{
    lastError.called = true;
    lastError.value = value;
    lastError.leftover = leftover;
    return errorResult;
}

// Reads text with the recording error routine, after forgetting any earlier call.
double readHms(const char* text)
{
    lastError = ErrorCall{false, 0.0, ""};
    return hmsvalue(text, recordError);
}

}  // namespace

// Texts that read completely: the value comes back and the error routine is not called.
TEST(HmsValue, ReadsWholeTexts)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12:30:45", 12.5125}, {"12 30 45", 12.5125}, {"12: 30: 45", 12.5125},
        {"12:30", 12.5},       {"12 30", 12.5},       {"12: 30", 12.5},
        {"-0:30", -0.5},       {"  +5 15", 5.25},     {"12:-30", 11.5},
        {"12-30", 11.5},       {"-12:30:36", -12.51}, {"0:0:36", 0.01},
        {"\t12", 12.0},        {" \t-3", -3.0},       {"--5", 5.0},
        {"+-5", -5.0},         {"1.5e1", 15.0},       {"15E-1", 1.5},
        {"1e2:3e1", 100.5},    {".5", 0.5},           {"5.", 5.0},
        {"0.5e+1", 5.0},       {"12\n30", 12.5},      {"1 0 36", 1.01},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(readHms(c.text), c.value) << c.text;
        EXPECT_FALSE(lastError.called) << c.text;
    }
}

// Empty texts, blanks and signs alone read as zero (negative after "-") without
// calling the error routine.
TEST(HmsValue, EmptyTextsReadZero)
{
    struct Case {
        const char* text;
        bool negative;
    };
    const Case cases[] = {{"", false}, {"   ", false}, {"+", false},
                          {"-", true}, {"  -", true},  {"  +", false}};
    for (const Case& c : cases) {
        double value = readHms(c.text);
        EXPECT_EQ(value, 0.0) << c.text;
        EXPECT_EQ(std::signbit(value), c.negative) << c.text;
        EXPECT_FALSE(lastError.called) << c.text;
    }
    EXPECT_EQ(hmsvalue(nullptr, recordError), 0.0);
}

// Leftover text goes verbatim to the error routine, with the value read before it,
// and the routine's result is returned.
TEST(HmsValue, PassesLeftoverToErrorRoutine)
{
    struct Case {
        const char* text;
        double value;
        const char* leftover;
    };
    const Case cases[] = {
        {"12 :30", 12.0, " :30"},  // a blank then a colon ends the reading
        {"12:30abc", 12.5, "abc"},
        {"12:", 12.0, ":"},
        {"12:ab", 12.0, ":ab"},
        {"12 ", 12.0, " "},
        {"12:30:45 ", 12.5125, " "},
        {"1:2:3:4", 1.0341666666666667, ":4"},  // never a fourth field
        {"abc", 0.0, "abc"},
        {"-abc", -0.0, "abc"},
        {":30", 0.0, ":30"},
        {"12::30", 12.0, "::30"},
        {"12e", 12.0, "e"},  // an exponent needs digits
        {"12e+", 12.0, "e+"},
        {"12E-x", 12.0, "E-x"},
        {".", 0.0, "."},
        {"+.e1", 0.0, ".e1"},
        {"- 5", -5.0, ""},    // the field itself skips white space
        {"inf", 0.0, "inf"},  // only plain decimal numbers are fields
        {"-infinity", -0.0, "infinity"},
        {"nan", 0.0, "nan"},
        {"12:inf", 12.0, ":inf"},
        {"0x1p3", 0.0, "x1p3"},  // "0" is the longest decimal prefix
        {"1:0x10", 1.0, "x10"},
        {"5\t", 5.0, "\t"},
    };
    for (const Case& c : cases) {
        double result = readHms(c.text);
        if (c.leftover[0] == '\0') {
            EXPECT_FALSE(lastError.called) << c.text;
            EXPECT_DOUBLE_EQ(result, c.value) << c.text;
            continue;
        }
        EXPECT_EQ(result, errorResult) << c.text;
        ASSERT_TRUE(lastError.called) << c.text;
        EXPECT_DOUBLE_EQ(lastError.value, c.value) << c.text;
        EXPECT_EQ(std::signbit(lastError.value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(lastError.leftover, c.leftover) << c.text;
    }
}

// With no error routine the value read so far is the result.
TEST(HmsValue, NullErrorRoutineReturnsValue)
{
    EXPECT_EQ(hmsvalue("12:30abc", nullptr), 12.5);
    EXPECT_EQ(hmsvalue("abc", nullptr), 0.0);
    EXPECT_EQ(hmsvalue("1:2:3:4", nullptr), 1.0341666666666667);
}

// The reader under hmsvalue gives hmsvalue's value to the bit and, as its leftover,
// the very text hmsvalue hands its error routine ("" where the routine is not called).
TEST(HmsValue, ReaderGivesValueAndLeftover)
{
    static const char* seen;  // what the error routine was handed; it keeps no value
    auto seeLeftover = [](double value, const char* leftover) {
        seen = leftover;
        return value;
    };
    const char* const texts[] = {
        "12:30:45", "-5:23:28",     "  +5 15", "-",   "",     "   ",   "12:30abc",     "1:2:3:4",
        "abc",      "5x",           "12 :30",  "12:", "1e39", "-1e39", "0.1:0.2:0.3 ", "-0",
        "1e-46",    "3.4028235e38", "12\t",    ".5e",
    };
    for (const char* text : texts) {
        seen = "";
        const double value = hmsvalue(text, seeLeftover);
        const hmsutilsInternal::SexagesimalReading r = hmsutilsInternal::readSexagesimal(text);
        uint64_t valueBits, readBits;
        std::memcpy(&valueBits, &value, sizeof value);
        std::memcpy(&readBits, &r.value, sizeof r.value);
        EXPECT_EQ(readBits, valueBits) << '"' << text << '"';
        if (*seen != '\0')
            EXPECT_EQ(r.leftover, seen) << '"' << text << '"';
        else
            EXPECT_STREQ(r.leftover, "") << '"' << text << '"';
    }
    const hmsutilsInternal::SexagesimalReading none = hmsutilsInternal::readSexagesimal(nullptr);
    EXPECT_EQ(none.value, 0.0);
    EXPECT_STREQ(none.leftover, "");
}

// Each field is held in single precision, then combined in double precision; fields
// beyond the single-precision range read as the float conversion gives them.
TEST(HmsValue, FieldsAreSinglePrecision)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12.1", 12.100000381469727},
        {"0.1", 0.10000000149011612},
        {"16777217", 16777216.0},  // 2^24 + 1 rounds to even
        {"0:0.1", 0.10000000149011612 / 60},
        {"1e39", HUGE_VAL},
        {"-1e39", -HUGE_VAL},
        {"1e-50", 0.0},
        {"3.4028235e38", static_cast<double>(FLT_MAX)},
        {"1.4e-45", static_cast<double>(std::nextafter(0.0f, 1.0f))},
        {"1e99999999999999999999", HUGE_VAL},  // exponents of any length
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readHms(c.text), c.value) << c.text;
        EXPECT_FALSE(lastError.called) << c.text;
    }
}

// A field that ends between two floats, or exactly halfway, rounds as the full text
// does even when its digits run on far past what is kept.
TEST(HmsValue, RoundsLongFieldsExactly)
{
    const float one = 1.0f;
    const float above = std::nextafter(one, 2.0f);
    // 1 + 2^-24, exactly halfway between 1 and the next float: ties to even.
    const std::string halfway = "1.000000059604644775390625";
    struct Case {
        std::string text;
        float value;
    };
    const Case cases[] = {
        {halfway, one},
        {halfway + std::string(500, '0'), one},
        {halfway + std::string(500, '0') + "1", above},
        {"1.000000059604644775390624" + std::string(500, '9'), one},
        {std::string(300, '0') + "1", one},
        {"0." + std::string(300, '0') + "1e301", one},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readHms(c.text.c_str()), static_cast<double>(c.value)) << c.text.substr(0, 60);
        EXPECT_EQ(readHms(c.text.c_str()), static_cast<double>(strtof(c.text.c_str(), nullptr)));
    }
}

// Random long decimal fields read as the C library's conversion of the whole text.
TEST(HmsValue, LongFieldsMatchFloatConversion)
{
    std::mt19937 random(20240517);
    std::uniform_int_distribution<int> digit(0, 9), length(1, 400), exponent(-480, 80);
    for (int trial = 0; trial < 2000; ++trial) {
        std::string text;
        int whole = length(random), fraction = length(random);
        for (int i = 0; i < whole; ++i)
            text += static_cast<char>('0' + digit(random));
        text += '.';
        for (int i = 0; i < fraction; ++i)
            text += static_cast<char>('0' + digit(random));
        text += "e" + std::to_string(exponent(random) - whole);
        EXPECT_EQ(readHms(text.c_str()), static_cast<double>(strtof(text.c_str(), nullptr)))
            << text;
        EXPECT_FALSE(lastError.called) << text;
    }
}

// Fields of up to 19 significant digits scaled by up to 10^19 either way, the usual
// arguments, read as the C library's conversion reads them; so do their neighbours just
// outside those limits.
TEST(HmsValue, ShortFieldsMatchFloatConversion)
{
    std::mt19937_64 random(20260105);
    std::uniform_int_distribution<int> digit(0, 9), digits(1, 20), exponent(-24, 24);
    std::uniform_int_distribution<int> form(0, 3);
    for (int trial = 0; trial < 200000; ++trial) {
        std::string mantissa;
        const int count = digits(random);
        for (int i = 0; i < count; ++i)
            mantissa += static_cast<char>('0' + digit(random));
        const int point = std::uniform_int_distribution<int>(0, count)(random);
        std::string text = mantissa.substr(0, point) + "." + mantissa.substr(point);
        switch (form(random)) {
        case 0:
            text = mantissa;
            break;  // whole digits
        case 1:
            break;  // a point among them
        case 2:
            text += "e" + std::to_string(exponent(random));
            break;
        case 3:
            text = "0.000" + mantissa;
            break;  // leading zeros
        }
        ASSERT_EQ(readHms(text.c_str()), static_cast<double>(strtof(text.c_str(), nullptr)))
            << text;
    }
}

// Exactly halfway between two floats, and a last digit either side: the halfway value
// goes to the even float. (2^24 + 1) x 2^k is a whole number, (2^24 + 1) / 2^k has k
// decimals.
TEST(HmsValue, ShortFieldsRoundHalfwayToEven)
{
    for (int k = 0; k <= 11; ++k) {
        const std::string texts[] = {
            std::to_string((16777217ULL << k)), std::to_string((16777219ULL << k)),
            std::to_string((16777217ULL << k) - 1), std::to_string((16777217ULL << k) + 1)};
        for (const std::string& text : texts)
            EXPECT_EQ(readHms(text.c_str()), static_cast<double>(strtof(text.c_str(), nullptr)))
                << text;
        char fraction[64];
        snprintf(fraction, sizeof fraction, "%.*f", k, 16777217.0 / (1 << k));
        EXPECT_EQ(readHms(fraction), static_cast<double>(strtof(fraction, nullptr))) << fraction;
        EXPECT_EQ(readHms(fraction), static_cast<double>(16777216.0f / (1 << k))) << fraction;
    }
    // 8 + 2^-21 = 8.000000476837158203125 is halfway between two floats; these 19
    // digits lie a hair above and below it, closer than 63 bits of the quotient tell.
    EXPECT_EQ(readHms("8.000000476837158204"), 8.0 + std::ldexp(1.0, -20));
    EXPECT_EQ(readHms("8.000000476837158203"), 8.0);
    EXPECT_EQ(readHms("8388608.5"), 8388608.0);  // 2^23 + 1/2: ties to even
    EXPECT_EQ(readHms("8388609.5"), 8388610.0);
    EXPECT_EQ(readHms("9999999999999999999"), static_cast<double>(1e19f));
    EXPECT_EQ(readHms("0.0000000000000000001"), static_cast<double>(1e-19f));
}

// A megabyte of digits, zeros, white space or exponent digits reads without
// overrunning anything; the leftover after it is still found.
TEST(HmsValue, ReadsMegabyteTexts)
{
    const size_t mega = 1 << 20;
    const std::string digits(mega, '7');
    EXPECT_EQ(readHms(digits.c_str()), static_cast<double>(strtof(digits.c_str(), nullptr)));
    EXPECT_EQ(readHms((digits + "abc").c_str()), errorResult);
    EXPECT_EQ(lastError.leftover, "abc");

    struct Case {
        std::string text;
        double value;
    };
    const Case cases[] = {
        {"0." + std::string(mega, '0') + "1e" + std::to_string(mega), 0.10000000149011612},
        {"1" + std::string(mega, '0') + "e-" + std::to_string(mega), 1.0},
        {std::string(mega, '\t') + "5", 5.0},
        {std::string(mega, ' ') + "-2:30", -2.5},
        {"1e" + std::string(mega, '0') + "2", 100.0},
        {"1e" + std::string(mega, '9'), HUGE_VAL},
        {"1e-" + std::string(mega, '9'), 0.0},
        {"12:" + std::string(mega, '0') + "30", 12.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readHms(c.text.c_str()), c.value) << c.text.substr(0, 40);
        EXPECT_FALSE(lastError.called);
    }
    const std::string colons(mega, ':');
    EXPECT_EQ(readHms(colons.c_str()), errorResult);
    EXPECT_EQ(lastError.leftover.size(), mega);
}

// The caller's text is only read.
TEST(HmsValue, LeavesTextUnchanged)
{
    const char* texts[] = {"12:30:45", "  -0:30 abc", "1:2:3:4", "12e", "0x1p3", ""};
    for (const char* text : texts) {
        char copy[32];
        char original[32];
        strcpy(copy, text);
        memcpy(original, copy, sizeof copy);
        hmsvalue(copy, recordError);
        hmsvalue(copy, nullptr);
        EXPECT_EQ(memcmp(copy, original, sizeof copy), 0) << text;
    }
}

// The printed forms for each precision, from hand reckoning of the three values.
TEST(HmsPrint, PrecisionTable)
{
    struct Case {
        int ndigits;
        const char* v12_5;
        const char* vMinus3_25;
        const char* v1_2345678;
    };
    const Case cases[] = {
        {0, " 13", "-3", " 1"},
        {1, " 12:3", "-3:2", " 1:1"},
        {2, " 12:30", "-3:15", " 1:14"},
        {3, " 12:30:0", "-3:15:0", " 1:14:0"},
        {4, " 12:30:00", "-3:15:00", " 1:14:04"},
        {5, " 12:30:00.0", "-3:15:00.0", " 1:14:04.4"},
        {6, " 12:30:00.00", "-3:15:00.00", " 1:14:04.44"},
        {7, " 12:30:00.000", "-3:15:00.000", " 1:14:04.444"},
        {8, " 12:30:00.0000", "-3:15:00.0000", " 1:14:04.4441"},
        {9, " 12:30:00.00000", "-3:15:00.00000", " 1:14:04.44408"},
    };
    char b[18];
    for (const Case& c : cases) {
        EXPECT_STREQ(hmsprint(12.5, b, c.ndigits, ' '), c.v12_5) << c.ndigits;
        EXPECT_STREQ(hmsprint(-3.25, b, c.ndigits, ' '), c.vMinus3_25) << c.ndigits;
        EXPECT_STREQ(hmsprint(1.2345678, b, c.ndigits, ' '), c.v1_2345678) << c.ndigits;
    }
}

// Carries, signs, prefixes and clamped precisions.
TEST(HmsPrint, EdgeCases)
{
    struct Case {
        double value;
        int ndigits;
        int prefix;
        const char* text;
    };
    const Case cases[] = {
        {23.999, 2, ' ', " 24:00"},  // rounds up into the next hour, no folding
        {-0.001, 2, ' ', "-0:00"},
        {-0.0, 2, '+', "+0:00"},  // negative zero is not below zero
        {0.5, 4, 0, "0:30:00"},
        {12.5, 2, 7, "12:30"},  // a control character is no prefix
        {12.5, 2, 127, "12:30"},
        {12.5, 2, 200, "12:30"},
        {12.5, 2, -32, "12:30"},
        {12.5, 2, 32 + 256, "12:30"},
        {12.5, 2, '~', "~12:30"},
        {-12.5, 2, '+', "-12:30"},  // a negative value always gets "-"
        {12.5, -1, '+', "+12:30:00"},
        {12.5, INT_MIN, '+', "+12:30:00"},
        {12.5, 12, 0, "12:30:00.00000"},
        {12.5, INT_MAX, 0, "12:30:00.00000"},
        {359.99999, 4, ' ', " 360:00:00"},
        {9999.5, 9, '+', "+9999:30:00.00000"},  // 17 characters
        {1 - 1.0 / 8192, 4, 0, "1:00:00"},      // 59 min 59.56 s carries into the hour
        {0.999999, 0, 0, "1"},
        {1e-300, 9, ' ', " 0:00:00.00000"},
        {2147483647.0, 2, ' ', " 2147483647:00"},
        {2147483647.75, 0, ' ', " 2147483648"},  // the carry needs no 32-bit room
        {-2147483647.99, 4, 0, "-2147483647:59:24"},
    };
    for (const Case& c : cases) {
        char b[18];
        EXPECT_STREQ(hmsprint(c.value, b, c.ndigits, c.prefix), c.text)
            << c.value << " " << c.ndigits << " " << c.prefix;
    }
}

// Texts that would pass 17 characters lose places from the end, rounding again,
// until they fit; magnitudes of 2^31 or more and non-numbers give a marker.
TEST(HmsPrint, OversizedValues)
{
    struct Case {
        double value;
        int ndigits;
        int prefix;
        const char* text;
    };
    const Case cases[] = {
        {99999.5, 9, '+', "+99999:30:00.0000"},
        {99999.5, 9, 0, "99999:30:00.00000"},
        {123456789.5, 9, '+', "+123456789:30:00"},
        {2147483647.5, 9, ' ', " 2147483647:30:00"},
        {99999999.9999, 6, ' ', " 99999999:59:59.6"},
        {9999999.9999999, 6, '+', "+10000000:00:00.0"},  // the carry itself adds a digit
        {2147483648.0, 2, ' ', " *"},
        {-2147483648.0, 2, ' ', "-*"},
        {4294967296.0, 0, 0, "*"},
        {1e300, 9, '+', "+*"},
        {-1e300, 9, '+', "-*"},
        {HUGE_VAL, 2, ' ', " *"},
        {-HUGE_VAL, 2, ' ', "-*"},
        {NAN, 2, ' ', " ?"},
        {-NAN, 2, ' ', " ?"},
        {NAN, 2, 0, "?"},
        {NAN, 2, 3, "?"},
    };
    for (const Case& c : cases) {
        char b[18];
        EXPECT_STREQ(hmsprint(c.value, b, c.ndigits, c.prefix), c.text)
            << c.value << " " << c.ndigits << " " << c.prefix;
    }
}

// No value, precision or prefix writes outside the 18 characters callers give, and
// no text shows "nan" or "inf".
TEST(HmsPrint, NeverPassesEighteenBytes)
{
    const double values[] = {
        0.0,
        -0.0,
        0.5,
        12.5,
        -3.25,
        1.2345678,
        23.999,
        359.99999,
        9999.5,
        99999.99999,
        9999999.9999999,
        99999999.99999,
        999999999.999999,
        2147483647.0,
        2147483647.9999999,
        2147483648.0,
        -2147483648.0,
        2147483649.5,
        4294967296.0,
        1e15,
        1e300,
        -1e300,
        DBL_MAX,
        -DBL_MAX,
        DBL_MIN,
        4.9e-324,
        -4.9e-324,
        HUGE_VAL,
        -HUGE_VAL,
        NAN,
        -NAN,
        std::nextafter(2147483648.0, 0.0),
        -std::nextafter(2147483648.0, 0.0),
    };
    const unsigned char guard = 0xA5;
    const int offset = 16;
    const int userSize = 18;
    for (double value : values) {
        for (int ndigits = -5; ndigits <= 20; ++ndigits) {
            for (int prefix = 0; prefix <= 255; ++prefix) {
                unsigned char area[offset + userSize + offset];
                memset(area, guard, sizeof area);
                char* user = reinterpret_cast<char*>(area) + offset;
                char* text = hmsprint(value, user, ndigits, prefix);
                ASSERT_EQ(text, user);
                ASSERT_LE(strnlen(user, userSize), static_cast<size_t>(userSize - 1))
                    << value << " " << ndigits << " " << prefix;
                for (int i = 0; i < offset; ++i) {
                    ASSERT_EQ(area[i], guard) << value << " " << ndigits << " " << prefix;
                    ASSERT_EQ(area[offset + userSize + i], guard)
                        << value << " " << ndigits << " " << prefix;
                }
                ASSERT_EQ(strstr(user, "nan"), nullptr);
                ASSERT_EQ(strstr(user, "inf"), nullptr);
            }
        }
    }
}

// Reading a printed text back gives the value to within half a step of the
// precision printed (plus the single-precision seconds field). The layouts that end
// on a tens digit of minutes or seconds do not read back as written.
TEST(HmsPrint, ReadsBackWithinHalfAStep)
{
    const double factors[] = {1, 6, 60, 360, 3600, 36000, 360000, 3600000, 36000000, 360000000};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(-1000.0, 1000.0);
    for (int trial = 0; trial < 3000; ++trial) {
        double value = spread(random);
        for (int ndigits : {0, 2, 4, 5, 6, 7, 8, 9}) {  // 1 and 3 end on a tens digit
            char b[18];
            hmsprint(value, b, ndigits, ' ');
            double back = hmsvalue(b, nullptr);
            EXPECT_NEAR(back, value, 0.5 / factors[ndigits] + 1e-9) << b << " " << value;
        }
    }
}
