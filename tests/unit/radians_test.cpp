// radians_test.cpp -- folding angles into one-turn windows, the signed difference of
// two angles, and sincos against the math library.
#include <math.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "radians.h"

#include <gtest/gtest.h>

namespace {

const double infinity = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// True when value lies in the half-open window that ends at limit.
bool inWindow(double value, double limit)
{
    return value >= limit - twoPi && value < limit;
}

// Distance of x from the nearest whole number.
double offWholeNumber(double x)
{
    return fabs(x - nearbyint(x));
}

// The math library's sine and cosine, each alone in its function so that the compiler
// cannot fuse them into a call of our own sincos; the argument passes through a
// volatile so that nothing is folded at compile time.
__attribute__((noinline)) double librarySine(double angle)
{
    volatile double x = angle;
    return sin(x);
}
__attribute__((noinline)) double libraryCosine(double angle)
{
    volatile double x = angle;
    return cos(x);
}

// Same double, bit for bit (a not-a-number matches any not-a-number).
bool sameDouble(double one, double two)
{
    if (isnan(one) || isnan(two)) {
        return isnan(one) && isnan(two);
    }
    return memcmp(&one, &two, sizeof one) == 0;
}

// The folding written out step by step: reject beyond 1e12, shed whole turns counted in
// 32 bits for magnitudes above 10, then one loop toward the window.
double radNormalizeByLoops(double val, double limit)
{
    if (val > 1e12 || val < -1e12) {
        return 0;
    }
    if (val > 10 || val < -10) {
        int32_t revolutions = static_cast<int32_t>(val / twoPi);
        val = val - revolutions * twoPi;
    }
    if (limit > val) {
        while (val < limit - twoPi) {
            val += twoPi;
        }
        return val;
    }
    while (val >= limit) {
        val -= twoPi;
    }
    return val;
}

}  // namespace

TEST(RadNormalize, SameBitsAsTheLoopsForWindowsWithinAThousandTurns)
{
    // Values whose turns fit a 32-bit count, windows up to about 1000 turns from zero:
    // every step rounds as the loops round. (A result the loops would leave exactly on
    // limit is the one place the window's open end wins; the values here avoid it.)
    std::srand(20261222);
    for (int i = 0; i < 200000; ++i) {
        double val = (std::rand() / double(RAND_MAX) - 0.5) * 2e6;
        double limit = (std::rand() / double(RAND_MAX) - 0.5) * 12000;
        double byLoops = radNormalizeByLoops(val, limit);
        if (byLoops == limit) {
            continue;
        }
        ASSERT_TRUE(sameDouble(radNormalize(val, limit), byLoops)) << val << " " << limit;
    }
}

TEST(RadNormalize, FoldsTheEdgeCasesExactly)
{
    struct Case {
        double val, limit, expected;
        const char* what;
    };
    const Case cases[] = {
        {pi, pi, -pi, "limit itself goes to the lower end"},
        {-pi, pi, -pi, "lower end stays"},
        {twoPi, twoPi, 0, "a full turn"},
        {0, twoPi, 0, "zero"},
        {-0.1, twoPi, twoPi - 0.1, "just below the window"},
        {10, twoPi, 10 - twoPi, "10 skips the whole-turn step"},
        {10.5, twoPi, 10.5 - twoPi, "one turn by the whole-turn step"},
        {-10.5, twoPi, -10.5 + 2 * twoPi, "a turn in each step"},
        {3 * pi, pi, -pi, "three half turns"},
        {-3 * pi, pi, -pi, "minus three half turns"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radNormalize(c.val, c.limit), c.expected) << c.what;
    }
}

TEST(RadNormalize, RefusesValuesBeyondTenToTheTwelve)
{
    const double limits[] = {twoPi, pi, 0, -100, 1e6};
    for (double limit : limits) {
        EXPECT_EQ(radNormalize(nextafter(1e12, infinity), limit), 0.0) << limit;
        EXPECT_EQ(radNormalize(nextafter(-1e12, -infinity), limit), 0.0) << limit;
        EXPECT_EQ(radNormalize(infinity, limit), 0.0) << limit;
        EXPECT_EQ(radNormalize(-infinity, limit), 0.0) << limit;
        EXPECT_EQ(radNormalize(1e300, limit), 0.0) << limit;
    }
    EXPECT_TRUE(inWindow(radNormalize(1e12, twoPi), twoPi));
    EXPECT_TRUE(inWindow(radNormalize(-1e12, twoPi), twoPi));
}

TEST(RadNormalize, PassesNotANumberThrough)
{
    EXPECT_TRUE(isnan(radNormalize(notANumber, twoPi)));
    EXPECT_TRUE(isnan(radNormalize(notANumber, pi)));
    EXPECT_TRUE(isnan(radNormalize(notANumber, notANumber)));
}

// Beyond 2^31 turns (about 1.35e10 rad) a 32-bit count no longer holds; the fold must
// still be right. The reference is the exact remainder, fmod; the folded value may
// only differ from it by the rounding of the turn count times twoPi, under half a unit
// in the last place of the value (6.1e-5 at 1e12).
TEST(RadNormalize, FoldsLargeValuesCorrectly)
{
    const double values[] = {1e12,    -1e12,   9.87654321e11, -5.5e11, 2.1e10,
                             -2.1e10, 1.36e10, 3e9,           -7e8,    12345.678};
    for (double val : values) {
        double folded = radNormalize(val, twoPi);
        ASSERT_TRUE(inWindow(folded, twoPi)) << val;
        double reference = fmod(val, twoPi);
        if (reference < 0) {
            reference += twoPi;
        }
        double gap = fabs(folded - reference);
        EXPECT_LT(fmin(gap, twoPi - gap), 2e-4) << val;
    }
}

// Whatever the value and the window, the result lies in [limit - twoPi, limit) and
// differs from the value by whole turns.
TEST(RadNormalize, AlwaysEndsInTheWindow)
{
    const double limits[] = {twoPi, pi, 0, -pi, 1, 100, -100, 1e6, -7.5e11, 1e12};
    const double values[] = {-1e12, -3.3e11, -2e10, -12345.6, -10.5, -twoPi, -1e-20, -0.0,
                             0,     1e-20,   pi,    twoPi,    10,    10.5,   7e7,    1e12};
    for (double limit : limits) {
        for (double val : values) {
            double folded = radNormalize(val, limit);
            EXPECT_TRUE(inWindow(folded, limit)) << val << " in window ending " << limit;
            // Both numbers carry rounding of about one unit in the last place of the
            // larger of them; a whole number of turns within that.
            double scale = fmax(fabs(val), fabs(limit)) + 1;
            EXPECT_LT(offWholeNumber((folded - val) / twoPi), 4e-16 * scale + 1e-15)
                << val << " in window ending " << limit;
        }
    }
}

// A value a hair below the lower end would land on limit itself after one added turn;
// it is the same angle as the lower end and comes back as that.
TEST(RadNormalize, KeepsTheUpperEndOpenUnderRounding)
{
    EXPECT_EQ(radNormalize(-1e-20, twoPi), 0.0);
    EXPECT_EQ(radNormalize(-pi - 1e-20, pi), -pi);
}

// Windows beyond 1e12 still get a value inside them: the whole turns are counted in
// double precision, so the value differs from val by whole turns only to within a few
// units in the last place of limit.
TEST(RadNormalize, FoldsIntoDistantWindows)
{
    const double limits[] = {nextafter(1e12, infinity),
                             -nextafter(1e12, infinity),
                             1e13,
                             -1e13,
                             3.3e14,
                             -7.7e14,
                             1e15,
                             -1e15,
                             4e15,
                             1e16,
                             -3e16};
    const double values[] = {0, 1, -3, pi, 12345.6, -987654.3, 1e12, -1e12};
    for (double limit : limits) {
        for (double val : values) {
            double folded = radNormalize(val, limit);
            EXPECT_TRUE(inWindow(folded, limit)) << val << " in window ending " << limit;
            if (fabs(limit) <= 1e15) {
                double turnsOff = offWholeNumber((folded - val) / twoPi);
                EXPECT_LT(turnsOff * twoPi, 4 * (nextafter(fabs(limit), infinity) - fabs(limit)))
                    << val << " in window ending " << limit;
            }
        }
    }
}

// A window that holds no double (its limit so large that the next double below it is
// more than a turn away, or infinite) has no value to give: not-a-number, at once. A
// not-a-number window leaves the value with its whole turns shed.
TEST(RadNormalize, GivesNotANumberForWindowsWithoutAValue)
{
    const double limits[] = {1e17, -1e17, 1e300, -1e300, infinity, -infinity};
    for (double limit : limits) {
        EXPECT_TRUE(isnan(radNormalize(1, limit))) << limit;
        EXPECT_TRUE(isnan(radNormalize(-1e12, limit))) << limit;
    }
    EXPECT_EQ(radNormalize(1, notANumber), 1.0);
    EXPECT_EQ(radNormalize(20, notANumber), 20 - 3 * twoPi);
}

TEST(RadianDiff, GivesTheSignedDifferenceInHalfTurns)
{
    struct Case {
        double one, two, expected, tolerance;
    };
    const Case cases[] = {
        {0.1, twoPi - 0.1, 0.2, 1e-15},
        {twoPi - 0.1, 0.1, -0.2, 1e-15},
        {0, pi, -pi, 0},
        {pi, 0, -pi, 0},
        {3, -3, 6 - twoPi, 1e-15},
        {1e12, 1e12, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(radianDiff(c.one, c.two), c.expected, c.tolerance) << c.one << " - " << c.two;
    }
}

TEST(Sincos, GivesTheMathLibrarysValues)
{
    const double angles[] = {0,         -0.0, 1e-300, 0.5,      -0.5,      1,
                             piOverTwo, pi,   -pi,    twoPi,    100,       -1234.5,
                             1e6,       1e22, -1e300, infinity, -infinity, notANumber};
    for (double angle : angles) {
        double s = 7, c = 7;
        sincos(angle, &s, &c);
        EXPECT_TRUE(sameDouble(s, librarySine(angle))) << angle;
        EXPECT_TRUE(sameDouble(c, libraryCosine(angle))) << angle;
    }
    double s = 7, c = 7;
    sincos(0, &s, &c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
}

TEST(Sincos, GivesTheMathLibrarysValuesOverManyAngles)
{
    // The coordinate engine and the Moon's series take their sines and cosines from
    // sincos: angles of every size they meet, and far beyond.
    std::mt19937_64 random(20260106);
    std::uniform_real_distribution<double> exponent(-12, 7);
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, exponent(random));
        const double angle = (i % 2 == 0) ? magnitude : -magnitude;
        double s, c;
        sincos(angle, &s, &c);
        ASSERT_TRUE(sameDouble(s, librarySine(angle))) << std::hexfloat << angle;
        ASSERT_TRUE(sameDouble(c, libraryCosine(angle))) << std::hexfloat << angle;
    }
}

// The compiler turns a sine and a cosine of the same argument into a call of sincos;
// inside sincos itself that would recurse until the stack gives out. Run it in a child
// process so that such a fault shows as a failed test, not a crashed suite.
TEST(SincosDeathTest, ReturnsWithoutCallingItself)
{
    auto callAndExit = [] {
        volatile double angle = 0.75;
        double s, c;
        sincos(angle, &s, &c);
        exit(s > 0.68 && s < 0.69 && c > 0.73 && c < 0.74 ? 0 : 1);
    };
    EXPECT_EXIT(callAndExit(), testing::ExitedWithCode(0), "");
}
