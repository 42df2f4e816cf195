// tolvar.cpp -- the observing prediction command, its working state, and the circle
// constants that every module of the library reads.
//
// State: the constants below (written once, at load). The command itself is added
// further down.

#include "radians.h"
#include "coord.h"

// The circle constants: the doubles nearest to 2 pi, pi and pi/2, and the ratio of
// sidereal to mean solar time.
extern "C" {
extern TOLVAR_API const RADIANS twoPi = 6.283185307179586;
extern TOLVAR_API const RADIANS pi = 3.141592653589793;
extern TOLVAR_API const RADIANS piOverTwo = 1.5707963267948966;
extern TOLVAR_API const double meanSiderealRate = 1.00273790935;
}

// taskLock -- bracket for a record copy; the library runs on one thread per call.
//
// Given: nothing.  Returns: nothing.  Changes: nothing.
extern "C" TOLVAR_API void taskLock(void) {}

// taskUnlock -- the matching end of taskLock; does nothing.
//
// Given: nothing.  Returns: nothing.  Changes: nothing.
extern "C" TOLVAR_API void taskUnlock(void) {}
