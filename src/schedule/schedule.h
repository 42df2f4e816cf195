/* schedule.h -- a night's observations: which blocks, when and in what order, to fill
 * the dark time with the most weighted hours.
 *
 * A block is one observation of a fixed target, observed whole or not at all and at most
 * once: a place of date, a duration, a priority (a positive weight) and the constraints
 * of observe.h its observation must meet throughout (it lies wholly inside one of the
 * block's windows, observeNightWindows), optionally between an earliest and a latest
 * instant. Between two observations the telescope slews along the great circle at a
 * rate and then settles; the slew lies in the gap before the later observation and is
 * never observed time; the first observation has none. Observations do not overlap. A
 * schedule's worth is its weighted total: the sum over its observations of priority
 * times hours observed. Equal choices go to the block whose name sorts first (byte
 * order), so the same input always gives the same schedule.
 *
 * Two methods:
 *   - dispatch: from the schedule's start, time after time the block of best merit is
 *     observed next: its priority, its airmass then against the least it reaches in the
 *     night, how little of its windows is left (urgency), and the share of the time from
 *     now to its end that it observes rather than slews or waits. An improvement pass then
 *     inserts left-over blocks into the gaps and replaces a block by a heavier one that
 *     fits in its place. Well under a millisecond for a hundred blocks, so it is rerun
 *     after each exposure (a later start, the blocks done marked so).
 *   - optimal: the dispatch schedule, then schedules repaired from the paths of two
 *     dynamic programmes over slots, each with multipliers (Lagrange) on the
 *     at-most-once constraints moved by subgradient steps: the slotted problem itself at
 *     a minute (observations starting on slot edges, a duration and slew rounded up to
 *     whole slots), whose paths, each block taken once and moved as early as the slews
 *     allow, are schedules; and a relaxation at the resolution, whose value bounds the
 *     weighted total of every schedule of the blocks, in continuous time too: each
 *     observation is moved back to the start of the slot it starts in and its duration
 *     and slew rounded down to whole slots, and no block follows itself. Each repaired
 *     schedule is improved as dispatch's is, and a block left out is moved in with those
 *     after it moved later, a lighter one near it taken out where that gains; the best
 *     is kept, so it is never worse than dispatch's. The gap (bound - found) / bound is
 *     proved, not estimated. Slews shorter than a slot cost nothing in the relaxation,
 *     so on a full night the gap is about the slews' share of it.
 *
 * Instants are seconds since 1970-01-01 UTC, NAN for none. The routines do not change
 * the engine's site and keep no state, so they may run on many threads at once. This
 * header compiles as C and as C++.
 */
#ifndef TOLVAR_SCHEDULE_H
#define TOLVAR_SCHEDULE_H

#include "UvxWorks.h"
#include "radians.h"
#include "night.h"
#include "observe.h"
#include "site.h"

TOLVAR_EXTERN_C_BEGIN

/* The methods. */
#define SCHEDULE_DISPATCH 0
#define SCHEDULE_OPTIMAL  1

/* Why a block is not in a schedule (SCHEDULE_PLACED: it is). */
#define SCHEDULE_PLACED           0
#define SCHEDULE_NO_WINDOW        1 /* no window in the night for its constraints */
#define SCHEDULE_WINDOW_TOO_SHORT 2 /* every window shorter than its duration */
#define SCHEDULE_OUTSIDE_RANGE \
    3                               /* no window holds it inside its earliest and latest
                                       and the schedule's start and end */
#define SCHEDULE_LOST_TO_PRIORITY 4 /* it fits, but other blocks took its time */
#define SCHEDULE_DONE             5 /* marked done: observed already */

/* One block. */
typedef struct {
    const char* name; /* for equal choices (byte order); NULL sorts by index, first */
    RADIANS ra, dec;  /* of date (precess catalogue places first, precess.h) */
    double duration;  /* seconds, more than 0, at most 86400 */
    double priority;  /* the weight, more than 0: higher is more important */
    double earliest;  /* the observation starts at or after it; NAN for none */
    double latest;    /* and ends at or before it; NAN for none */
    OBSERVE_CONSTRAINTS constraints; /* those of observe.h, each within its range */
    int done;                        /* nonzero: observed already, not scheduled */
} SCHEDULE_BLOCK;

/* How to schedule. */
typedef struct {
    int method;        /* SCHEDULE_DISPATCH or SCHEDULE_OPTIMAL */
    double slewRate;   /* degrees a second, more than 0 */
    double settle;     /* seconds after each slew, 0 to 3600 */
    double start;      /* nothing starts before it; NAN: the night's window start */
    double end;        /* nothing ends after it; NAN: the window's end */
    double resolution; /* optimal's slot, seconds, 10 to 3600 */
    double sunBelow;   /* the darkness the summary's dark time counts, degrees, -90 to 0 */
} SCHEDULE_OPTIONS;

/* One observation of a schedule. */
typedef struct {
    int block;             /* index into the blocks */
    double start, end;     /* seconds since 1970 UTC; end = start + duration */
    double slew;           /* seconds of slew and settle just before start; 0 for the
                              first observation */
    double airmassStart;   /* the library's airmass (coordAirmass) at start, */
    double airmassMiddle;  /* at the middle */
    double airmassEnd;     /* and at end */
    double moonSeparation; /* degrees from the Moon's topocentric centre at the middle */
    double sky;            /* V mag/arcsec^2 with moonlight and twilight at the middle
                              (NAN with the Sun above -5 degrees) */
} SCHEDULE_OBSERVATION;

/* A stretch of time. */
typedef struct {
    double start, end;
} SCHEDULE_INTERVAL;

/* What a schedule achieves. */
typedef struct {
    int placed;      /* observations */
    double darkTime; /* hours with the Sun below sunBelow between start and end */
    double observed; /* hours observed */
    double filled;   /* observed / darkTime; 0 with no dark time */
    double weighted; /* sum of priority x hours observed */
    double bound;    /* optimal: no schedule of the blocks has a larger weighted total;
                         NAN for dispatch */
    double gap;      /* (bound - weighted) / bound, 0 for a bound of 0; NAN for dispatch */
    int idleCount;   /* stretches of dark time between start and end neither observed
                         nor slewed through (possibly more than idleCapacity) */
    int iterations;  /* optimal: the relaxation's iterations; 0 for dispatch */
} SCHEDULE_SUMMARY;

/* scheduleOptionsDefault -- the options with nothing asked beyond the usual.
 *
 * Returned: pOptions  dispatch, a slew of 0.8 degree a second with no settling, the
 *                     night's whole window, a resolution of 300 seconds, astronomical
 *                     darkness (-18 degrees).
 * Returns:  0; -1 for a null pointer.
 */
TOLVAR_API STATUS scheduleOptionsDefault(SCHEDULE_OPTIONS* pOptions);

/* scheduleNightAtSite -- a schedule of blocks for a night at a site.
 *
 * Given:    pSite     the site, as observeNightNewAtSite reads it (its horizon mask
 *                     included); NULL for the library's fixed site.
 *           pNight    the night (nightOfDateAtSite, nightAtSite; for the fixed site
 *                     nightOfDate, nightAt); its start and date are read.
 *           blocks    count blocks (NULL when count is 0); count 0 to 100000.
 *           pOptions  the options, each within its range above.
 *           capacity  room in pObservations, 0 or more.
 *           idleCapacity  room in pIdle, 0 or more.
 * Returned: pObservations  the first min(placed, capacity) observations, in time order.
 *           pReasons  count values (may be NULL): SCHEDULE_PLACED or why block i is not
 *                     in the schedule.
 *           pIdle     the first min(idleCount, idleCapacity) idle stretches, in time
 *                     order (may be NULL when idleCapacity is 0).
 *           pSummary  the summary (may be NULL).
 * Returns:  the number of observations, possibly more than capacity; -1 (nothing
 *           written) for a null pointer where one is needed, a block or option out of
 *           range or not a number, an earliest after its latest, a start after the end,
 *           or a night or site that observeNightNewAtSite refuses; -2 (nothing written)
 *           when the memory of a night's context is refused.
 * Notes:    the windows are observeNightWindows' for each block's constraints (a night's
 *           context is made once for each distinct set of constraints); an observation
 *           starts on a whole second. Dispatch costs some microseconds a block; optimal
 *           up to 400 iterations of its programmes, each of (the blocks' start slots x
 *           the blocks) operations, held to about 2e8 operations in all (for 100 blocks
 *           of 20 minutes, a quarter of a second); beyond 2000 blocks, or where one
 *           iteration would pass that, the relaxation leaves the slews out (a weaker
 *           bound) and no slotted problem is solved. A block of the same place as the one
 *           before still pays the settling time.
 */
TOLVAR_API int scheduleNightAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                   const SCHEDULE_BLOCK* blocks, int count,
                                   const SCHEDULE_OPTIONS* pOptions,
                                   SCHEDULE_OBSERVATION* pObservations, int capacity, int* pReasons,
                                   SCHEDULE_INTERVAL* pIdle, int idleCapacity,
                                   SCHEDULE_SUMMARY* pSummary);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_SCHEDULE_H */
