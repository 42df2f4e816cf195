// planCommands.cpp -- the Tcl commands of a night at the site: ::tolvar::night (the
// almanac), ::tolvar::events (a target's rise, transit and set), ::tolvar::table (the
// prediction table as dicts, with the Sun, twilight and the Moon's separation) and
// ::tolvar::sun. Thin: options in, the planning modules, dicts out. Each works at the
// fixed site, or with -site (and -horizon) at any site.
//
// State: the interpreter's kept nights (nightCache.h); each call reads the clock at most
// once, for its default instant.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include <tcl.h>

#include "angleUnits.h"
#include "coord.h"
#include "events.h"
#include "eventsNight.h"
#include "horizonMask.h"
#include "night.h"
#include "nightCache.h"
#include "nightSky.h"
#include "nightStates.h"
#include "options.h"
#include "planSite.h"
#include "siteCommands.h"
#include "sunAt.h"
#include "sunTrack.h"
#include "timeUnits.h"
#include "tolvarInternal.h"
#include "twilight.h"

namespace planTcl {

namespace {

using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;

const double secondsPerHour = timeUnits::secondsPerHour;

// The options every night-based command takes: which night at which site, and how to
// read the target.
struct NightOptions {
    bool haveAt = false;
    long long at = 0;
    bool haveDate = false;
    LocalDate date;
    double epoch = NAN;   // coordinates of date
    TargetMotion motion;  // -pm
    SiteChoice site;
};

// The night's window the options ask for, at their site.
bool chooseWindow(Tcl_Interp* interp, const NightOptions& o, NightWindow* pWindow)
{
    return chooseSiteNight(interp, o.site.explicitSite(), o.haveAt, o.at, o.haveDate, o.date,
                           pWindow);
}

int wrongArgs(Tcl_Interp* interp, Tcl_Obj* const objv[], const char* usage)
{
    Tcl_WrongNumArgs(interp, 1, objv, usage);
    return TCL_ERROR;
}

// twilightPhase -- the name of the twilight the Sun's altitude (degrees) falls in: day
// above -0.8333, civil down to -6, nautical down to -12, astronomical down to -18, night
// below.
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

// --- tolvar::night ------------------------------------------------------------------

// putLevelStates -- a key for each level that the Sun or the Moon never crosses in the
// window: "sun_always_above" (polar day) or "sun_always_below" (polar night) for sunset
// and sunrise, "civil_", "nautical_" and "astronomical_" for the twilights (the Sun stays
// above -18 degrees all night: "astronomical_always_above"), "moon_" for the Moon's
// rising level. The value is 1; an ordinary night, whose events are found or fall outside
// the window, gains no key.
void putLevelStates(Tcl_Obj* dict, const NIGHT_STATES& states)
{
    struct Level {
        const char* above;
        const char* below;
        int state;
    };
    const Level levels[] = {
        {"sun_always_above", "sun_always_below", states.sunset},
        {"civil_always_above", "civil_always_below", states.civilDusk},
        {"nautical_always_above", "nautical_always_below", states.nauticalDusk},
        {"astronomical_always_above", "astronomical_always_below", states.astronomicalDusk},
        {"moon_always_above", "moon_always_below", states.moonrise},
    };
    for (const Level& level : levels) {
        if (level.state == NIGHT_EVENT_ALWAYS_ABOVE)
            put(dict, level.above, Tcl_NewIntObj(1));
        else if (level.state == NIGHT_EVENT_ALWAYS_BELOW)
            put(dict, level.below, Tcl_NewIntObj(1));
    }
}

int nightCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const options[] = {"-at", "-date", "-site", nullptr};
    enum { optAt, optDate, optSite };
    NightOptions o;
    auto handle = [&](int index, Tcl_Obj* value) {
        switch (index) {
        case optAt:
            return o.haveAt = getInstant(interp, "-at", value, &o.at);
        case optDate:
            return o.haveDate = getDate(interp, "-date", value, &o.date);
        default:
            return o.site.readSite(interp, value);
        }
    };
    NightWindow window;
    if (!parseOptions(interp, objc, objv, 1, options, handle) || !chooseWindow(interp, o, &window))
        return TCL_ERROR;
    const NightAlmanac almanac = cachedNight(interp, o.site.explicitSite(), window);
    const NIGHT& n = almanac.night;

    Tcl_Obj* dict = Tcl_NewDictObj();
    put(dict, "date", Tcl_ObjPrintf("%04d-%02d-%02d", n.year, n.month, n.day));
    put(dict, "start", Tcl_NewWideIntObj(n.start));
    put(dict, "end", Tcl_NewWideIntObj(n.end));
    put(dict, "sunset", instantObj(n.sunset));
    put(dict, "sunrise", instantObj(n.sunrise));
    put(dict, "civil_dusk", instantObj(n.civilDusk));
    put(dict, "civil_dawn", instantObj(n.civilDawn));
    put(dict, "nautical_dusk", instantObj(n.nauticalDusk));
    put(dict, "nautical_dawn", instantObj(n.nauticalDawn));
    put(dict, "astronomical_dusk", instantObj(n.astronomicalDusk));
    put(dict, "astronomical_dawn", instantObj(n.astronomicalDawn));
    put(dict, "moonrise", instantObj(n.moonrise));
    put(dict, "moonset", instantObj(n.moonset));
    put(dict, "moon_illumination", Tcl_NewDoubleObj(n.moonIllumination));
    put(dict, "dark_hours", Tcl_NewDoubleObj(n.darkHours));
    put(dict, "moon_up_at_start", Tcl_NewIntObj(nightStates::moonUpAtStart(n, almanac.states)));
    putLevelStates(dict, almanac.states);
    if (o.site.given()) {
        const TOLVAR_SITE& site = o.site.site();
        put(dict, "site", Tcl_NewStringObj(site.name, -1));
        put(dict, "zone", Tcl_NewStringObj(site.zone, -1));
        put(dict, "utc_offset", Tcl_NewDoubleObj(window.utcOffset / secondsPerHour));
    }
    Tcl_SetObjResult(interp, dict);
    return TCL_OK;
}

// --- tolvar::events -----------------------------------------------------------------

// eventsAndWindows -- a target's events (eventsOfTarget, or eventsOfTargetAtSite with a
// site) and every stretch of the night in which it stands above the limit and the site's
// horizon mask (eventsWindowsAtSite): behind a peak of the mask a target can set and rise
// again. One search (eventsNight.h) serves both, with the bits those routines give.
// site: null for the fixed site. False, with the error in interp, when the search
// refuses.
bool eventsAndWindows(Tcl_Interp* interp, const TOLVAR_SITE* site, const NIGHT& night, RADIANS ra,
                      RADIANS dec, double limit, TARGET_EVENTS* pEvents,
                      std::vector<OBSERVE_WINDOW>* pWindows)
{
    PlanSite plan;
    if (site == nullptr)
        plan = fixedPlanSite();
    if (!eventsNight::EventsNight::usableTarget(ra, dec) || !isfinite(limit) ||
        (site != nullptr && (!planSiteOf(site, &plan) || !horizonMask::usableMask(*site)))) {
        return failWith(interp,
                        Tcl_NewStringObj("the horizon mask's search refused the target", -1),
                        "REFUSED");
    }
    const eventsNight::EventsNight search(plan, site, night, limit, false);
    eventsNight::Scratch scratch;
    std::vector<Interval> up;
    search.events(ra, dec, &scratch, pEvents, &up);
    pWindows->clear();
    for (const Interval& w : up)
        pWindows->push_back({w.start, w.end});
    return true;
}

// putMaskWindows -- "windows", the stretches up (upWindows), as {start end} pairs of
// integer seconds.
void putMaskWindows(Tcl_Obj* dict, const std::vector<OBSERVE_WINDOW>& windows)
{
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const OBSERVE_WINDOW& w : windows) {
        Tcl_Obj* pair[2] = {instantObj(w.start), instantObj(w.end)};
        Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(2, pair));
    }
    put(dict, "windows", list);
}

int eventsCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const options[] = {"-airmass", "-altitude", "-at",   "-date", "-epoch",
                                          "-horizon", "-pm",       "-site", nullptr};
    enum { optAirmass, optAltitude, optAt, optDate, optEpoch, optHorizon, optPm, optSite };
    const char* usage =
        "ra dec ?-at seconds? ?-date yyyy-mm-dd? ?-epoch epoch? ?-pm {pmra pmdec ?epoch? "
        "?parallax? ?rv?}? ?-altitude degrees | -airmass x? ?-site name|dict? ?-horizon {az alt "
        "...}?";
    if (objc < 3)
        return wrongArgs(interp, objv, usage);
    double raHours, decDegrees;
    if (!getRaDec(interp, objv[1], objv[2], &raHours, &decDegrees))
        return TCL_ERROR;
    NightOptions o;
    bool haveAltitude = false, haveAirmass = false;
    double limit = 0, airmass = 0;
    auto handle = [&](int index, Tcl_Obj* value) {
        switch (index) {
        case optAirmass:
            return haveAirmass = getNumber(interp, "-airmass", value, 1, 99, &airmass);
        case optAltitude:
            return haveAltitude = getAngle(interp, "-altitude", value, -90, 90, &limit);
        case optAt:
            return o.haveAt = getInstant(interp, "-at", value, &o.at);
        case optDate:
            return o.haveDate = getDate(interp, "-date", value, &o.date);
        case optEpoch:
            return getEpoch(interp, "-epoch", value, &o.epoch);
        case optHorizon:
            return o.site.readHorizon(interp, value);
        case optPm:
            return getMotionOption(interp, "-pm", value, &o.motion);
        default:
            return o.site.readSite(interp, value);
        }
    };
    NightWindow window;
    if (!parseOptions(interp, objc, objv, 3, options, handle))
        return TCL_ERROR;
    if (haveAltitude && haveAirmass) {
        failWith(interp, Tcl_NewStringObj("options -altitude and -airmass exclude each other", -1),
                 "CONFLICT", "-altitude", "-airmass");
        return TCL_ERROR;
    }
    if (o.motion.given && isnan(o.epoch)) {
        motionNeedsEquinox(interp, "the target");
        return TCL_ERROR;
    }
    if (!chooseWindow(interp, o, &window))
        return TCL_ERROR;
    if (haveAirmass)
        limit = eventsAltitudeOfAirmass(airmass);

    const TOLVAR_SITE* site = o.site.explicitSite();
    const NIGHT n = cachedNight(interp, site, window).night;
    RADIANS ra, dec;
    if (!targetOfDate(o.epoch, NightSky::middleMjd(window.start), raHours, decDegrees, o.motion,
                      &ra, &dec)) {
        motionFailed(interp, "the target");
        return TCL_ERROR;
    }
    TARGET_EVENTS e;
    std::vector<OBSERVE_WINDOW> windows;
    if (!eventsAndWindows(interp, site, n, ra, dec, limit, &e, &windows))
        return TCL_ERROR;

    Tcl_Obj* dict = Tcl_NewDictObj();
    put(dict, "rise", instantObj(e.rise));
    put(dict, "transit", instantObj(e.transit));
    put(dict, "set", instantObj(e.set));
    put(dict, "max_altitude", Tcl_NewDoubleObj(e.maxAltitude));
    put(dict, "limit", Tcl_NewDoubleObj(e.limit));
    put(dict, "hours", Tcl_NewDoubleObj(e.hours));
    put(dict, "circumpolar", Tcl_NewIntObj(e.circumpolar));
    put(dict, "never_up", Tcl_NewIntObj(e.neverUp));
    // Up at the window's start: the night's first stretch up opens there.
    put(dict, "up_at_start", Tcl_NewIntObj(nightStates::upAtStart(n, windows)));
    if (site != nullptr && site->maskCount > 0)
        putMaskWindows(dict, windows);
    Tcl_SetObjResult(interp, dict);
    return TCL_OK;
}

// --- tolvar::table ------------------------------------------------------------------

// The keys of a row, in the order rows list them.
enum RowKey {
    keyAhead,
    keyTime,
    keyAt,
    keyUt,
    keyLst,
    keyHa,
    keyAirmass,
    keyZd,
    keyAlt,
    keyAz,
    keyMark,
    keySky,
    keyMoonAlt,
    keyMoonFraction,
    keyMoonSeparation,
    keyMoonIllumination,
    keySunAlt,
    keyTwilight,
    keySkyTotal,
    keyCount
};
// And after them, at a site with a horizon mask, the mask's altitude at the row's azimuth.
const int keyHorizon = keyCount;
const char* const rowKeyNames[keyCount + 1] = {"ahead",
                                               "time",
                                               "at",
                                               "ut",
                                               "lst",
                                               "ha",
                                               "airmass",
                                               "zd",
                                               "alt",
                                               "az",
                                               "mark",
                                               "sky",
                                               "moon_alt",
                                               "moon_fraction",
                                               "moon_separation",
                                               "moon_illumination",
                                               "sun_alt",
                                               "twilight",
                                               "sky_total",
                                               "horizon"};

// The most values (rows times keyCount) one table may hold: 250,000 rows. A row's
// objects take some 1,500 bytes, and its text, once a script asks for the table's string,
// some 1,700 more, so the largest table and its text stay within about 1 GB.
const long maxTableValues = 4750000;
// What the Tcl objects of a row take, bytes (measured: about 1,470), with a margin.
const double rowBytes = 1600;
// Rows between two checks for an interpreter that asks the table to stop: a few
// milliseconds.
const double rowsPerCheck = 1024;

// tableRow -- the dict of one step. The five keys the planning layer adds are empty for
// a row outside the years it serves: the Sun's and the Moon's models hold only there.
// mask: the site when it has a horizon mask (the row then ends in its key), else null.
Tcl_Obj* tableRow(const DictKeys& keys, const PlanSite& site, const TOLVAR_SITE* mask, long long at,
                  double ahead, const tolvarInternal::PredictionStep& s, const COORD& target,
                  SunTrack& sun)
{
    const double time = static_cast<double>(at) + ahead * secondsPerHour;
    Tcl_Obj* values[keyCount];
    values[keyAhead] = Tcl_NewDoubleObj(ahead);
    values[keyTime] = Tcl_NewDoubleObj(time);
    // Integer seconds where a double holds every whole second (below 2^53 in magnitude,
    // some 285 million years); empty beyond, where no instant is meant.
    values[keyAt] = fabs(time) < 9007199254740992.0 ? instantObj(time) : Tcl_NewObj();
    values[keyUt] = Tcl_NewDoubleObj(s.utime);
    values[keyLst] = Tcl_NewDoubleObj(s.stime);
    values[keyHa] = Tcl_NewDoubleObj(s.ha);
    values[keyAirmass] = Tcl_NewDoubleObj(s.airmass);
    values[keyZd] = Tcl_NewDoubleObj(s.zenDist);
    values[keyAlt] = Tcl_NewDoubleObj(90 - s.zenDist);
    values[keyAz] = Tcl_NewDoubleObj(s.azimuth);
    values[keyMark] =
        Tcl_NewStringObj(tolvarInternal::airmassMark(s.airmass)[0] == 'y' ? "yes" : "no", -1);
    values[keySky] = Tcl_NewDoubleObj(s.skyBright);
    values[keyMoonAlt] = Tcl_NewDoubleObj(s.moonElev);
    values[keyMoonFraction] = Tcl_NewDoubleObj(s.moonPhasePrcnt);
    if (servedInstant(time)) {
        const double sunAlt = sun.altitude(site.engine, s.mjd, hoursToRadians(s.stime));
        double skyTotal;
        const bool haveSkyTotal = twilightSkyTotal(s.skyLevel, s.moonLevel, sunAlt, &skyTotal);
        values[keyMoonSeparation] =
            Tcl_NewDoubleObj(tolvarInternal::separationDegreesAt(site.engine, target, s.moon));
        double moon[3];
        geocentricMoon(site.engine, s.moonTopocentric, moon);
        values[keyMoonIllumination] = Tcl_NewDoubleObj(moonIlluminatedFraction(s.mjd, moon, sun));
        values[keySunAlt] = Tcl_NewDoubleObj(sunAlt);
        values[keyTwilight] = Tcl_NewStringObj(twilightPhase(sunAlt), -1);
        values[keySkyTotal] = haveSkyTotal ? Tcl_NewDoubleObj(skyTotal) : Tcl_NewObj();
    } else {
        for (int k : {keyMoonSeparation, keyMoonIllumination, keySunAlt, keyTwilight, keySkyTotal})
            values[k] = Tcl_NewObj();
    }
    // A list of keys and values is a dict to every script; made in one go it costs a
    // fraction of filling a hash table, and becomes one when first read as a dict.
    Tcl_Obj* pairs[2 * (keyCount + 1)];
    for (int k = 0; k < keyCount; ++k) {
        pairs[2 * k] = keys[k];
        pairs[2 * k + 1] = values[k];
    }
    if (mask == nullptr)
        return Tcl_NewListObj(2 * keyCount, pairs);
    pairs[2 * keyHorizon] = keys[keyHorizon];
    pairs[2 * keyHorizon + 1] = Tcl_NewDoubleObj(siteMaskAltitude(mask, s.azimuth));
    return Tcl_NewListObj(2 * (keyCount + 1), pairs);
}

// setCheckErrorCode -- the -errorcode of a table whose arguments or span the checks it
// shares with the tolvar command refused, read from their message (which that command
// prints as it is, and which stays as it is here): {TOLVAR VALUE start} (end, step, ra,
// dec) for "bad start ...", {TOLVAR LIMIT SPAN} for "span too long ...", {TOLVAR VALUE
// step} for "step too small ...".
void setCheckErrorCode(Tcl_Interp* interp)
{
    const std::string message = Tcl_GetStringResult(interp);
    for (const char* name : {"start", "end", "step", "ra", "dec"})
        if (message.rfind(std::string("bad ") + name + " \"", 0) == 0) {
            Tcl_SetErrorCode(interp, "TOLVAR", "VALUE", name, static_cast<char*>(nullptr));
            return;
        }
    if (message.rfind("span too long", 0) == 0)
        Tcl_SetErrorCode(interp, "TOLVAR", "LIMIT", "SPAN", static_cast<char*>(nullptr));
    else
        Tcl_SetErrorCode(interp, "TOLVAR", "VALUE", "step", static_cast<char*>(nullptr));
}

int tableCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const options[] = {"-at", "-epoch", "-horizon", "-pm", "-site", nullptr};
    enum { optAt, optEpoch, optHorizon, optPm, optSite };
    if (objc < 6)
        return wrongArgs(interp, objv,
                         "start end step ra dec ?-at seconds? ?-epoch epoch? ?-pm {pmra pmdec "
                         "?epoch? ?parallax? ?rv?}? ?-site name|dict? ?-horizon {az alt ...}?");
    const char* texts[5];
    for (int i = 0; i < 5; ++i)
        texts[i] = Tcl_GetString(objv[i + 1]);
    // A right ascension in degrees is read below (getRightAscension); the tolvar
    // command's checks see a number in its place.
    const size_t raLength = strlen(texts[3]);
    if (raLength > 0 && texts[3][raLength - 1] == 'd')
        texts[3] = "0";
    NightOptions o;
    auto handle = [&](int index, Tcl_Obj* value) {
        switch (index) {
        case optAt:
            return o.haveAt = getInstant(interp, "-at", value, &o.at);
        case optEpoch:
            return getEpoch(interp, "-epoch", value, &o.epoch);
        case optHorizon:
            return o.site.readHorizon(interp, value);
        case optPm:
            return getMotionOption(interp, "-pm", value, &o.motion);
        default:
            return o.site.readSite(interp, value);
        }
    };
    if (!parseOptions(interp, objc, objv, 6, options, handle))
        return TCL_ERROR;
    double values[5];
    if (!tolvarInternal::checkArguments(interp, texts, values)) {
        setCheckErrorCode(interp);
        return TCL_ERROR;
    }
    // The right ascension again, in hours or degrees, within its circle.
    if (!getRightAscension(interp, objv[4], &values[3]))
        return TCL_ERROR;
    if (o.motion.given && isnan(o.epoch)) {
        motionNeedsEquinox(interp, "the target");
        return TCL_ERROR;
    }
    const double start = values[0], last = values[1], step = values[2];
    if (step <= 0) {
        failWith(interp, Tcl_NewStringObj("Invalid step size", -1), "VALUE", "step");
        return TCL_ERROR;
    }
    if (!tolvarInternal::checkSpan(interp, texts, start, last, step)) {
        setCheckErrorCode(interp);
        return TCL_ERROR;
    }
    long rows = 0;
    tolvarInternal::countLines(start, last, step, &rows);
    const TOLVAR_SITE* mask = o.site.masked() ? &o.site.site() : nullptr;
    const int rowValues = mask == nullptr ? keyCount : keyCount + 1;
    if (rows > maxTableValues / rowValues) {
        failWith(interp,
                 Tcl_ObjPrintf("table too large: start \"%s\", end \"%s\" and step \"%s\" give "
                               "%ld rows of %d values, more than %ld values",
                               texts[0], texts[1], texts[2], rows, rowValues, maxTableValues),
                 "LIMIT", "TABLE");
        return TCL_ERROR;
    }
    char what[64];
    snprintf(what, sizeof what, "a table of %ld rows", rows);
    if (!roomFor(interp, static_cast<double>(rows) * rowBytes, what))
        return TCL_ERROR;

    const long long at = instantOrNow(o.haveAt, o.at);
    const PlanSite site = o.site.plan();
    const tolvarInternal::ClockReading now =
        tolvarInternal::clockReadingAt(at, site.siderealOffset);
    RADIANS ra, dec;
    if (!targetOfDate(o.epoch, now.mjd, values[3], values[4], o.motion, &ra, &dec)) {
        motionFailed(interp, "the target");
        return TCL_ERROR;
    }
    COORD target;
    coordSetRaDec(&target, ra, dec, now.stRads);

    const DictKeys keys(rowKeyNames, keyCount + 1);
    SunTrack sun;
    WorkMeter meter(interp, rowsPerCheck);
    Tcl_Obj* table = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(table);
    for (double ahead = start; ahead <= last; ahead = ahead + step) {
        if (!meter.advance(1)) {
            Tcl_DecrRefCount(table);
            return TCL_ERROR;
        }
        tolvarInternal::PredictionStep s;
        tolvarInternal::computeStepAt(site.engine, site.sky, &target, now, ahead, &s);
        Tcl_ListObjAppendElement(nullptr, table,
                                 tableRow(keys, site, mask, at, ahead, s, target, sun));
    }
    Tcl_SetObjResult(interp, table);
    Tcl_DecrRefCount(table);
    return TCL_OK;
}

// --- tolvar::sun --------------------------------------------------------------------

int sunCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const options[] = {"-at", "-site", nullptr};
    NightOptions o;
    auto handle = [&](int index, Tcl_Obj* value) {
        if (index == 0)
            return o.haveAt = getInstant(interp, "-at", value, &o.at);
        return o.site.readSite(interp, value);
    };
    if (!parseOptions(interp, objc, objv, 1, options, handle))
        return TCL_ERROR;
    const long long at = instantOrNow(o.haveAt, o.at);
    const SunAt sun = sunAt(o.site.plan(), at);
    Tcl_Obj* dict = Tcl_NewDictObj();
    put(dict, "ra", Tcl_NewDoubleObj(sun.raHours));
    put(dict, "dec", Tcl_NewDoubleObj(sun.decDegrees));
    put(dict, "alt", Tcl_NewDoubleObj(sun.altitude));
    put(dict, "az", Tcl_NewDoubleObj(sun.azimuth));
    Tcl_SetObjResult(interp, dict);
    return TCL_OK;
}

}  // namespace

void registerNightCommands(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, "::tolvar::night", nightCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::events", eventsCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::table", tableCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::sun", sunCommand, nullptr, nullptr);
}

}  // namespace planTcl
