// twilight_test.cpp -- the twilight excess and the sky with twilight against the
// published zenith fit worked by hand: Patat, Ugolnikov & Postylyakov (2006), V band,
// m = 11.84 + 1.518 x - 0.057 x^2 with x the Sun's zenith distance less 95 degrees, in
// nanolamberts B = 34.08 exp(20.7233 - 0.92104 m), less the night level m = 21.6
// (B = 34.08 exp(0.828836) = 78.0654 nL).
#include <cmath>
#include <cstring>

#include "tolvarInternal.h"
#include "twilight.h"

#include <gtest/gtest.h>

namespace {

bool sameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(TwilightExcess, FollowsThePublishedFit)
{
    struct Case {
        double sunAlt;
        double excess;  // nanolamberts, by hand
    };
    const Case cases[] = {
        // x = 0: m = 11.84, B = 34.08 exp(9.8181864) = 625869.46; less 78.07
        {-5, 625791.39711},
        // x = 5: m = 11.84 + 7.59 - 1.425 = 18.005, B = 34.08 exp(4.1395248) = 2140.27
        {-10, 2062.20084},
        // x = 10: m = 11.84 + 15.18 - 5.7 = 21.32, B = 101.03
        {-15, 22.96668},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(twilightExcess(c.sunAlt), c.excess, 1e-9 * c.excess + 1e-5) << c.sunAlt;
}

// The fit reaches the night level at x = 10.8496 (m = 21.6); from -15.85 down the
// excess is exactly 0, and it only grows towards the Sun.
TEST(TwilightExcess, EndsAtMinus15Point85AndIsZeroBelow)
{
    EXPECT_GT(twilightExcess(-15.84), 0);
    EXPECT_LT(twilightExcess(-15.84), 0.3);  // m = 21.59736: 0.19 nL above the night
    for (double sunAlt : {-15.85, -15.8500001, -16.0, -18.0, -40.0, -90.0})
        EXPECT_TRUE(sameBits(twilightExcess(sunAlt), 0.0)) << sunAlt;
    double previous = 0;
    for (double sunAlt = -15.85; sunAlt <= -5; sunAlt += 0.05) {
        const double excess = twilightExcess(sunAlt);
        EXPECT_GE(excess, previous) << sunAlt;
        previous = excess;
    }
}

// The Sun's altitude runs from -90 (the nadir) to 0 (the horizon): at 0 the formula's
// value, meaningless but finite; beyond either end, or for no number, -1, which no
// brightness is (the formula would give 1.8e269 nL at 90 degrees).
TEST(TwilightExcess, TakesSunAltitudesFromMinus90To0)
{
    struct Case {
        double sunAlt;
        double excess;  // nanolamberts
    };
    const Case cases[] = {
        // x = -5: m = 11.84 - 7.59 - 1.425 = 2.825, B = 34.08 exp(18.1213620) = 2.5264e9
        {0, 2526428976.95342},
        {-90, 0},
        {-89.9999999, 0},
        {1e-7, -1},
        {45, -1},
        {90, -1},
        {-90.0000001, -1},
        {-91, -1},
        {-1e300, -1},
        {INFINITY, -1},
        {-INFINITY, -1},
        {NAN, -1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(twilightExcess(c.sunAlt), c.excess, 1e-9 * fabs(c.excess)) << c.sunAlt;
}

// Below -15.85 the total is the moonlit sky to the bit; from there to -5 it adds the
// excess to the dark sky plus moonlight; above -5, and below the nadir, there is no value.
TEST(TwilightSkyTotal, MoonlitSkyBelowTheEndAddedExcessAboveNoValueOverMinus5)
{
    struct Levels {
        double sky, moon;
    };
    const Levels levels[] = {{54.0079, 0}, {54.0079, 123.4}, {160.2, 2500}, {1e-3, 0}};
    for (const Levels& l : levels) {
        for (double sunAlt : {-15.85, -16.0, -18.0, -25.0, -90.0}) {
            double mag = 0;
            ASSERT_TRUE(twilightSkyTotal(l.sky, l.moon, sunAlt, &mag));
            EXPECT_TRUE(sameBits(mag, tolvarInternal::skyMagnitude(l.sky, l.moon)))
                << l.sky << " " << l.moon << " " << sunAlt;
        }
        for (double sunAlt : {-5.0, -10.0, -15.0}) {
            double mag = 0;
            ASSERT_TRUE(twilightSkyTotal(l.sky, l.moon, sunAlt, &mag));
            const double total = l.sky + l.moon + twilightExcess(sunAlt);
            EXPECT_NEAR(mag, (24.2520107 - log(total)) / 0.92104, 1e-12) << sunAlt;
            EXPECT_LT(mag, tolvarInternal::skyMagnitude(l.sky, l.moon));
        }
        for (double sunAlt : {-4.999999, 0.0, 45.0, 90.0, double(INFINITY), double(NAN),
                              -90.0000001, -91.0, -1e300, double(-INFINITY)}) {
            double mag = 12345;
            EXPECT_FALSE(twilightSkyTotal(l.sky, l.moon, sunAlt, &mag)) << sunAlt;
            EXPECT_EQ(mag, 12345);
        }
    }
    // The dark zenith, 22.0, in the night; a sky at the night level 21.6 reads the fit
    // itself at x = 0, 11.84 (to the 1e-8 of the zero point 24.2520107, which is
    // 20.7233 + ln 34.08 to seven decimals).
    double mag;
    ASSERT_TRUE(twilightSkyTotal(54.0079, 0, -20, &mag));
    EXPECT_NEAR(mag, 22.0, 1e-5);
    ASSERT_TRUE(twilightSkyTotal(78.06538165819, 0, -5, &mag));
    EXPECT_NEAR(mag, 11.84, 1e-8);
}

TEST(TwilightSkyTotal, NoMagnitudeFromLevelsThatGiveNone)
{
    struct Case {
        double sky, moon;
    };
    const Case cases[] = {{0, 0}, {-1, 0}, {NAN, 0}, {54, NAN}, {INFINITY, 0}, {-100, 10}};
    for (const Case& c : cases) {
        double mag = 12345;
        EXPECT_FALSE(twilightSkyTotal(c.sky, c.moon, -20, &mag)) << c.sky << " " << c.moon;
        EXPECT_EQ(mag, 12345);
    }
    EXPECT_FALSE(twilightSkyTotal(54, 0, -20, nullptr));
}
