// scheduleBlocks.cpp -- the arguments and results of scheduleNightAtSite as its callers
// share them (scheduleBlocks.h).
//
// Scheduling layer: uses the ephemerides and the planning layer, never Tcl. State: none.

#include "scheduleBlocks.h"

#include <math.h>

#include "nightSky.h"
#include "timeUnits.h"

namespace scheduleBlocks {

double durationSeconds(double minutes)
{
    if (!(minutes > 0 && minutes <= maxMinutes) || minutes * 60 < 1)
        return NAN;
    return floor(minutes * 60 + 0.5);
}

MJD placeMjd(long long windowStart)
{
    return NightSky::middleMjd(windowStart);
}

NIGHT nightOfWindow(long long windowStart, int year, int month, int day)
{
    NIGHT night = {};
    night.start = windowStart;
    night.end = windowStart + timeUnits::secondsPerDay;
    night.year = year;
    night.month = month;
    night.day = day;
    return night;
}

int run(const TOLVAR_SITE* pSite, const NIGHT* pNight, const SCHEDULE_BLOCK* blocks, int count,
        const SCHEDULE_OPTIONS* pOptions, Outcome* pOutcome)
{
    Outcome& out = *pOutcome;
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    out.observations.assign(n, SCHEDULE_OBSERVATION{});
    out.reasons.assign(n, SCHEDULE_PLACED);
    // Room for as many idle stretches as there can be gaps, and a few more; a call that
    // finds more is made again with room for all.
    out.idle.assign(n + 8, SCHEDULE_INTERVAL{});
    int placed = scheduleNightAtSite(
        pSite, pNight, blocks, count, pOptions, out.observations.data(), count, out.reasons.data(),
        out.idle.data(), static_cast<int>(out.idle.size()), &out.summary);
    if (placed >= 0 && out.summary.idleCount > static_cast<int>(out.idle.size())) {
        out.idle.assign(static_cast<size_t>(out.summary.idleCount), SCHEDULE_INTERVAL{});
        placed = scheduleNightAtSite(
            pSite, pNight, blocks, count, pOptions, out.observations.data(), count,
            out.reasons.data(), out.idle.data(), static_cast<int>(out.idle.size()), &out.summary);
    }
    if (placed < 0) {
        out.observations.clear();
        out.reasons.clear();
        out.idle.clear();
        return placed;
    }
    out.observations.resize(static_cast<size_t>(placed) < n ? static_cast<size_t>(placed) : n);
    if (out.summary.idleCount < static_cast<int>(out.idle.size()))
        out.idle.resize(static_cast<size_t>(out.summary.idleCount));
    return placed;
}

const char* reasonName(int reason)
{
    static const char* const names[] = {"placed",        "no_window",        "window_too_short",
                                        "outside_range", "lost_to_priority", "done"};
    if (reason < 0 || reason >= static_cast<int>(sizeof names / sizeof names[0]))
        return "";
    return names[reason];
}

}  // namespace scheduleBlocks
