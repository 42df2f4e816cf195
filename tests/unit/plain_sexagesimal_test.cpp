// plain_sexagesimal_test.cpp -- the quick reader of plain sexagesimal text gives the
// command's own reading bit for bit, and leaves every other text to it.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "planTcl.h"
#include "tolvarInternal.h"

#include <gtest/gtest.h>

namespace {

// readArgument's value of a text that it reads as a number.
double commandValue(const std::string& text)
{
    double value = NAN;
    EXPECT_EQ(tolvarInternal::readArgument(text.c_str(), &value),
              tolvarInternal::ArgumentCheck::ok)
        << text;
    return value;
}

void expectSameBits(double a, double b, const std::string& text)
{
    EXPECT_TRUE(a == b && std::signbit(a) == std::signbit(b))
        << text << ": " << a << " against " << b;
}

TEST(PlainSexagesimal, ReadsAsTheCommandReads) {
    const char* const texts[] = {
        "5:35:17",  "-5:23:28", "+83.82",     "0",        "-0",       "18:36:56.3",
        "23:59:59.99", "89:59:59.99", "16777216", "1677721.6", "0.0000000001",
        "12:30",    "00:00:00.5", "359.9999", "-0:0:0.0000000001", "7:7:7",
    };
    for (const char* text : texts) {
        double quick = NAN;
        ASSERT_TRUE(planTcl::readPlainSexagesimal(text, &quick)) << text;
        expectSameBits(quick, commandValue(text), text);
    }
}

TEST(PlainSexagesimal, AgreesOnRandomCatalogueText) {
    std::mt19937_64 random(20240610);
    auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += static_cast<char>('0' + random() % 10);
        return s;
    };
    int quickCount = 0;
    for (int n = 0; n < 200000; ++n) {
        std::string text = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
        const int fields = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += ':';
            text += digits(1 + static_cast<int>(random() % 8));
            if (random() % 2)
                text += "." + digits(1 + static_cast<int>(random() % 10));
        }
        double quick = NAN;
        if (!planTcl::readPlainSexagesimal(text.c_str(), &quick))
            continue;
        ++quickCount;
        expectSameBits(quick, commandValue(text), text);
    }
    EXPECT_GT(quickCount, 50000);
}

TEST(PlainSexagesimal, LeavesOtherTextToTheCommandsReader) {
    const char* const texts[] = {
        "",      "-",         "+",    " 5",   "5 ",        "1 2",      "12:",   ":30",
        "1e5",   ".5",        "5.",   "1:2:3:4", "16777217", "0.00000000001", "1::2",
        "inf",   "nan",       "0x10", "--5",  "5:-3",      "12:30abc", "1677721.7",
        "23:59:59.9999999",  // more digits than a float holds exactly: the general reader
    };
    for (const char* text : texts) {
        double quick = 42;
        EXPECT_FALSE(planTcl::readPlainSexagesimal(text, &quick)) << text;
        EXPECT_EQ(quick, 42) << text;
    }
}

}  // namespace
