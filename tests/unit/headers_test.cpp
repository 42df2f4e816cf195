// headers_test.cpp -- every public header compiles as C++ together with <cmath>, and
// the shared constants hold the doubles they promise.
#include <cmath>

#include "UvxWorks.h"
#include "bmoon.h"
#include "coord.h"
#include "hmsutils.h"
#include "moon.h"
#include "otime.h"
#include "radians.h"
#include "tolvar.h"

#include <gtest/gtest.h>

TEST(Constants, AreTheNearestDoubles)
{
    EXPECT_EQ(twoPi, 2 * M_PI);
    EXPECT_EQ(pi, M_PI);
    EXPECT_EQ(piOverTwo, M_PI / 2);
    EXPECT_EQ(meanSiderealRate, 1.00273790935);
}

TEST(Constants, FlagValues)
{
    EXPECT_EQ(COORD_FRAME_MASK | COORD_POLAR, 0x19);
    EXPECT_EQ(COORD_RIGHTA | COORD_POLAR, 25);
    EXPECT_EQ(COORD_HOURANGLE | COORD_NORMALIZED, 12);
}
