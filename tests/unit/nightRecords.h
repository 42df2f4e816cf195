// nightRecords.h -- bit-for-bit comparisons shared by the planning tests: two doubles, and
// two nights field by field (the struct has padding), NAN equal to NAN.
#ifndef TOLVAR_TESTS_NIGHTRECORDS_H
#define TOLVAR_TESTS_NIGHTRECORDS_H

#include <cstring>

#include "night.h"

namespace nightRecords {

inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool sameNight(const NIGHT& a, const NIGHT& b)
{
    return a.start == b.start && a.end == b.end && a.year == b.year && a.month == b.month &&
           a.day == b.day && sameBits(a.sunset, b.sunset) && sameBits(a.sunrise, b.sunrise) &&
           sameBits(a.civilDusk, b.civilDusk) && sameBits(a.civilDawn, b.civilDawn) &&
           sameBits(a.nauticalDusk, b.nauticalDusk) && sameBits(a.nauticalDawn, b.nauticalDawn) &&
           sameBits(a.astronomicalDusk, b.astronomicalDusk) &&
           sameBits(a.astronomicalDawn, b.astronomicalDawn) && sameBits(a.moonrise, b.moonrise) &&
           sameBits(a.moonset, b.moonset) && sameBits(a.moonIllumination, b.moonIllumination) &&
           sameBits(a.darkHours, b.darkHours);
}

}  // namespace nightRecords

#endif  // TOLVAR_TESTS_NIGHTRECORDS_H
