// invariants_test.cpp -- the internal invariants of tolvarAssert.h: where the build
// checks them (the sanitize build) a broken one ends the process with its file, line and
// condition; everywhere else the macro is compiled out and never evaluates its condition.
#include "crossingSearch.h"
#include "tolvarAssert.h"

#include <gtest/gtest.h>

namespace {

#if defined(TOLVAR_ASSERTIONS) && TOLVAR_ASSERTIONS
const bool checked = true;
#else
const bool checked = false;
#endif

TEST(Invariants, ABrokenOneReportsItselfAndAborts)
{
    if (!checked)
        GTEST_SKIP() << "invariants are checked in the sanitize build only";
    EXPECT_DEATH(TOLVAR_ASSERT(1 + 1 == 3),
                 "invariants_test\\.cpp:[0-9]+: internal invariant failed: 1 \\+ 1 == 3");
}

TEST(Invariants, ACrossingBracketOnOneSideOfTheLevelAborts)
{
    if (!checked)
        GTEST_SKIP() << "invariants are checked in the sanitize build only";
    // The curve t, level 0, on [1, 2] or [-2, -1]: no crossing between the ends, which
    // no caller of the refinement ever passes.
    const crossingInternal::Curve line = [](double t) { return t; };
    struct Case {
        double a, b;
    };
    const Case cases[] = {{1, 2}, {-2, -1}};
    for (const Case& c : cases)
        EXPECT_DEATH(
            crossingInternal::refineCrossing(line, c.a, c.a, c.b, c.b, 0),
            "crossing\\.cpp:[0-9]+: internal invariant failed: side\\(ga\\) != side\\(gb\\)")
            << c.a << " " << c.b;
}

TEST(Invariants, AProperBracketPasses)
{
    // The same curve across the level, in either build: refined to its crossing at 0.
    const crossingInternal::Curve line = [](double t) { return t; };
    EXPECT_NEAR(crossingInternal::refineCrossing(line, -1, -1, 2, 2, 0), 0, 0.05);
}

TEST(Invariants, CompiledOutTheConditionIsNotEvaluated)
{
    int evaluated = 0;
    TOLVAR_ASSERT(++evaluated > 0);
    EXPECT_EQ(evaluated, checked ? 1 : 0);
}

}  // namespace
