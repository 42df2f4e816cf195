// batch.cpp -- the planning routines for many elements in one call (batch.h): inputs
// checked once, places brought to the date, the elements split by index into runs, one
// run a thread, every result computed into the library's own memory and copied into the
// caller's buffers only once all of it is known and has room.
//
// C API layer: uses the planning, the ephemerides and the engine, never Tcl. Threads are
// the C library's (pthread_create, in libc); each run reads the shared inputs and the
// night's context (which no use changes) and writes only its own elements, so that a
// result does not depend on how the elements were split.
//
// State: none; nothing is kept between calls.

#include <math.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "angleUnits.h"
#include "batch.h"
#include "calendar.h"
#include "coord.h"
#include "events.h"
#include "eventsNight.h"
#include "horizonMask.h"
#include "night.h"
#include "nightSky.h"
#include "observe.h"
#include "observeNight.h"
#include "placeOfDate.h"
#include "planSite.h"
#include "precess.h"
#include "prediction.h"
#include "site.h"
#include "spaceMotion.h"
#include "sunTrack.h"
#include "timeUnits.h"
#include "twilight.h"

namespace {

using angleUnits::hoursToRadians;

// The bounds of the motion's values: those of the Tcl commands' target lists (ten times
// the fastest star's proper motion, parallaxes of stars nearer than a thousandth of a
// parsec and radial velocities beyond a third of light's are not a star's).
const double maxProperMotion = 100000;    // mas/yr
const double maxParallax = 1000000;       // mas
const double maxRadialVelocity = 100000;  // km/s
const double firstMotionEpoch = 1000, lastMotionEpoch = 3000;

const double secondsPerHour = timeUnits::secondsPerHour;

// --- Problems -----------------------------------------------------------------------

// Sets *pProblem (when not null) and returns BATCH_ERROR_ARGUMENT, or the result the
// code calls for.
long long fail(BATCH_PROBLEM* pProblem, BATCH_CODE code, int index, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

long long fail(BATCH_PROBLEM* pProblem, BATCH_CODE code, int index, const char* format, ...)
{
    if (pProblem != nullptr) {
        pProblem->code = code;
        pProblem->index = index;
        va_list args;
        va_start(args, format);
        vsnprintf(pProblem->message, sizeof pProblem->message, format, args);
        va_end(args);
    }
    if (code == BATCH_NO_MEMORY)
        return BATCH_ERROR_MEMORY;
    if (code == BATCH_STOPPED)
        return BATCH_ERROR_STOPPED;
    return BATCH_ERROR_ARGUMENT;
}

// A successful call's problem: none.
long long succeed(BATCH_PROBLEM* pProblem, long long result)
{
    if (pProblem != nullptr) {
        pProblem->code = BATCH_OK;
        pProblem->index = -1;
        pProblem->message[0] = '\0';
    }
    return result;
}

long long noMemory(BATCH_PROBLEM* pProblem)
{
    return fail(pProblem, BATCH_NO_MEMORY, -1, "not enough memory for the batch's work");
}

// --- Memory that may be refused -----------------------------------------------------

// An array of trivially copyable values in memory from malloc, freed at the end of its
// scope; empty when the memory is refused.
template <typename T>
class Scratch {
public:
    explicit Scratch(size_t count)
        : items(static_cast<T*>(malloc((count > 0 ? count : 1) * sizeof(T))))
    {
    }
    ~Scratch() { free(items); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool ok() const { return items != nullptr; }
    T* data() { return items; }
    T& operator[](size_t i) { return items[i]; }

private:
    T* items;
};

// --- Threads ------------------------------------------------------------------------

// One run of the elements: [begin, end), and the work to do on it.
struct Run {
    void (*work)(void* context, int run, int begin, int end);
    void* context;
    int index, begin, end;
};

void* startRun(void* data)
{
    const Run* run = static_cast<const Run*>(data);
    run->work(run->context, run->index, run->begin, run->end);
    return nullptr;
}

// The number of runs count elements are split into for a thread count.
int runCount(int count, int threads)
{
    int runs = threads < 1 ? 1 : threads;
    if (runs > BATCH_MAX_THREADS)
        runs = BATCH_MAX_THREADS;
    if (runs > count)
        runs = count > 0 ? count : 1;
    return runs;
}

// Run r of runs over count elements: contiguous, in order, sizes differing by one at most.
int runBegin(int count, int runs, int r)
{
    return static_cast<int>(static_cast<long long>(count) * r / runs);
}

// splitRuns -- work(context, r, begin, end) for each of runs runs of count elements: run 0
// on the calling thread, the others each on a thread of its own, or on the calling thread
// where the system refuses one; returns once every run is done.
void splitRuns(int count, int runs, void (*work)(void*, int, int, int), void* context)
{
    Run list[BATCH_MAX_THREADS];
    pthread_t ids[BATCH_MAX_THREADS];
    bool started[BATCH_MAX_THREADS];
    for (int r = 0; r < runs; ++r) {
        list[r] = {work, context, r, runBegin(count, runs, r), runBegin(count, runs, r + 1)};
        started[r] = r > 0 && pthread_create(&ids[r], nullptr, startRun, &list[r]) == 0;
    }
    for (int r = 0; r < runs; ++r)
        if (!started[r])
            startRun(&list[r]);
    for (int r = 1; r < runs; ++r)
        if (started[r])
            pthread_join(ids[r], nullptr);
}

// The same with a callable body(r, begin, end).
template <typename Body>
void forRuns(int count, int runs, Body& body)
{
    splitRuns(
        count, runs,
        [](void* context, int r, int begin, int end) {
            (*static_cast<Body*>(context))(r, begin, end);
        },
        &body);
}

// The first failure of the runs: each run keeps its own first (the lowest index that
// failed in it, or -1), so the lowest of all is the same for any split.
struct RunFailures {
    explicit RunFailures(int runs) : runs(runs)
    {
        for (int r = 0; r < runs; ++r)
            first[r] = -1;
    }
    void note(int r, int index)
    {
        if (first[r] < 0)
            first[r] = index;
    }
    int lowest() const
    {
        for (int r = 0; r < runs; ++r)
            if (first[r] >= 0)
                return first[r];  // the runs are in order of index
        return -1;
    }
    int runs;
    int first[BATCH_MAX_THREADS];
};

// --- Inputs -------------------------------------------------------------------------

// The common checks: a count, a thread count, a capacity.
bool checkCounts(int count, int threads, long long capacity, BATCH_PROBLEM* pProblem,
                 long long* pResult)
{
    if (count < 0) {
        *pResult = fail(pProblem, BATCH_BAD_COUNT, -1, "count %d: expected 0 or more", count);
        return false;
    }
    if (capacity < 0) {
        *pResult =
            fail(pProblem, BATCH_BAD_COUNT, -1, "capacity %lld: expected 0 or more", capacity);
        return false;
    }
    if (threads < 0) {
        *pResult = fail(pProblem, BATCH_BAD_THREADS, -1, "threads %d: expected 0 or more", threads);
        return false;
    }
    return true;
}

// Whether an output buffer is usable: given wherever its capacity gives room.
bool checkBuffer(const void* buffer, long long capacity, const char* what, BATCH_PROBLEM* pProblem,
                 long long* pResult)
{
    if (capacity > 0 && buffer == nullptr) {
        *pResult = fail(pProblem, BATCH_NULL_POINTER, -1, "no %s buffer for capacity %lld", what,
                        capacity);
        return false;
    }
    return true;
}

// checkRoom -- the output buffer of a routine that writes count results: false, the
// routine to return *pResult, where the buffer is missing for its capacity (an error),
// where there is nothing to do (0) or where the capacity is less than count (count, the
// room to make); true where the work goes on.
bool checkRoom(const void* buffer, long long capacity, const char* what, int count,
               BATCH_PROBLEM* pProblem, long long* pResult)
{
    if (!checkBuffer(buffer, capacity, what, pProblem, pResult))
        return false;
    if (count == 0 || capacity < count) {
        *pResult = succeed(pProblem, count);
        return false;
    }
    return true;
}

// A site as the routines take it: null for the fixed site, else one siteValidate
// accepts, with its planning values.
struct SiteInput {
    const TOLVAR_SITE* site;  // null: the fixed site
    PlanSite plan;
};

bool readSite(const TOLVAR_SITE* pSite, SiteInput* pInput, BATCH_PROBLEM* pProblem,
              long long* pResult)
{
    pInput->site = pSite;
    if (pSite == nullptr) {
        pInput->plan = fixedPlanSite();
        return true;
    }
    SITE_PROBLEM problem;
    if (siteValidate(pSite, &problem) != 0 || !planSiteOf(pSite, &pInput->plan) ||
        !horizonMask::usableMask(*pSite)) {
        *pResult = fail(pProblem, BATCH_BAD_SITE, problem.maskIndex, "bad site: %s",
                        problem.message[0] != '\0' ? problem.message : "refused");
        return false;
    }
    return true;
}

// Whether a night is one of the site's: its start the local noon that opens its date's
// window, in the years served.
bool siteNight(const SiteInput& site, const NIGHT* pNight)
{
    if (site.site == nullptr) {
        long long start;
        return NightSky::windowStartOfDate(pNight->year, pNight->month, pNight->day, &start) &&
               start == pNight->start;
    }
    SiteWindow window;
    return siteWindowOfDate(*site.site, pNight->year, pNight->month, pNight->day, &window) &&
           window.start == pNight->start;
}

bool readNight(const SiteInput& site, const NIGHT* pNight, BATCH_PROBLEM* pProblem,
               long long* pResult)
{
    if (pNight == nullptr) {
        *pResult = fail(pProblem, BATCH_NULL_POINTER, -1, "no night");
        return false;
    }
    if (!siteNight(site, pNight)) {
        *pResult = fail(pProblem, BATCH_BAD_NIGHT, -1,
                        "the night of %04d-%02d-%02d starting at %lld is not a night of the "
                        "site in 1900 to 2099",
                        pNight->year, pNight->month, pNight->day, pNight->start);
        return false;
    }
    return true;
}

bool readConstraints(const OBSERVE_CONSTRAINTS* pConstraints, BATCH_PROBLEM* pProblem,
                     long long* pResult)
{
    if (pConstraints == nullptr) {
        *pResult = fail(pProblem, BATCH_NULL_POINTER, -1, "no constraints");
        return false;
    }
    if (!observeInternal::validConstraints(*pConstraints)) {
        *pResult = fail(pProblem, BATCH_BAD_CONSTRAINTS, -1,
                        "bad constraints: altitude -90 to 90, sunBelow -90 to 0, "
                        "moonSeparation 0 to 180, sky a number or NAN, step 6 to 3600 "
                        "seconds");
        return false;
    }
    return true;
}

// A motion value: finite, within a bound; NULL arrays give 0.
double valueOf(const double* values, int i)
{
    return values == nullptr ? 0 : values[i];
}

// Whether target i moves (a proper motion that is not 0).
bool moving(const BATCH_TARGETS& t, int i)
{
    return valueOf(t.pmRa, i) != 0 || valueOf(t.pmDec, i) != 0;
}

// Checks the targets: the pointers, each place, each motion's values, the equinox.
bool readTargets(int count, const BATCH_TARGETS* pTargets, BATCH_PROBLEM* pProblem,
                 long long* pResult)
{
    if (count == 0)
        return true;
    if (pTargets == nullptr || pTargets->ra == nullptr || pTargets->dec == nullptr) {
        *pResult = fail(pProblem, BATCH_NULL_POINTER, -1, "no targets' ra or dec");
        return false;
    }
    const BATCH_TARGETS& t = *pTargets;
    const bool ofDate = isnan(t.epoch);
    if (!ofDate) {
        RADIANS ra, dec;
        if (precessToDate(t.epoch, NightSky::mjdOf(0), 0, 0, &ra, &dec) != 0) {
            *pResult =
                fail(pProblem, BATCH_BAD_EPOCH, -1,
                     "bad epoch %g: expected a Julian epoch from -8000 to 12000 or NAN", t.epoch);
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        const double ra = t.ra[i], dec = t.dec[i];
        if (!isfinite(ra) || !isfinite(dec) || fabs(dec) > piOverTwo) {
            *pResult = fail(pProblem, BATCH_BAD_TARGET, i,
                            "target %d: ra %g, dec %g: expected finite radians with dec "
                            "within [-pi/2, pi/2]",
                            i, ra, dec);
            return false;
        }
        struct Bound {
            const double* values;
            const char* name;
            double bound;
        };
        const Bound bounds[] = {{t.pmRa, "pmRa", maxProperMotion},
                                {t.pmDec, "pmDec", maxProperMotion},
                                {t.parallax, "parallax", maxParallax},
                                {t.radialVelocity, "radialVelocity", maxRadialVelocity}};
        for (const Bound& b : bounds) {
            const double v = valueOf(b.values, i);
            if (!(fabs(v) <= b.bound)) {
                *pResult =
                    fail(pProblem, BATCH_BAD_MOTION, i, "target %d: %s %g: expected -%g to %g", i,
                         b.name, v, b.bound, b.bound);
                return false;
            }
        }
        if (t.pmEpoch != nullptr && !isnan(t.pmEpoch[i]) &&
            !(t.pmEpoch[i] >= firstMotionEpoch && t.pmEpoch[i] <= lastMotionEpoch)) {
            *pResult = fail(pProblem, BATCH_BAD_MOTION, i,
                            "target %d: pmEpoch %g: expected a Julian year from 1000 to 3000 "
                            "or NAN",
                            i, t.pmEpoch[i]);
            return false;
        }
        if (ofDate && moving(t, i)) {
            *pResult = fail(pProblem, BATCH_BAD_EPOCH, i,
                            "target %d has a proper motion, which needs the equinox of its "
                            "place: give an epoch",
                            i);
            return false;
        }
    }
    return true;
}

// movedPlace -- target i's place at mjd on the equinox of its epoch: moved by its motion
// where it moves, else as given. False where the motion cannot be applied.
bool movedPlace(const BATCH_TARGETS& t, int i, MJD mjd, RADIANS* pRa, RADIANS* pDec)
{
    if (!moving(t, i)) {
        *pRa = t.ra[i];
        *pDec = t.dec[i];
        return true;
    }
    const double positionEpoch =
        t.pmEpoch == nullptr || isnan(t.pmEpoch[i]) ? t.epoch : t.pmEpoch[i];
    const spaceMotion::StarMotion motion = {valueOf(t.pmRa, i), valueOf(t.pmDec, i), positionEpoch,
                                            valueOf(t.parallax, i), valueOf(t.radialVelocity, i)};
    return spaceMotion::moveStar(t.ra[i], t.dec[i], motion, mjd, pRa, pDec);
}

// placeOfDate -- target i of date at mjd as the events and the table take it: moved, then
// precessed (ephemInternal::radiansOfDate; places of date as they are).
bool placeOfDate(const BATCH_TARGETS& t, int i, MJD mjd, RADIANS* pRa, RADIANS* pDec)
{
    ephemInternal::PlaceMotion motion;
    motion.moving = moving(t, i);
    motion.pmRa = valueOf(t.pmRa, i);
    motion.pmDec = valueOf(t.pmDec, i);
    motion.epoch = t.pmEpoch == nullptr ? NAN : t.pmEpoch[i];
    motion.parallax = valueOf(t.parallax, i);
    motion.rv = valueOf(t.radialVelocity, i);
    return ephemInternal::radiansOfDate(t.epoch, mjd, t.ra[i], t.dec[i], motion, pRa, pDec);
}

long long motionFailed(BATCH_PROBLEM* pProblem, int index)
{
    return fail(pProblem, BATCH_BAD_MOTION, index, "target %d: its proper motion cannot be applied",
                index);
}

// targetsDone -- the end of a routine that computed one result a target: the lowest
// target whose motion failed in any run (motionFailed), else the count results copied
// from results to pOut and count.
template <typename T>
long long targetsDone(const RunFailures& failures, Scratch<T>& results, int count, T* pOut,
                      BATCH_PROBLEM* pProblem)
{
    const int bad = failures.lowest();
    if (bad >= 0)
        return motionFailed(pProblem, bad);
    memcpy(pOut, results.data(), static_cast<size_t>(count) * sizeof(T));
    return succeed(pProblem, count);
}

// --- The table's row ----------------------------------------------------------------

// twilightOf -- the twilight code of the Sun's altitude, degrees, as tolvar::table names
// the twilights.
int twilightOf(double sunAlt)
{
    if (sunAlt > NIGHT_SUNSET_ALTITUDE)
        return BATCH_TWILIGHT_DAY;
    if (sunAlt >= NIGHT_CIVIL_ALTITUDE)
        return BATCH_TWILIGHT_CIVIL;
    if (sunAlt >= NIGHT_NAUTICAL_ALTITUDE)
        return BATCH_TWILIGHT_NAUTICAL;
    if (sunAlt >= NIGHT_ASTRONOMICAL_ALTITUDE)
        return BATCH_TWILIGHT_ASTRONOMICAL;
    return BATCH_TWILIGHT_NIGHT;
}

// fillRow -- a row of one step, as tolvar::table's row of it: the same quantities in the
// same order. mask: the site when it has a horizon mask, else null.
void fillRow(const PlanSite& site, const TOLVAR_SITE* mask, long long at, double ahead,
             const tolvarInternal::PredictionStep& s, const COORD& target, SunTrack& sun,
             BATCH_ROW* pRow)
{
    BATCH_ROW& r = *pRow;
    const double time = static_cast<double>(at) + ahead * secondsPerHour;
    r.time = time;
    r.ut = s.utime;
    r.lst = s.stime;
    r.ha = s.ha;
    r.airmass = s.airmass;
    r.zenithDistance = s.zenDist;
    r.altitude = 90 - s.zenDist;
    r.azimuth = s.azimuth;
    r.mark = tolvarInternal::airmassMark(s.airmass)[0] == 'y' ? 1 : 0;
    r.sky = s.skyBright;
    r.moonAltitude = s.moonElev;
    r.moonFraction = s.moonPhasePrcnt;
    if (NightSky::servedInstant(time)) {
        const double sunAlt = sun.altitude(site.engine, s.mjd, hoursToRadians(s.stime));
        double skyTotal;
        const bool haveSkyTotal = twilightSkyTotal(s.skyLevel, s.moonLevel, sunAlt, &skyTotal);
        r.moonSeparation = tolvarInternal::separationDegreesAt(site.engine, target, s.moon);
        double moon[3];
        geocentricMoon(site.engine, s.moonTopocentric, moon);
        r.moonIllumination = moonIlluminatedFraction(s.mjd, moon, sun);
        r.sunAltitude = sunAlt;
        r.twilight = twilightOf(sunAlt);
        r.skyTotal = haveSkyTotal ? skyTotal : NAN;
    } else {
        r.moonSeparation = r.moonIllumination = r.sunAltitude = r.skyTotal = NAN;
        r.twilight = BATCH_TWILIGHT_NONE;
    }
    r.horizon = mask != nullptr ? siteMaskAltitude(mask, s.azimuth) : NAN;
}

// The site whose mask a table's rows report, or null.
const TOLVAR_SITE* maskOf(const SiteInput& site)
{
    return site.site != nullptr && site.site->maskCount > 0 ? site.site : nullptr;
}

bool readInstant(long long at, BATCH_PROBLEM* pProblem, long long* pResult)
{
    if (!NightSky::servedInstant(static_cast<double>(at))) {
        *pResult = fail(pProblem, BATCH_BAD_INSTANT, -1,
                        "at %lld: expected an instant from 1900-01-01 to 2099-12-31", at);
        return false;
    }
    return true;
}

// --- The nights ---------------------------------------------------------------------

// The nights' common part: the counts, the site and the inputs checked (given: the
// input arrays are there; missing: the error where they are not, for count > 0), then
// each element's night, made by one of the site's routines.
template <typename Make>
long long nights(const TOLVAR_SITE* pSite, int count, int threads, NIGHT* pNights,
                 NIGHT_STATES* pStates, long long capacity, BATCH_PROBLEM* pProblem,
                 const char* what, bool given, const char* missing, Make make)
{
    long long result = 0;
    SiteInput input;
    if (!checkCounts(count, threads, capacity, pProblem, &result) ||
        !readSite(pSite, &input, pProblem, &result))
        return result;
    if (count > 0 && !given)
        return fail(pProblem, BATCH_NULL_POINTER, -1, "%s", missing);
    TOLVAR_SITE fixed;
    siteInit(&fixed);
    const TOLVAR_SITE& site = pSite != nullptr ? *pSite : fixed;
    if (!checkRoom(pNights, capacity, "nights'", count, pProblem, &result))
        return result;
    Scratch<NIGHT> night(static_cast<size_t>(count));
    Scratch<NIGHT_STATES> states(static_cast<size_t>(count));
    if (!night.ok() || !states.ok())
        return noMemory(pProblem);
    const int runs = runCount(count, threads);
    RunFailures failures(runs);
    auto body = [&](int r, int begin, int end) {
        for (int i = begin; i < end; ++i)
            if (!make(site, i, &night[static_cast<size_t>(i)], &states[static_cast<size_t>(i)]))
                failures.note(r, i);
    };
    forRuns(count, runs, body);
    const int bad = failures.lowest();
    if (bad >= 0)
        return fail(pProblem, BATCH_BAD_DATE, bad,
                    "%s %d: no night there (outside 1900 to 2099, or a civil time the site "
                    "cannot give)",
                    what, bad);
    memcpy(pNights, night.data(), static_cast<size_t>(count) * sizeof(NIGHT));
    if (pStates != nullptr)
        memcpy(pStates, states.data(), static_cast<size_t>(count) * sizeof(NIGHT_STATES));
    return succeed(pProblem, count);
}

// seasonWindow -- the window of a local date at the site, as observeSeason takes it:
// the fixed site's on UTC - 7, or the site's own.
bool seasonWindow(const SiteInput& site, int year, int month, int day, SiteWindow* pWindow)
{
    if (site.site != nullptr)
        return siteWindowOfDate(*site.site, year, month, day, pWindow);
    pWindow->utcOffset = NIGHT_LOCAL_UTC_OFFSET * static_cast<int>(timeUnits::secondsPerHour);
    return NightSky::windowStartOfDate(year, month, day, &pWindow->start);
}

// The date to which the season moves its targets: the middle of the year, its first
// day's 0 h UTC plus half its days, as tolvar::season moves its own (the fastest star
// moves some 5 arcseconds in half a year).
MJD seasonMotionDate(int year)
{
    return static_cast<double>(calendar::daysFromCivil(year, 1, 1)) + timeUnits::mjdOfUnixEpoch +
           calendar::daysInYear(year) / 2.0;
}

}  // namespace

// --- Exported -----------------------------------------------------------------------

extern "C" TOLVAR_API long long batchObservable(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                                const OBSERVE_CONSTRAINTS* pConstraints, int count,
                                                const BATCH_TARGETS* pTargets, int threads,
                                                OBSERVE_SUMMARY* pSummaries, long long* pOffsets,
                                                OBSERVE_WINDOW* pWindows, long long windowCapacity,
                                                BATCH_PROBLEM* pProblem)
{
    long long result = 0;
    SiteInput site;
    if (!checkCounts(count, threads, windowCapacity, pProblem, &result) ||
        !readSite(pSite, &site, pProblem, &result) || !readNight(site, pNight, pProblem, &result) ||
        !readConstraints(pConstraints, pProblem, &result) ||
        !readTargets(count, pTargets, pProblem, &result))
        return result;
    if (windowCapacity > 0 && pWindows == nullptr)
        return fail(pProblem, BATCH_NULL_POINTER, -1, "no windows' buffer for capacity %lld",
                    windowCapacity);
    if (count == 0) {
        if (pOffsets != nullptr)
            pOffsets[0] = 0;
        return succeed(pProblem, 0);
    }
    const observeInternal::EpochToDate toDate(pTargets->epoch, NightSky::middleMjd(pNight->start));
    if (!toDate.valid())
        return fail(pProblem, BATCH_BAD_EPOCH, -1, "bad epoch %g for the night", pTargets->epoch);
    // The night's context, as observeNightNew and observeNightNewAtSite make it (and
    // tolvar::observable), used through the search's own interface.
    SiteWindow window = {pNight->start, 0};
    if (site.site != nullptr)  // readNight found the window
        siteWindowOfDate(*site.site, pNight->year, pNight->month, pNight->day, &window);
    const observeInternal::ObserveNight night =
        site.site == nullptr ? observeInternal::ObserveNight(pNight->start, *pConstraints, true)
                             : observeInternal::ObserveNight(site.plan, window, *pConstraints, true,
                                                             nullptr, site.site);

    // Each run's windows in memory of its own, grown as they come; each target's count.
    struct RunWindows {
        OBSERVE_WINDOW* items;
        long long size, room;
        bool refused;
    };
    const int runs = runCount(count, threads);
    RunWindows runWindows[BATCH_MAX_THREADS];
    Scratch<OBSERVE_SUMMARY> summaries(static_cast<size_t>(count));
    Scratch<int> counts(static_cast<size_t>(count));
    if (!summaries.ok() || !counts.ok())
        return noMemory(pProblem);
    RunFailures failures(runs);
    const MJD middle = NightSky::middleMjd(pNight->start);
    auto body = [&](int r, int begin, int end) {
        // Kept here while the run works, not in runWindows, whose records of neighbouring
        // runs share cache lines.
        RunWindows w = {nullptr, 0, 0, false};
        const observeInternal::TargetPlacer placer = night.placer();
        std::vector<Interval> windows;  // one target's; its room kept for the next
        for (int i = begin; i < end && !w.refused; ++i) {
            RADIANS ra, dec;
            counts[static_cast<size_t>(i)] = 0;
            if (!movedPlace(*pTargets, i, middle, &ra, &dec)) {
                failures.note(r, i);
                continue;
            }
            toDate.applyRadians(ra, dec, &ra, &dec);
            const observeInternal::TargetPlace place = placer.place(ra, dec);
            night.windows(place, &windows);
            night.summarize(place, windows, &summaries[static_cast<size_t>(i)]);
            const long long n = static_cast<long long>(windows.size());
            if (w.size + n > w.room) {
                long long grown = w.room * 2 + 64;
                while (grown < w.size + n)
                    grown *= 2;
                auto* items = static_cast<OBSERVE_WINDOW*>(
                    realloc(w.items, static_cast<size_t>(grown) * sizeof(OBSERVE_WINDOW)));
                if (items == nullptr) {
                    w.refused = true;
                    break;
                }
                w.items = items;
                w.room = grown;
            }
            for (const Interval& interval : windows)
                w.items[w.size++] = {interval.start, interval.end};
            counts[static_cast<size_t>(i)] = static_cast<int>(n);
        }
        runWindows[r] = w;
    };
    forRuns(count, runs, body);

    bool refused = false;
    long long total = 0;
    for (int r = 0; r < runs; ++r) {
        refused = refused || runWindows[r].refused;
        total += runWindows[r].size;
    }
    const int bad = failures.lowest();
    if (!refused && bad < 0 && total <= windowCapacity) {
        if (pSummaries != nullptr)
            memcpy(pSummaries, summaries.data(), static_cast<size_t>(count) * sizeof(*pSummaries));
        if (pOffsets != nullptr) {
            pOffsets[0] = 0;
            for (int i = 0; i < count; ++i)
                pOffsets[i + 1] = pOffsets[i] + counts[static_cast<size_t>(i)];
        }
        long long at = 0;
        for (int r = 0; r < runs; ++r) {
            if (runWindows[r].size > 0)
                memcpy(pWindows + at, runWindows[r].items,
                       static_cast<size_t>(runWindows[r].size) * sizeof(OBSERVE_WINDOW));
            at += runWindows[r].size;
        }
    }
    for (int r = 0; r < runs; ++r)
        free(runWindows[r].items);
    if (refused)
        return noMemory(pProblem);
    if (bad >= 0)
        return motionFailed(pProblem, bad);
    return succeed(pProblem, total);
}

extern "C" TOLVAR_API long long batchEvents(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                            double limit, int count, const BATCH_TARGETS* pTargets,
                                            int threads, TARGET_EVENTS* pEvents, long long capacity,
                                            BATCH_PROBLEM* pProblem)
{
    long long result = 0;
    SiteInput site;
    if (!checkCounts(count, threads, capacity, pProblem, &result) ||
        !readSite(pSite, &site, pProblem, &result) || !readNight(site, pNight, pProblem, &result) ||
        !readTargets(count, pTargets, pProblem, &result))
        return result;
    if (!(limit >= -90 && limit <= 90))
        return fail(pProblem, BATCH_BAD_LIMIT, -1, "limit %g: expected -90 to 90 degrees", limit);
    if (!checkRoom(pEvents, capacity, "events'", count, pProblem, &result))
        return result;
    Scratch<TARGET_EVENTS> events(static_cast<size_t>(count));
    if (!events.ok())
        return noMemory(pProblem);
    const MJD middle = NightSky::middleMjd(pNight->start);
    const int runs = runCount(count, threads);
    RunFailures failures(runs);
    // The night's search made ready once (the site's mask checked and set out), read by
    // every run: eventsOfTarget's or eventsOfTargetAtSite's arithmetic, to the bit.
    const eventsNight::EventsNight search(site.plan, site.site, *pNight, limit, true);
    auto body = [&](int r, int begin, int end) {
        eventsNight::Scratch scratch;
        for (int i = begin; i < end; ++i) {
            RADIANS ra, dec;
            if (placeOfDate(*pTargets, i, middle, &ra, &dec) &&
                eventsNight::EventsNight::usableTarget(ra, dec))
                search.events(ra, dec, &scratch, &events[static_cast<size_t>(i)], nullptr);
            else
                failures.note(r, i);
        }
    };
    forRuns(count, runs, body);
    return targetsDone(failures, events, count, pEvents, pProblem);
}

extern "C" TOLVAR_API long long batchTableInstants(const TOLVAR_SITE* pSite,
                                                   const BATCH_TARGETS* pTarget, long long at,
                                                   int count, const double* ahead, int threads,
                                                   BATCH_ROW* pRows, long long capacity,
                                                   BATCH_PROBLEM* pProblem)
{
    long long result = 0;
    SiteInput site;
    if (!checkCounts(count, threads, capacity, pProblem, &result) ||
        !readSite(pSite, &site, pProblem, &result) || !readInstant(at, pProblem, &result))
        return result;
    if (pTarget == nullptr)
        return fail(pProblem, BATCH_NULL_POINTER, -1, "no target");
    if (!readTargets(1, pTarget, pProblem, &result))
        return result;
    if (count > 0 && ahead == nullptr)
        return fail(pProblem, BATCH_NULL_POINTER, -1, "no look-ahead times");
    for (int i = 0; i < count; ++i)
        if (!isfinite(ahead[i]))
            return fail(pProblem, BATCH_BAD_INSTANT, i, "look-ahead %d: %g is not finite", i,
                        ahead[i]);
    if (!checkRoom(pRows, capacity, "rows'", count, pProblem, &result))
        return result;

    const tolvarInternal::ClockReading now =
        tolvarInternal::clockReadingAt(at, site.plan.siderealOffset);
    RADIANS ra, dec;
    if (!placeOfDate(*pTarget, 0, now.mjd, &ra, &dec))
        return motionFailed(pProblem, 0);
    Scratch<BATCH_ROW> rows(static_cast<size_t>(count));
    if (!rows.ok())
        return noMemory(pProblem);
    // One chain, as the table's: each step leaves the engine's record for the next.
    COORD target;
    coordSetRaDec(&target, ra, dec, now.stRads);
    SunTrack sun;
    const TOLVAR_SITE* mask = maskOf(site);
    for (int i = 0; i < count; ++i) {
        tolvarInternal::PredictionStep s;
        tolvarInternal::computeStepAt(site.plan.engine, site.plan.sky, &target, now, ahead[i], &s);
        fillRow(site.plan, mask, at, ahead[i], s, target, sun, &rows[static_cast<size_t>(i)]);
    }
    memcpy(pRows, rows.data(), static_cast<size_t>(count) * sizeof(BATCH_ROW));
    return succeed(pProblem, count);
}

extern "C" TOLVAR_API long long batchTableTargets(const TOLVAR_SITE* pSite, long long at,
                                                  double ahead, int count,
                                                  const BATCH_TARGETS* pTargets, int threads,
                                                  BATCH_ROW* pRows, long long capacity,
                                                  BATCH_PROBLEM* pProblem)
{
    long long result = 0;
    SiteInput site;
    if (!checkCounts(count, threads, capacity, pProblem, &result) ||
        !readSite(pSite, &site, pProblem, &result) || !readInstant(at, pProblem, &result) ||
        !readTargets(count, pTargets, pProblem, &result))
        return result;
    if (!isfinite(ahead))
        return fail(pProblem, BATCH_BAD_INSTANT, -1, "look-ahead %g is not finite", ahead);
    if (!checkRoom(pRows, capacity, "rows'", count, pProblem, &result))
        return result;
    Scratch<BATCH_ROW> rows(static_cast<size_t>(count));
    if (!rows.ok())
        return noMemory(pProblem);
    const tolvarInternal::ClockReading now =
        tolvarInternal::clockReadingAt(at, site.plan.siderealOffset);
    const TOLVAR_SITE* mask = maskOf(site);
    const int runs = runCount(count, threads);
    RunFailures failures(runs);
    auto body = [&](int r, int begin, int end) {
        SunTrack sun;
        for (int i = begin; i < end; ++i) {
            RADIANS ra, dec;
            if (!placeOfDate(*pTargets, i, now.mjd, &ra, &dec)) {
                failures.note(r, i);
                continue;
            }
            COORD target;
            coordSetRaDec(&target, ra, dec, now.stRads);
            tolvarInternal::PredictionStep s;
            tolvarInternal::computeStepAt(site.plan.engine, site.plan.sky, &target, now, ahead, &s);
            fillRow(site.plan, mask, at, ahead, s, target, sun, &rows[static_cast<size_t>(i)]);
        }
    };
    forRuns(count, runs, body);
    return targetsDone(failures, rows, count, pRows, pProblem);
}

extern "C" TOLVAR_API long long batchNightsOfDates(const TOLVAR_SITE* pSite, int count,
                                                   const int* year, const int* month,
                                                   const int* day, int threads, NIGHT* pNights,
                                                   NIGHT_STATES* pStates, long long capacity,
                                                   BATCH_PROBLEM* pProblem)
{
    const bool given = year != nullptr && month != nullptr && day != nullptr;
    return nights(
        pSite, count, threads, pNights, pStates, capacity, pProblem, "date", given, "no dates",
        [&](const TOLVAR_SITE& s, int i, NIGHT* pNight, NIGHT_STATES* pStatesOut) {
            return nightOfDateAtSite(&s, year[i], month[i], day[i], pNight, pStatesOut) == 0;
        });
}

extern "C" TOLVAR_API long long batchNightsAt(const TOLVAR_SITE* pSite, int count,
                                              const long long* secs, int threads, NIGHT* pNights,
                                              NIGHT_STATES* pStates, long long capacity,
                                              BATCH_PROBLEM* pProblem)
{
    return nights(pSite, count, threads, pNights, pStates, capacity, pProblem, "instant",
                  secs != nullptr, "no instants",
                  [&](const TOLVAR_SITE& s, int i, NIGHT* pNight, NIGHT_STATES* pStatesOut) {
                      return nightAtSite(&s, secs[i], pNight, pStatesOut) == 0;
                  });
}

extern "C" TOLVAR_API long long batchSeason(const TOLVAR_SITE* pSite, int year,
                                            const OBSERVE_CONSTRAINTS* pConstraints, int count,
                                            const BATCH_TARGETS* pTargets, int threads,
                                            double* pHours, int* pBestMonth, long long capacity,
                                            OBSERVE_STOP stop, void* data, BATCH_PROBLEM* pProblem)
{
    long long result = 0;
    SiteInput site;
    if (!checkCounts(count, threads, capacity, pProblem, &result) ||
        !readSite(pSite, &site, pProblem, &result) ||
        !readConstraints(pConstraints, pProblem, &result) ||
        !readTargets(count, pTargets, pProblem, &result))
        return result;
    if (year < NIGHT_FIRST_YEAR || year > NIGHT_LAST_YEAR)
        return fail(pProblem, BATCH_BAD_DATE, -1, "year %d: expected 1900 to 2099", year);
    const MJD middle = seasonMotionDate(year);
    if (!checkRoom(pHours, capacity, "hours'", count, pProblem, &result))
        return result;
    const size_t n = static_cast<size_t>(count);
    Scratch<observeInternal::TargetPlace> places(n);
    Scratch<double> hours(n * OBSERVE_MONTHS);
    Scratch<int> best(n);
    if (!places.ok() || !hours.ok() || !best.ok())
        return noMemory(pProblem);
    // The places of date, as observeSeason makes them: precessed once, to the window
    // that opens on 2 July.
    SiteWindow july;
    if (!seasonWindow(site, year, 7, 2, &july))
        return fail(pProblem, BATCH_BAD_DATE, -1,
                    "year %d: a civil time the site cannot give for its nights", year);
    const observeInternal::EpochToDate toDate(pTargets->epoch,
                                              NightSky::mjdOf(static_cast<double>(july.start)));
    const observeInternal::TargetPlacer placer(pConstraints->altitude, site.plan.engine.latitude);
    for (int i = 0; i < count; ++i) {
        RADIANS ra, dec;
        if (!movedPlace(*pTargets, i, middle, &ra, &dec))
            return motionFailed(pProblem, i);
        toDate.applyRadians(ra, dec, &ra, &dec);
        places[static_cast<size_t>(i)] = placer.place(ra, dec);
    }
    for (size_t k = 0; k < n * OBSERVE_MONTHS; ++k)
        hours[k] = 0;

    // The work in units of a month of nights for a run of the targets: a target's hours
    // of a month are its nights' hours summed in their order, as observeSeason sums
    // them, whichever thread makes them. Twelve units a run of targets; more runs of
    // targets only where more threads are asked than there are months.
    const int wanted = runCount(count, threads);
    const int targetRuns = (wanted + OBSERVE_MONTHS - 1) / OBSERVE_MONTHS;
    const int units = targetRuns * OBSERVE_MONTHS;
    const int runs = wanted < units ? wanted : units;
    enum Outcome { done, stopped, failed };
    Outcome outcomes[BATCH_MAX_THREADS];
    const double perTarget = observeInternal::samplesPerNight(*pConstraints);
    auto body = [&](int r, int firstUnit, int endUnit) {
        outcomes[r] = done;
        SunTrack sun;
        std::vector<Interval> windows;
        std::vector<double> monthHours;
        double work = 0, nextCheck = observeInternal::samplesPerCheck;
        for (int u = firstUnit; u < endUnit && outcomes[r] == done; ++u) {
            const int month = u % OBSERVE_MONTHS + 1;
            const int begin = runBegin(count, targetRuns, u / OBSERVE_MONTHS);
            const int end = runBegin(count, targetRuns, u / OBSERVE_MONTHS + 1);
            // The month's sums kept here, not in hours, where the months of one target,
            // summed on other threads, share its cache lines.
            monthHours.assign(static_cast<size_t>(end - begin), 0.0);
            for (int day = 1; day <= calendar::daysInMonth(year, month); ++day) {
                SiteWindow window;
                if (!seasonWindow(site, year, month, day, &window)) {
                    outcomes[r] = failed;
                    break;
                }
                work += perTarget * (end - begin + 1);
                if (work >= nextCheck) {
                    nextCheck = work + observeInternal::samplesPerCheck;
                    if (stop != nullptr && stop(data) != 0) {
                        outcomes[r] = stopped;
                        break;
                    }
                }
                const observeInternal::ObserveNight night(site.plan, window, *pConstraints, false,
                                                          &sun, site.site);
                sun = night.sunTrack();
                for (int i = begin; i < end; ++i) {
                    night.windows(places[static_cast<size_t>(i)], &windows);
                    monthHours[static_cast<size_t>(i - begin)] += intervalHours(windows);
                }
            }
            for (int i = begin; i < end; ++i)
                hours[static_cast<size_t>(i) * OBSERVE_MONTHS + (month - 1)] =
                    monthHours[static_cast<size_t>(i - begin)];
        }
    };
    forRuns(units, runs, body);
    for (int r = 0; r < runs; ++r) {
        if (outcomes[r] == stopped)
            return fail(pProblem, BATCH_STOPPED, -1, "stopped by the caller's stop test");
        if (outcomes[r] == failed)
            return fail(pProblem, BATCH_BAD_DATE, -1,
                        "year %d: a civil time the site cannot give for its nights", year);
    }
    // The month with the most hours, the earliest of equals; 0 for none.
    for (size_t i = 0; i < n; ++i) {
        double most = 0;
        best[i] = 0;
        for (int m = 0; m < OBSERVE_MONTHS; ++m) {
            if (hours[i * OBSERVE_MONTHS + m] > most) {
                most = hours[i * OBSERVE_MONTHS + m];
                best[i] = m + 1;
            }
        }
    }
    memcpy(pHours, hours.data(), n * OBSERVE_MONTHS * sizeof(double));
    if (pBestMonth != nullptr)
        memcpy(pBestMonth, best.data(), n * sizeof(int));
    return succeed(pProblem, count);
}
