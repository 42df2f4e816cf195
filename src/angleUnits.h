// angleUnits.h -- radians to and from the units the library's surfaces use: degrees
// for altitudes, declinations and the sky model, hours for times and hour angles.
//
// Written once so that every module rounds alike: a value is divided by the units of
// a turn first and then scaled by twoPi, and an angle is multiplied by the units of a
// turn first and then divided by twoPi. Internal to the library; not installed.
#ifndef TOLVAR_ANGLEUNITS_H
#define TOLVAR_ANGLEUNITS_H

#include "radians.h"

namespace angleUnits {

inline constexpr double degreesPerTurn = 360;
inline constexpr double hoursPerTurn = 24;

// Folding loops step one turn at a time, each step rounding as it goes; an angle this
// many turns or more from its window first sheds whole turns in one multiplication, so
// that no argument makes a fold slow.
inline constexpr double foldingLoopTurns = 1024;

// degreesToRadians -- an angle in degrees as radians.
inline RADIANS degreesToRadians(double degrees)
{
    return degrees / degreesPerTurn * twoPi;
}

// radiansToDegrees -- an angle in radians as degrees.
inline double radiansToDegrees(RADIANS angle)
{
    return angle * degreesPerTurn / twoPi;
}

// hoursToRadians -- a time or hour angle in hours as radians.
inline RADIANS hoursToRadians(double hours)
{
    return hours / hoursPerTurn * twoPi;
}

// radiansToHours -- a time or hour angle in radians as hours.
inline double radiansToHours(RADIANS angle)
{
    return angle * hoursPerTurn / twoPi;
}

}  // namespace angleUnits

#endif  // TOLVAR_ANGLEUNITS_H
