// otimeInternal.h -- the clock formulas of utils.cpp as pure functions of a clock
// reading, for the module itself and its unit tests. Not part of the library's
// interface: C++ linkage, hidden from the shared library's export table.
//
// secs is whole seconds since 1970-01-01 00:00:00 UTC, any 64-bit value (negative
// before 1970). Sidereal counts are hundredths of a second of time, 8640000 a day.
#ifndef TOLVAR_OTIME_INTERNAL_H
#define TOLVAR_OTIME_INTERNAL_H

#include "otime.h"

// The system clock now, whole seconds since 1970 UTC: the one reading every clock
// routine and every command's default instant takes.
long long clockSeconds();

// Modified Julian date, days with fraction, at secs.
MJD mjdAt(long long secs);

// Universal time of day at secs as an angle in [0, twoPi).
RADIANS utRadsAt(long long secs);

// Local mean sidereal time of the site at secs as a count in [0, 8640000].
int stimeAt(long long secs);

// Local mean sidereal time of the site at secs as an angle in [0, twoPi].
RADIANS stRadsAt(long long secs);

// Right ascension, in [0, 8640000), on the hour circle at hour angle arg at secs.
int ha2raAt(long long secs, int arg);

// Hour angle, in (-4320000, 4320000], of right ascension arg at secs.
int ra2haAt(long long secs, int arg);

// The sidereal formula's raw count, before folding into one day.
long long rawSiderealCount(long long secs);

// Folds a raw sidereal count into [0, 8640000]: counts above a day lose whole days
// while they stay above 8640000 (so whole multiples come back as 8640000), counts
// below zero gain whole days.
int foldSiderealCount(long long count);

#endif  // TOLVAR_OTIME_INTERNAL_H
