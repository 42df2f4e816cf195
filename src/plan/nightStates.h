// nightStates.h -- what a night's almanac says of the window's opening noon: whether the
// Moon stands above the level of its rising then, and whether a target does, read from
// the crossings the night's search found. Every face of the library (tolvar::night's
// moon_up_at_start and tolvar::events' up_at_start, the Python package's keys of the same
// names) reads them here.
//
// Planning layer: uses the night's records (night.h, observe.h). Internal to the library;
// not installed. State: none.
#ifndef TOLVAR_NIGHTSTATES_H
#define TOLVAR_NIGHTSTATES_H

#include <math.h>

#include <vector>

#include "night.h"
#include "observe.h"

namespace nightStates {

// moonUpAtStart -- whether the Moon stands above the level of its rising at the window's
// start: up all through the window, or a first crossing of the window that is a setting.
inline bool moonUpAtStart(const NIGHT& n, const NIGHT_STATES& states)
{
    if (states.moonrise == NIGHT_EVENT_ALWAYS_ABOVE)
        return true;
    if (states.moonrise == NIGHT_EVENT_ALWAYS_BELOW)
        return false;
    if (isnan(n.moonset))
        return false;
    return isnan(n.moonrise) || n.moonset < n.moonrise;
}

// upAtStart -- whether a target is up at the window's start: the first of its stretches
// up in the night (eventsWindowsAtSite, in time order) opens there.
inline bool upAtStart(const NIGHT& n, const std::vector<OBSERVE_WINDOW>& windows)
{
    return !windows.empty() && windows.front().start <= static_cast<double>(n.start);
}

}  // namespace nightStates

#endif  // TOLVAR_NIGHTSTATES_H
