// coordRecords.h -- small helpers shared by the coordinate-engine tests: unit angles,
// records built field by field (without the engine's setters), and a bit-for-bit
// comparison of two records.
#ifndef TOLVAR_TESTS_COORDRECORDS_H
#define TOLVAR_TESTS_COORDRECORDS_H

#include <cstring>

#include "coord.h"

namespace coordRecords {

inline const double hour = twoPi / 24;
inline const double degree = twoPi / 360;

// Field by field, bit for bit (the padding after flag is not compared).
inline bool sameBits(const COORD& one, const COORD& two)
{
    return one.flag == two.flag && memcmp(&one.stime, &two.stime, sizeof one.stime) == 0 &&
           memcmp(&one.a, &two.a, sizeof one.a) == 0 && memcmp(&one.b, &two.b, sizeof one.b) == 0 &&
           memcmp(&one.x, &two.x, sizeof one.x) == 0 && memcmp(&one.y, &two.y, sizeof one.y) == 0 &&
           memcmp(&one.z, &two.z, sizeof one.z) == 0;
}

// A record holding only a polar pair in the given frame; the vector is zero.
inline COORD polarRecord(int frame, double a, double b, double stime)
{
    COORD c;
    c.flag = frame | COORD_POLAR;
    c.stime = stime;
    c.a = a;
    c.b = b;
    c.x = c.y = c.z = 0;
    return c;
}

// A record holding only a vector (of any length) in the given frame; a and b are zero.
inline COORD cartesianRecord(int frame, double x, double y, double z, double stime)
{
    COORD c;
    c.flag = frame | COORD_CARTESIAN;
    c.stime = stime;
    c.a = c.b = 0;
    c.x = x;
    c.y = y;
    c.z = z;
    return c;
}

}  // namespace coordRecords

#endif  // TOLVAR_TESTS_COORDRECORDS_H
