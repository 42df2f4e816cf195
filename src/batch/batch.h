/* batch.h -- the planning routines for many targets, instants or nights in one call:
 * arrays in, arrays out, in the caller's buffers, on as many threads as asked.
 *
 * Each routine does what a routine of observe.h, events.h, night.h, or a row of the
 * table of tolvar::table does, once per element of its input arrays, and gives the same
 * bits: the per-element work is the same code, the night's context (observe.h) is made
 * once per call, and the elements are split between threads by index, each thread
 * writing only its own elements, so that the results do not depend on the number of
 * threads.
 *
 * Conventions shared by every routine here:
 *   - Sites: a const TOLVAR_SITE* (site.h); NULL is the library's fixed site, as the
 *     routines without AtSite take it (for the default site of siteInit the results
 *     are the same bits). A site with a horizon mask cuts the targets' windows as the
 *     AtSite routines do.
 *   - Targets: BATCH_TARGETS, arrays of catalogue places (radians) with their equinox
 *     and optional space motion, brought to the date inside as the Tcl commands bring
 *     theirs (each routine says to which date). A right ascension of hours h is
 *     h / 24 * 2 pi and a declination of degrees d is d / 360 * 2 pi, computed in that
 *     order, for the same bits as the Tcl commands' places.
 *   - Instants are seconds since 1970-01-01 UTC; NAN marks "none". Angles in the
 *     results are degrees and times of day hours, as the Tcl commands give them.
 *   - Buffers: each output array belongs to the caller; its room is given as a
 *     capacity in elements (records). A routine returns the number of elements it needs
 *     (0 or more) and writes its outputs only when every one of them has room: when a
 *     capacity is too small it writes nothing at all and returns the count, so that the
 *     caller can make room and call again. An output pointer may be NULL where it says
 *     so, and then is neither written nor counted; a buffer that has a capacity may be
 *     NULL only with capacity 0 (to ask for the count), else it is refused
 *     (BATCH_NULL_POINTER).
 *   - Errors: a negative result, BATCH_ERROR_ARGUMENT (-1) for an argument refused,
 *     BATCH_ERROR_MEMORY (-2) when the library's working memory is refused,
 *     BATCH_ERROR_STOPPED (-3) when the caller's stop test stopped the work; nothing is
 *     written then, except *pProblem, which (when not NULL) says why: a BATCH_PROBLEM
 *     with the code, the index of the element concerned (or -1) and a sentence. A
 *     successful call sets *pProblem to BATCH_OK, index -1, message "".
 *   - Threads: threads 0 or 1 works on the calling thread alone; more starts up to
 *     threads - 1 threads beside it (never more than there are elements, nor more than
 *     BATCH_MAX_THREADS), each taking a contiguous run of the elements; where the system
 *     refuses a thread, the calling thread does that run itself. The results are the
 *     same bits for any count. The routines keep no state between calls and write no
 *     global (not the engine's site of coordSysInit): any number of calls may run at
 *     once on different threads, beside the command, on shared inputs.
 *
 * This header compiles as C and as C++.
 */
#ifndef TOLVAR_BATCH_H
#define TOLVAR_BATCH_H

#include "UvxWorks.h"
#include "radians.h"
#include "night.h"
#include "site.h"
#include "observe.h"
#include "events.h"

TOLVAR_EXTERN_C_BEGIN

/* The negative results. */
#define BATCH_ERROR_ARGUMENT (-1)
#define BATCH_ERROR_MEMORY   (-2)
#define BATCH_ERROR_STOPPED  (-3)

/* The most threads one call uses; more asked are taken as this many. */
#define BATCH_MAX_THREADS 256

/* Room in BATCH_PROBLEM's message, the terminating NUL included. */
#define BATCH_MESSAGE_SIZE 192

/* What was wrong with a call: the values of BATCH_PROBLEM's code. */
typedef enum {
    /* nothing */
    BATCH_OK = 0,
    /* a required pointer is NULL (index -1) */
    BATCH_NULL_POINTER,
    /* a count or capacity is negative (index -1) */
    BATCH_BAD_COUNT,
    /* a negative thread count (index -1) */
    BATCH_BAD_THREADS,
    /* the site: the message is siteValidate's (index: the mask point, or -1) */
    BATCH_BAD_SITE,
    /* the night is not one of the site's, or not in 1900-2099 */
    BATCH_BAD_NIGHT,
    /* a constraint out of the range of observe.h */
    BATCH_BAD_CONSTRAINTS,
    /* an altitude limit that is not a number in -90 to 90 */
    BATCH_BAD_LIMIT,
    /* the equinox refused by precessToDate, or a motion given with places of date */
    BATCH_BAD_EPOCH,
    /* a place not finite or a declination beyond a pole (index: the target) */
    BATCH_BAD_TARGET,
    /* a motion value out of range, or one that cannot be applied (index: the target) */
    BATCH_BAD_MOTION,
    /* an instant or look-ahead refused (index: its element) */
    BATCH_BAD_INSTANT,
    /* a date that does not exist or is outside 1900-2099, or whose civil time the site
     * cannot give (index: its element) */
    BATCH_BAD_DATE,
    /* working memory refused */
    BATCH_NO_MEMORY,
    /* the caller's stop test asked to stop */
    BATCH_STOPPED
} BATCH_CODE;

/* Why a call failed. */
typedef struct {
    BATCH_CODE code;
    /* the element concerned, or -1 */
    int index;
    /* a sentence, e.g. "target 3: declination 1.6 beyond a pole" */
    char message[BATCH_MESSAGE_SIZE];
} BATCH_PROBLEM;

/* Targets: count places (the count is the routine's argument) and their motion. Every
 * array holds count values; the motion's arrays may each be NULL, and then count as 0
 * (pmEpoch: as epoch).
 *
 * The motion: a target whose pmRa or pmDec is not 0 is carried by its space motion
 * (ERFA's eraPmsafe: proper motion, parallax and radial velocity) from its pmEpoch to
 * the routine's date, on the equinox of epoch, then precessed from epoch to that date;
 * one with both 0 keeps its place, to the bit (a radial velocity alone does not turn a
 * direction). A motion with epoch NAN is refused (BATCH_BAD_EPOCH), as is one at a pole
 * (BATCH_BAD_MOTION). This is the motion of the Tcl commands' target lists, {name ra
 * dec pmra pmdec ?epoch? ?parallax? ?rv?}. */
typedef struct {
    /* right ascension, radians, any finite value */
    const double* ra;
    /* declination, radians, within [-pi/2, pi/2] */
    const double* dec;
    /* the Julian epoch of the places' equator and equinox, years (2000.0: J2000, taken
     * as the ICRS; see precessToDate), or NAN for places of date, used as they are */
    double epoch;
    /* proper motion in right ascension times cos dec, milliarcseconds a Julian year,
     * -100000 to 100000 */
    const double* pmRa;
    /* proper motion in declination, milliarcseconds a year, -100000 to 100000 */
    const double* pmDec;
    /* the Julian epoch of each position, years, 1000 to 3000 (2016.0 for Gaia DR3);
     * NAN: epoch's */
    const double* pmEpoch;
    /* parallax, milliarcseconds, -1000000 to 1000000; 0 or less: far away */
    const double* parallax;
    /* radial velocity, km/s, positive receding, -100000 to 100000 */
    const double* radialVelocity;
} BATCH_TARGETS;

/* The twilight of a table's row (BATCH_ROW's twilight): the Sun's altitude above
 * -0.8333 degree is day, down to -6 civil, to -12 nautical, to -18 astronomical,
 * below that night, as tolvar::table names them; none at an instant outside 1900-2099. */
#define BATCH_TWILIGHT_NONE         (-1)
#define BATCH_TWILIGHT_DAY          0
#define BATCH_TWILIGHT_CIVIL        1
#define BATCH_TWILIGHT_NAUTICAL     2
#define BATCH_TWILIGHT_ASTRONOMICAL 3
#define BATCH_TWILIGHT_NIGHT        4

/* One row of the table: a target at one instant, at a site. The values and units are
 * those of tolvar::table's row keys, each named above its field; the Sun's, the Moon's
 * separation and illumination and sky_total are NAN (twilight BATCH_TWILIGHT_NONE) at an
 * instant outside 1900-2099, where the Sun's and the Moon's models do not hold. */
typedef struct {
    /* time: the instant, seconds since 1970 UTC, at + ahead hours (not rounded) */
    double time;
    /* ut: universal time of day, hours, 0 to 24 */
    double ut;
    /* lst: local mean sidereal time, hours, 0 to 24 */
    double lst;
    /* ha: hour angle, hours, positive west */
    double ha;
    /* airmass: coordAirmass's, 1 to 99.9 */
    double airmass;
    /* zd: zenith distance, degrees */
    double zenithDistance;
    /* alt: 90 - zd, degrees, geometric */
    double altitude;
    /* az: azimuth, degrees from north through east */
    double azimuth;
    /* sky: moonless sky plus moonlight, V mag/arcsec^2 */
    double sky;
    /* moon_alt: the Moon's topocentric altitude, degrees */
    double moonAltitude;
    /* moon_fraction: 1 - the Moon's phase angle / 180 degrees */
    double moonFraction;
    /* moon_separation: degrees from the Moon's topocentric centre */
    double moonSeparation;
    /* moon_illumination: the Moon's illuminated fraction (1 + cos i) / 2 */
    double moonIllumination;
    /* sun_alt: the Sun's geometric topocentric altitude, degrees */
    double sunAltitude;
    /* sky_total: with twilight, V mag/arcsec^2; NAN with the Sun above -5 degrees */
    double skyTotal;
    /* horizon: the site's mask at the azimuth, degrees; NAN without a mask (or NULL) */
    double horizon;
    /* twilight: a BATCH_TWILIGHT_ value */
    int twilight;
    /* mark: 1 ("yes") at an airmass of 2.15 or more, else 0 */
    int mark;
} BATCH_ROW;

/* batchObservable -- the observable windows and hours of many targets in one night.
 *
 * Given:    pSite         the site, or NULL for the fixed site (see above); its mask
 *                         cuts the windows.
 *           pNight        the night: from nightAt or nightOfDate for the fixed site,
 *                         nightAtSite or nightOfDateAtSite (or batchNightsAt...) for
 *                         pSite; only its start and date are read.
 *           pConstraints  the constraints (observe.h), each within its range.
 *           count         targets, 0 or more.
 *           pTargets      the targets; the places are brought to the local midnight
 *                         of the night (its start + 12 hours) as tolvar::observable
 *                         brings them: motion, then the equinox's rotation to that date
 *                         (within 1e-15 radian of precessToDate). May be NULL when
 *                         count is 0.
 *           threads       0 or more (see above).
 *           windowCapacity  room in pWindows, 0 or more.
 * Returned: pSummaries    count records (may be NULL): each target's hours, best
 *                         instant, airmass, Moon separation and sky at best, as
 *                         observeNightWindows gives them (NAN but hours when it has no
 *                         window).
 *           pOffsets      count + 1 values (may be NULL): target i's windows are
 *                         pWindows[pOffsets[i]] up to pWindows[pOffsets[i + 1]] (not
 *                         included); pOffsets[0] is 0, pOffsets[count] the total.
 *           pWindows      the windows of every target, target after target, each
 *                         target's in time order (may be NULL when windowCapacity is 0).
 * Returns:  the total number of windows; everything is written when it is at most
 *           windowCapacity, nothing otherwise. BATCH_ERROR_ARGUMENT or
 *           BATCH_ERROR_MEMORY (nothing written but *pProblem).
 * Notes:    for places of date (epoch NAN) and no motion, each target's summary and
 *           windows are observeNightWindows's for the context observeNightNew (NULL
 *           site) or observeNightNewAtSite gives, to the bit; with an equinox, they are
 *           tolvar::observable's for the same night, places and options. The night's
 *           context is made once (about half a millisecond), then each target costs
 *           what observeNightWindows costs.
 */
TOLVAR_API long long batchObservable(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                     const OBSERVE_CONSTRAINTS* pConstraints, int count,
                                     const BATCH_TARGETS* pTargets, int threads,
                                     OBSERVE_SUMMARY* pSummaries, long long* pOffsets,
                                     OBSERVE_WINDOW* pWindows, long long windowCapacity,
                                     BATCH_PROBLEM* pProblem);

/* batchEvents -- the rise, transit and set of many targets in one night.
 *
 * Given:    pSite     the site, or NULL for the fixed site; its mask enters as for
 *                     eventsOfTargetAtSite.
 *           pNight    the night, as for batchObservable (its start, end, date and
 *                     astronomical dusk and dawn are read).
 *           limit     the altitude limit, degrees, -90 to 90 (eventsAltitudeOfAirmass
 *                     turns an airmass into one).
 *           count, pTargets  as for batchObservable; the places are brought to the
 *                     night's local midnight with precessToDate, as tolvar::events
 *                     brings its target.
 *           threads   0 or more.
 *           capacity  room in pEvents, records.
 * Returned: pEvents   count records: eventsOfTarget's (NULL site) or
 *                     eventsOfTargetAtSite's for each target: rise, transit, set,
 *                     maxAltitude, limit, hours in the dark, circumpolar, neverUp.
 * Returns:  count, the records written when capacity is at least count, nothing
 *           otherwise; BATCH_ERROR_ARGUMENT (nothing written but *pProblem).
 * Notes:    each record is the per-target routine's to the bit, and tolvar::events's
 *           values for the same place, night and limit. Costs well under a
 *           microsecond a target (more with a mask, see events.h).
 */
TOLVAR_API long long batchEvents(const TOLVAR_SITE* pSite, const NIGHT* pNight, double limit,
                                 int count, const BATCH_TARGETS* pTargets, int threads,
                                 TARGET_EVENTS* pEvents, long long capacity,
                                 BATCH_PROBLEM* pProblem);

/* batchTableInstants -- the table's rows of one target at many instants.
 *
 * Given:    pSite     the site, or NULL for the fixed site.
 *           pTarget   the target: its arrays' first element is read (count 1); its
 *                     place is brought to the instant at with precessToDate, as
 *                     tolvar::table brings it.
 *           at        the instant the look-aheads count from, seconds since 1970 UTC,
 *                     1900-01-01 to 2099-12-31 (tolvar::table's -at).
 *           count     rows, 0 or more.
 *           ahead     count look-ahead times, hours after at, each finite (NULL when
 *                     count is 0): tolvar::table start end step gives the rows start,
 *                     start + step, ... (each the one before plus step).
 *           threads   0 or more.
 *           capacity  room in pRows, records.
 * Returned: pRows     count rows, one per look-ahead.
 * Returns:  count, the rows written when capacity is at least count, nothing
 *           otherwise; BATCH_ERROR_ARGUMENT (nothing written but *pProblem).
 * Notes:    the rows are tolvar::table's for the same at, site and target, to the bit:
 *           the rows are made in order on one chain, as the table makes them (each
 *           row's engine record is the row before's), so threads split no work here.
 *           A row costs about 3 microseconds (the Moon's place).
 */
TOLVAR_API long long batchTableInstants(const TOLVAR_SITE* pSite, const BATCH_TARGETS* pTarget,
                                        long long at, int count, const double* ahead, int threads,
                                        BATCH_ROW* pRows, long long capacity,
                                        BATCH_PROBLEM* pProblem);

/* batchTableTargets -- the table's row of many targets at one instant.
 *
 * Given:    pSite     the site, or NULL for the fixed site.
 *           at        the instant, as for batchTableInstants; ahead  hours after it,
 *                     finite (0 for the instant itself).
 *           count, pTargets  as for batchObservable; the places are brought to the
 *                     instant at with precessToDate.
 *           threads   0 or more.
 *           capacity  room in pRows, records.
 * Returned: pRows     count rows, one per target.
 * Returns:  count, the rows written when capacity is at least count, nothing
 *           otherwise; BATCH_ERROR_ARGUMENT (nothing written but *pProblem).
 * Notes:    row i is the one row of tolvar::table ahead ahead 1 ra dec -at at for
 *           target i, to the bit, and batchTableInstants's for that target and
 *           look-ahead alone.
 */
TOLVAR_API long long batchTableTargets(const TOLVAR_SITE* pSite, long long at, double ahead,
                                       int count, const BATCH_TARGETS* pTargets, int threads,
                                       BATCH_ROW* pRows, long long capacity,
                                       BATCH_PROBLEM* pProblem);

/* batchNightsOfDates -- the nights that open on many local dates.
 *
 * Given:    pSite     the site, or NULL for the fixed site.
 *           count     dates, 0 or more.
 *           year, month, day  count values each: local calendar dates, 1900-01-01 to
 *                     2099-12-31 (NULL when count is 0).
 *           threads   0 or more.
 *           capacity  room in pNights (and pStates), records.
 * Returned: pNights   count nights: nightOfDateAtSite's (the default site's for NULL,
 *                     which are nightOfDate's to the bit).
 *           pStates   count records of why each event is where it is, or NULL.
 * Returns:  count, written when capacity is at least count, nothing otherwise;
 *           BATCH_ERROR_ARGUMENT (nothing written but *pProblem) for a date refused.
 * Notes:    a night costs about a third of a millisecond.
 */
TOLVAR_API long long batchNightsOfDates(const TOLVAR_SITE* pSite, int count, const int* year,
                                        const int* month, const int* day, int threads,
                                        NIGHT* pNights, NIGHT_STATES* pStates, long long capacity,
                                        BATCH_PROBLEM* pProblem);

/* batchNightsAt -- the nights whose windows hold many instants.
 *
 * Given:    pSite     the site, or NULL for the fixed site.
 *           count     instants, 0 or more.
 *           secs      count instants, seconds since 1970 UTC, 1900-01-01 to 2099-12-31
 *                     (NULL when count is 0).
 *           threads, capacity  as for batchNightsOfDates.
 * Returned: pNights, pStates  nightAtSite's (the default site's for NULL, nightAt's to
 *                     the bit); pStates may be NULL.
 * Returns:  as batchNightsOfDates; BATCH_ERROR_ARGUMENT for an instant refused.
 */
TOLVAR_API long long batchNightsAt(const TOLVAR_SITE* pSite, int count, const long long* secs,
                                   int threads, NIGHT* pNights, NIGHT_STATES* pStates,
                                   long long capacity, BATCH_PROBLEM* pProblem);

/* batchSeason -- each target's observable hours in every month of a year.
 *
 * Given:    pSite         the site, or NULL for the fixed site.
 *           year          the local calendar year, 1900 to 2099.
 *           pConstraints  the constraints, each within its range.
 *           count, pTargets  as for batchObservable; a moving place is carried to the
 *                         middle of the year (its 1 January 0 h UTC plus half its days),
 *                         as tolvar::season carries its targets, and every place is then
 *                         precessed once to the local noon of 2 July, as observeSeason
 *                         precesses them.
 *           threads       0 or more. The work is split by month, a month's nights for
 *                         a run of the targets (one run up to 12 threads, two up to 24,
 *                         and so on), so that each night is made once for every run of
 *                         targets; a target's month is its nights summed in their order
 *                         on whichever thread, so the sums are the same bits.
 *           stop, data    the caller's stop test (observe.h), or NULL: called with data
 *                         now and then from every thread the call uses, so it must be
 *                         safe to call from several threads at once.
 *           capacity      room in pHours (capacity x OBSERVE_MONTHS values) and
 *                         pBestMonth (capacity values), in targets.
 * Returned: pHours        count x OBSERVE_MONTHS values, target after target, January
 *                         first, as observeSeason gives them.
 *           pBestMonth    count months, 1 to 12, or 0 for a target with no hours at
 *                         all; may be NULL.
 * Returns:  count, written when capacity is at least count, nothing otherwise;
 *           BATCH_ERROR_ARGUMENT, BATCH_ERROR_MEMORY, or BATCH_ERROR_STOPPED when stop
 *           returned nonzero (nothing written but *pProblem).
 * Notes:    observeSeason's (NULL site) or observeSeasonAtSite's sums to the bit (of the
 *           moved places), and tolvar::season's for the same targets and options.
 */
TOLVAR_API long long batchSeason(const TOLVAR_SITE* pSite, int year,
                                 const OBSERVE_CONSTRAINTS* pConstraints, int count,
                                 const BATCH_TARGETS* pTargets, int threads, double* pHours,
                                 int* pBestMonth, long long capacity, OBSERVE_STOP stop, void* data,
                                 BATCH_PROBLEM* pProblem);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_BATCH_H */
