// scheduleBlocks.h -- what the callers of scheduleNightAtSite (tolvar::schedule and the
// Python package's tolvar.schedule) share in making its arguments and taking its
// results: a block's duration of minutes in whole seconds, its place of date, the night
// of a window, one call with room for every observation and idle stretch, and the names
// of the reasons. So the two give the same schedule for the same blocks, to the bit.
//
// Internal to the library (namespace scheduleBlocks); not installed. Keeps no state.
#ifndef TOLVAR_SCHEDULE_BLOCKS_H
#define TOLVAR_SCHEDULE_BLOCKS_H

#include <math.h>

#include <vector>

#include "night.h"
#include "otime.h"
#include "placeOfDate.h"
#include "radians.h"
#include "schedule.h"
#include "site.h"

namespace scheduleBlocks {

// The most blocks of a call.
const int maxBlocks = 100000;
// A block's duration, minutes: more than 0 and at most this.
const double maxMinutes = 1440;
// A block's priority: more than 0 and at most this.
const double maxPriority = 1e6;

// durationSeconds -- a block's duration of minutes in whole seconds.
//
// Given:    minutes  the duration, minutes.
// Returns:  floor(minutes x 60 + 0.5), seconds; NAN for minutes not more than 0, more
//           than maxMinutes, not a number, or under one second (1/60 minute).
double durationSeconds(double minutes);

// A block's motion, as the fields of a target list's element give it.
using Motion = ephemInternal::PlaceMotion;

// placeMjd -- the date of the blocks' places of date: the middle of the night's window
// (local midnight), modified Julian date, as for the other commands' targets.
MJD placeMjd(long long windowStart);

// placeOfDate -- a block's place of date: ephemInternal::placeOfDate (placeOfDate.h),
// the place moved by its motion to mjd (placeMjd) and precessed from its equinox, as the
// planning commands bring their targets to the date; false where the motion cannot be
// applied.
using ephemInternal::placeOfDate;

// nightOfWindow -- the night scheduleNightAtSite reads: a window's start (seconds since
// 1970 UTC) and its local date; the rest zero, end one day after the start.
NIGHT nightOfWindow(long long windowStart, int year, int month, int day);

// A schedule as one call gives it.
struct Outcome {
    std::vector<SCHEDULE_OBSERVATION> observations;  // placed of them, in time order
    std::vector<int> reasons;                        // one a block
    std::vector<SCHEDULE_INTERVAL> idle;             // summary.idleCount of them
    SCHEDULE_SUMMARY summary = {};
};

// run -- scheduleNightAtSite with room for every observation and idle stretch.
//
// Given:    pSite, pNight, blocks, count, pOptions  as scheduleNightAtSite takes them.
// Returned: pOutcome  the observations, the reasons, the idle stretches and the summary,
//           each sized to what was found (left empty on failure).
// Returns:  the observations; -1 or -2 as scheduleNightAtSite (its arguments refused,
//           memory refused).
int run(const TOLVAR_SITE* pSite, const NIGHT* pNight, const SCHEDULE_BLOCK* blocks, int count,
        const SCHEDULE_OPTIONS* pOptions, Outcome* pOutcome);

// reasonName -- the name of a reason of schedule.h ("placed", "no_window",
// "window_too_short", "outside_range", "lost_to_priority", "done"); "" for another
// value.
const char* reasonName(int reason);

}  // namespace scheduleBlocks

#endif  // TOLVAR_SCHEDULE_BLOCKS_H
