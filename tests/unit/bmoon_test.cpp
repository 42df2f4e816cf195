// bmoon_test.cpp -- the sky-brightness model: its building blocks and the three
// exported routines.
//
// Expected values were worked out once from the model's formulas by a second, separate
// computation (double precision, same constants) and checked by hand where noted;
// relative tolerances of 1e-12 leave room only for a different rounding order.
#include <cmath>

#include "bmoon.h"
#include "bmoonInternal.h"

#include <gtest/gtest.h>

namespace {

const double relTol = 1e-12;

// At the Moon itself the aureole is held at its value a thousandth of an arc second
// away, 6.2e7 / (1/3600000)^2 per square degree; the Rayleigh term 10^5.36 (1.06 + 1)
// is lost in its rounding.
const double scatterOnTheMoon = 8.035199971590073e+20;

void expectRelNear(double actual, double expected, double rel, double arg)
{
    EXPECT_NEAR(actual, expected, rel * fabs(expected)) << "argument " << arg;
}

}  // namespace

TEST(BmoonExp10, PowersOfTen)
{
    struct Case {
        double x;
        double value;
    };
    const Case cases[] = {
        {0, 1},
        {2, 100},
        {-2, 0.01},
        {0.5, 3.1622776601683795},
        {5.36, 229086.7652767778},
        {-5.36, 1 / 229086.7652767778},
    };
    for (const Case& c : cases) {
        expectRelNear(bmoonInternal::exp10(c.x), c.value, 1e-14, c.x);
    }
    EXPECT_EQ(bmoonInternal::exp10(0), 1.0);
}

TEST(BmoonExp10, NegativePowerIsTheReciprocal)
{
    const double powers[] = {0.3, 1, 5.36, 12.5, 150, 300};
    for (double x : powers) {
        EXPECT_EQ(bmoonInternal::exp10(-x), 1 / bmoonInternal::exp10(x)) << x;
    }
}

TEST(BmoonExp10, LivesBesideTheMathLibraryRoutine)
{
    // Both names resolve in one translation unit and agree: a second method.
    const double powers[] = {-7.25, -1, 0.1, 3.3, 9.75};
    for (double x : powers) {
        expectRelNear(bmoonInternal::exp10(x), ::exp10(x), 1e-14, x);
    }
}

TEST(BmoonExp10, OutOfRangeGivesInfinityOrZero)
{
    EXPECT_EQ(bmoonInternal::exp10(400), HUGE_VAL);
    EXPECT_EQ(bmoonInternal::exp10(-400), 0.0);
    EXPECT_TRUE(std::isnan(bmoonInternal::exp10(NAN)));
}

TEST(BmoonIllum, FullQuarterAndNewMoon)
{
    // By hand: 10^(-0.4 * 3.84) = 0.029107; at 90 degrees the exponent is
    // -0.4 * (3.84 + 2.34 + 0.26244); at 180, -0.4 * (3.84 + 4.68 + 4.19904).
    struct Case {
        double phase;
        double illum;
    };
    const Case cases[] = {
        {0, 0.029107171180666046},
        {45, 0.009759756895110593},
        {90, 0.0026486465041774027},
        {180, 8.173047068052555e-06},
    };
    for (const Case& c : cases) {
        expectRelNear(bmoonInternal::bmoonIllum(c.phase), c.illum, relTol, c.phase);
        EXPECT_EQ(bmoonInternal::bmoonIllum(-c.phase), bmoonInternal::bmoonIllum(c.phase));
    }
}

TEST(BmoonScatter, RayleighPlusAureole)
{
    // The aureole is 6.2e7 / rho^2 (rho in degrees) up to 10 degrees and
    // 10^(6.15 - rho / 40) beyond; the Rayleigh term 10^5.36 (1.06 + cos^2 rho).
    struct Case {
        double separation;
        double scatter;
    };
    const Case cases[] = {
        {5, 2950178.5563418046},
        {10, 1085010.9230647995},        // aureole 6.2e5, inverse-square form
        {10.000001, 1259340.545503775},  // aureole 7.94e5, exponential form
        {30, 665837.0474025093},
        {45, 463301.5860426105},
        {90, 250775.38247692722},      // aureole 7943
        {179.999, 471963.4087811964},  // aureole 44.7
        {180, 473832.31671031006},     // folds to -180: aureole 6.2e7 / 180^2 = 1914
        {190, 467156.2539690621},      // folds to -170: aureole 6.2e7 / 170^2 = 2145
        {0.25, 992471910.86761},       // aureole 6.2e7 / 0.0625
        {0.1, 6200471896.117387},      // aureole 6.2e9: close to the Moon, no cap
        {359.9, 6200471896.117387},    // folds to -0.1 degree
    };
    for (const Case& c : cases) {
        expectRelNear(bmoonInternal::bmoonScatter(c.separation), c.scatter, relTol, c.separation);
    }
}

TEST(BmoonScatter, JumpsAtTenDegrees)
{
    double atTen = bmoonInternal::bmoonScatter(10);
    double justBeyond = bmoonInternal::bmoonScatter(10 + 1e-9);
    // Aureole 6.2e5 at 10 degrees, 10^5.9 = 7.943e5 just beyond.
    EXPECT_NEAR(justBeyond - atTen, 174329.66948453523, 1e-6);
}

TEST(BmoonScatter, NegativeSeparationActsAsItsAbsoluteValue)
{
    const double separations[] = {0.1, 5, 10, 45, 90, 179.5, 180, 190, 400};
    for (double s : separations) {
        EXPECT_EQ(bmoonInternal::bmoonScatter(-s), bmoonInternal::bmoonScatter(s)) << s;
    }
}

TEST(BmoonScatter, AtTheMoonItselfHoldsTheValueAMilliarcsecondAway)
{
    // Zero, whole turns and separations that fold to almost nothing: finite, with the
    // aureole held at its value a thousandth of an arc second away.
    const double separations[] = {0, 1e-300, -1e-300, 4.9e-324, 1e-9, 2.7e-7, 360, 720, 3600, -360};
    for (double s : separations) {
        double value = bmoonInternal::bmoonScatter(s);
        EXPECT_TRUE(std::isfinite(value)) << s;
        expectRelNear(value, scatterOnTheMoon, 1e-8, s);
    }
    // Continuous where the hold ends, and the model's own value beyond it.
    const double edge = 1.0 / 3600000;
    expectRelNear(bmoonInternal::bmoonScatter(edge * (1 + 1e-9)), scatterOnTheMoon, 1e-8, edge);
    expectRelNear(bmoonInternal::bmoonScatter(2 * edge), scatterOnTheMoon / 4, 1e-8, 2 * edge);
}

TEST(BmoonAirmass, ZenithToHorizon)
{
    // By hand: at 60 degrees the base is 1 - 0.96 * 0.75 = 0.28, and 1/sqrt(0.28) =
    // 1.889822; at 90 degrees 1/sqrt(0.04) = 5.
    struct Case {
        double zdist;
        double airmass;
    };
    const Case cases[] = {
        {0, 1},  {30, 1.1470786693528088},  {60, 1.8898223650461357}, {80, 3.80838289501033},
        {90, 5}, {-60, 1.8898223650461357},
    };
    for (const Case& c : cases) {
        expectRelNear(bmoonInternal::bmoonAirmass(c.zdist), c.airmass, relTol, c.zdist);
    }
    EXPECT_EQ(bmoonInternal::bmoonAirmass(0), 1.0);
}

TEST(BmoonAirmass, StaysBetweenOneAndFiveForAnyAngle)
{
    for (double z = -720; z <= 720; z += 7.3) {
        double airmass = bmoonInternal::bmoonAirmass(z);
        EXPECT_GE(airmass, 1.0) << z;
        EXPECT_LE(airmass, 5.0 + 1e-12) << z;
    }
}

TEST(BmoonSky, DarkSkyGrowsTowardTheHorizon)
{
    struct Case {
        double zdist;
        double brightness;
    };
    const Case cases[] = {
        {30, 60.85338498345797},
        {60, 91.60003809932442},
        {90, 166.04557069713036},
    };
    for (const Case& c : cases) {
        expectRelNear(bmoonSky(54.0079, 0.132, c.zdist), c.brightness, relTol, c.zdist);
    }
    EXPECT_EQ(bmoonSky(54.0079, 0.132, 0), 54.0079);
}

TEST(BmoonBright, ScatteredMoonlight)
{
    struct Case {
        double alpha, rho, k, zmoon, zsky;
        double brightness;
    };
    const Case cases[] = {
        {0, 45, 0.132, 30, 60, 2407.8650462326063},    {90, 20, 0.132, 50, 40, 284.71527160432504},
        {120, 90, 0.2, 10, 70, 59.95286190573027},     {-120, 90, 0.2, 10, 70, 59.95286190573027},
        {0, 0, 0.132, 30, 30, 2.6481510217486945e+18},  // line of sight on the Moon
    };
    for (const Case& c : cases) {
        expectRelNear(bmoonBright(c.alpha, c.rho, c.k, c.zmoon, c.zsky), c.brightness, relTol,
                      c.rho);
    }
}

TEST(BmoonBright, NoExtinctionScattersNothing)
{
    EXPECT_EQ(bmoonBright(30, 40, 0, 20, 50), 0.0);
}

TEST(BmoonBright, FiniteForTinySeparations)
{
    const double separations[] = {0, 1e-300, 1e-20, 360};
    for (double s : separations) {
        EXPECT_TRUE(std::isfinite(bmoonBright(0, s, 0.132, 30, 30))) << s;
    }
}

TEST(BmoonDeltaV, MagnitudeChange)
{
    struct Case {
        double bmoon, bsky;
        double deltaV;
    };
    const Case cases[] = {
        {1, 1, -0.752574989159953},  // -2.5 log10(2)
        {9, 1, -2.5},
        {0.5, 2, -0.24227503252014104},
        {100, 54.0079, -1.1377142703946026},
        {0, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(bmoonDeltaV(c.bmoon, c.bsky), c.deltaV, 1e-13) << c.bmoon << " " << c.bsky;
    }
}

TEST(BmoonDeltaV, NoStatableChangeGivesZero)
{
    // No positive sky to compare with, or no positive total: 0, never NaN.
    struct Case {
        double bmoon, bsky;
    };
    const Case cases[] = {
        {1, 0}, {0, 0}, {1, -1}, {-1, 1}, {-3, 1}, {NAN, 1}, {1, NAN}, {1, HUGE_VAL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bmoonDeltaV(c.bmoon, c.bsky), 0.0) << c.bmoon << " " << c.bsky;
    }
    EXPECT_EQ(bmoonDeltaV(HUGE_VAL, 1), -HUGE_VAL);
}

TEST(BmoonNonFinite, CallerErrorsReturnWithoutTrapping)
{
    // A NaN anywhere gives NaN; an infinite separation folds to 0 (on the Moon); an
    // infinite zenith distance has no sine and gives NaN.
    EXPECT_TRUE(std::isnan(bmoonInternal::bmoonScatter(NAN)));
    EXPECT_EQ(bmoonInternal::bmoonScatter(HUGE_VAL), bmoonInternal::bmoonScatter(0));
    EXPECT_TRUE(std::isnan(bmoonInternal::bmoonAirmass(HUGE_VAL)));
    EXPECT_EQ(bmoonInternal::bmoonIllum(HUGE_VAL), 0.0);
    EXPECT_TRUE(std::isnan(bmoonBright(NAN, 30, 0.132, 20, 40)));
    EXPECT_TRUE(std::isnan(bmoonBright(0, NAN, 0.132, 20, 40)));
    EXPECT_TRUE(std::isnan(bmoonBright(0, 30, NAN, 20, 40)));
    EXPECT_TRUE(std::isnan(bmoonBright(0, 30, 0.132, NAN, 40)));
    EXPECT_TRUE(std::isnan(bmoonBright(0, 30, 0.132, 20, NAN)));
    EXPECT_TRUE(std::isnan(bmoonSky(NAN, 0.132, 40)));
    EXPECT_TRUE(std::isnan(bmoonSky(54.0079, 0.132, HUGE_VAL)));
}
