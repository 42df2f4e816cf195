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
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "angleUnits.h"
#include "calendar.h"
#include "argumentText.h"
#include "chartDrawing.h"
#include "chartSvg.h"
#include "chartText.h"
#include "coord.h"
#include "events.h"
#include "night.h"
#include "nightChoice.h"
#include "nightSky.h"
#include "observe.h"
#include "observeNight.h"
#include "placeOfDate.h"
#include "planSite.h"
#include "site.h"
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
    const CallSite s = callSite(siteValue);
    const PlanSite site = s.plan();
    const tolvarInternal::ClockReading now =
        tolvarInternal::clockReadingAt(at, site.siderealOffset);
    const RADIANS lst = now.stRads;
    SunTrack track;
    RADIANS ra, dec;
    track.place(now.mjd, &ra, &dec);
    COORD place;
    coordSetRaDec(&place, ra, dec, lst);
    return py::make_tuple(radiansToHours(ra), radiansToDegrees(dec),
                          track.altitude(site.engine, now.mjd, lst),
                          radiansToDegrees(engineSite::coordAzAt(site.engine, &place)));
}

// --- tolvar::events --------------------------------------------------------------------

// events(site, window, ra, dec, epoch, limit) -- each target's events in the night.
py::dict events(const py::object& siteValue, const py::tuple& w, const Doubles& raHours,
                const Doubles& decDegrees, double epoch, double limit)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    const size_t count = static_cast<size_t>(raHours.size());
    NIGHT n;
    NIGHT_STATES states;
    almanacOf(s.pointer(), window, &n, &states);
    py::array_t<int64_t> rise(count), transit(count), set(count);
    py::array_t<double> maxAltitude(count), limits(count), hours(count);
    py::array_t<bool> circumpolar(count), neverUp(count);
    py::array_t<int64_t> offsets(count + 1);
    std::vector<int64_t> starts, ends;
    bool refused = false;
    {
        const double* ra = raHours.data();
        const double* dec = decDegrees.data();
        auto r = rise.mutable_unchecked<1>();
        auto t = transit.mutable_unchecked<1>();
        auto e = set.mutable_unchecked<1>();
        auto m = maxAltitude.mutable_unchecked<1>();
        auto l = limits.mutable_unchecked<1>();
        auto h = hours.mutable_unchecked<1>();
        auto c = circumpolar.mutable_unchecked<1>();
        auto u = neverUp.mutable_unchecked<1>();
        auto o = offsets.mutable_unchecked<1>();
        py::gil_scoped_release release;
        const MJD middle = NightSky::middleMjd(window.start);
        std::vector<OBSERVE_WINDOW> stretches;
        o(0) = 0;
        for (size_t i = 0; i < count; ++i) {
            RADIANS pRa, pDec;
            ephemInternal::placeOfDate(epoch, middle, ra[i], dec[i], &pRa, &pDec);
            TARGET_EVENTS ev;
            if (!s.given)
                eventsOfTarget(&n, pRa, pDec, limit, &ev);
            else
                eventsOfTargetAtSite(&s.site, &n, pRa, pDec, limit, &ev);
            r(i) = instantOf(ev.rise);
            t(i) = instantOf(ev.transit);
            e(i) = instantOf(ev.set);
            m(i) = ev.maxAltitude;
            l(i) = ev.limit;
            h(i) = ev.hours;
            c(i) = ev.circumpolar != 0;
            u(i) = ev.neverUp != 0;
            if (s.given && s.site.maskCount > 0) {
                const int found = eventsWindowsAtSite(&s.site, &n, pRa, pDec, limit, nullptr, 0);
                stretches.assign(found > 0 ? static_cast<size_t>(found) : 0, OBSERVE_WINDOW{});
                if (found < 0 || eventsWindowsAtSite(&s.site, &n, pRa, pDec, limit,
                                                     stretches.data(), found) != found) {
                    refused = true;
                    break;
                }
                for (const OBSERVE_WINDOW& x : stretches) {
                    starts.push_back(instantOf(x.start));
                    ends.push_back(instantOf(x.end));
                }
            }
            o(i + 1) = static_cast<int64_t>(starts.size());
        }
    }
    if (refused)
        throw py::value_error("the horizon mask's search refused the target");
    py::dict d;
    d["rise"] = rise;
    d["transit"] = transit;
    d["set"] = set;
    d["max_altitude"] = maxAltitude;
    d["limit"] = limits;
    d["hours"] = hours;
    d["circumpolar"] = circumpolar;
    d["never_up"] = neverUp;
    if (s.given && s.site.maskCount > 0) {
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

// The threads of a call: threads 0 means one per processor; never more than the
// blocks of work.
unsigned threadCount(int threads, size_t count, size_t perThread)
{
    unsigned n = threads > 0 ? static_cast<unsigned>(threads) : std::thread::hardware_concurrency();
    if (n == 0)
        n = 1;
    const size_t most = std::max<size_t>(1, (count + perThread - 1) / perThread);
    return static_cast<unsigned>(std::min<size_t>(n, most));
}

// Runs work(first, last) over [0, count) in contiguous blocks on threads.
template <typename Work>
void inBlocks(size_t count, unsigned threads, const Work& work)
{
    if (threads <= 1) {
        work(0, count, 0);
        return;
    }
    std::vector<std::thread> pool;
    const size_t per = (count + threads - 1) / threads;
    for (unsigned k = 0; k < threads; ++k) {
        const size_t first = std::min(count, k * per), last = std::min(count, first + per);
        pool.emplace_back([&work, first, last, k] { work(first, last, k); });
    }
    for (std::thread& t : pool)
        t.join();
}

// observable(site, window, ra, dec, epoch, constraints, threads) -- each target's
// windows in the night and their summary, as tolvar::observable finds them.
py::dict observable(const py::object& siteValue, const py::tuple& w, const Doubles& raHours,
                    const Doubles& decDegrees, double epoch, const py::tuple& c, int threads)
{
    const CallSite s = callSite(siteValue);
    const nightChoice::NightWindow window = windowOf(w);
    const OBSERVE_CONSTRAINTS constraints = constraintsOf(c);
    const size_t count = static_cast<size_t>(raHours.size());
    py::array_t<double> hours(count), bestAirmass(count), moonSeparation(count), sky(count);
    py::array_t<int64_t> best(count), offsets(count + 1);
    const unsigned n = threadCount(threads, count, 256);
    std::vector<std::vector<int64_t>> starts(n), ends(n);
    std::vector<size_t> windowCounts(count);
    {
        const double* ra = raHours.data();
        const double* dec = decDegrees.data();
        double* pHours = hours.mutable_data();
        double* pAirmass = bestAirmass.mutable_data();
        double* pMoon = moonSeparation.mutable_data();
        double* pSky = sky.mutable_data();
        int64_t* pBest = best.mutable_data();
        py::gil_scoped_release release;
        std::unique_ptr<observeInternal::ObserveNight> night;
        if (!s.given)
            night =
                std::make_unique<observeInternal::ObserveNight>(window.start, constraints, true);
        else
            night = std::make_unique<observeInternal::ObserveNight>(
                s.plan(), SiteWindow{window.start, window.utcOffset}, constraints, true, nullptr,
                &s.site);
        const observeInternal::EpochToDate toDate(epoch, NightSky::middleMjd(window.start));
        const observeInternal::TargetPlacer placer = night->placer();
        inBlocks(count, n, [&](size_t first, size_t last, unsigned k) {
            std::vector<Interval> found;
            for (size_t i = first; i < last; ++i) {
                RADIANS pRa, pDec;
                toDate.apply(ra[i], dec[i], &pRa, &pDec);
                const observeInternal::TargetPlace place = placer.place(pRa, pDec);
                night->windows(place, &found);
                OBSERVE_SUMMARY summary;
                night->summarize(place, found, &summary);
                pHours[i] = summary.hours;
                pBest[i] = instantOf(summary.best);
                pAirmass[i] = isfinite(summary.bestAirmass) ? summary.bestAirmass : NAN;
                pMoon[i] = isfinite(summary.moonSeparation) ? summary.moonSeparation : NAN;
                pSky[i] = isfinite(summary.sky) ? summary.sky : NAN;
                windowCounts[i] = found.size();
                for (const Interval& x : found) {
                    starts[k].push_back(instantOf(x.start));
                    ends[k].push_back(instantOf(x.end));
                }
            }
        });
    }
    size_t total = 0;
    auto o = offsets.mutable_unchecked<1>();
    o(0) = 0;
    for (size_t i = 0; i < count; ++i) {
        total += windowCounts[i];
        o(i + 1) = static_cast<int64_t>(total);
    }
    py::array_t<int64_t> windowStart(total), windowEnd(total);
    int64_t* ws = windowStart.mutable_data();
    int64_t* we = windowEnd.mutable_data();
    for (unsigned k = 0; k < n; ++k) {
        std::copy(starts[k].begin(), starts[k].end(), ws);
        std::copy(ends[k].begin(), ends[k].end(), we);
        ws += starts[k].size();
        we += ends[k].size();
    }
    py::dict d;
    d["hours"] = hours;
    d["best"] = best;
    d["best_airmass"] = bestAirmass;
    d["moon_separation"] = moonSeparation;
    d["sky"] = sky;
    d["offsets"] = offsets;
    d["window_start"] = windowStart;
    d["window_end"] = windowEnd;
    return d;
}

// --- tolvar::season --------------------------------------------------------------------

// season(site, ra, dec, epoch, year, constraints, threads) -- each target's hours month
// by month and its best month (0 for none), as tolvar::season sums them.
py::tuple season(const py::object& siteValue, const Doubles& raHours, const Doubles& decDegrees,
                 double epoch, int year, const py::tuple& c, int threads)
{
    const CallSite s = callSite(siteValue);
    const OBSERVE_CONSTRAINTS constraints = constraintsOf(c);
    const size_t count = static_cast<size_t>(raHours.size());
    py::array_t<double> hours({count, static_cast<size_t>(OBSERVE_MONTHS)});
    py::array_t<int32_t> bestMonth(count);
    const unsigned n = threadCount(threads, count, 64);
    std::vector<int> status(n, 0);
    {
        const double* ra = raHours.data();
        const double* dec = decDegrees.data();
        double* pHours = hours.mutable_data();
        int32_t* pBest = bestMonth.mutable_data();
        py::gil_scoped_release release;
        std::vector<double> raRad(count), decRad(count);
        for (size_t i = 0; i < count; ++i) {
            raRad[i] = hoursToRadians(ra[i]);
            decRad[i] = angleUnits::degreesToRadians(dec[i]);
        }
        std::fill(pHours, pHours + count * OBSERVE_MONTHS, 0.0);
        inBlocks(count, n, [&](size_t first, size_t last, unsigned k) {
            const int part = static_cast<int>(last - first);
            if (part == 0)
                return;
            std::vector<int> months(static_cast<size_t>(part));
            status[k] =
                !s.given ? observeSeason(part, raRad.data() + first, decRad.data() + first, epoch,
                                         year, &constraints, pHours + first * OBSERVE_MONTHS,
                                         months.data(), nullptr, nullptr)
                         : observeSeasonAtSite(&s.site, part, raRad.data() + first,
                                               decRad.data() + first, epoch, year, &constraints,
                                               pHours + first * OBSERVE_MONTHS, months.data(),
                                               nullptr, nullptr);
            for (int i = 0; i < part; ++i)
                pBest[first + static_cast<size_t>(i)] = months[static_cast<size_t>(i)];
        });
    }
    for (int st : status) {
        if (st == -2)
            throw std::bad_alloc();
        if (st != 0)
            throw py::value_error("the season's search refused its arguments");
    }
    return py::make_tuple(hours, bestMonth);
}

// --- tolvar::table ---------------------------------------------------------------------

// The name of the twilight the Sun's altitude (degrees) falls in, as tolvar::table's.
const char* twilightPhase(double sunAlt)
{
    if (sunAlt > NIGHT_SUNSET_ALTITUDE)
        return "day";
    if (sunAlt >= NIGHT_CIVIL_ALTITUDE)
        return "civil";
    if (sunAlt >= NIGHT_NAUTICAL_ALTITUDE)
        return "nautical";
    if (sunAlt >= NIGHT_ASTRONOMICAL_ALTITUDE)
        return "astronomical";
    return "night";
}

// table(site, at, start, end, step, ra, dec, epoch) -- the rows of tolvar::table, column
// by column; start, end and step checked by the caller (count_lines).
py::dict table(const py::object& siteValue, long long at, double start, double last, double step,
               double raHours, double decDegrees, double epoch)
{
    const CallSite s = callSite(siteValue);
    long rows = 0;
    if (tolvarInternal::countLines(start, last, step, &rows) != tolvarInternal::SpanCheck::ok)
        throw py::value_error("span not checked");
    const size_t count = static_cast<size_t>(rows);
    enum {
        cAhead,
        cTime,
        cUt,
        cLst,
        cHa,
        cAirmass,
        cZd,
        cAlt,
        cAz,
        cSky,
        cMoonAlt,
        cMoonFraction,
        cMoonSeparation,
        cMoonIllumination,
        cSunAlt,
        cSkyTotal,
        cHorizon,
        cColumns
    };
    const char* const names[cColumns] = {"ahead",
                                         "time",
                                         "ut",
                                         "lst",
                                         "ha",
                                         "airmass",
                                         "zd",
                                         "alt",
                                         "az",
                                         "sky",
                                         "moon_alt",
                                         "moon_fraction",
                                         "moon_separation",
                                         "moon_illumination",
                                         "sun_alt",
                                         "sky_total",
                                         "horizon"};
    std::vector<py::array_t<double>> columns;
    for (int k = 0; k < cColumns; ++k)
        columns.emplace_back(count);
    std::vector<double*> col(cColumns);
    for (int k = 0; k < cColumns; ++k)
        col[k] = columns[k].mutable_data();
    py::array_t<int64_t> atColumn(count);
    py::array_t<bool> mark(count);
    std::vector<const char*> twilight(count);
    const bool masked = s.given && s.site.maskCount > 0;
    {
        int64_t* pAt = atColumn.mutable_data();
        bool* pMark = mark.mutable_data();
        py::gil_scoped_release release;
        const PlanSite site = s.plan();
        const tolvarInternal::ClockReading now =
            tolvarInternal::clockReadingAt(at, site.siderealOffset);
        RADIANS ra, dec;
        ephemInternal::placeOfDate(epoch, now.mjd, raHours, decDegrees, &ra, &dec);
        COORD target;
        coordSetRaDec(&target, ra, dec, now.stRads);
        SunTrack track;
        size_t i = 0;
        for (double ahead = start; ahead <= last && i < count; ahead = ahead + step, ++i) {
            tolvarInternal::PredictionStep st;
            tolvarInternal::computeStepAt(site.engine, site.sky, &target, now, ahead, &st);
            const double time =
                static_cast<double>(at) + ahead * static_cast<double>(timeUnits::secondsPerHour);
            col[cAhead][i] = ahead;
            col[cTime][i] = time;
            pAt[i] = fabs(time) < 9007199254740992.0 ? instantOf(time) : notATime;
            col[cUt][i] = st.utime;
            col[cLst][i] = st.stime;
            col[cHa][i] = st.ha;
            col[cAirmass][i] = st.airmass;
            col[cZd][i] = st.zenDist;
            col[cAlt][i] = 90 - st.zenDist;
            col[cAz][i] = st.azimuth;
            pMark[i] = tolvarInternal::airmassMark(st.airmass)[0] == 'y';
            col[cSky][i] = st.skyBright;
            col[cMoonAlt][i] = st.moonElev;
            col[cMoonFraction][i] = st.moonPhasePrcnt;
            col[cHorizon][i] = masked ? siteMaskAltitude(&s.site, st.azimuth) : NAN;
            if (NightSky::servedInstant(time)) {
                const double sunAlt = track.altitude(site.engine, st.mjd, hoursToRadians(st.stime));
                double skyTotal;
                const bool haveSkyTotal =
                    twilightSkyTotal(st.skyLevel, st.moonLevel, sunAlt, &skyTotal);
                col[cMoonSeparation][i] =
                    tolvarInternal::separationDegreesAt(site.engine, target, st.moon);
                double moon[3];
                geocentricMoon(site.engine, st.moonTopocentric, moon);
                col[cMoonIllumination][i] = moonIlluminatedFraction(st.mjd, moon, track);
                col[cSunAlt][i] = sunAlt;
                twilight[i] = twilightPhase(sunAlt);
                col[cSkyTotal][i] = haveSkyTotal ? skyTotal : NAN;
            } else {
                for (int k : {cMoonSeparation, cMoonIllumination, cSunAlt, cSkyTotal})
                    col[k][i] = NAN;
                twilight[i] = "";
            }
        }
    }
    py::dict d;
    for (int k = 0; k < cColumns; ++k)
        if (k != cHorizon || masked)
            d[names[k]] = columns[k];
    d["at"] = atColumn;
    d["mark"] = mark;
    py::list phases;
    for (const char* p : twilight)
        phases.append(py::str(p));
    d["twilight"] = phases;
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
    m.def("observable", &observable);
    m.def("season", &season);
    m.def("table", &table);
    m.def("chart", &chartSvg);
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
    m.attr("VERSION") = "2.1";
}
