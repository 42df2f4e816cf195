// timeUnits.h -- the units of time every layer counts in, and the arithmetic on instants
// they share: seconds in a minute, an hour and a day, division of whole seconds that
// rounds towards minus infinity (so that a day, an hour or a minute begins at the same
// place before 1970 as after), and the modified Julian date of an instant.
//
// Instants are seconds since 1970-01-01 00:00:00 UTC, as the clock and the C interface
// give them. Internal to the library; not installed. Nothing here has state.
#ifndef TOLVAR_TIMEUNITS_H
#define TOLVAR_TIMEUNITS_H

#include "otime.h"

namespace timeUnits {

inline constexpr long long secondsPerMinute = 60;
inline constexpr long long minutesPerHour = 60;
inline constexpr long long hoursPerDay = 24;
inline constexpr long long secondsPerHour = secondsPerMinute * minutesPerHour;  // 3600
inline constexpr long long minutesPerDay = minutesPerHour * hoursPerDay;        // 1440
inline constexpr long long secondsPerDay = secondsPerHour * hoursPerDay;        // 86400

// The modified Julian date of 1970-01-01 0 h UTC, the instants' origin.
inline constexpr double mjdOfUnixEpoch = 40587;
// The Julian date of MJD 0 (1858-11-17 0 h), and the MJD of J2000.0 (2000 January 1.5).
inline constexpr double julianDateOfMjdZero = 2400000.5;
inline constexpr double mjdOfJ2000 = 51544.5;
// Days in a Julian year and a Julian century, the units of epochs and of T.
inline constexpr double daysPerJulianYear = 365.25;
inline constexpr double daysPerJulianCentury = 36525;

// floorDiv -- a / b rounded towards minus infinity.
//
// Given:    a  any value; b  not 0.
// Returns:  the greatest q with q b <= a for b > 0 (the least such q for b < 0): whole
//           days before an instant, for a and secondsPerDay.
inline constexpr long long floorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// floorMod -- what floorDiv leaves: a - b floorDiv(a, b), in [0, b) for b > 0 (seconds
// into the day of an instant, for a and secondsPerDay). Taken from the remainder, so
// that no product overflows for any a.
inline constexpr long long floorMod(long long a, long long b)
{
    const long long r = a % b;
    return (r != 0 && (r < 0) != (b < 0)) ? r + b : r;
}

// mjdOfSeconds -- the modified Julian date (UTC days) of an instant.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC, whole or not.
// Returns:  secs / 86400 + 40587: one rounding of the quotient, one of the sum.
inline MJD mjdOfSeconds(double secs)
{
    return secs / static_cast<double>(secondsPerDay) + mjdOfUnixEpoch;
}

}  // namespace timeUnits

#endif  // TOLVAR_TIMEUNITS_H
