// coreModule.cpp -- tolvar._core, the compiled part of the Python package: the Tcl-free
// core (tolvar_core) under pybind11, one function per planning question, arrays in and
// arrays out. The package's Python layer (python/tolvar) reads the caller's values
// (units, instants, sites) and shapes the results; here every value is plain: right
// ascensions in hours, declinations and limits in degrees, instants as integer seconds
// since 1970 UTC, a site as a tuple of its fields or None for the fixed site.
//
// Each function takes the route of the Tcl command of the same name for the same
// arguments (src/tcl), through the same routines of the core, so that its numbers are
// the command's to the bit. The many-target searches release the GIL
// (py::gil_scoped_release) around the computation and spread the targets over threads;
// each target's result is computed alone, so every thread count gives the same arrays.
//
// State: none; the core keeps none either.

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "angleUnits.h"
#include "calendar.h"
#include "argumentText.h"
#include "batch.h"
#include "chartDrawing.h"
#include "chartSvg.h"
#include "chartText.h"
#include "coord.h"
#include "events.h"
#include "night.h"
#include "nightChoice.h"
#include "nightSky.h"
#include "nightStates.h"
#include "observe.h"
#include "observeNight.h"
#include "placeOfDate.h"
#include "planSite.h"
#include "precess.h"
#include "schedule.h"
#include "scheduleBlocks.h"
#include "site.h"
#include "spaceMotion.h"
#include "sunAt.h"
#include "sunTrack.h"
#include "timeUnits.h"
#include "twilight.h"

namespace py = pybind11;

namespace {

using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;

// A missing instant in the int64 arrays: numpy's NaT.
const int64_t notATime = INT64_MIN;

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Int64s = py::array_t<int64_t, py::array::c_style>;

// An instant rounded to the nearest second as the commands give it, or NaT for NAN.
int64_t instantOf(double secs)
{
    return isfinite(secs) ? static_cast<int64_t>(floor(secs + 0.5)) : notATime;
}

// --- Sites -----------------------------------------------------------------------------

// A site from the Python layer's tuple (name, longitude, latitude, elevation,
// utc_offset, zone, extinction, dark_sky, horizon), horizon a sequence of (azimuth,
// altitude) pairs; not validated here.
TOLVAR_SITE siteOf(const py::tuple& t)
{
    if (t.size() != 9)
        throw py::type_error("a site is a tuple of 9 fields");
    TOLVAR_SITE site;
    siteInit(&site);
    const std::string name = t[0].cast<std::string>();
    const std::string zone = t[5].cast<std::string>();
    if (name.size() >= SITE_NAME_SIZE || zone.size() >= SITE_ZONE_SIZE)
        throw py::value_error("a site's name or zone is too long");
    memset(site.name, 0, sizeof site.name);
    memcpy(site.name, name.data(), name.size());
    memset(site.zone, 0, sizeof site.zone);
    memcpy(site.zone, zone.data(), zone.size());
    site.longitude = t[1].cast<double>();
    site.latitude = t[2].cast<double>();
    site.elevation = t[3].cast<double>();
    site.utcOffset = t[4].cast<double>();
    site.extinction = t[6].cast<double>();
    site.darkSky = t[7].cast<double>();
    const auto mask = t[8].cast<std::vector<std::pair<double, double>>>();
    if (mask.size() > SITE_MASK_CAPACITY)
        throw py::value_error("a horizon mask holds at most 72 points");
    site.maskCount = static_cast<int>(mask.size());
    for (size_t k = 0; k < mask.size(); ++k)
        site.mask[k] = {mask[k].first, mask[k].second};
    return site;
}

py::tuple siteTuple(const TOLVAR_SITE& site)
{
    py::list mask;
    for (int k = 0; k < site.maskCount; ++k)
        mask.append(py::make_tuple(site.mask[k].azimuth, site.mask[k].altitude));
    return py::make_tuple(std::string(site.name), site.longitude, site.latitude, site.elevation,
                          site.utcOffset, std::string(site.zone), site.extinction, site.darkSky,
                          mask);
}

// The site of a call: None for the fixed site (the commands without -site), else its
// tuple, which must validate.
struct CallSite {
    bool given = false;
    TOLVAR_SITE site{};
    const TOLVAR_SITE* pointer() const { return given ? &site : nullptr; }
    PlanSite plan() const
    {
        PlanSite values;
        if (!given || !planSiteOf(&site, &values))
            values = fixedPlanSite();
        return values;
    }
};

CallSite callSite(const py::object& value)
{
    CallSite s;
    if (value.is_none())
        return s;
    s.site = siteOf(value.cast<py::tuple>());
    SITE_PROBLEM problem;
    if (siteValidate(&s.site, &problem) != OK)
        throw py::value_error(std::string("bad site: ") + problem.message);
    s.given = true;
    return s;
}

// The night's window of a call, as the Python layer chose it (chooseNight).
nightChoice::NightWindow windowOf(const py::tuple& w)
{
    nightChoice::NightWindow window;
    window.start = w[0].cast<long long>();
    window.utcOffset = w[1].cast<int>();
    window.date = {w[2].cast<int>(), w[3].cast<int>(), w[4].cast<int>()};
    return window;
}

// The almanac of a night, as tolvar::night's cached night makes it.
void almanacOf(const TOLVAR_SITE* site, const nightChoice::NightWindow& window, NIGHT* pNight,
               NIGHT_STATES* pStates)
{
    if (site == nullptr) {
        NightSky sky(window.start);
        sky.summary(pNight, pStates);
    } else {
        PlanSite plan;
        if (!planSiteOf(site, &plan))
            plan = fixedPlanSite();
        NightSky sky(plan, SiteWindow{window.start, window.utcOffset});
        sky.summary(pNight, pStates);
    }
}

double sunriseOf(const TOLVAR_SITE* site, const nightChoice::NightWindow& window, void*)
{
    NIGHT night;
    NIGHT_STATES states;
    almanacOf(site, window, &night, &states);
    return night.sunrise;
}

// choose_night(site, at, date, now) -- the window of a call: at (seconds) or date
// ((y, m, d)) or neither (tonight at the instant now).
py::tuple chooseNight(const py::object& siteValue, const py::object& at, const py::object& date,
                      long long now)
{
    const CallSite s = callSite(siteValue);
    const bool haveAt = !at.is_none(), haveDate = !date.is_none();
    nightChoice::LocalDate day;
    if (haveDate) {
        const auto d = date.cast<std::tuple<int, int, int>>();
        day = {std::get<0>(d), std::get<1>(d), std::get<2>(d)};
    }
    const long long instant = haveAt ? at.cast<long long>() : now;
    nightChoice::NightWindow window;
    nightChoice::Problem problem;
    if (haveAt || haveDate)
        problem = nightChoice::windowOf(s.pointer(), haveAt, instant, haveDate, day, &window);
    else
        problem = nightChoice::tonight(s.pointer(), now, sunriseOf, nullptr, &window);
    if (problem != nightChoice::Problem::none)
        throw py::value_error(
            nightChoice::problemMessage(problem, s.pointer(), "at", "date", day, instant));
    return py::make_tuple(window.start, window.utcOffset, window.date.year, window.date.month,
                          window.date.day);
}

// --- tolvar::night, tolvar::sun ----------------------------------------------------------

py::dict night(const py::object& siteValue, const py::tuple& w)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    NIGHT n;
    NIGHT_STATES states;
    almanacOf(s.pointer(), window, &n, &states);
    py::dict d;
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", n.year, n.month, n.day);
    d["date"] = std::string(date);
    d["start"] = static_cast<int64_t>(n.start);
    d["end"] = static_cast<int64_t>(n.end);
    const std::pair<const char*, double> instants[] = {{"sunset", n.sunset},
                                                       {"sunrise", n.sunrise},
                                                       {"civil_dusk", n.civilDusk},
                                                       {"civil_dawn", n.civilDawn},
                                                       {"nautical_dusk", n.nauticalDusk},
                                                       {"nautical_dawn", n.nauticalDawn},
                                                       {"astronomical_dusk", n.astronomicalDusk},
                                                       {"astronomical_dawn", n.astronomicalDawn},
                                                       {"moonrise", n.moonrise},
                                                       {"moonset", n.moonset}};
    for (const auto& [key, value] : instants)
        d[key] = instantOf(value);
    d["moon_illumination"] = n.moonIllumination;
    d["dark_hours"] = n.darkHours;
    d["moon_up_at_start"] = nightStates::moonUpAtStart(n, states);
    struct Level {
        const char* name;
        int state;
    };
    const Level levels[] = {{"sun", states.sunset},
                            {"civil", states.civilDusk},
                            {"nautical", states.nauticalDusk},
                            {"astronomical", states.astronomicalDusk},
                            {"moon", states.moonrise}};
    for (const Level& level : levels) {
        if (level.state == NIGHT_EVENT_ALWAYS_ABOVE)
            d[(std::string(level.name) + "_always_above").c_str()] = 1;
        else if (level.state == NIGHT_EVENT_ALWAYS_BELOW)
            d[(std::string(level.name) + "_always_below").c_str()] = 1;
    }
    if (s.given) {
        d["site"] = std::string(s.site.name);
        d["zone"] = std::string(s.site.zone);
        d["utc_offset"] = window.utcOffset / static_cast<double>(timeUnits::secondsPerHour);
    }
    return d;
}

py::tuple sun(const py::object& siteValue, long long at)
{
    const SunAt sun = sunAt(callSite(siteValue).plan(), at);
    return py::make_tuple(sun.raHours, sun.decDegrees, sun.altitude, sun.azimuth);
}

// --- Targets for the batched routines ---------------------------------------------------

// A call's targets as the batched routines take them: places in radians (a right
// ascension of h hours is h / 24 * 2 pi, a declination of d degrees d / 360 * 2 pi, as the
// Tcl commands convert theirs), their equinox, and their motion where one is given.
struct Targets {
    std::vector<double> ra, dec;
    std::vector<double> pmRa, pmDec, pmEpoch, parallax, radialVelocity;
    BATCH_TARGETS batch{};

    Targets(const Doubles& raHours, const Doubles& decDegrees, double epoch,
            const py::object& motion)
    {
        const size_t count = static_cast<size_t>(raHours.size());
        const double* h = raHours.data();
        const double* d = decDegrees.data();
        ra.resize(count);
        dec.resize(count);
        for (size_t i = 0; i < count; ++i) {
            ra[i] = hoursToRadians(h[i]);
            dec[i] = angleUnits::degreesToRadians(d[i]);
        }
        batch.ra = ra.data();
        batch.dec = dec.data();
        batch.epoch = epoch;
        if (motion.is_none())
            return;
        // (pmra, pmdec, epoch, parallax, rv): arrays of count values, or None.
        const py::tuple m = motion.cast<py::tuple>();
        std::vector<double>* fields[5] = {&pmRa, &pmDec, &pmEpoch, &parallax, &radialVelocity};
        const double** pointers[5] = {&batch.pmRa, &batch.pmDec, &batch.pmEpoch, &batch.parallax,
                                      &batch.radialVelocity};
        for (size_t k = 0; k < 5; ++k) {
            if (m[k].is_none())
                continue;
            const Doubles values = m[k].cast<Doubles>();
            if (static_cast<size_t>(values.size()) != count)
                throw py::value_error("a motion field has not one value a target");
            fields[k]->assign(values.data(), values.data() + count);
            *pointers[k] = fields[k]->data();
        }
    }
    int count() const { return static_cast<int>(ra.size()); }
};

// The night the batched routines read of a window: its start and local date.
NIGHT nightOfWindow(const nightChoice::NightWindow& window)
{
    NIGHT n{};
    n.start = window.start;
    n.end = window.start + timeUnits::secondsPerDay;
    n.year = window.date.year;
    n.month = window.date.month;
    n.day = window.date.day;
    return n;
}

// A batched routine's refusal as Python's exception: memory refused, or its sentence.
[[noreturn]] void batchFailed(long long result, const BATCH_PROBLEM& problem)
{
    if (result == BATCH_ERROR_MEMORY)
        throw std::bad_alloc();
    throw py::value_error(problem.message);
}

// --- tolvar::events --------------------------------------------------------------------

// The runs a call's targets are split into for a thread count: 0 is one a processor;
// never more runs than targets, nor than batch.h's most threads.
size_t runCount(size_t count, int threads)
{
    size_t n = threads > 0 ? static_cast<size_t>(threads) : std::thread::hardware_concurrency();
    n = std::min<size_t>(std::max<size_t>(n, 1), BATCH_MAX_THREADS);
    return std::max<size_t>(1, std::min(n, count));
}

// A target of date at mjd as tolvar::events takes it: moved by its motion from the epoch
// of its position, then precessed from its equinox (batch.h's events and table).
bool placeAt(const Targets& t, size_t i, MJD mjd, RADIANS* pRa, RADIANS* pDec)
{
    ephemInternal::PlaceMotion motion;
    motion.pmRa = t.batch.pmRa ? t.batch.pmRa[i] : 0;
    motion.pmDec = t.batch.pmDec ? t.batch.pmDec[i] : 0;
    motion.moving = motion.pmRa != 0 || motion.pmDec != 0;
    motion.epoch = t.batch.pmEpoch ? t.batch.pmEpoch[i] : NAN;
    motion.parallax = t.batch.parallax ? t.batch.parallax[i] : 0;
    motion.rv = t.batch.radialVelocity ? t.batch.radialVelocity[i] : 0;
    return ephemInternal::radiansOfDate(t.batch.epoch, mjd, t.ra[i], t.dec[i], motion, pRa, pDec);
}

// events(site, window, ra, dec, epoch, limit, threads, motion) -- each target's events in
// the night (batchEvents), whether it is up at the window's start, and at a site with a
// horizon mask every stretch above the limit and the mask, as tolvar::events gives them.
py::dict events(const py::object& siteValue, const py::tuple& w, const Doubles& raHours,
                const Doubles& decDegrees, double epoch, double limit, int threads,
                const py::object& motion)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    const Targets targets(raHours, decDegrees, epoch, motion);
    const size_t count = targets.ra.size();
    NIGHT n;
    NIGHT_STATES states;
    almanacOf(s.pointer(), window, &n, &states);
    std::vector<TARGET_EVENTS> found(count);
    py::array_t<int64_t> rise(count), transit(count), set(count), offsets(count + 1);
    py::array_t<double> maxAltitude(count), limits(count), hours(count);
    py::array_t<bool> circumpolar(count), neverUp(count), upAtStart(count);
    std::vector<int64_t> starts, ends;
    const bool masked = s.given && s.site.maskCount > 0;
    BATCH_PROBLEM problem;
    long long result;
    bool refused = false;
    {
        int64_t* o = offsets.mutable_data();
        bool* upFlags = upAtStart.mutable_data();
        py::gil_scoped_release release;
        result = batchEvents(s.pointer(), &n, limit, static_cast<int>(count), &targets.batch,
                             threads, found.data(), static_cast<long long>(count), &problem);
        // The stretches up, as tolvar::events finds them: at the fixed site's values
        // where no site is given.
        TOLVAR_SITE fixed;
        siteInit(&fixed);
        const TOLVAR_SITE* where = s.given ? &s.site : &fixed;
        const MJD middle = NightSky::middleMjd(window.start);
        // Each run of targets on a thread of its own, its stretches kept apart, then
        // joined in the targets' order: the same arrays for any thread count.
        const size_t runs = result < 0 ? 0 : runCount(count, threads);
        std::vector<std::vector<int64_t>> runStarts(runs), runEnds(runs);
        std::vector<size_t> counts(count, 0);
        std::vector<char> runRefused(runs, 0);
        auto run = [&](size_t r) {
            const size_t first = count * r / runs, last = count * (r + 1) / runs;
            std::vector<OBSERVE_WINDOW> stretches;
            for (size_t i = first; i < last; ++i) {
                RADIANS ra, dec;
                int up = -1;
                if (placeAt(targets, i, middle, &ra, &dec))
                    up = eventsWindowsAtSite(where, &n, ra, dec, limit, nullptr, 0);
                stretches.assign(up > 0 ? static_cast<size_t>(up) : 0, OBSERVE_WINDOW{});
                if (up < 0 ||
                    eventsWindowsAtSite(where, &n, ra, dec, limit, stretches.data(), up) != up) {
                    runRefused[r] = 1;
                    return;
                }
                upFlags[i] = nightStates::upAtStart(n, stretches);
                if (!masked)
                    continue;
                counts[i] = stretches.size();
                for (const OBSERVE_WINDOW& x : stretches) {
                    runStarts[r].push_back(instantOf(x.start));
                    runEnds[r].push_back(instantOf(x.end));
                }
            }
        };
        std::vector<std::thread> pool;
        for (size_t r = 1; r < runs; ++r)
            pool.emplace_back(run, r);
        if (runs > 0)
            run(0);
        for (std::thread& t : pool)
            t.join();
        refused = std::find(runRefused.begin(), runRefused.end(), 1) != runRefused.end();
        o[0] = 0;
        for (size_t i = 0; i < count; ++i)
            o[i + 1] = o[i] + static_cast<int64_t>(counts[i]);
        for (size_t r = 0; r < runs; ++r) {
            starts.insert(starts.end(), runStarts[r].begin(), runStarts[r].end());
            ends.insert(ends.end(), runEnds[r].begin(), runEnds[r].end());
        }
    }
    if (result < 0)
        batchFailed(result, problem);
    if (refused)
        throw py::value_error("the horizon mask's search refused the target");
    int64_t* r = rise.mutable_data();
    int64_t* t = transit.mutable_data();
    int64_t* e = set.mutable_data();
    double* m = maxAltitude.mutable_data();
    double* l = limits.mutable_data();
    double* h = hours.mutable_data();
    bool* c = circumpolar.mutable_data();
    bool* u = neverUp.mutable_data();
    for (size_t i = 0; i < count; ++i) {
        const TARGET_EVENTS& ev = found[i];
        r[i] = instantOf(ev.rise);
        t[i] = instantOf(ev.transit);
        e[i] = instantOf(ev.set);
        m[i] = ev.maxAltitude;
        l[i] = ev.limit;
        h[i] = ev.hours;
        c[i] = ev.circumpolar != 0;
        u[i] = ev.neverUp != 0;
    }
    py::dict d;
    d["rise"] = rise;
    d["transit"] = transit;
    d["set"] = set;
    d["max_altitude"] = maxAltitude;
    d["limit"] = limits;
    d["hours"] = hours;
    d["circumpolar"] = circumpolar;
    d["never_up"] = neverUp;
    d["up_at_start"] = upAtStart;
    if (masked) {
        d["offsets"] = offsets;
        d["window_start"] = py::array_t<int64_t>(starts.size(), starts.data());
        d["window_end"] = py::array_t<int64_t>(ends.size(), ends.data());
    }
    return d;
}

// --- tolvar::observable ----------------------------------------------------------------

OBSERVE_CONSTRAINTS constraintsOf(const py::tuple& c)
{
    OBSERVE_CONSTRAINTS constraints;
    observeConstraintsDefault(&constraints);
    constraints.altitude = c[0].cast<double>();
    constraints.sunBelow = c[1].cast<double>();
    constraints.moonSeparation = c[2].cast<double>();
    constraints.sky = c[3].cast<double>();
    constraints.step = c[4].cast<double>();
    if (!observeInternal::validConstraints(constraints))
        throw py::value_error("bad constraints");
    return constraints;
}

// Where a call's target summaries go: a pointer to each field's first value and the bytes
// from one target's values to the next (the fields of a numpy structured array, or plain
// arrays of stride 8). Values are copied in bytewise: a packed record's fields need not
// be aligned.
struct SummaryColumns {
    char* hours = nullptr;
    char* best = nullptr;
    char* bestAirmass = nullptr;
    char* moonSeparation = nullptr;
    char* sky = nullptr;
    ptrdiff_t stride = 0;
    // The text field each target's number goes in, or nullptr: name bytes of numpy text,
    // UCS-4 code points when wide, else bytes; the target at index i is numbered
    // firstNumber + i.
    char* name = nullptr;
    size_t nameBytes = 0;
    bool nameWide = false;
    long long firstNumber = 0;
};

// Where the windows go: their start and end instants (int64 seconds), stride bytes apart.
struct WindowColumns {
    char* start = nullptr;
    char* end = nullptr;
    ptrdiff_t stride = 0;
};

template <typename T>
void put(char* at, T value)
{
    memcpy(at, &value, sizeof value);
}

// writeNumber -- a whole number as numpy text.
// Given:   number  0 or more.
//          size    the field's bytes; wide: UCS-4 (numpy's U), else one byte a character (S).
// Changes: field, the decimal digits of number, then NULs to its end, as numpy writes
//          str(number) into a text field; digits past the field's width are cut.
void writeNumber(char* field, size_t size, bool wide, long long number)
{
    char digits[24];
    size_t n = 0;
    unsigned long long rest = static_cast<unsigned long long>(number);
    do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && n < sizeof digits);
    memset(field, 0, size);
    const size_t width = wide ? size / 4 : size;
    for (size_t k = 0; k < n && k < width; ++k) {
        const char digit = digits[n - 1 - k];
        if (wide)
            put(field + 4 * k, static_cast<uint32_t>(digit));
        else
            field[k] = digit;
    }
}

// The module's worker threads, kept from call to call: starting a thread (its stack
// mapped, then unmapped when it ends) costs more, on a busy machine, than a run of a
// few thousand targets. Made once a process (a child of fork makes its own) and never
// freed: its threads wait on it until the process ends.
struct WorkerPool {
    std::mutex busy;  // held by the one call the pool serves at a time
    std::mutex lock;  // guards what follows
    std::condition_variable wake, finished;
    size_t workers = 0;
    const std::function<void(size_t)>* job = nullptr;
    size_t next = 0, runs = 0, left = 0;
    unsigned long long generation = 0;
    pid_t process = getpid();
};

// A worker: each time the generation moves on, it takes runs of the job until none is
// left.
void poolWorker(WorkerPool* pool, unsigned long long seen)
{
    std::unique_lock<std::mutex> hold(pool->lock);
    for (;;) {
        pool->wake.wait(hold, [&] { return pool->generation != seen; });
        seen = pool->generation;
        while (pool->next < pool->runs) {
            const size_t r = pool->next++;
            const std::function<void(size_t)>* job = pool->job;
            hold.unlock();
            (*job)(r);
            hold.lock();
            if (--pool->left == 0)
                pool->finished.notify_all();
        }
    }
}

// The process's pool, made on first use.
WorkerPool* workerPool()
{
    static std::atomic<WorkerPool*> current{nullptr};
    WorkerPool* pool = current.load();
    if (pool != nullptr && pool->process == getpid())
        return pool;
    WorkerPool* made = new WorkerPool;
    if (!current.compare_exchange_strong(pool, made)) {
        delete made;  // another thread's came first
        return pool;
    }
    return made;
}

// inPool -- job(r) for r = 0 to runs - 1, on the pool's threads and the calling one;
// returns when every run is done, false (nothing run) when the pool serves another call.
bool inPool(size_t runs, const std::function<void(size_t)>& job)
{
    WorkerPool* pool = workerPool();
    std::unique_lock<std::mutex> busy(pool->busy, std::try_to_lock);
    if (!busy.owns_lock())
        return false;
    std::unique_lock<std::mutex> hold(pool->lock);
    try {
        for (; pool->workers + 1 < runs; ++pool->workers)
            std::thread(poolWorker, pool, pool->generation).detach();
    } catch (const std::system_error&) {
    }
    pool->job = &job;
    pool->next = 0;
    pool->runs = runs;
    pool->left = runs;
    ++pool->generation;
    pool->wake.notify_all();
    while (pool->next < pool->runs) {
        const size_t r = pool->next++;
        hold.unlock();
        job(r);
        hold.lock();
        --pool->left;
    }
    pool->finished.wait(hold, [&] { return pool->left == 0; });
    pool->job = nullptr;
    pool->runs = 0;
    return true;
}

// inRuns -- job(r, first, last) for the runs r = 0 to runs - 1 of count items, each run a
// contiguous stretch, first to last (not included): on the worker pool's threads, or,
// while it serves another call, each run on a thread of its own (the calling thread
// takes the first; a thread the system refuses has its run done by the calling thread
// too). runs: 1 to count (count 0: nothing is run). job must not throw.
template <typename Job>
void inRuns(size_t count, size_t runs, const Job& job)
{
    if (count == 0)
        return;
    runs = std::max<size_t>(1, std::min(runs, count));
    if (runs == 1) {
        job(size_t{0}, size_t{0}, count);
        return;
    }
    const std::function<void(size_t)> run = [&](size_t r) {
        job(r, count * r / runs, count * (r + 1) / runs);
    };
    if (inPool(runs, run))
        return;
    std::vector<std::thread> pool;
    size_t started = 1;
    try {
        for (; started < runs; ++started)
            pool.emplace_back([&job, count, runs, r = started] {
                job(r, count * r / runs, count * (r + 1) / runs);
            });
    } catch (const std::system_error&) {
    }
    job(size_t{0}, size_t{0}, count / runs);
    for (size_t r = started; r < runs; ++r)
        job(r, count * r / runs, count * (r + 1) / runs);
    for (std::thread& t : pool)
        t.join();
}

// The threads that copy a call's results out: those of the search, but no fewer than
// some thousands of targets a thread (a thread costs tens of microseconds to start).
size_t copyRuns(size_t count, int threads)
{
    const size_t perThread = 4096;
    return std::min(runCount(count, threads), (count + perThread - 1) / perThread);
}

// The native numpy type of a field of a structured array's records: kind one of kinds,
// of size bytes (0: any); the field's first byte, or nullptr for a field the records
// lack when optional.
char* fieldOf(py::array& records, const char* name, const char* kinds, py::ssize_t size,
              bool optional, py::dtype* pType = nullptr)
{
    const py::object fields = records.dtype().attr("fields");
    if (fields.is_none())
        throw py::type_error("records: expected a structured array");
    const py::dict named = fields.cast<py::dict>();
    if (!named.contains(name)) {
        if (optional)
            return nullptr;
        throw py::value_error(std::string("records: no field ") + name);
    }
    const py::tuple entry = named[name].cast<py::tuple>();
    const py::dtype type = entry[0].cast<py::dtype>();
    const bool datetime = type.kind() == 'M';
    if (strchr(kinds, type.kind()) == nullptr || (size != 0 && type.itemsize() != size) ||
        !type.attr("isnative").cast<bool>() || type.itemsize() == 0 ||
        (datetime &&
         py::str(static_cast<const py::handle&>(type)).cast<std::string>() != "datetime64[s]"))
        throw py::type_error(std::string("records: field ") + name + " of another type");
    if (pType != nullptr)
        *pType = type;
    return static_cast<char*>(records.mutable_data()) + entry[1].cast<py::ssize_t>();
}

// The columns of records, a writable one-dimensional structured array of count records
// with fields hours, best_airmass, moon_separation, sky (float64), best (datetime64[s]
// or int64) and, to number when numbered is 0 or more, name (numpy text).
SummaryColumns recordColumns(py::array& records, size_t count, long long numbered)
{
    if (records.ndim() != 1 || static_cast<size_t>(records.shape(0)) != count)
        throw py::value_error("records: expected one record a target");
    if (!records.writeable())
        throw py::value_error("records: not writable");
    SummaryColumns c;
    c.hours = fieldOf(records, "hours", "f", 8, false);
    c.best = fieldOf(records, "best", "Mi", 8, false);
    c.bestAirmass = fieldOf(records, "best_airmass", "f", 8, false);
    c.moonSeparation = fieldOf(records, "moon_separation", "f", 8, false);
    c.sky = fieldOf(records, "sky", "f", 8, false);
    c.stride = records.strides(0);
    if (numbered >= 0) {
        py::dtype type;
        c.name = fieldOf(records, "name", "US", 0, false, &type);
        c.nameBytes = static_cast<size_t>(type.itemsize());
        c.nameWide = type.kind() == 'U';
        c.firstNumber = numbered;
    }
    return c;
}

// Target i's summary into its record, as tolvar::observable gives it: NaT and NaN for a
// target without windows.
void putSummary(const SummaryColumns& c, size_t i, const OBSERVE_SUMMARY& summary)
{
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) * c.stride;
    put(c.hours + at, summary.hours);
    put(c.best + at, instantOf(summary.best));
    put(c.bestAirmass + at, isfinite(summary.bestAirmass) ? summary.bestAirmass : NAN);
    put(c.moonSeparation + at, isfinite(summary.moonSeparation) ? summary.moonSeparation : NAN);
    put(c.sky + at, isfinite(summary.sky) ? summary.sky : NAN);
    if (c.name != nullptr)
        writeNumber(c.name + at, c.nameBytes, c.nameWide,
                    c.firstNumber + static_cast<long long>(i));
}

// The numpy type of a call's windows: start and end, datetime64[s].
py::dtype windowType()
{
    py::list fields;
    fields.append(py::make_tuple("start", "<M8[s]"));
    fields.append(py::make_tuple("end", "<M8[s]"));
    return py::dtype::from_args(fields);
}

// observable(site, window, ra, dec, epoch, constraints, threads, motion, records=None,
// offsets=None, base=0, numbered=-1) -- each target's windows in the night and their
// summary, as tolvar::observable finds them (batchObservable).
//
// Without records: a dict of arrays, hours, best (int64 seconds, NaT for none),
// best_airmass, moon_separation, sky, offsets (count + 1), window_start, window_end.
// With records (see recordColumns) and offsets (int64, count + 1, writable): the
// summaries are written into the records, offsets[i] = base + the windows before target
// i, and, for numbered 0 or more, each record's name the decimal text of numbered + i
// (the default names); the dict holds windows, a structured array of start and end
// (datetime64[s]). Either way the targets are split into runs, one a thread, each
// searched by a batched call of its own (batchObservable on one thread) and its results
// copied out on its thread, the GIL released: every thread count gives the same arrays.
// A refusal is the whole call's (its message counts the target among all of them).
py::dict observable(const py::object& siteValue, const py::tuple& w, const Doubles& raHours,
                    const Doubles& decDegrees, double epoch, const py::tuple& c, int threads,
                    const py::object& motion, const py::object& recordsValue,
                    const py::object& offsetsValue, long long base, long long numbered)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    const OBSERVE_CONSTRAINTS constraints = constraintsOf(c);
    const Targets targets(raHours, decDegrees, epoch, motion);
    const int count = targets.count();
    const size_t n = static_cast<size_t>(count);
    const bool into = !recordsValue.is_none();
    py::dict d;
    SummaryColumns columns;
    int64_t* offsetsOut = nullptr;
    if (into) {
        py::array records = recordsValue.cast<py::array>();
        columns = recordColumns(records, n, numbered);
        if (offsetsValue.is_none())
            throw py::type_error("offsets: expected an int64 array with the records");
        py::array o = offsetsValue.cast<py::array>();
        if (o.dtype().kind() != 'i' || o.dtype().itemsize() != 8 || o.ndim() != 1 ||
            static_cast<size_t>(o.shape(0)) != n + 1 || o.strides(0) != 8 || !o.writeable())
            throw py::type_error("offsets: expected a writable int64 array of count + 1");
        offsetsOut = static_cast<int64_t*>(o.mutable_data());
    } else {
        py::array_t<double> hours(count), bestAirmass(count), moonSeparation(count), sky(count);
        py::array_t<int64_t> best(count), o(count + 1);
        columns.hours = reinterpret_cast<char*>(hours.mutable_data());
        columns.best = reinterpret_cast<char*>(best.mutable_data());
        columns.bestAirmass = reinterpret_cast<char*>(bestAirmass.mutable_data());
        columns.moonSeparation = reinterpret_cast<char*>(moonSeparation.mutable_data());
        columns.sky = reinterpret_cast<char*>(sky.mutable_data());
        columns.stride = sizeof(double);
        offsetsOut = o.mutable_data();
        d["hours"] = hours;
        d["best"] = best;
        d["best_airmass"] = bestAirmass;
        d["moon_separation"] = moonSeparation;
        d["sky"] = sky;
        d["offsets"] = o;
    }
    const NIGHT night = nightOfWindow(window);
    // Each run of targets is searched on a thread of its own by a batched call of its
    // own (each target's result is computed alone: any split gives the same arrays),
    // which copies its summaries into the records there and then and keeps its windows,
    // as instants, until every run's count is known.
    struct Run {
        std::vector<int64_t> windows;  // start, end, start, end, ...
        long long failure = 0;         // the call's refusal, or 0
    };
    const size_t runs = runCount(n, threads);
    std::vector<Run> found(runs);
    auto search = [&](size_t r, size_t first, size_t last) {
        Run& run = found[r];
        const size_t m = last - first;
        BATCH_TARGETS part = targets.batch;
        for (const double** field : {&part.ra, &part.dec, &part.pmRa, &part.pmDec, &part.pmEpoch,
                                     &part.parallax, &part.radialVelocity})
            if (*field != nullptr)
                *field += first;
        try {
            std::vector<OBSERVE_SUMMARY> summaries(m);
            std::vector<long long> offsets(m + 1);
            // Room for two windows a target at first; a call that finds more is made
            // again with room for all.
            std::vector<OBSERVE_WINDOW> windows(2 * m + 16);
            BATCH_PROBLEM problem;
            long long total;
            for (;;) {
                total = batchObservable(s.pointer(), &night, &constraints, static_cast<int>(m),
                                        &part, 1, summaries.data(), offsets.data(), windows.data(),
                                        static_cast<long long>(windows.size()), &problem);
                if (total < 0 || total <= static_cast<long long>(windows.size()))
                    break;
                windows.assign(static_cast<size_t>(total), OBSERVE_WINDOW{});
            }
            if (total < 0) {
                run.failure = total;
                return;
            }
            for (size_t k = 0; k < m; ++k) {
                putSummary(columns, first + k, summaries[k]);
                offsetsOut[first + k + 1] = offsets[k + 1];  // the run's own, for now
            }
            run.windows.resize(2 * static_cast<size_t>(total));
            for (size_t k = 0; k < static_cast<size_t>(total); ++k) {
                run.windows[2 * k] = instantOf(windows[k].start);
                run.windows[2 * k + 1] = instantOf(windows[k].end);
            }
        } catch (const std::bad_alloc&) {
            run.failure = BATCH_ERROR_MEMORY;
        }
    };
    {
        py::gil_scoped_release release;
        inRuns(n, runs, search);
    }
    long long total = 0;
    for (const Run& run : found) {
        if (run.failure == BATCH_ERROR_MEMORY)
            throw std::bad_alloc();
        if (run.failure < 0) {
            // The refusal told of the whole call, its target counted among all of them.
            BATCH_PROBLEM problem;
            const long long result =
                batchObservable(s.pointer(), &night, &constraints, count, &targets.batch, 1,
                                nullptr, nullptr, nullptr, 0, &problem);
            batchFailed(result < 0 ? result : run.failure, problem);
        }
        total += static_cast<long long>(run.windows.size() / 2);
    }
    WindowColumns out;
    if (into) {
        py::array windows(windowType(), std::vector<py::ssize_t>{static_cast<py::ssize_t>(total)});
        out.start = static_cast<char*>(windows.mutable_data());
        out.end = out.start + sizeof(int64_t);
        out.stride = 2 * sizeof(int64_t);
        d["windows"] = windows;
    } else {
        py::array_t<int64_t> starts(total), ends(total);
        out.start = reinterpret_cast<char*>(starts.mutable_data());
        out.end = reinterpret_cast<char*>(ends.mutable_data());
        out.stride = sizeof(int64_t);
        d["window_start"] = starts;
        d["window_end"] = ends;
    }
    {
        // The runs joined: each target's offset from base, each window in its place.
        py::gil_scoped_release release;
        offsetsOut[0] = base;
        long long at = 0;
        for (size_t r = 0; r < runs; ++r) {
            const size_t first = n * r / runs, last = n * (r + 1) / runs;
            for (size_t i = first; i < last; ++i)
                offsetsOut[i + 1] += base + at;
            const std::vector<int64_t>& w = found[r].windows;
            for (size_t k = 0; k < w.size() / 2; ++k, ++at) {
                put(out.start + at * out.stride, w[2 * k]);
                put(out.end + at * out.stride, w[2 * k + 1]);
            }
        }
    }
    return d;
}

// index_names(count) -- the default names of count targets: their indices as numpy text
// (<U21, numpy's str() of an int64), written on some threads, the GIL released.
py::array indexNames(py::ssize_t count)
{
    if (count < 0)
        throw py::value_error("index_names: a count of 0 or more");
    py::array names(py::dtype("<U21"), std::vector<py::ssize_t>{count});
    char* field = static_cast<char*>(names.mutable_data());
    const size_t n = static_cast<size_t>(count);
    const size_t bytes = static_cast<size_t>(names.dtype().itemsize());
    {
        py::gil_scoped_release release;
        inRuns(n, copyRuns(n, 0), [&](size_t, size_t first, size_t last) {
            for (size_t i = first; i < last; ++i)
                writeNumber(field + i * bytes, bytes, true, static_cast<long long>(i));
        });
    }
    return names;
}

// --- tolvar::season --------------------------------------------------------------------

// season(site, ra, dec, epoch, year, constraints, threads, motion) -- each target's hours
// month by month and its best month (0 for none), as tolvar::season sums them
// (batchSeason).
py::tuple season(const py::object& siteValue, const Doubles& raHours, const Doubles& decDegrees,
                 double epoch, int year, const py::tuple& c, int threads, const py::object& motion)
{
    const CallSite s = callSite(siteValue);
    const OBSERVE_CONSTRAINTS constraints = constraintsOf(c);
    const Targets targets(raHours, decDegrees, epoch, motion);
    const int count = targets.count();
    py::array_t<double> hours({static_cast<size_t>(count), static_cast<size_t>(OBSERVE_MONTHS)});
    py::array_t<int32_t> bestMonth(count);
    std::vector<int> months(static_cast<size_t>(count));
    double* pHours = hours.mutable_data();
    BATCH_PROBLEM problem;
    long long result;
    {
        py::gil_scoped_release release;
        result = batchSeason(s.pointer(), year, &constraints, count, &targets.batch, threads,
                             pHours, months.data(), count, nullptr, nullptr, &problem);
    }
    if (result < 0)
        batchFailed(result, problem);
    std::copy(months.begin(), months.end(), bestMonth.mutable_data());
    return py::make_tuple(hours, bestMonth);
}

// --- tolvar::table ---------------------------------------------------------------------

// table(site, at, start, end, step, ra, dec, epoch, motion) -- the rows of tolvar::table,
// column by column (batchTableInstants); start, end and step checked by the caller
// (count_lines).
py::dict table(const py::object& siteValue, long long at, double start, double last, double step,
               const Doubles& raHours, const Doubles& decDegrees, double epoch,
               const py::object& motion)
{
    const CallSite s = callSite(siteValue);
    long rows = 0;
    if (tolvarInternal::countLines(start, last, step, &rows) != tolvarInternal::SpanCheck::ok)
        throw py::value_error("span not checked");
    const Targets target(raHours, decDegrees, epoch, motion);
    if (target.count() != 1)
        throw py::value_error("a table is of one target");
    const size_t count = static_cast<size_t>(rows);
    // The look-aheads as the table's loop makes them, each the one before plus step.
    std::vector<double> ahead(count);
    double lookAhead = start;
    for (size_t i = 0; i < count; ++i, lookAhead = lookAhead + step)
        ahead[i] = lookAhead;
    std::vector<BATCH_ROW> found(count);
    BATCH_PROBLEM problem;
    long long result;
    {
        py::gil_scoped_release release;
        result = batchTableInstants(s.pointer(), &target.batch, at, static_cast<int>(count),
                                    ahead.data(), 0, found.data(), static_cast<long long>(count),
                                    &problem);
    }
    if (result < 0)
        batchFailed(result, problem);
    static const char* const phases[] = {"day", "civil", "nautical", "astronomical", "night"};
    const bool masked = s.given && s.site.maskCount > 0;
    struct Column {
        const char* name;
        double BATCH_ROW::*field;
    };
    const Column columns[] = {{"time", &BATCH_ROW::time},
                              {"ut", &BATCH_ROW::ut},
                              {"lst", &BATCH_ROW::lst},
                              {"ha", &BATCH_ROW::ha},
                              {"airmass", &BATCH_ROW::airmass},
                              {"zd", &BATCH_ROW::zenithDistance},
                              {"alt", &BATCH_ROW::altitude},
                              {"az", &BATCH_ROW::azimuth},
                              {"sky", &BATCH_ROW::sky},
                              {"moon_alt", &BATCH_ROW::moonAltitude},
                              {"moon_fraction", &BATCH_ROW::moonFraction},
                              {"moon_separation", &BATCH_ROW::moonSeparation},
                              {"moon_illumination", &BATCH_ROW::moonIllumination},
                              {"sun_alt", &BATCH_ROW::sunAltitude},
                              {"sky_total", &BATCH_ROW::skyTotal},
                              {"horizon", &BATCH_ROW::horizon}};
    py::dict d;
    d["ahead"] = py::array_t<double>(count, ahead.data());
    for (const Column& column : columns) {
        if (!masked && strcmp(column.name, "horizon") == 0)
            continue;
        py::array_t<double> values(count);
        double* v = values.mutable_data();
        for (size_t i = 0; i < count; ++i)
            v[i] = found[i].*column.field;
        d[column.name] = values;
    }
    py::array_t<int64_t> instants(count);
    py::array_t<bool> mark(count);
    py::list twilight;
    int64_t* pAt = instants.mutable_data();
    bool* pMark = mark.mutable_data();
    for (size_t i = 0; i < count; ++i) {
        const double time = found[i].time;
        // Integer seconds where a double holds every whole second, as the table's at.
        pAt[i] = fabs(time) < 9007199254740992.0 ? instantOf(time) : notATime;
        pMark[i] = found[i].mark != 0;
        const int phase = found[i].twilight;
        twilight.append(py::str(phase >= 0 && phase <= 4 ? phases[phase] : ""));
    }
    d["at"] = instants;
    d["mark"] = mark;
    d["twilight"] = twilight;
    return d;
}

// --- tolvar::chart ---------------------------------------------------------------------

// chart(site, window, names, ra, dec, epoch, width, height, yaxis) -- the SVG document
// of tolvar::chart.
std::string chartSvg(const py::object& siteValue, const py::tuple& w,
                     const std::vector<std::string>& names, const std::vector<double>& raHours,
                     const std::vector<double>& decDegrees, double epoch, int width, int height,
                     bool airmass)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    chart::Request r;
    r.windowStart = window.start;
    if (s.given)
        r.site = s.site;
    r.utcOffset = window.utcOffset;
    // A site of the fixed site's values draws the fixed site's chart, to the byte.
    TOLVAR_SITE fixed;
    siteInit(&fixed);
    auto same = [](double a, double b) { return memcmp(&a, &b, sizeof a) == 0; };
    const TOLVAR_SITE& c = r.site;
    const bool fixedValues =
        same(c.longitude, fixed.longitude) && same(c.latitude, fixed.latitude) &&
        same(c.elevation, fixed.elevation) && same(c.utcOffset, fixed.utcOffset) &&
        strcmp(c.zone, fixed.zone) == 0 && same(c.extinction, fixed.extinction) &&
        same(c.darkSky, fixed.darkSky);
    r.siteChosen = s.given && !fixedValues;
    r.width = width;
    r.height = height;
    r.yAxis = airmass ? chart::YAxis::airmass : chart::YAxis::altitude;
    const MJD middle = NightSky::middleMjd(r.windowStart);
    for (size_t i = 0; i < names.size(); ++i) {
        chart::Target target;
        target.name = chart::cleanText(names[i].data(), names[i].size());
        ephemInternal::placeOfDate(epoch, middle, raHours[i], decDegrees[i], &target.ra,
                                   &target.dec);
        r.targets.push_back(target);
    }
    std::string svg;
    {
        py::gil_scoped_release release;
        chart::Drawing drawing;
        chart::drawNight(r, &drawing);
        svg = chart::svgDocument(drawing);
    }
    return svg;
}

// --- tolvar::schedule ------------------------------------------------------------------

// An optional array of a call's blocks: count values, or none.
std::vector<double> blockValues(const py::object& value, size_t count, const char* what)
{
    if (value.is_none())
        return {};
    const Doubles values = value.cast<Doubles>();
    if (static_cast<size_t>(values.size()) != count)
        throw py::value_error(std::string("schedule: ") + what + " has not one value a block");
    return std::vector<double>(values.data(), values.data() + count);
}

// schedule(site, window, names, ra, dec, epoch, blocks, constraints, motion, done,
// options) -- the night's schedule of tolvar::schedule (scheduleBlocks::run), the blocks
// read and checked by the caller. blocks is (minutes, priority, earliest, latest), each
// an array of one value a block (earliest and latest NAN for none); constraints the
// arrays (altitude, sunBelow, moonSeparation, sky, step) of observe.h's fields;
// motion (pmra, pmdec, epoch, parallax, rv) arrays or None each, or None; done one
// flag a block; options (method, slew rate, settle, start, end, resolution, sunBelow)
// as schedule.h's SCHEDULE_OPTIONS (start and end NAN for the window's).
py::dict schedule(const py::object& siteValue, const py::tuple& w,
                  const std::vector<std::string>& names, const Doubles& raHours,
                  const Doubles& decDegrees, double epoch, const py::tuple& fields,
                  const py::tuple& constraintFields, const py::object& motionValue,
                  const std::vector<int>& done, const py::tuple& optionFields)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    const size_t count = names.size();
    if (static_cast<size_t>(raHours.size()) != count ||
        static_cast<size_t>(decDegrees.size()) != count || done.size() != count)
        throw py::value_error("schedule: not one place a block");
    if (count > static_cast<size_t>(scheduleBlocks::maxBlocks))
        throw py::value_error("schedule: too many blocks");
    const std::vector<double> minutes = blockValues(fields[0], count, "duration");
    const std::vector<double> priority = blockValues(fields[1], count, "priority");
    const std::vector<double> earliest = blockValues(fields[2], count, "earliest");
    const std::vector<double> latest = blockValues(fields[3], count, "latest");
    std::vector<double> limits[5];
    for (size_t k = 0; k < 5; ++k)
        limits[k] = blockValues(constraintFields[k], count, "a constraint");
    std::vector<double> motion[5];
    if (!motionValue.is_none()) {
        const py::tuple m = motionValue.cast<py::tuple>();
        for (size_t k = 0; k < 5; ++k)
            motion[k] = blockValues(m[k], count, "a motion field");
    }
    SCHEDULE_OPTIONS options;
    scheduleOptionsDefault(&options);
    options.method = optionFields[0].cast<int>();
    options.slewRate = optionFields[1].cast<double>();
    options.settle = optionFields[2].cast<double>();
    options.start = optionFields[3].cast<double>();
    options.end = optionFields[4].cast<double>();
    options.resolution = optionFields[5].cast<double>();
    options.sunBelow = optionFields[6].cast<double>();

    std::vector<SCHEDULE_BLOCK> blocks(count);
    for (size_t i = 0; i < count; ++i) {
        SCHEDULE_BLOCK& b = blocks[i];
        b.name = names[i].c_str();
        b.duration = minutes.empty() ? NAN : scheduleBlocks::durationSeconds(minutes[i]);
        b.priority = priority.empty() ? 1 : priority[i];
        b.earliest = earliest.empty() ? NAN : earliest[i];
        b.latest = latest.empty() ? NAN : latest[i];
        observeConstraintsDefault(&b.constraints);
        double* targets[5] = {&b.constraints.altitude, &b.constraints.sunBelow,
                              &b.constraints.moonSeparation, &b.constraints.sky,
                              &b.constraints.step};
        for (size_t k = 0; k < 5; ++k)
            if (!limits[k].empty())
                *targets[k] = limits[k][i];
        b.done = done[i];
    }
    const double* ra = raHours.data();
    const double* dec = decDegrees.data();
    const NIGHT night = scheduleBlocks::nightOfWindow(window.start, window.date.year,
                                                      window.date.month, window.date.day);
    scheduleBlocks::Outcome outcome;
    int placed = -1;
    bool moved = true;
    size_t unmoved = 0;  // the block whose motion cannot be applied, where one cannot
    {
        py::gil_scoped_release release;
        const MJD middle = scheduleBlocks::placeMjd(window.start);
        for (size_t i = 0; i < count && moved; ++i) {
            scheduleBlocks::Motion m;
            if (!motion[0].empty()) {
                m.pmRa = motion[0][i];
                m.pmDec = motion[1].empty() ? 0 : motion[1][i];
                m.epoch = motion[2].empty() ? NAN : motion[2][i];
                m.parallax = motion[3].empty() ? 0 : motion[3][i];
                m.rv = motion[4].empty() ? 0 : motion[4][i];
                m.moving = m.pmRa != 0 || m.pmDec != 0;
            }
            moved = scheduleBlocks::placeOfDate(epoch, middle, ra[i], dec[i], m, &blocks[i].ra,
                                                &blocks[i].dec);
            unmoved = i;
        }
        if (moved)
            placed = scheduleBlocks::run(s.pointer(), &night, blocks.data(),
                                         static_cast<int>(count), &options, &outcome);
    }
    if (!moved)
        throw py::value_error("the proper motion of block " + std::to_string(unmoved) +
                              " cannot be applied");
    if (placed == -2)
        throw std::bad_alloc();
    if (placed < 0)
        throw py::value_error("the scheduler refused its arguments");

    const size_t n = outcome.observations.size();
    py::array_t<int64_t> block(n), start(n), end(n);
    py::array_t<double> slew(n), airmassStart(n), airmassMiddle(n), airmassEnd(n),
        moonSeparation(n), sky(n), weight(n);
    auto finite = [](double x) { return isfinite(x) ? x : NAN; };
    for (size_t k = 0; k < n; ++k) {
        const SCHEDULE_OBSERVATION& o = outcome.observations[k];
        block.mutable_data()[k] = o.block;
        start.mutable_data()[k] = instantOf(o.start);
        end.mutable_data()[k] = instantOf(o.end);
        slew.mutable_data()[k] = o.slew;
        airmassStart.mutable_data()[k] = finite(o.airmassStart);
        airmassMiddle.mutable_data()[k] = finite(o.airmassMiddle);
        airmassEnd.mutable_data()[k] = finite(o.airmassEnd);
        moonSeparation.mutable_data()[k] = finite(o.moonSeparation);
        sky.mutable_data()[k] = finite(o.sky);
        weight.mutable_data()[k] = blocks[static_cast<size_t>(o.block)].priority;
    }
    py::array_t<int32_t> reasons(count);
    std::copy(outcome.reasons.begin(), outcome.reasons.end(), reasons.mutable_data());
    const size_t idleCount = outcome.idle.size();
    py::array_t<int64_t> idleStart(idleCount), idleEnd(idleCount);
    for (size_t k = 0; k < idleCount; ++k) {
        idleStart.mutable_data()[k] = instantOf(outcome.idle[k].start);
        idleEnd.mutable_data()[k] = instantOf(outcome.idle[k].end);
    }
    py::list reasonNames;
    for (int r = SCHEDULE_PLACED; r <= SCHEDULE_DONE; ++r)
        reasonNames.append(py::str(scheduleBlocks::reasonName(r)));
    const SCHEDULE_SUMMARY& summary = outcome.summary;
    py::dict d;
    d["block"] = block;
    d["start"] = start;
    d["end"] = end;
    d["slew"] = slew;
    d["airmass_start"] = airmassStart;
    d["airmass_middle"] = airmassMiddle;
    d["airmass_end"] = airmassEnd;
    d["moon_separation"] = moonSeparation;
    d["sky"] = sky;
    d["priority"] = weight;
    d["reasons"] = reasons;
    d["reason_names"] = reasonNames;
    d["idle_start"] = idleStart;
    d["idle_end"] = idleEnd;
    d["placed"] = summary.placed;
    d["dark_time"] = summary.darkTime;
    d["observed"] = summary.observed;
    d["filled"] = summary.filled;
    d["weighted"] = summary.weighted;
    d["bound"] = summary.bound;
    d["gap"] = summary.gap;
    d["iterations"] = summary.iterations;
    return d;
}

// --- Text -------------------------------------------------------------------------------

// read_sexagesimal(text) -- (0, value), or (1, 0) for malformed text, (2, 0) for a value
// that is not finite: the tolvar command's reading of its arguments.
py::tuple readSexagesimal(const std::string& text)
{
    double value = 0;
    switch (tolvarInternal::readArgument(text.c_str(), &value)) {
    case tolvarInternal::ArgumentCheck::ok:
        return py::make_tuple(0, value);
    case tolvarInternal::ArgumentCheck::malformed:
        return py::make_tuple(1, 0.0);
    case tolvarInternal::ArgumentCheck::notFinite:
        break;
    }
    return py::make_tuple(2, 0.0);
}

py::object readDate(const std::string& text)
{
    nightChoice::LocalDate date;
    if (text.find('\0') != std::string::npos || !nightChoice::readDate(text.c_str(), &date))
        return py::none();
    return py::make_tuple(date.year, date.month, date.day);
}

// count_lines(start, end, step) -- (0, rows), (1, 0) for more than the command's most
// lines, (2, 0) for a step that does not advance.
py::tuple countLines(double start, double end, double step)
{
    long count = 0;
    switch (tolvarInternal::countLines(start, end, step, &count)) {
    case tolvarInternal::SpanCheck::ok:
        return py::make_tuple(0, count);
    case tolvarInternal::SpanCheck::tooManyLines:
        return py::make_tuple(1, 0L);
    case tolvarInternal::SpanCheck::stepTooSmall:
        break;
    }
    return py::make_tuple(2, 0L);
}

}  // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() =
        "tolvar._core: the compiled planning routines under the tolvar package (plain "
        "values: hours, degrees, seconds since 1970 UTC). Use the functions of tolvar.";
    m.def("site_count", &siteCount);
    m.def("site_find", [](const std::string& name) { return siteFind(name.c_str()); });
    m.def("site_get", [](int index) {
        TOLVAR_SITE site;
        if (siteGet(index, &site) != OK)
            throw py::index_error("no site of that index");
        py::list aliases;
        for (int k = 0; siteAlias(index, k) != nullptr; ++k)
            aliases.append(py::str(siteAlias(index, k)));
        return py::make_tuple(siteTuple(site), aliases, std::string(siteSource(index)));
    });
    m.def("site_default", [] {
        TOLVAR_SITE site;
        siteInit(&site);
        return siteTuple(site);
    });
    m.def("site_problem", [](const py::tuple& t) {
        const TOLVAR_SITE site = siteOf(t);
        SITE_PROBLEM problem;
        return siteValidate(&site, &problem) == OK ? std::string() : std::string(problem.message);
    });
    m.def("site_mask_altitude", [](const py::tuple& t, double azimuth) {
        const TOLVAR_SITE site = siteOf(t);
        return siteMaskAltitude(&site, azimuth);
    });
    m.def("altitude_of_airmass", &eventsAltitudeOfAirmass);
    // The local calendar year at an instant, as tolvar::season's default year: at the
    // fixed site UTC - 7, at a site its civil time of that instant.
    m.def("local_year", [](const py::object& siteValue, long long secs) {
        const CallSite s = callSite(siteValue);
        long long offset = NIGHT_LOCAL_UTC_OFFSET * timeUnits::secondsPerHour;
        SITE_LOCAL_TIME civil;
        if (s.given && siteLocalTime(&s.site, secs, &civil) == OK)
            offset = civil.utcOffset;
        long long year;
        int month, day;
        calendar::civilFromDays(timeUnits::floorDiv(secs + offset, timeUnits::secondsPerDay), &year,
                                &month, &day);
        return year;
    });
    m.def("choose_night", &chooseNight);
    m.def("night", &night);
    m.def("sun", &sun);
    m.def("events", &events);
    m.def("observable", &observable, py::arg("site"), py::arg("window"), py::arg("ra"),
          py::arg("dec"), py::arg("epoch"), py::arg("constraints"), py::arg("threads"),
          py::arg("motion"), py::arg("records") = py::none(), py::arg("offsets") = py::none(),
          py::arg("base") = 0, py::arg("numbered") = -1);
    m.def("index_names", &indexNames);
    m.def("season", &season);
    m.def("table", &table);
    m.def("chart", &chartSvg);
    m.def("schedule", &schedule);
    m.def("read_sexagesimal", &readSexagesimal);
    m.def("read_date", &readDate);
    m.def("count_lines", &countLines);
    m.attr("FIRST_INSTANT") = static_cast<int64_t>(NightSky::firstInstant);
    m.attr("END_INSTANT") = static_cast<int64_t>(NightSky::endInstant);
    m.attr("MAX_LINES") = tolvarInternal::maxLines;
    m.attr("CHART_MAX_TARGETS") = static_cast<int>(chart::maxTargets);
    m.attr("CHART_MIN_WIDTH") = chart::minWidth;
    m.attr("CHART_MAX_WIDTH") = chart::maxWidth;
    m.attr("CHART_MIN_HEIGHT") = chart::minHeight;
    m.attr("CHART_MAX_HEIGHT") = chart::maxHeight;
    m.attr("CHART_DEFAULT_WIDTH") = chart::defaultWidth;
    m.attr("CHART_DEFAULT_HEIGHT") = chart::defaultHeight;
    m.attr("ASTRONOMICAL") = NIGHT_ASTRONOMICAL_ALTITUDE;
    m.attr("NAUTICAL") = NIGHT_NAUTICAL_ALTITUDE;
    m.attr("CIVIL") = NIGHT_CIVIL_ALTITUDE;
    m.attr("SCHEDULE_MAX_BLOCKS") = scheduleBlocks::maxBlocks;
    m.attr("VERSION") = "2.1";
}
