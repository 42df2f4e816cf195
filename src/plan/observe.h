/* observe.h -- when a fixed target can be observed in a night at the site: the windows
 * in which it is dark enough, high enough, far enough from the Moon and on a sky faint
 * enough, and the best moment among them.
 *
 * A window is a stretch of a night's window (local noon to local noon, night.h) in
 * which every constraint holds at once:
 *   - darkness: the Sun's geometric topocentric centre below a level (-18 degrees for
 *     astronomical, -12 nautical, -6 civil darkness: NIGHT_ASTRONOMICAL_ALTITUDE and the
 *     others of night.h), as the night's twilight events;
 *   - height: the target's geometric altitude at least a limit. An airmass limit X is
 *     the altitude eventsAltitudeOfAirmass(X) (events.h), since the library's airmass
 *     falls as the altitude rises. With the library's mean sidereal time running at a
 *     constant rate, the target is above the limit between two hour angles in closed
 *     form, so darkness and height alone take no search at all. A target whose lowest
 *     altitude is exactly the limit counts as always above it; one whose highest is
 *     exactly the limit reaches it at the transit only, with no time above it. At a
 *     site with a horizon mask (the AtSite routines), the altitude must also be at
 *     least the mask's at the target's azimuth (siteMaskAltitude): where the mask
 *     stands above the limit, its crossings are found as eventsWindowsAtSite finds
 *     them (events.h), to a small fraction of a second;
 *   - the Moon: the angle from the Moon's topocentric centre at least a limit;
 *   - the sky: the V-band sky brightness with moonlight and twilight at the target
 *     (twilight.h, twilightSkyTotal) at least a magnitude per square arc second, that
 *     is, no brighter than it.
 * The Moon and sky constraints are sampled every step inside the dark, high stretches
 * and each change between samples is refined to about a second; a change that comes
 * and goes within one step can be missed. Between the Moon's and the Sun's exact
 * places, taken every 15 minutes, their places are interpolated (cubic), within a
 * fraction of an arcsecond of the Moon's and a thousandth of a degree of the Sun's.
 *
 * Instants are seconds since 1970-01-01 UTC; NAN marks "none". The routines without a
 * site are for the library's fixed site; those ending AtSite take any site, whose
 * latitude, longitude and elevation place the Sun, the Moon and the targets and whose
 * extinction and dark sky enter the sky model (the default site of site.h gives the
 * fixed site's results to the bit). None changes the engine's site (coordSysInit), so
 * they may run on many threads at once, beside the command. This header compiles as C
 * and as C++.
 */
#ifndef TOLVAR_OBSERVE_H
#define TOLVAR_OBSERVE_H

#include "UvxWorks.h"
#include "radians.h"
#include "night.h"
#include "site.h"

TOLVAR_EXTERN_C_BEGIN

/* What a window asks of the night and the target. */
typedef struct {
    double altitude;       /* least altitude of the target, degrees, -90 to 90 */
    double sunBelow;       /* the Sun below this altitude, degrees, -90 to 0 */
    double moonSeparation; /* least angle from the Moon, degrees, 0 (none) to 180 */
    double sky;            /* least sky brightness, V mag/arcsec^2; NAN for none */
    double step;           /* seconds between samples of the Moon and sky constraints,
                              6 to 3600 */
} OBSERVE_CONSTRAINTS;

/* One window: start < end, seconds since 1970 UTC. */
typedef struct {
    double start;
    double end;
} OBSERVE_WINDOW;

/* A target's night in brief. Every value but hours is NAN when there is no window. */
typedef struct {
    double hours;          /* the windows' total length, hours */
    double best;           /* the instant of least airmass in the windows, rounded to
                              the nearest second (the earliest of equals) */
    double bestAirmass;    /* the library's airmass (coordAirmass) at best */
    double moonSeparation; /* degrees from the Moon's topocentric centre at best */
    double sky;            /* the sky with moonlight and twilight at best, V
                              mag/arcsec^2 (NAN with the Sun above -5 degrees) */
} OBSERVE_SUMMARY;

/* The context of one night for many targets (opaque). */
typedef struct OBSERVE_NIGHT OBSERVE_NIGHT;

/* OBSERVE_STOP -- a caller's test of whether a long search is to stop: called with the
 * caller's data now and then; nonzero stops the search. It may not call the routine
 * that calls it. */
typedef int (*OBSERVE_STOP)(void* data);

/* The months of a year, for observeSeason's arrays. */
#define OBSERVE_MONTHS 12

/* observeConstraintsDefault -- the constraints with nothing asked beyond the usual.
 *
 * Returned: pConstraints  altitude eventsAltitudeOfAirmass(2.0) (about 29.91 degrees),
 *                         sunBelow -18, moonSeparation 0, sky NAN, step 300.
 * Returns:  0; -1 for a null pointer.
 * Notes:    the same at every site.
 */
TOLVAR_API STATUS observeConstraintsDefault(OBSERVE_CONSTRAINTS* pConstraints);

/* observeNightNew -- what one night offers every target, computed once.
 *
 * Given:    pNight        a night from nightAt or nightOfDate; only its start (the local
 *                         noon that opens the window) is read.
 *           pConstraints  the constraints, each within the range above.
 * Returns:  a new context, to be released with observeNightFree; NULL for a null
 *           pointer, a start that is not a window's start in 1900 to 2099, or a
 *           constraint out of range or not a number (sky may be NAN).
 * Notes:    the fixed site's case of observeNightNewAtSite. Costs the Sun's and the
 *           Moon's places through the night: about half a millisecond. The context is
 *           not changed by use, so threads may share it once made.
 */
TOLVAR_API OBSERVE_NIGHT* observeNightNew(const NIGHT* pNight,
                                          const OBSERVE_CONSTRAINTS* pConstraints);

/* observeNightNewAtSite -- what one night at a site offers every target, computed once.
 *
 * Given:    pSite         the site, each field within the ranges of site.h (the zone is
 *                         read when utcOffset is NAN), and its horizon mask (maskCount 0
 *                         for none), which the targets must clear as well as the
 *                         altitude limit.
 *           pNight        a night from nightAtSite or nightOfDateAtSite for that site;
 *                         its start and date are read: start must be the local noon that
 *                         opens the site's night of that date.
 *           pConstraints  as for observeNightNew.
 * Returns:  a new context for observeNightWindows, to be released with observeNightFree;
 *           NULL as for observeNightNew, or for a null or invalid site (a mask
 *           siteValidate would refuse included) or a night whose start is not its
 *           date's at the site.
 * Notes:    the context holds the site, its mask with it: observeNightWindows then
 *           needs no site. The sky constraint and the summary's sky use the site's
 *           extinction and dark sky. The darkness keeps the true horizon. A mask at or
 *           below the altitude limit everywhere gives the context without a mask, as
 *           does maskCount 0; for the default site, observeNightNew's context. A mask
 *           above the limit adds to observeNightWindows, for a target it hides at a
 *           rising or setting in the dark, about half a microsecond for each.
 */
TOLVAR_API OBSERVE_NIGHT* observeNightNewAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                                const OBSERVE_CONSTRAINTS* pConstraints);

/* observeNightFree -- release a context of observeNightNew; NULL is ignored. */
TOLVAR_API void observeNightFree(OBSERVE_NIGHT* pContext);

/* observeNightWindows -- a target's windows in the night of a context.
 *
 * Given:    pContext  from observeNightNew.
 *           ra, dec   the target, of date, radians (precess catalogue places first,
 *                     precess.h); dec within [-pi/2, pi/2].
 *           capacity  room in pWindows, 0 or more (0 to count only).
 * Returned: pWindows  the first min(count, capacity) windows, in time order (may be
 *                     NULL when capacity is 0).
 *           pSummary  the total and the best moment (may be NULL).
 * Returns:  the number of windows, possibly more than capacity; -1 (nothing written)
 *           for a null context, a coordinate that is not finite, a declination beyond
 *           a pole, a negative capacity, or a null pWindows with room.
 * Notes:    windows shorter than a second are left out. The target's airmass is least
 *           where its hour angle is nearest 0, so best is a transit or a window's edge.
 *           Costs well under a microsecond with darkness and height alone; each Moon
 *           or sky constraint adds a few operations (the sky some tens) per sample.
 */
TOLVAR_API int observeNightWindows(const OBSERVE_NIGHT* pContext, RADIANS ra, RADIANS dec,
                                   OBSERVE_WINDOW* pWindows, int capacity,
                                   OBSERVE_SUMMARY* pSummary);

/* observeWindows -- a target's windows in a night, in one call.
 *
 * Given/Returned/Returns: as observeNightNew followed by observeNightWindows; -1 also
 *           when the context cannot be made.
 * Notes:    for many targets of one night, make the context once instead.
 */
TOLVAR_API int observeWindows(const NIGHT* pNight, RADIANS ra, RADIANS dec,
                              const OBSERVE_CONSTRAINTS* pConstraints, OBSERVE_WINDOW* pWindows,
                              int capacity, OBSERVE_SUMMARY* pSummary);

/* observeWindowsAtSite -- a target's windows in a night at a site, in one call.
 *
 * Given/Returned/Returns: as observeNightNewAtSite followed by observeNightWindows; -1
 *           also when the context cannot be made.
 */
TOLVAR_API int observeWindowsAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight, RADIANS ra,
                                    RADIANS dec, const OBSERVE_CONSTRAINTS* pConstraints,
                                    OBSERVE_WINDOW* pWindows, int capacity,
                                    OBSERVE_SUMMARY* pSummary);

/* observeSeason -- each target's observable hours in every month of a year.
 *
 * Given:    count         targets, 0 or more.
 *           ra, dec       count places, radians, of the mean equator and equinox of
 *                         epoch; dec within [-pi/2, pi/2] (NULL when count is 0).
 *           epoch         their Julian epoch, years (2000.0 for J2000; see
 *                         precessToDate), or NAN for places of date. The places are
 *                         precessed once, to the local noon of 2 July of the year.
 *           year          the local calendar year, 1900 to 2099.
 *           pConstraints  the constraints, each within the range above.
 *           stop, data    the caller's stop test, called with data about every 65,536
 *                         samples of work (a few milliseconds); NULL for none.
 * Returned: pHours        count x OBSERVE_MONTHS values, target after target, January
 *                         first: the hours of the target's windows (as
 *                         observeNightWindows finds them) in the nights that open on the
 *                         month's dates, summed night by night.
 *           pBestMonth    count months, 1 to 12: the month with the most hours (the
 *                         earliest of equals), or 0 for a target with no hours at all;
 *                         may be NULL.
 * Returns:  0; 1 when stop returned nonzero (the arrays then hold a part of the sums,
 *           to be thrown away); -1 (nothing written) for a negative count, a null array
 *           with count above 0, a place that is not finite or a declination beyond a
 *           pole, an epoch that precessToDate refuses, a year outside 1900 to 2099, or
 *           a null or invalid pConstraints; -2 (nothing written) when the memory for
 *           the targets' places is refused.
 * Notes:    the fixed site's case of observeSeasonAtSite. The work is counted in
 *           samples: per night,
 *           one for the night's own Moon and Sun and one per target, each of
 *           ceil(86400 / step) + 100 samples with a Moon or sky constraint, of 1 without
 *           (the closed form); a sample costs at most some 0.09 microseconds. Each
 *           night is made once for all the targets (observeNightNew), taking over the
 *           Sun's places the night before used.
 */
TOLVAR_API int observeSeason(int count, const RADIANS* ra, const RADIANS* dec, double epoch,
                             int year, const OBSERVE_CONSTRAINTS* pConstraints, double* pHours,
                             int* pBestMonth, OBSERVE_STOP stop, void* data);

/* observeSeasonAtSite -- observeSeason at a site.
 *
 * Given:    pSite  the site, each field within the ranges of site.h (the zone is read
 *                  when utcOffset is NAN, for each night's offset), and its horizon
 *                  mask, as observeNightNewAtSite reads it; the nights are the site's
 *                  (nightOfDateAtSite) of the local dates of the year. The rest as for
 *                  observeSeason.
 * Returned/Returns: as for observeSeason; -1 also for a null or invalid site (a mask
 *                  siteValidate would refuse included).
 * Notes:    for the default site, observeSeason's sums to the bit.
 */
TOLVAR_API int observeSeasonAtSite(const TOLVAR_SITE* pSite, int count, const RADIANS* ra,
                                   const RADIANS* dec, double epoch, int year,
                                   const OBSERVE_CONSTRAINTS* pConstraints, double* pHours,
                                   int* pBestMonth, OBSERVE_STOP stop, void* data);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_OBSERVE_H */
