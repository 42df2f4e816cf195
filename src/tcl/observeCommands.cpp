// observeCommands.cpp -- ::tolvar::observable and ::tolvar::season: a target list in,
// each target's observing windows in a night (or its observable hours in each month of
// a year) out. Thin: options in, the observability search (observeNight.h, and
// observeSeason of observe.h for the year), dicts out. Each works at the fixed site, or
// with -site (and -horizon) at any site.
//
// State: the interpreter's kept nights (nightCache.h) and the Sun's track its calls
// share; each call reads the clock at most once, for its default night or year.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <tcl.h>

#include "angleUnits.h"
#include "calendar.h"
#include "checkedBuffer.h"
#include "coord.h"
#include "events.h"
#include "night.h"
#include "nightCache.h"
#include "nightSky.h"
#include "observe.h"
#include "observeCommands.h"
#include "observeNight.h"
#include "options.h"
#include "siteCommands.h"
#include "sunTrack.h"
#include "timeUnits.h"
#include "tolvarInternal.h"

namespace planTcl {

namespace {

using observeInternal::EpochToDate;
using observeInternal::ObserveNight;
using observeInternal::TargetPlace;
using observeInternal::samplesPerCheck;
using observeInternal::samplesPerNight;

const size_t maxTargets = 100000;

// What one call may cost, in samples: (targets + 1) x nights x samples a night
// (samplesPerNight, observeNight.h), the one more for the night's own track of the Moon
// and the Sun. A sample costs at most some 0.09 microseconds (measured with both
// constraints, civil darkness and targets up all night), so the largest call takes some
// 18 seconds of one core.
const double maxSamples = 2e8;
// What the Tcl objects of a result take, bytes, with a margin: a record of
// tolvar::observable, each of its windows, a record of tolvar::season.
const double observableRecordBytes = 1000, windowBytes = 300, seasonRecordBytes = 1500;

// The options of both commands, in the order of each command's table.
enum Option {
    optAirmass,
    optAltitude,
    optAt,
    optDark,
    optDate,
    optEpoch,
    optHorizon,
    optMoonsep,
    optSite,
    optSky,
    optSort,
    optStep,
    optYear
};

const char* const darknessNames[] = {"astronomical", "nautical", "civil", nullptr};
const double darknessLevels[] = {NIGHT_ASTRONOMICAL_ALTITUDE, NIGHT_NAUTICAL_ALTITUDE,
                                 NIGHT_CIVIL_ALTITUDE};  // the Sun's altitude, degrees

enum class Order { given, hours, name, best };
const char* const orderNames[] = {"hours", "name", "best", nullptr};
const Order orders[] = {Order::hours, Order::name, Order::best};

// What the options of a call ask for: the constraints are observeConstraintsDefault's
// with the options' changes.
struct Settings {
    Settings() { observeConstraintsDefault(&constraints); }
    bool haveAt = false;
    long long at = 0;
    bool haveDate = false;
    LocalDate date;
    bool haveYear = false;
    int year = 0;
    double epoch = NAN;  // coordinates of date
    bool haveAirmass = false, haveAltitude = false;
    OBSERVE_CONSTRAINTS constraints;
    Order order = Order::given;
    SiteChoice site;
};

// readOption -- one option's value into the settings, or an error naming both.
bool readOption(Tcl_Interp* interp, Option option, const char* name, Tcl_Obj* value, Settings* s)
{
    OBSERVE_CONSTRAINTS& c = s->constraints;
    switch (option) {
    case optAirmass: {
        double airmass;
        if (!getNumber(interp, name, value, 1, 99, &airmass))
            return false;
        c.altitude = eventsAltitudeOfAirmass(airmass);
        return s->haveAirmass = true;
    }
    case optAltitude:
        return s->haveAltitude = getAngle(interp, name, value, -90, 90, &c.altitude);
    case optAt:
        return s->haveAt = getInstant(interp, name, value, &s->at);
    case optDark: {
        int index;
        if (Tcl_GetIndexFromObj(interp, value, darknessNames, name, 0, &index) != TCL_OK)
            return false;
        c.sunBelow = darknessLevels[index];
        return true;
    }
    case optDate:
        return s->haveDate = getDate(interp, name, value, &s->date);
    case optEpoch:
        return getEpoch(interp, name, value, &s->epoch);
    case optHorizon:
        return s->site.readHorizon(interp, value);
    case optSite:
        return s->site.readSite(interp, value);
    case optMoonsep:
        return getAngle(interp, name, value, 0, 180, &c.moonSeparation);
    case optSky:
        return getNumber(interp, name, value, 0, 30, &c.sky);
    case optSort: {
        int index;
        if (Tcl_GetIndexFromObj(interp, value, orderNames, name, 0, &index) != TCL_OK)
            return false;
        s->order = orders[index];
        return true;
    }
    case optStep: {
        double minutes;
        if (!getNumber(interp, name, value, 0.1, 60, &minutes))
            return false;
        c.step = minutes * static_cast<double>(timeUnits::secondsPerMinute);
        return true;
    }
    case optYear:
        if (!getIntInRange(value, NIGHT_FIRST_YEAR, NIGHT_LAST_YEAR, &s->year))
            return badValue(interp, name, value, "expected a year from 1900 to 2099");
        return s->haveYear = true;
    }
    return false;
}

// readSettings -- a command's targets (objv[1]) and options (from objv[2]).
bool readSettings(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage,
                  const char* const names[], const Option options[], TargetList* pTargets,
                  Settings* pSettings)
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, usage);
        return false;
    }
    if (!getTargetList(interp, objv[1], maxTargets, pTargets))
        return false;
    auto handle = [&](int index, Tcl_Obj* value) {
        return readOption(interp, options[index], names[index], value, pSettings);
    };
    if (!parseOptions(interp, objc, objv, 2, names, handle))
        return false;
    if (pSettings->haveAirmass && pSettings->haveAltitude) {
        return failWith(interp,
                        Tcl_NewStringObj("options -altitude and -airmass exclude each other", -1),
                        "CONFLICT", "-altitude", "-airmass");
    }
    if (pTargets->firstWithMotion() >= 0 && isnan(pSettings->epoch))
        return listMotionNeedsEquinox(interp, pTargets->firstWithMotion());
    return true;
}

// checkCost -- whether a search of targets over nights is within maxSamples; if not, an
// error that names the limit.
bool checkCost(Tcl_Interp* interp, size_t targets, int nights, const OBSERVE_CONSTRAINTS& c)
{
    const double perNight = samplesPerNight(c);
    if ((static_cast<double>(targets) + 1) * nights * perNight <= maxSamples)
        return true;
    return failWith(interp,
                    Tcl_ObjPrintf("search too large: %ld targets for %d night%s at %.0f samples "
                                  "a night, more than %.0f samples in all",
                                  static_cast<long>(targets), nights, nights == 1 ? "" : "s",
                                  perNight, maxSamples),
                    "LIMIT", "SEARCH");
}

// The error of a target whose motion cannot be applied, index of its list. Returns false.
bool motionFailedFor(Tcl_Interp* interp, size_t index)
{
    char what[40];
    snprintf(what, sizeof what, "target %ld", static_cast<long>(index));
    return motionFailed(interp, what);
}

// Sets interp's result to "not enough memory for COUNT targets" and returns false.
bool outOfMemoryFor(Tcl_Interp* interp, size_t count)
{
    char what[64];
    snprintf(what, sizeof what, "%ld targets", static_cast<long>(count));
    return outOfMemory(interp, what);
}

// The pieces every record of a result shares, made once per call: the keys, and one
// empty value for every "none".
class Shared {
public:
    explicit Shared(std::initializer_list<const char*> names)
        : none(Tcl_NewObj()), zero(Tcl_NewDoubleObj(0.0))
    {
        Tcl_IncrRefCount(none);
        Tcl_IncrRefCount(zero);
        for (const char* name : names) {
            Tcl_Obj* key = Tcl_NewStringObj(name, -1);
            Tcl_IncrRefCount(key);
            keys.push_back(key);
        }
    }
    ~Shared()
    {
        for (Tcl_Obj* key : keys)
            Tcl_DecrRefCount(key);
        Tcl_DecrRefCount(none);
        Tcl_DecrRefCount(zero);
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // A record: the dict of the keys and these values, made as its list of keys and
    // values (a dict value, as Tcl's own commands return theirs), at a fraction of the
    // cost of filling a hash table that a caller may never look into.
    Tcl_Obj* record(Tcl_Obj* const values[]) const
    {
        Tcl_Obj* pairs[maxKeys * 2];
        for (size_t k = 0; k < keys.size(); ++k) {
            pairs[2 * k] = keys[k];
            pairs[2 * k + 1] = values[k];
        }
        return Tcl_NewListObj(static_cast<int>(keys.size() * 2), pairs);
    }
    Tcl_Obj* instant(double secs) const
    {
        return isfinite(secs) ? Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(floor(secs + 0.5)))
                              : none;
    }
    Tcl_Obj* number(double value) const { return isfinite(value) ? Tcl_NewDoubleObj(value) : none; }
    // A count of hours: the one object of 0.0 for none (a target never up shares it).
    Tcl_Obj* hours(double value) const
    {
        return value == 0 && !signbit(value) ? zero : Tcl_NewDoubleObj(value);
    }
    Tcl_Obj* empty() const { return none; }

private:
    static const size_t maxKeys = 8;
    Tcl_Obj* none;
    Tcl_Obj* zero;
    std::vector<Tcl_Obj*> keys;
};

// bitsEqual -- whether two values are the same bits (a NAN equal to itself).
template <typename T>
bool bitsEqual(const T& a, const T& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// The objects a search's windows share: the instants of the darkness's edges (rounded to
// the second), where the windows of every target up at dusk open and of every target up
// at dawn close, and for each stretch of darkness the list of the one window that fills
// it with its hours, which every target up all through it has. Made when first asked
// for; held until the call ends.
class DarkEdges {
public:
    // A stretch of darkness: its edges rounded, and the objects made for it.
    struct Stretch {
        double start, end;
        Tcl_Obj* startObj = nullptr;
        Tcl_Obj* endObj = nullptr;
        Tcl_Obj* windows = nullptr;  // {{start end}}
        Tcl_Obj* hours = nullptr;    // the hours of the first window that filled it
        double hoursValue = 0;
    };

    explicit DarkEdges(const std::vector<Interval>& dark)
    {
        for (const Interval& d : dark)
            stretches.push_back({floor(d.start + 0.5), floor(d.end + 0.5)});
    }
    ~DarkEdges()
    {
        for (Stretch& d : stretches)
            for (Tcl_Obj* o : {d.startObj, d.endObj, d.windows, d.hours})
                if (o != nullptr)
                    Tcl_DecrRefCount(o);
    }
    DarkEdges(const DarkEdges&) = delete;
    DarkEdges& operator=(const DarkEdges&) = delete;

    // The object of an instant, seconds, rounded as Shared::instant rounds them: the
    // shared one for an edge of the darkness, else a new one.
    Tcl_Obj* instant(const Shared& shared, double secs)
    {
        const double rounded = floor(secs + 0.5);
        for (Stretch& d : stretches) {
            if (rounded == d.start)
                return held(&d.startObj, shared, secs);
            if (rounded == d.end)
                return held(&d.endObj, shared, secs);
        }
        return shared.instant(secs);
    }
    // The stretch of darkness that a window (seconds) fills, its edges the same when
    // rounded, or null.
    Stretch* filled(const Interval& w)
    {
        for (Stretch& d : stretches)
            if (floor(w.start + 0.5) == d.start && floor(w.end + 0.5) == d.end)
                return &d;
        return nullptr;
    }
    // The windows list of the one window w that fills d, made once.
    Tcl_Obj* windowsOf(const Shared& shared, Stretch* d, const Interval& w)
    {
        if (d->windows == nullptr) {
            Tcl_Obj* pair[2] = {instant(shared, w.start), instant(shared, w.end)};
            Tcl_Obj* one = Tcl_NewListObj(2, pair);
            d->windows = Tcl_NewListObj(1, &one);
            Tcl_IncrRefCount(d->windows);
        }
        return d->windows;
    }
    // The object of the hours of a window that fills d: one shared by every value the
    // same to the bit as the first.
    Tcl_Obj* hoursOf(const Shared& shared, Stretch* d, double hours)
    {
        if (d->hours == nullptr) {
            d->hours = shared.hours(hours);
            Tcl_IncrRefCount(d->hours);
            d->hoursValue = hours;
        }
        return bitsEqual(d->hoursValue, hours) ? d->hours : shared.hours(hours);
    }

private:
    std::vector<Stretch> stretches;

    static Tcl_Obj* held(Tcl_Obj** pObj, const Shared& shared, double secs)
    {
        if (*pObj == nullptr) {
            *pObj = shared.instant(secs);
            Tcl_IncrRefCount(*pObj);
        }
        return *pObj;
    }
};

// The Sun's track that an interpreter's calls share: its nodes depend on the date alone,
// so a call for a night that an earlier call has seen takes them over.
SunTrack* sharedSunTrack(Tcl_Interp* interp)
{
    static const char* const key = "tolvar::observeSunTrack";
    auto* track = static_cast<SunTrack*>(Tcl_GetAssocData(interp, key, nullptr));
    if (track == nullptr) {
        track = new SunTrack();
        Tcl_SetAssocData(
            interp, key, [](ClientData data, Tcl_Interp*) { delete static_cast<SunTrack*>(data); },
            track);
    }
    return track;
}

// Whether an optional value a (NAN for none) sorts before b, the nones last.
bool earlierOrNone(double a, double b)
{
    return !isnan(a) && (isnan(b) || a < b);
}

// Whether one name sorts before another: byte order; the same object (a name a list
// repeats) is equal without a look at its text.
bool nameBefore(Tcl_Obj* a, Tcl_Obj* b)
{
    return a != b && strcmp(Tcl_GetString(a), Tcl_GetString(b)) < 0;
}

// The order of the results: the targets' indices as -sort asks, equals in the order
// given, into *pIndices. hours(i) and best(i) are target i's keys (best NAN for none,
// sorted last). False when the memory for the indices is refused.
template <typename Hours, typename Best>
bool resultOrder(Order order, const TargetList& targets, Hours hours, Best best,
                 CheckedBuffer<size_t>* pIndices)
{
    CheckedBuffer<size_t>& indices = *pIndices;
    if (!indices.assign(targets.size(), 0))
        return false;
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    auto sortBy = [&](auto before) {
        std::sort(indices.begin(), indices.end(),
                  [&](size_t i, size_t j) { return before(i, j) || (!before(j, i) && i < j); });
    };
    switch (order) {
    case Order::given:
        break;
    case Order::hours:
        sortBy([&](size_t i, size_t j) { return hours(i) > hours(j); });
        break;
    case Order::name:
        sortBy([&](size_t i, size_t j) { return nameBefore(targets[i].name, targets[j].name); });
        break;
    case Order::best:
        sortBy([&](size_t i, size_t j) { return earlierOrNone(best(i), best(j)); });
        break;
    }
    return true;
}

// --- tolvar::observable -------------------------------------------------------------

// The most targets of a list whose records a call keeps for the next (some 650 bytes a
// target while the list lives: the records, and the places and windows they came from).
const size_t maxMemoTargets = 20000;

// sameSite -- whether two sites (null: the fixed site) have the same values.
bool sameSite(const TOLVAR_SITE* a, const TOLVAR_SITE* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    if (strcmp(a->name, b->name) != 0 || strcmp(a->zone, b->zone) != 0 ||
        !bitsEqual(a->longitude, b->longitude) || !bitsEqual(a->latitude, b->latitude) ||
        !bitsEqual(a->elevation, b->elevation) || !bitsEqual(a->utcOffset, b->utcOffset) ||
        !bitsEqual(a->extinction, b->extinction) || !bitsEqual(a->darkSky, b->darkSky) ||
        a->maskCount != b->maskCount)
        return false;
    for (int k = 0; k < a->maskCount; ++k)
        if (!bitsEqual(a->mask[k].azimuth, b->mask[k].azimuth) ||
            !bitsEqual(a->mask[k].altitude, b->mask[k].altitude))
            return false;
    return true;
}

// What a search of a list depends on besides the list: the night, the site, the
// constraints and the epoch.
struct SearchKey {
    long long windowStart;
    bool haveSite;
    TOLVAR_SITE site;
    OBSERVE_CONSTRAINTS constraints;
    double epoch;

    SearchKey(const NightWindow& window, const TOLVAR_SITE* s, const OBSERVE_CONSTRAINTS& c,
              double e)
        : windowStart(window.start), haveSite(s != nullptr), site(), constraints(c), epoch(e)
    {
        if (s != nullptr)
            site = *s;
    }
    bool operator==(const SearchKey& k) const
    {
        return windowStart == k.windowStart &&
               sameSite(haveSite ? &site : nullptr, k.haveSite ? &k.site : nullptr) &&
               bitsEqual(constraints.altitude, k.constraints.altitude) &&
               bitsEqual(constraints.sunBelow, k.constraints.sunBelow) &&
               bitsEqual(constraints.moonSeparation, k.constraints.moonSeparation) &&
               bitsEqual(constraints.sky, k.constraints.sky) &&
               bitsEqual(constraints.step, k.constraints.step) && bitsEqual(epoch, k.epoch);
    }
};

// What a search found for one target: its windows (count of them from first, in the
// search's array of windows) and their summary.
struct Result {
    size_t first, count;
    OBSERVE_SUMMARY summary;
};

// A target's place of date with the cosine of its declination (TargetPlacer::place).
struct PlacedTarget {
    TargetPlace place;
    double cosDec;
};

// The records of tolvar::observable's last search of a list, in the list's order, with
// the keys they sort by: the same search again (another -sort, or none) gives them
// again, as a new list of the same values, rather than searching and building anew.
class ObservableMemo : public TargetListMemo {
public:
    explicit ObservableMemo(const SearchKey& key) : key(key) {}
    ~ObservableMemo() override
    {
        for (Tcl_Obj* record : records)
            Tcl_DecrRefCount(record);
    }
    SearchKey key;
    CheckedBuffer<Tcl_Obj*> records;  // each a reference held
    CheckedBuffer<double> hours, best;
    // The targets' places of date (empty where memory was short), which depend on the
    // night's window and the epoch alone, not on the constraints or the site.
    CheckedBuffer<PlacedTarget> places;

    // What the search found, target i's at i, and its windows (empty where they were
    // not kept).
    CheckedBuffer<Result> results;
    CheckedBuffer<Interval> windows;

    // Whether the record of target i is the one a search that found r (its windows in
    // found) would make: the same windows and summary to the bit.
    bool sameRecord(size_t i, const Result& r, const CheckedBuffer<Interval>& found) const
    {
        if (results.size() != records.size())
            return false;
        const Result& kept = results[i];
        return kept.count == r.count && bitsEqual(kept.summary, r.summary) &&
               (r.count == 0 ||
                memcmp(&windows[kept.first], &found[r.first], r.count * sizeof(Interval)) == 0);
    }
    // Whether target i's windows were these, to the bit.
    bool sameWindows(size_t i, const std::vector<Interval>& found) const
    {
        if (results.size() != records.size() || results[i].count != found.size())
            return false;
        return found.empty() || memcmp(&windows[results[i].first], found.data(),
                                       found.size() * sizeof(Interval)) == 0;
    }
    // Whether a search of this key has the night, site and darkness of the one kept (its
    // Sun, Moon and sky, the same to the bit).
    bool sameSkyAs(const SearchKey& k) const
    {
        return key.windowStart == k.windowStart &&
               sameSite(key.haveSite ? &key.site : nullptr, k.haveSite ? &k.site : nullptr) &&
               bitsEqual(key.constraints.sunBelow, k.constraints.sunBelow);
    }

    // Whether places holds the places of the list for a night's window and an epoch.
    bool placedFor(long long windowStart, double epoch) const
    {
        return places.size() == records.size() && key.windowStart == windowStart &&
               bitsEqual(key.epoch, epoch);
    }
};

// keepRecords -- the records of a search (records[k] that of target order[k]) kept
// with the list's reading, in the list's order, with their sort keys hours(i) and
// best(i), and the targets' places (*pPlaces, target i's at i) and what the search
// found (*pResults, target i's at i, their windows in *pWindows), each handed over
// where there is one for each target; nothing kept for a list of more than
// maxMemoTargets or where memory is short.
template <typename Hours, typename Best>
void keepRecords(TargetList* pTargets, const SearchKey& key, const CheckedBuffer<size_t>& order,
                 const CheckedBuffer<Tcl_Obj*>& records, CheckedBuffer<PlacedTarget>* pPlaces,
                 CheckedBuffer<Result>* pResults, CheckedBuffer<Interval>* pWindows, Hours hours,
                 Best best)
{
    const size_t count = pTargets->size();
    if (count > maxMemoTargets)
        return;
    auto* memo = new ObservableMemo(key);
    if (!memo->records.assign(count, nullptr) || !memo->hours.assign(count, 0) ||
        !memo->best.assign(count, 0)) {
        delete memo;
        return;
    }
    for (size_t k = 0; k < count; ++k) {
        const size_t i = order[k];
        memo->records[i] = records[k];
        Tcl_IncrRefCount(records[k]);
        memo->hours[i] = hours(i);
        memo->best[i] = best(i);
    }
    // Handed over last: hours and best may read them.
    if (pPlaces->size() == count)
        memo->places.swap(*pPlaces);
    if (pResults->size() == count) {
        memo->results.swap(*pResults);
        memo->windows.swap(*pWindows);
    }
    pTargets->setMemo(memo);
}

int observableCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const names[] = {"-airmass", "-altitude", "-at",      "-dark", "-date",
                                        "-epoch",   "-horizon",  "-moonsep", "-site", "-sky",
                                        "-sort",    "-step",     nullptr};
    static const Option options[] = {optAirmass, optAltitude, optAt,   optDark, optDate, optEpoch,
                                     optHorizon, optMoonsep,  optSite, optSky,  optSort, optStep};
    const char* usage =
        "targets ?-at seconds? ?-date yyyy-mm-dd? ?-epoch epoch? ?-airmass x | -altitude "
        "degrees? ?-moonsep degrees? ?-sky mag? ?-dark astronomical|nautical|civil? "
        "?-step minutes? ?-sort hours|name|best? ?-site name|dict? ?-horizon {az alt ...}?";
    TargetList targets;
    Settings s;
    NightWindow window;
    if (!readSettings(interp, objc, objv, usage, names, options, &targets, &s) ||
        !chooseSiteNight(interp, s.site.explicitSite(), s.haveAt, s.at, s.haveDate, s.date,
                         &window))
        return TCL_ERROR;
    if (targets.empty()) {
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    const OBSERVE_CONSTRAINTS& constraints = s.constraints;
    if (!checkCost(interp, targets.size(), 1, constraints))
        return TCL_ERROR;
    const SearchKey key(window, s.site.explicitSite(), constraints, s.epoch);
    if (const auto* memo = static_cast<const ObservableMemo*>(targets.memo());
        memo != nullptr && memo->key == key) {
        CheckedBuffer<size_t> order;
        CheckedBuffer<Tcl_Obj*> records;
        if (!resultOrder(
                s.order, targets, [&](size_t i) { return memo->hours[i]; },
                [&](size_t i) { return memo->best[i]; }, &order) ||
            !records.reserve(order.size()))
            return outOfMemoryFor(interp, targets.size());
        for (size_t i : order)
            records.push(memo->records[i]);  // within the room reserved
        Tcl_SetObjResult(interp, Tcl_NewListObj(static_cast<int>(records.size()), records.data()));
        return TCL_OK;
    }

    CheckedBuffer<Result> results;
    CheckedBuffer<Interval> allWindows;
    if (!results.assign(targets.size(), Result{}) || !allWindows.reserve(targets.size()))
        return outOfMemoryFor(interp, targets.size());

    const HeldObserveNight held(interp, s.site.explicitSite(), window, constraints,
                                sharedSunTrack(interp));
    const ObserveNight& night = held.night();
    const MJD middle = NightSky::middleMjd(window.start);
    const EpochToDate toDate(s.epoch, middle);
    const observeInternal::TargetPlacer placer = night.placer();
    const double perTarget = samplesPerNight(constraints);
    WorkMeter meter(interp, samplesPerCheck);
    std::vector<Interval> windows;
    // The places of date of the list's last search serve again for the same night and
    // epoch; else they are made, and kept for the next where their memory is had.
    auto* previous = static_cast<ObservableMemo*>(targets.memo());
    const bool placedBefore = previous != nullptr && previous->placedFor(window.start, s.epoch);
    // A summary depends on the windows, the place, and the night's Sun, Moon and sky
    // at the site: with the same places and the same darkness (the track of the Sun and
    // the Moon made over it), the same windows have the same summary as before.
    const bool sameSky = placedBefore && previous->sameSkyAs(key);
    CheckedBuffer<PlacedTarget> places;
    const bool keepPlaces =
        !placedBefore && targets.size() <= maxMemoTargets && places.reserve(targets.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!meter.advance(perTarget))
            return TCL_ERROR;
        TargetPlace place;
        if (placedBefore) {
            place = placer.again(previous->places[i].place, previous->places[i].cosDec);
        } else {
            RADIANS ra, dec;
            const TargetItem& t = targets[i];
            if (!t.motion.moving) {
                toDate.apply(t.raHours, t.decDegrees, &ra, &dec);
            } else {
                // Moved to the middle of the night on the catalogue's equator and
                // equinox, then precessed as a fixed place is.
                if (!movedPlace(s.epoch, middle, t.raHours, t.decDegrees, t.motion, &ra, &dec))
                    return motionFailedFor(interp, i);
                toDate.applyRadians(ra, dec, &ra, &dec);
            }
            double cosDec;
            place = placer.place(ra, dec, &cosDec);
            if (keepPlaces)
                places.push({place, cosDec});  // within the room reserved
        }
        night.windows(place, &windows);
        if (sameSky && previous->sameWindows(i, windows))
            results[i].summary = previous->results[i].summary;
        else
            night.summarize(place, windows, &results[i].summary);
        results[i].first = allWindows.size();
        results[i].count = windows.size();
        for (const Interval& w : windows)
            if (!allWindows.push(w))
                return outOfMemoryFor(interp, targets.size());
    }

    CheckedBuffer<size_t> order;
    CheckedBuffer<Tcl_Obj*> records;
    if (!resultOrder(
            s.order, targets, [&](size_t i) { return results[i].summary.hours; },
            [&](size_t i) { return results[i].summary.best; }, &order) ||
        !records.reserve(order.size()))
        return outOfMemoryFor(interp, targets.size());
    char what[64];
    snprintf(what, sizeof what, "the windows of %ld targets", static_cast<long>(targets.size()));
    if (!roomFor(interp,
                 static_cast<double>(targets.size()) * observableRecordBytes +
                     static_cast<double>(allWindows.size()) * windowBytes,
                 what))
        return TCL_ERROR;

    enum {
        keyName,
        keyWindows,
        keyHours,
        keyBest,
        keyBestAirmass,
        keyMoonSeparation,
        keySky,
        keyCount
    };
    const Shared shared(
        {"name", "windows", "hours", "best", "best_airmass", "moon_separation", "sky"});
    DarkEdges edges(night.darkness());
    // A target whose windows and summary are those the list's last search found (a
    // target never up, or up all through the darkness, in many searches) takes the
    // record that search made.
    std::vector<Tcl_Obj*> pairs;
    for (size_t i : order) {
        const Result& r = results[i];
        if (previous != nullptr && previous->sameRecord(i, r, allWindows)) {
            records.push(previous->records[i]);  // within the room reserved
            continue;
        }
        Tcl_Obj* windowList = shared.empty();
        Tcl_Obj* hoursObj = nullptr;
        // The instant of best is often a window's edge: the same value, one object.
        const double best = floor(r.summary.best + 0.5);
        Tcl_Obj* bestObj = nullptr;
        if (r.count == 1) {
            const Interval& w = allWindows[r.first];
            if (DarkEdges::Stretch* d = edges.filled(w); d != nullptr) {
                windowList = edges.windowsOf(shared, d, w);
                hoursObj = edges.hoursOf(shared, d, r.summary.hours);
            }
        }
        if (r.count > 0 && windowList == shared.empty()) {
            pairs.clear();
            for (size_t k = r.first; k < r.first + r.count; ++k) {
                Tcl_Obj* pair[2] = {edges.instant(shared, allWindows[k].start),
                                    edges.instant(shared, allWindows[k].end)};
                for (int e = 0; e < 2; ++e)
                    if (bestObj == nullptr && isfinite(best) &&
                        floor((e == 0 ? allWindows[k].start : allWindows[k].end) + 0.5) == best)
                        bestObj = pair[e];
                pairs.push_back(Tcl_NewListObj(2, pair));
            }
            windowList = Tcl_NewListObj(static_cast<int>(pairs.size()), pairs.data());
        }
        Tcl_Obj* values[keyCount];
        values[keyName] = targets[i].name;
        values[keyWindows] = windowList;
        values[keyHours] = hoursObj != nullptr ? hoursObj : shared.hours(r.summary.hours);
        values[keyBest] = bestObj != nullptr ? bestObj : edges.instant(shared, r.summary.best);
        values[keyBestAirmass] = shared.number(r.summary.bestAirmass);
        values[keyMoonSeparation] = shared.number(r.summary.moonSeparation);
        values[keySky] = shared.number(r.summary.sky);
        records.push(shared.record(values));  // within the room reserved
    }
    if (placedBefore)
        places.swap(previous->places);  // the previous search's, which the next takes over
    keepRecords(
        &targets, key, order, records, &places, &results, &allWindows,
        [&](size_t i) { return results[i].summary.hours; },
        [&](size_t i) { return results[i].summary.best; });
    Tcl_SetObjResult(interp, Tcl_NewListObj(static_cast<int>(records.size()), records.data()));
    return TCL_OK;
}

// --- tolvar::season -----------------------------------------------------------------

// The local calendar year at an instant: at the fixed site (UTC - 7), or at a site (site
// not null) in its civil time of that instant.
long long localYear(const TOLVAR_SITE* site, long long secs)
{
    long long offset = NIGHT_LOCAL_UTC_OFFSET * timeUnits::secondsPerHour;
    SITE_LOCAL_TIME civil;
    if (site != nullptr && siteLocalTime(site, secs, &civil) == OK)
        offset = civil.utcOffset;
    const long long local = secs + offset;
    long long year;
    int month, day;
    calendar::civilFromDays(timeUnits::floorDiv(local, timeUnits::secondsPerDay), &year, &month,
                            &day);
    return year;
}

// The season's stop test: whether the interpreter asks the command to stop (Tcl's
// message is then in its result).
int interpAsksToStop(void* interp)
{
    return stopRequested(static_cast<Tcl_Interp*>(interp)) ? 1 : 0;
}

int seasonCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const names[] = {"-airmass", "-altitude", "-dark", "-epoch",
                                        "-horizon", "-moonsep",  "-site", "-sky",
                                        "-sort",    "-step",     "-year", nullptr};
    static const Option options[] = {optAirmass, optAltitude, optDark, optEpoch,
                                     optHorizon, optMoonsep,  optSite, optSky,
                                     optSort,    optStep,     optYear};
    const char* usage =
        "targets ?-year yyyy? ?-epoch epoch? ?-airmass x | -altitude degrees? "
        "?-moonsep degrees? ?-sky mag? ?-dark astronomical|nautical|civil? "
        "?-step minutes? ?-sort hours|name|best? ?-site name|dict? ?-horizon {az alt ...}?";
    TargetList targets;
    Settings s;
    if (!readSettings(interp, objc, objv, usage, names, options, &targets, &s))
        return TCL_ERROR;
    if (!s.haveYear) {
        const long long year = localYear(s.site.explicitSite(), instantOrNow(false, 0));
        if (year < NIGHT_FIRST_YEAR || year > NIGHT_LAST_YEAR) {
            failWith(
                interp,
                Tcl_NewStringObj("the clock is outside the years 1900 to 2099: give -year", -1),
                "CLOCK");
            return TCL_ERROR;
        }
        s.year = static_cast<int>(year);
    }
    if (targets.empty()) {
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    const OBSERVE_CONSTRAINTS& constraints = s.constraints;
    if (!checkCost(interp, targets.size(), calendar::daysInYear(s.year), constraints))
        return TCL_ERROR;

    const size_t count = targets.size();
    CheckedBuffer<double> ra, dec, hours, totals;
    CheckedBuffer<int> bestMonth;  // 0: no hours at all
    if (!ra.assign(count, 0) || !dec.assign(count, 0) || !hours.assign(count * OBSERVE_MONTHS, 0) ||
        !bestMonth.assign(count, 0) || !totals.assign(count, 0))
        return outOfMemoryFor(interp, count);
    // A moving target's place for the year: the one it reaches at the year's middle (the
    // fastest star moves some 5 arcseconds in half a year).
    const MJD middleOfYear = static_cast<double>(calendar::daysFromCivil(s.year, 1, 1)) +
                             timeUnits::mjdOfUnixEpoch + calendar::daysInYear(s.year) / 2.0;
    for (size_t i = 0; i < count; ++i) {
        const TargetItem& t = targets[i];
        if (!t.motion.moving) {
            ra[i] = angleUnits::hoursToRadians(t.raHours);
            dec[i] = angleUnits::degreesToRadians(t.decDegrees);
        } else if (!movedPlace(s.epoch, middleOfYear, t.raHours, t.decDegrees, t.motion, &ra[i],
                               &dec[i])) {
            return motionFailedFor(interp, i);
        }
    }
    const TOLVAR_SITE* site = s.site.explicitSite();
    const int status =
        site == nullptr
            ? observeSeason(static_cast<int>(count), ra.data(), dec.data(), s.epoch, s.year,
                            &constraints, hours.data(), bestMonth.data(), interpAsksToStop, interp)
            : observeSeasonAtSite(site, static_cast<int>(count), ra.data(), dec.data(), s.epoch,
                                  s.year, &constraints, hours.data(), bestMonth.data(),
                                  interpAsksToStop, interp);
    switch (status) {
    case 0:
        break;
    case 1:
        return TCL_ERROR;  // stopped: Tcl's message is in the result
    case -2:
        return outOfMemoryFor(interp, count);
    default:
        failWith(interp, Tcl_NewStringObj("the season's search refused its arguments", -1),
                 "REFUSED");
        return TCL_ERROR;
    }
    for (size_t i = 0; i < count; ++i)
        for (int m = 0; m < OBSERVE_MONTHS; ++m)
            totals[i] += hours[i * OBSERVE_MONTHS + m];

    CheckedBuffer<size_t> order;
    CheckedBuffer<Tcl_Obj*> records;
    if (!resultOrder(
            s.order, targets, [&](size_t i) { return totals[i]; },
            [&](size_t i) { return bestMonth[i] ? bestMonth[i] : NAN; }, &order) ||
        !records.reserve(order.size()))
        return outOfMemoryFor(interp, count);
    char what[64];
    snprintf(what, sizeof what, "the season of %ld targets", static_cast<long>(count));
    if (!roomFor(interp, static_cast<double>(count) * seasonRecordBytes, what))
        return TCL_ERROR;

    enum { keyName, keyHours, keyBestMonth, keyCount };
    const Shared shared({"name", "hours", "best_month"});
    for (size_t i : order) {
        Tcl_Obj* monthly[OBSERVE_MONTHS];
        for (int m = 0; m < OBSERVE_MONTHS; ++m)
            monthly[m] = Tcl_NewDoubleObj(hours[i * OBSERVE_MONTHS + m]);
        Tcl_Obj* values[keyCount];
        values[keyName] = targets[i].name;
        values[keyHours] = Tcl_NewListObj(OBSERVE_MONTHS, monthly);
        values[keyBestMonth] = bestMonth[i] ? Tcl_NewIntObj(bestMonth[i]) : shared.empty();
        records.push(shared.record(values));  // within the room reserved
    }
    Tcl_SetObjResult(interp, Tcl_NewListObj(static_cast<int>(records.size()), records.data()));
    return TCL_OK;
}

}  // namespace

void registerObserveCommands(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, "::tolvar::observable", observableCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::season", seasonCommand, nullptr, nullptr);
}

}  // namespace planTcl
