// plain_sexagesimal_test.cpp -- the target lists' quick reader of plain sexagesimal text
// (readPlainSexagesimal, targets.h) gives the tolvar command's reader's value to the bit
// wherever it takes the text, and leaves every other text to that reader.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "targets.h"
#include "tolvarInternal.h"

#include <gtest/gtest.h>

namespace {

// The bits of a double, so that -0 and 0 differ.
uint64_t bitsOf(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Whether the quick reader, where it takes text, gives readArgument's value to the bit;
// taken says whether it did.
void expectSameAsReadArgument(const std::string& text, bool* taken)
{
    double quick = 0;
    *taken = planTcl::readPlainSexagesimal(text.data(), text.size(), &quick);
    if (!*taken)
        return;
    double full = 0;
    ASSERT_EQ(tolvarInternal::readArgument(text.c_str(), &full), tolvarInternal::ArgumentCheck::ok)
        << text;
    EXPECT_EQ(bitsOf(quick), bitsOf(full)) << text << ": " << quick << " against " << full;
}

TEST(PlainSexagesimal, TakesThePlainFormsToTheBit)
{
    const char* const texts[] = {
        "0",          "-0",         "+0",        "12",           "12:30",      "12:30:45",
        "12:30:45.5", "-05:23:28",  "+38:47:01", "18:36:56.3",   "23:59:59.9", "359.999",
        "0.0000001",  "-0.0000001", "1234567",   "1.234567",     "9999999",    "0.0000000001",
        "12.",        ".5",         "-.5",       "00:00:00.000", "7:0:0.25",   "89:59:59.99",
        "202.5",      "13.5",       "187:30:00", "0.1",          "0.3",        "1:2:3",
    };
    for (const char* text : texts) {
        bool taken;
        expectSameAsReadArgument(text, &taken);
        EXPECT_TRUE(taken) << text;
    }
}

TEST(PlainSexagesimal, LeavesEveryOtherTextToTheFullReader)
{
    const char* const texts[] = {
        "",     "-",      "+",        ":",          "12:",
        ":30",  "12::30", "1:2:3:4",  "12.5.3",     "12-30",
        "--5",  "+-5",    "1e1",      "2E-1",       " 12",
        "12 ",  "12 30",  "x",        "12d",        "inf",
        "nan",  "0x10",   "12345678", "1.23456789", "0.00000000001",
        "1..2", "12:30:", "1:2.5.5",
    };
    for (const char* text : texts) {
        double value = 0;
        EXPECT_FALSE(planTcl::readPlainSexagesimal(text, strlen(text), &value)) << text;
    }
}

// Leading zeros, in the whole part or the fraction, are no significant digits: seven
// after them are taken (to the bit), eight left to the full reader.
TEST(PlainSexagesimal, CountsDigitsFromTheFirstThatIsNotZero)
{
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"0000001234567", true},         {"00.0001234567", true}, {"000:00:00.1234567", true},
        {"-00012:0000030:045.00", true}, {"00012345678", false},  {"0.00012345678", false},
        {"12:000.12345678", false},      {"0000.0000000", true},  {"00000000000000000001", true},
    };
    for (const auto& c : cases) {
        bool taken;
        expectSameAsReadArgument(c.text, &taken);
        EXPECT_EQ(taken, c.taken) << c.text;
    }
}

// Many texts of every length of field the quick reader takes, and some just beyond:
// wherever it takes one, the same bits as the full reader.
TEST(PlainSexagesimal, RandomTextsAgreeWithTheFullReader)
{
    std::mt19937_64 random(20270610);
    std::uniform_int_distribution<int> digitOf(0, 9), lengthOf(0, 8), fieldsOf(1, 3), signOf(0, 2),
        pointOf(0, 3);
    int taken = 0;
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        const int sign = signOf(random);
        if (sign == 1)
            text += '-';
        else if (sign == 2)
            text += '+';
        const int fields = fieldsOf(random);
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += ':';
            const int whole = lengthOf(random),
                      fraction = pointOf(random) == 0 ? -1 : lengthOf(random);
            for (int i = 0; i < whole; ++i)
                text += static_cast<char>('0' + digitOf(random));
            if (fraction >= 0) {
                text += '.';
                for (int i = 0; i < fraction; ++i)
                    text += static_cast<char>('0' + digitOf(random));
            }
            if (whole == 0 && fraction <= 0)
                text += static_cast<char>('0' + digitOf(random));
        }
        bool took;
        expectSameAsReadArgument(text, &took);
        taken += took ? 1 : 0;
        if (HasFailure())
            return;
    }
    // A third of them have a field beyond the quick reader's digits.
    EXPECT_GT(taken, 50000);
}

}  // namespace
