// utils.cpp -- integer time texts, tagged messages, and the clock.
//
// phms and phm print signed counts of (fractions of) seconds as hours, minutes and
// seconds; pdisplay prints a message tagged with a row and column. The clock routines
// give the modified Julian date, the universal time of day and the local mean
// sidereal time of the observatory site from one reading of the system clock, and
// convert between hour angle and right ascension in hundredths of a second of time.
//
// State: ahms, the last split of thms, and the static result buffers of phms and phm;
// each call overwrites them (not safe for concurrent use). The clock routines keep
// nothing: each reads the clock once through readClock and hands the reading to the
// pure formulas declared in otimeInternal.h.

#include "hmsutils.h"
#include "otime.h"
#include "otimeInternal.h"
#include "radians.h"
#include "timeUnits.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

namespace {

// ---------------------------------------------------------------------------------
// Integer time texts

constexpr int lowestDecpt = 0;
constexpr int highestDecpt = 5;  // 3600 x 10^5 still fits a 32-bit step

// The split of the last thms call: sign flag (1 negative), hours, minutes, seconds,
// fraction of a second in units of 10^-decpt s.
int ahms[5];

char phmsBuffer[50];    // result of phms
char phmsFraction[30];  // the ".fff" that phms appends
char phmBuffer[50];     // result of phm

// Holds a decimal-place count to 0-5, the range the 32-bit step sizes allow.
int clampDecpt(int decpt)
{
    if (decpt < lowestDecpt)
        return lowestDecpt;
    if (decpt > highestDecpt)
        return highestDecpt;
    return decpt;
}

// 10^decpt for decpt 0-5: the count of units in one second.
long long unitsPerSecond(int decpt)
{
    long long factor = 1;
    for (int i = 0; i < decpt; ++i)
        factor *= 10;
    return factor;
}

// The sign character of a split: "-" for a negative count, else a blank.
char signOfSplit()
{
    return ahms[0] ? '-' : ' ';
}

// thms -- splits a count of 10^-decpt seconds into sign, hours, minutes, seconds and
// the fraction of a second; the magnitude is taken in 64 bits so INT_MIN splits too.
//
// Given:    arg    signed count of 10^-decpt seconds.
//           decpt  decimal places of a second, held to 0-5.
// Returns:  nothing.
// Changes:  ahms.
void thms(int arg, int decpt)
{
    long long factor = unitsPerSecond(clampDecpt(decpt));
    long long magnitude = arg;
    ahms[0] = (arg < 0) ? 1 : 0;
    if (magnitude < 0)
        magnitude = -magnitude;
    ahms[1] = static_cast<int>(magnitude / (3600 * factor));
    magnitude %= 3600 * factor;
    ahms[2] = static_cast<int>(magnitude / (60 * factor));
    magnitude %= 60 * factor;
    ahms[3] = static_cast<int>(magnitude / factor);
    ahms[4] = static_cast<int>(magnitude % factor);
}

// ---------------------------------------------------------------------------------
// The clock and the sidereal formula

using timeUnits::secondsPerDay;
constexpr long long daysToSiderealEpoch = 6573;      // 1970-01-01 to 1987-12-31
constexpr double siderealGainPerDay = 0.0657098242;  // hours gained per day at 0 h UT
constexpr double siderealAtEpoch = -0.8469942;       // site LMST at epoch 0 h UT, less 24 h
constexpr double siderealPerSolarHour = 1.00273791;
constexpr double secondsPerHour = timeUnits::secondsPerHour;
constexpr double countsPerHour = 360000.0;  // hundredths of a second
constexpr long long countsPerDay = 8640000;
constexpr long long countsPerHalfDay = 4320000;

// The one place the system clock is read: whole seconds since 1970 UTC.
long long readClock()
{
    return static_cast<long long>(time(nullptr));
}

// Whole days before secs, rounded toward minus infinity so that the time of day
// stays in [0, 86400) before 1970 as well.
long long daysBefore(long long secs)
{
    return timeUnits::floorDiv(secs, secondsPerDay);
}

// Seconds into the UTC day at secs, in [0, 86400).
long long secondsIntoDay(long long secs)
{
    return timeUnits::floorMod(secs, secondsPerDay);
}

// Folds a count into one day, [0, 8640000), as adding or removing whole days does.
long long foldIntoDay(long long count)
{
    return timeUnits::floorMod(count, countsPerDay);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Pure clock formulas (otimeInternal.h)

// clockSeconds -- the system clock, for callers outside this module.
//
// Given:    nothing.
// Returns:  whole seconds since 1970-01-01 0 h UTC.
// Changes:  nothing.
long long clockSeconds()
{
    return readClock();
}

// mjdAt -- modified Julian date at a clock reading.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
// Returns:  secs / 86400 + 40587, days with fraction.
// Changes:  nothing.
MJD mjdAt(long long secs)
{
    return timeUnits::mjdOfSeconds(static_cast<double>(secs));
}

// utRadsAt -- universal time of day at a clock reading, as an angle.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
// Returns:  seconds into the UTC day / 86400 x twoPi, radians in [0, twoPi).
// Changes:  nothing.
RADIANS utRadsAt(long long secs)
{
    return static_cast<double>(secondsIntoDay(secs)) / static_cast<double>(secondsPerDay) * twoPi;
}

// rawSiderealCount -- the site's local mean sidereal time from the linear formula,
// in hundredths of a second of time, before whole days are removed.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC, any 64-bit value.
// Returns:  (0.0657098242 x days since 1987-12-31 - 0.8469942 + 1.00273791 x UT
//           hours) x 360000, truncated toward zero. The magnitude stays below
//           about 2.6e18 for every 64-bit secs, so the 64-bit count cannot overflow.
// Changes:  nothing.
// References: Aoki et al. 1982, A&A 105, 359 (the IAU 1982 expression of Greenwich mean
//             sidereal time: the daily gain 0.0657098242 hours and the ratio 1.00273791
//             are its rate; the value at the epoch runs 0.33 s ahead of it).
long long rawSiderealCount(long long secs)
{
    long long localMjd = daysBefore(secs) - daysToSiderealEpoch;
    double utHours = static_cast<double>(secondsIntoDay(secs)) / secondsPerHour;
    double sidHours = siderealGainPerDay * static_cast<double>(localMjd) + siderealAtEpoch +
                      siderealPerSolarHour * utHours;
    return static_cast<long long>(sidHours * countsPerHour);
}

// foldSiderealCount -- removes whole days from a sidereal count in one step.
//
// Given:    count  any raw count.
// Returns:  a count above 8640000 less whole days while it stays above 8640000,
//           so in (0, 8640000]; a negative count plus whole days, in [0, 8640000);
//           a count in [0, 8640000] unchanged.
// Changes:  nothing.
int foldSiderealCount(long long count)
{
    if (count > countsPerDay)
        return static_cast<int>((count - 1) % countsPerDay + 1);
    if (count < 0)
        return static_cast<int>(foldIntoDay(count));
    return static_cast<int>(count);
}

// stimeAt -- the site's local mean sidereal time at a clock reading.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
// Returns:  hundredths of a second of sidereal time in [0, 8640000]; a formula
//           value of exactly a whole number of days gives 8640000, not 0.
// Changes:  nothing.
int stimeAt(long long secs)
{
    return foldSiderealCount(rawSiderealCount(secs));
}

// stRadsAt -- the site's local mean sidereal time at a clock reading, as an angle.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
// Returns:  stimeAt(secs) / 8640000 x twoPi, radians in [0, twoPi].
// Changes:  nothing.
RADIANS stRadsAt(long long secs)
{
    return static_cast<double>(stimeAt(secs)) / static_cast<double>(countsPerDay) * twoPi;
}

// ha2raAt -- right ascension on an hour circle at a clock reading.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
//           arg   hour angle, hundredths of a second, any int.
// Returns:  local sidereal time - arg folded into [0, 8640000).
// Changes:  nothing.
int ha2raAt(long long secs, int arg)
{
    return static_cast<int>(
        foldIntoDay(static_cast<long long>(stimeAt(secs)) - static_cast<long long>(arg)));
}

// ra2haAt -- hour angle of a right ascension at a clock reading.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
//           arg   right ascension, hundredths of a second, any int.
// Returns:  local sidereal time - arg in (-4320000, 4320000], west positive; a
//           right ascension exactly 12 h away gives +4320000.
// Changes:  nothing.
int ra2haAt(long long secs, int arg)
{
    long long value = ha2raAt(secs, arg);
    if (value > countsPerHalfDay)
        value -= countsPerDay;
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------
// Exported routines

// phms -- a count of 10^-decpt seconds as signed hours, minutes and seconds.
//
// Given:    arg    signed count of 10^-decpt seconds, any int.
//           decpt  decimal places of a second, 0-5 (below 0 is taken as 0, above 5
//                  as 5).
// Returns:  static text such as " 11:15:27.82" for (4052782, 2) or "-00:46:30.45":
//           sign or blank, hours (two digits or more), minutes, seconds and, for
//           decpt > 0, "." and decpt digits of the fraction.
// Changes:  ahms and phms's static buffers, overwritten by the next call.
extern "C" TOLVAR_API char* phms(int arg, int decpt)
{
    decpt = clampDecpt(decpt);
    thms(arg, decpt);
    snprintf(phmsBuffer, sizeof phmsBuffer, "%c%02d:%02d:%02d", signOfSplit(), ahms[1], ahms[2],
             ahms[3]);
    if (decpt > 0) {
        snprintf(phmsFraction, sizeof phmsFraction, ".%0*d", decpt, ahms[4]);
        strncat(phmsBuffer, phmsFraction, sizeof phmsBuffer - strlen(phmsBuffer) - 1);
    }
    return phmsBuffer;
}

// phm -- a count of seconds as signed hours and minutes; seconds are dropped.
//
// Given:    arg  signed count of seconds, any int.
// Returns:  static text such as " 12:34" for 45296, "-00:00" for -59.
// Changes:  ahms and phm's static buffer, overwritten by the next call.
extern "C" TOLVAR_API char* phm(int arg)
{
    thms(arg, 0);
    snprintf(phmBuffer, sizeof phmBuffer, "%c%02d:%02d", signOfSplit(), ahms[1], ahms[2]);
    return phmBuffer;
}

// pdisplay -- prints a message tagged with a row and column on standard output.
//
// Given:    msg    text (null prints as an empty message).
//           where  row x 100 + column; truncating division, so a negative where
//                  gives a negative row and column.
// Returns:  the result of the print: characters written, negative on an output error.
// Changes:  standard output: "row,col: msg" and a newline.
extern "C" TOLVAR_API int pdisplay(const char* msg, int where)
{
    return printf("%d,%d: %s\n", where / 100, where % 100, msg != nullptr ? msg : "");
}

// getMJD -- the modified Julian date now.
//
// Given:    nothing; reads the system clock once.
// Returns:  days with fraction (51544.0 at 2000-01-01 0 h UTC).
// Changes:  nothing.
extern "C" TOLVAR_API MJD getMJD(void)
{
    return mjdAt(readClock());
}

// getUTrads -- the universal time of day now, as an angle.
//
// Given:    nothing; reads the system clock once.
// Returns:  radians in [0, twoPi), pi at noon UTC.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS getUTrads(void)
{
    return utRadsAt(readClock());
}

// getStime -- the site's local mean sidereal time now.
//
// Given:    nothing; reads the system clock once.
// Returns:  hundredths of a second of sidereal time in [0, 8640000].
// Changes:  nothing.
extern "C" TOLVAR_API int getStime(void)
{
    return stimeAt(readClock());
}

// getSTrads -- the site's local mean sidereal time now, as an angle.
//
// Given:    nothing; reads the system clock once.
// Returns:  radians in [0, twoPi] (exactly twoPi when getStime would give 8640000).
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS getSTrads(void)
{
    return stRadsAt(readClock());
}

// ha2ra -- the right ascension on the hour circle at a given hour angle, now.
//
// Given:    arg  hour angle, hundredths of a second, any int; reads the clock once.
// Returns:  right ascension, hundredths of a second, in [0, 8640000).
// Changes:  nothing.
extern "C" TOLVAR_API int ha2ra(int arg)
{
    return ha2raAt(readClock(), arg);
}

// ra2ha -- the hour angle of a given right ascension, now.
//
// Given:    arg  right ascension, hundredths of a second, any int; reads the clock once.
// Returns:  hour angle, hundredths of a second, in (-4320000, 4320000], west positive.
// Changes:  nothing.
extern "C" TOLVAR_API int ra2ha(int arg)
{
    return ra2haAt(readClock(), arg);
}
