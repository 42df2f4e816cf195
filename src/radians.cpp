// radians.cpp -- folding angles into a one-turn window, and the signed difference of
// two angles.
//
// Every angle of the library is a RADIANS value; a full turn (24 hours of hour angle or
// right ascension) is twoPi. The circle constants are defined in tolvar.cpp and only
// read here.
//
// State: none.

#include <math.h>
#include <stdint.h>

#include "angleUnits.h"
#include "radians.h"

namespace {

// Angles beyond this many radians either way are refused: their last bit is already
// worth about 1e-4 rad, so no meaningful angle is left in them.
const double largestAngle = 1e12;

// Magnitude up to which radNormalize leaves the whole-turn reduction to its loops.
const double smallAngle = 10;

// When the window lies foldingLoopTurns or more away from the value, whole turns are
// shed by one multiplication before the stepping loops run; nearer, the loops alone
// fold, one turn per step, rounding at every step as they always have.
using angleUnits::foldingLoopTurns;

// True when an angle is refused: beyond +-largestAngle (a not-a-number is not refused).
bool isRefused(RADIANS angle)
{
    return angle > largestAngle || angle < -largestAngle;
}

// Removes the whole turns of an angle, counted toward zero; the count is 64 bits wide
// so that every accepted angle (up to 1.6e11 turns) is reduced, not only those below
// 2^31 turns. Leaves the angle within one turn of zero, sign kept.
RADIANS shedWholeTurns(RADIANS val)
{
    int64_t revolutions = static_cast<int64_t>(val / twoPi);
    return val - static_cast<double>(revolutions) * twoPi;
}

// Moves val up by whole turns until it is no longer below the window's lower end
// limit - twoPi. A distant window is approached first by one multiplication, stopping
// a turn short, so the loop runs only a few steps whatever the distance.
RADIANS raiseIntoWindow(RADIANS val, RADIANS limit)
{
    RADIANS lowerEnd = limit - twoPi;
    RADIANS gap = lowerEnd - val;
    if (gap > foldingLoopTurns * twoPi) {
        int64_t turns = static_cast<int64_t>(gap / twoPi) - 1;
        val = val + static_cast<double>(turns) * twoPi;
    }
    while (val < lowerEnd) {
        val += twoPi;
    }
    // The last step can round up onto limit itself (a value a hair below the lower
    // end, such as -1e-20 for the window [0, twoPi)); limit and its lower end are the
    // same angle, and only the lower end belongs to the window.
    if (val >= limit) {
        val = lowerEnd;
    }
    return val;
}

// Moves val down by whole turns until it is below limit, again with one multiplication
// first for a distant window. Each step rounds monotonically, so the result never falls
// below limit - twoPi.
RADIANS lowerIntoWindow(RADIANS val, RADIANS limit)
{
    RADIANS excess = val - limit;
    if (excess > foldingLoopTurns * twoPi) {
        int64_t turns = static_cast<int64_t>(excess / twoPi) - 1;
        val = val - static_cast<double>(turns) * twoPi;
    }
    while (val >= limit) {
        val -= twoPi;
    }
    return val;
}

// Folds val (accepted, finite) into a window whose limit lies beyond +-largestAngle.
// Turns are counted by one exact remainder from the window's lower end; only the two
// roundings of the differences remain, a few units in the last place of limit. A
// window that holds no double (limit - twoPi rounds to limit, or limit is infinite)
// gives not-a-number.
RADIANS foldIntoDistantWindow(RADIANS val, RADIANS limit)
{
    RADIANS lowerEnd = limit - twoPi;
    if (!(lowerEnd < limit)) {
        return NAN;
    }
    RADIANS offset = fmod(val - lowerEnd, twoPi);
    if (offset < 0) {
        offset += twoPi;
    }
    RADIANS folded = lowerEnd + offset;
    // As in raiseIntoWindow: an offset that rounds up to a whole turn lands on limit,
    // the same angle as the lower end.
    return folded < limit ? folded : lowerEnd;
}

}  // namespace

// radNormalize -- folds an angle into the one-turn window that ends at limit.
//
// Given:    val    angle, radians; accepted within +-1e12 (both bounds included).
//           limit  open upper end of the window, radians; twoPi gives [0, 2 pi) and
//                  pi gives [-pi, pi).
// Returns:  val plus or minus whole turns, in [limit - twoPi, limit): a val equal to
//           limit comes back as limit - twoPi. A refused val gives exactly 0; a val
//           that is not a number comes back unchanged. A limit beyond +-1e12 still
//           gives a value in the window, equal to val plus whole turns to within a few
//           units in the last place of limit; a window that holds no double (a limit
//           beyond about +-7.2e16, or infinite) gives not-a-number. A limit that is not
//           a number gives val with its whole turns removed (values of 10 or less in
//           magnitude unchanged).
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS radNormalize(RADIANS val, RADIANS limit)
{
    if (isRefused(val)) {
        return 0;
    }
    if (val != val) {
        return val;
    }
    // So far away the stepping loops would lose the turns they count.
    if (isRefused(limit)) {
        return foldIntoDistantWindow(val, limit);
    }
    if (val > smallAngle || val < -smallAngle) {
        val = shedWholeTurns(val);
    }
    if (limit > val) {
        return raiseIntoWindow(val, limit);
    }
    return lowerIntoWindow(val, limit);
}

// radianDiff -- signed difference of two angles, folded to the nearest equivalent.
//
// Given:    one, two  angles, radians.
// Returns:  one - two folded into [-pi, pi); half a turn either way gives -pi.
//           A difference beyond +-1e12 gives 0 (see radNormalize).
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS radianDiff(RADIANS one, RADIANS two)
{
    return radNormalize(one - two, pi);
}
