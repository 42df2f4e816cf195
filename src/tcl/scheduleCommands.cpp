// scheduleCommands.cpp -- ::tolvar::schedule: a list of blocks (dicts) in, a night's
// schedule of them out. Thin: the blocks and options read as the other planning
// commands read theirs (the target reader of targets.h for the places, the night and the
// site of options.h), one call of scheduleNightAtSite (schedule.h), dicts out.
//
// State: none of its own; each call reads the clock at most once, for its default night.

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <tcl.h>

#include "angleUnits.h"
#include "events.h"
#include "night.h"
#include "nightSky.h"
#include "observe.h"
#include "options.h"
#include "schedule.h"
#include "scheduleBlocks.h"
#include "siteCommands.h"
#include "targets.h"
#include "timeUnits.h"

namespace planTcl {

namespace {

const size_t maxBlocks = scheduleBlocks::maxBlocks;

const char* const darknessNames[] = {"astronomical", "nautical", "civil", nullptr};
const double darknessLevels[] = {NIGHT_ASTRONOMICAL_ALTITUDE, NIGHT_NAUTICAL_ALTITUDE,
                                 NIGHT_CIVIL_ALTITUDE};  // the Sun's altitude, degrees

const char* const methodNames[] = {"dispatch", "optimal", nullptr};
const int methods[] = {SCHEDULE_DISPATCH, SCHEDULE_OPTIMAL};

// The keys of a block, in the order of the error's list.
const char* const blockKeys[] = {
    "name",    "ra",  "dec",  "duration", "priority", "earliest", "latest",   "airmass", "altitude",
    "moonsep", "sky", "dark", "pmra",     "pmdec",    "pm_epoch", "parallax", "rv",      nullptr};
enum BlockKey {
    keyName,
    keyRa,
    keyDec,
    keyDuration,
    keyPriority,
    keyEarliest,
    keyLatest,
    keyAirmass,
    keyAltitude,
    keyMoonsep,
    keySky,
    keyDark,
    keyPmra,
    keyPmdec,
    keyPmEpoch,
    keyParallax,
    keyRv,
    keyCount
};

// What the options of a call ask for.
struct Settings {
    Settings()
    {
        observeConstraintsDefault(&constraints);
        scheduleOptionsDefault(&options);
    }
    bool haveAt = false;
    long long at = 0;
    bool haveDate = false;
    LocalDate date;
    double epoch = NAN;
    bool haveAirmass = false, haveAltitude = false;
    OBSERVE_CONSTRAINTS constraints;  // for blocks that lack their own
    SCHEDULE_OPTIONS options;
    Tcl_Obj* done = nullptr;
    Tcl_Obj* startValue = nullptr;  // -start and -end as given, for their errors
    Tcl_Obj* endValue = nullptr;
    SiteChoice site;
};

enum Option {
    optAirmass,
    optAltitude,
    optAt,
    optDark,
    optDate,
    optDone,
    optEnd,
    optEpoch,
    optHorizon,
    optMethod,
    optMoonsep,
    optResolution,
    optSite,
    optSky,
    optSlew,
    optStart,
    optStep
};

// readSlew -- -slew {DEGREES_PER_SECOND ?SETTLE_SECONDS?}.
bool readSlew(Tcl_Interp* interp, const char* name, Tcl_Obj* value, SCHEDULE_OPTIONS* o)
{
    int count = 0;
    Tcl_Obj** items = nullptr;
    double rate = 0, settle = 0;
    if (Tcl_ListObjGetElements(nullptr, value, &count, &items) != TCL_OK || count < 1 ||
        count > 2 || Tcl_GetDoubleFromObj(nullptr, items[0], &rate) != TCL_OK ||
        !(rate > 0 && rate <= 180) ||
        (count == 2 && (Tcl_GetDoubleFromObj(nullptr, items[1], &settle) != TCL_OK ||
                        !(settle >= 0 && settle <= 3600))))
        return badValue(interp, name, value,
                        "expected {degrees-per-second ?settle-seconds?}: a rate more than 0 and "
                        "at most 180, a settling time from 0 to 3600");
    o->slewRate = rate;
    o->settle = settle;
    return true;
}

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
        s->options.sunBelow = c.sunBelow;
        return true;
    }
    case optDate:
        return s->haveDate = getDate(interp, name, value, &s->date);
    case optDone: {
        int count;
        if (Tcl_ListObjLength(nullptr, value, &count) != TCL_OK)
            return badValue(interp, name, value, "expected a list of block names");
        s->done = value;
        return true;
    }
    case optEnd: {
        long long secs;
        if (!getInstant(interp, name, value, &secs))
            return false;
        s->options.end = static_cast<double>(secs);
        s->endValue = value;
        return true;
    }
    case optEpoch:
        return getEpoch(interp, name, value, &s->epoch);
    case optHorizon:
        return s->site.readHorizon(interp, value);
    case optMethod: {
        int index;
        if (Tcl_GetIndexFromObj(interp, value, methodNames, name, 0, &index) != TCL_OK)
            return false;
        s->options.method = methods[index];
        return true;
    }
    case optMoonsep:
        return getAngle(interp, name, value, 0, 180, &c.moonSeparation);
    case optResolution: {
        double minutes;
        if (!getNumber(interp, name, value, 0.5, 60, &minutes))
            return false;
        s->options.resolution = minutes * static_cast<double>(timeUnits::secondsPerMinute);
        return true;
    }
    case optSite:
        return s->site.readSite(interp, value);
    case optSky:
        return getNumber(interp, name, value, 0, 30, &c.sky);
    case optSlew:
        return readSlew(interp, name, value, &s->options);
    case optStart: {
        long long secs;
        if (!getInstant(interp, name, value, &secs))
            return false;
        s->options.start = static_cast<double>(secs);
        s->startValue = value;
        return true;
    }
    case optStep: {
        double minutes;
        if (!getNumber(interp, name, value, 0.1, 60, &minutes))
            return false;
        c.step = minutes * static_cast<double>(timeUnits::secondsPerMinute);
        return true;
    }
    }
    return false;
}

// blockError -- the error of block index: "block INDEX: MESSAGE", -errorcode
// {TOLVAR BLOCK INDEX ?KEY?}. Returns false.
bool blockError(Tcl_Interp* interp, size_t index, const char* key, Tcl_Obj* message)
{
    char number[32];
    snprintf(number, sizeof number, "%ld", static_cast<long>(index));
    Tcl_IncrRefCount(message);
    Tcl_Obj* text = Tcl_ObjPrintf("block %s: %s", number, Tcl_GetString(message));
    Tcl_DecrRefCount(message);
    return failWith(interp, text, "BLOCK", number, key);
}

// The error left by a reader, given again as block index's error about key.
bool rephrase(Tcl_Interp* interp, size_t index, const char* key)
{
    Tcl_Obj* message = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(message);
    Tcl_ResetResult(interp);
    blockError(interp, index, key, message);
    Tcl_DecrRefCount(message);
    return false;
}

// A block as read, before its place of date.
struct ReadBlock {
    std::string name;
    double raHours = 0, decDegrees = 0;
    TargetMotion motion;
    SCHEDULE_BLOCK block;
};

// readBlock -- one block's dict into *pBlock, its constraints from defaults where it has
// none of its own.
bool readBlock(Tcl_Interp* interp, size_t index, Tcl_Obj* dict, const OBSERVE_CONSTRAINTS& defaults,
               ReadBlock* pBlock)
{
    Tcl_Obj* values[keyCount] = {};
    Tcl_DictSearch search;
    Tcl_Obj *key, *value;
    int finished;
    if (Tcl_DictObjFirst(nullptr, dict, &search, &key, &value, &finished) != TCL_OK) {
        return blockError(interp, index, nullptr,
                          Tcl_ObjPrintf("expected a dict of name, ra, dec, duration, priority "
                                        "... but got \"%s\"",
                                        Tcl_GetString(dict)));
    }
    for (; !finished; Tcl_DictObjNext(&search, &key, &value, &finished)) {
        int k;
        if (Tcl_GetIndexFromObjStruct(nullptr, key, blockKeys, sizeof(char*), "key", TCL_EXACT,
                                      &k) != TCL_OK) {
            Tcl_DictObjDone(&search);
            std::string keys;
            for (int j = 0; blockKeys[j] != nullptr; ++j)
                keys += std::string(j == 0                        ? ""
                                    : blockKeys[j + 1] == nullptr ? ", or "
                                                                  : ", ") +
                        blockKeys[j];
            return blockError(
                interp, index, Tcl_GetString(key),
                Tcl_ObjPrintf("unknown key \"%s\": must be %s", Tcl_GetString(key), keys.c_str()));
        }
        values[k] = value;
    }
    Tcl_DictObjDone(&search);

    for (int k : {keyName, keyRa, keyDec, keyDuration})
        if (values[k] == nullptr)
            return blockError(interp, index, blockKeys[k],
                              Tcl_ObjPrintf("missing key \"%s\"", blockKeys[k]));
    ReadBlock& b = *pBlock;
    SCHEDULE_BLOCK& out = b.block;
    b.name = Tcl_GetString(values[keyName]);
    if (b.name.empty())
        return blockError(interp, index, "name",
                          Tcl_NewStringObj("the name is empty: a block needs a name", -1));
    if (!getRaDec(interp, values[keyRa], values[keyDec], &b.raHours, &b.decDegrees)) {
        // Which of the two it was: the last word of the reader's -errorcode.
        Tcl_Obj* options = Tcl_GetReturnOptions(interp, TCL_ERROR);
        Tcl_IncrRefCount(options);
        Tcl_Obj* code = nullptr;
        Tcl_Obj* last = nullptr;
        int words = 0;
        Tcl_DictObjGet(nullptr, options, Tcl_NewStringObj("-errorcode", -1), &code);
        if (code != nullptr && Tcl_ListObjLength(nullptr, code, &words) == TCL_OK && words > 0)
            Tcl_ListObjIndex(nullptr, code, words - 1, &last);
        const bool dec = last != nullptr && strcmp(Tcl_GetString(last), "dec") == 0;
        Tcl_DecrRefCount(options);
        return rephrase(interp, index, dec ? "dec" : "ra");
    }
    double minutes;
    if (Tcl_GetDoubleFromObj(nullptr, values[keyDuration], &minutes) != TCL_OK ||
        isnan(scheduleBlocks::durationSeconds(minutes)))
        return blockError(interp, index, "duration",
                          Tcl_ObjPrintf("bad duration \"%s\": expected minutes more than 0 (a "
                                        "second at least) and at most 1440",
                                        Tcl_GetString(values[keyDuration])));
    out.duration = scheduleBlocks::durationSeconds(minutes);  // whole seconds
    out.priority = 1;
    if (values[keyPriority] != nullptr &&
        (Tcl_GetDoubleFromObj(nullptr, values[keyPriority], &out.priority) != TCL_OK ||
         !(out.priority > 0 && out.priority <= scheduleBlocks::maxPriority)))
        return blockError(interp, index, "priority",
                          Tcl_ObjPrintf("bad priority \"%s\": expected a number more than 0 and "
                                        "at most 1000000",
                                        Tcl_GetString(values[keyPriority])));
    out.earliest = out.latest = NAN;
    for (int k : {keyEarliest, keyLatest}) {
        if (values[k] == nullptr)
            continue;
        long long secs;
        if (!getInstant(interp, blockKeys[k], values[k], &secs))
            return rephrase(interp, index, blockKeys[k]);
        (k == keyEarliest ? out.earliest : out.latest) = static_cast<double>(secs);
    }
    if (out.earliest > out.latest)
        return blockError(interp, index, "latest",
                          Tcl_NewStringObj("latest is before earliest", -1));

    out.constraints = defaults;
    OBSERVE_CONSTRAINTS& c = out.constraints;
    if (values[keyAirmass] != nullptr && values[keyAltitude] != nullptr)
        return blockError(interp, index, "airmass",
                          Tcl_NewStringObj("keys airmass and altitude exclude each other", -1));
    if (values[keyAirmass] != nullptr) {
        double airmass;
        if (!getNumber(interp, "airmass", values[keyAirmass], 1, 99, &airmass))
            return rephrase(interp, index, "airmass");
        c.altitude = eventsAltitudeOfAirmass(airmass);
    }
    if (values[keyAltitude] != nullptr &&
        !getAngle(interp, "altitude", values[keyAltitude], -90, 90, &c.altitude))
        return rephrase(interp, index, "altitude");
    if (values[keyMoonsep] != nullptr &&
        !getAngle(interp, "moonsep", values[keyMoonsep], 0, 180, &c.moonSeparation))
        return rephrase(interp, index, "moonsep");
    if (values[keySky] != nullptr && !getNumber(interp, "sky", values[keySky], 0, 30, &c.sky))
        return rephrase(interp, index, "sky");
    if (values[keyDark] != nullptr) {
        int d;
        if (Tcl_GetIndexFromObj(interp, values[keyDark], darknessNames, "dark", 0, &d) != TCL_OK)
            return rephrase(interp, index, "dark");
        c.sunBelow = darknessLevels[d];
    }

    // The motion fields, as a target list's element gives them after the declination.
    if (values[keyPmra] != nullptr || values[keyPmdec] != nullptr ||
        values[keyPmEpoch] != nullptr || values[keyParallax] != nullptr ||
        values[keyRv] != nullptr) {
        if (values[keyPmra] == nullptr || values[keyPmdec] == nullptr)
            return blockError(interp, index, values[keyPmra] == nullptr ? "pmra" : "pmdec",
                              Tcl_NewStringObj("a motion needs both pmra and pmdec", -1));
        Tcl_Obj* zero = Tcl_NewIntObj(0);
        Tcl_Obj* empty = Tcl_NewObj();
        Tcl_IncrRefCount(zero);
        Tcl_IncrRefCount(empty);
        Tcl_Obj* fields[5] = {
            values[keyPmra], values[keyPmdec], values[keyPmEpoch] ? values[keyPmEpoch] : empty,
            values[keyParallax] ? values[keyParallax] : zero, values[keyRv] ? values[keyRv] : zero};
        const int count = values[keyRv] ? 5 : values[keyParallax] ? 4 : values[keyPmEpoch] ? 3 : 2;
        const bool ok = getMotion(interp, count, fields, &b.motion);
        Tcl_DecrRefCount(zero);
        Tcl_DecrRefCount(empty);
        if (!ok)
            return rephrase(interp, index, "pmra");
    }
    out.done = 0;
    return true;
}

// Values for dicts.
Tcl_Obj* str(const char* text)
{
    return Tcl_NewStringObj(text, -1);
}

Tcl_Obj* pair(Tcl_Obj* a, Tcl_Obj* b)
{
    Tcl_Obj* items[2] = {a, b};
    return Tcl_NewListObj(2, items);
}

int scheduleCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    static const char* const names[] = {"-airmass", "-altitude",   "-at",    "-dark",    "-date",
                                        "-done",    "-end",        "-epoch", "-horizon", "-method",
                                        "-moonsep", "-resolution", "-site",  "-sky",     "-slew",
                                        "-start",   "-step",       nullptr};
    static const Option options[] = {optAirmass, optAltitude,   optAt,    optDark,    optDate,
                                     optDone,    optEnd,        optEpoch, optHorizon, optMethod,
                                     optMoonsep, optResolution, optSite,  optSky,     optSlew,
                                     optStart,   optStep};
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv,
                         "blocks ?-date yyyy-mm-dd | -at seconds? ?-site name|dict? "
                         "?-horizon {az alt ...}? ?-epoch epoch? ?-airmass x | -altitude "
                         "degrees? ?-moonsep degrees? ?-sky mag? ?-dark "
                         "astronomical|nautical|civil? ?-step minutes? ?-slew {degrees-per-second "
                         "?settle-seconds?}? ?-start seconds? ?-end seconds? ?-done names? "
                         "?-method dispatch|optimal? ?-resolution minutes?");
        return TCL_ERROR;
    }
    Settings s;
    auto handle = [&](int index, Tcl_Obj* value) {
        return readOption(interp, options[index], names[index], value, &s);
    };
    if (!parseOptions(interp, objc, objv, 2, names, handle))
        return TCL_ERROR;
    if (s.haveAirmass && s.haveAltitude) {
        failWith(interp, Tcl_NewStringObj("options -altitude and -airmass exclude each other", -1),
                 "CONFLICT", "-altitude", "-airmass");
        return TCL_ERROR;
    }
    if (s.options.start > s.options.end) {
        failWith(interp, Tcl_NewStringObj("-end is before -start", -1), "VALUE", "-end");
        return TCL_ERROR;
    }

    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[1], &count, &items) != TCL_OK) {
        failWith(
            interp,
            Tcl_ObjPrintf("bad blocks \"%s\": expected a list of dicts", Tcl_GetString(objv[1])),
            "BLOCK");
        return TCL_ERROR;
    }
    if (static_cast<size_t>(count) > maxBlocks) {
        failWith(interp,
                 Tcl_ObjPrintf("too many blocks: %ld, at most %ld", static_cast<long>(count),
                               static_cast<long>(maxBlocks)),
                 "LIMIT", "BLOCKS");
        return TCL_ERROR;
    }
    std::vector<ReadBlock> read(static_cast<size_t>(count));
    for (size_t i = 0; i < read.size(); ++i) {
        if (!readBlock(interp, i, items[i], s.constraints, &read[i]))
            return TCL_ERROR;
        for (size_t j = 0; j < i; ++j)
            if (read[j].name == read[i].name) {
                blockError(interp, i, "name",
                           Tcl_ObjPrintf("name \"%s\" is block %ld's too", read[i].name.c_str(),
                                         static_cast<long>(j)));
                return TCL_ERROR;
            }
        if (read[i].motion.given && isnan(s.epoch)) {
            char what[40];
            snprintf(what, sizeof what, "block %ld", static_cast<long>(i));
            motionNeedsEquinox(interp, what);
            return TCL_ERROR;
        }
    }
    if (s.done != nullptr) {
        int doneCount = 0;
        Tcl_Obj** done = nullptr;
        Tcl_ListObjGetElements(nullptr, s.done, &doneCount, &done);
        for (int d = 0; d < doneCount; ++d)
            for (ReadBlock& b : read)
                if (b.name == Tcl_GetString(done[d]))
                    b.block.done = 1;
    }

    NightWindow window;
    if (!chooseSiteNight(interp, s.site.explicitSite(), s.haveAt, s.at, s.haveDate, s.date,
                         &window))
        return TCL_ERROR;
    // The places of date, at the middle of the night's window.
    const MJD middle = scheduleBlocks::placeMjd(window.start);
    std::vector<SCHEDULE_BLOCK> blocks;
    for (size_t i = 0; i < read.size(); ++i) {
        ReadBlock& b = read[i];
        if (!scheduleBlocks::placeOfDate(s.epoch, middle, b.raHours, b.decDegrees, b.motion,
                                         &b.block.ra, &b.block.dec)) {
            char what[40];
            snprintf(what, sizeof what, "block %ld", static_cast<long>(i));
            motionFailed(interp, what);
            return TCL_ERROR;
        }
        b.block.name = b.name.c_str();
        blocks.push_back(b.block);
    }

    const NIGHT night = scheduleBlocks::nightOfWindow(window.start, window.date.year,
                                                      window.date.month, window.date.day);
    // A -start/-end range must meet the night's window (from its noon to the next); one
    // partly inside is cut to it.
    const bool startAfter = s.startValue != nullptr && s.options.start >= night.end;
    const bool endBefore = s.endValue != nullptr && s.options.end <= night.start;
    if (startAfter || endBefore) {
        const char* name = startAfter ? "-start" : "-end";
        Tcl_Obj* value = startAfter ? s.startValue : s.endValue;
        failWith(interp,
                 Tcl_ObjPrintf("bad %s \"%s\": the range from -start to -end must meet the "
                               "night's window, from %lld to %lld seconds since 1970 UTC",
                               name, Tcl_GetString(value), static_cast<long long>(night.start),
                               static_cast<long long>(night.end)),
                 "VALUE", name);
        return TCL_ERROR;
    }
    scheduleBlocks::Outcome outcome;
    const int placed = scheduleBlocks::run(s.site.explicitSite(), &night, blocks.data(),
                                           static_cast<int>(blocks.size()), &s.options, &outcome);
    const std::vector<SCHEDULE_OBSERVATION>& observations = outcome.observations;
    const std::vector<int>& reasons = outcome.reasons;
    const std::vector<SCHEDULE_INTERVAL>& idle = outcome.idle;
    const SCHEDULE_SUMMARY& summary = outcome.summary;
    if (placed == -2) {
        outOfMemory(interp, "the schedule");
        return TCL_ERROR;
    }
    if (placed < 0) {
        failWith(interp, Tcl_NewStringObj("the scheduler refused its arguments", -1), "REFUSED");
        return TCL_ERROR;
    }

    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (int k = 0; k < placed; ++k) {
        const SCHEDULE_OBSERVATION& o = observations[static_cast<size_t>(k)];
        Tcl_Obj* row = Tcl_NewDictObj();
        put(row, "name", Tcl_NewStringObj(read[static_cast<size_t>(o.block)].name.c_str(), -1));
        put(row, "start", instantObj(o.start));
        put(row, "end", instantObj(o.end));
        put(row, "airmass_start", doubleOrEmpty(o.airmassStart));
        put(row, "airmass_middle", doubleOrEmpty(o.airmassMiddle));
        put(row, "airmass_end", doubleOrEmpty(o.airmassEnd));
        put(row, "moon_separation", doubleOrEmpty(o.moonSeparation));
        put(row, "sky", doubleOrEmpty(o.sky));
        put(row, "slew", Tcl_NewDoubleObj(o.slew));
        // The block's priority and place of date (hours, degrees), for tolvar::chart's
        // -schedule.
        const SCHEDULE_BLOCK& block = blocks[static_cast<size_t>(o.block)];
        put(row, "priority", Tcl_NewDoubleObj(block.priority));
        put(row, "ra_of_date", Tcl_NewDoubleObj(angleUnits::radiansToHours(block.ra)));
        put(row, "dec_of_date", Tcl_NewDoubleObj(angleUnits::radiansToDegrees(block.dec)));
        Tcl_ListObjAppendElement(nullptr, list, row);
    }
    Tcl_Obj* idleList = Tcl_NewListObj(0, nullptr);
    for (int k = 0; k < summary.idleCount && k < static_cast<int>(idle.size()); ++k)
        Tcl_ListObjAppendElement(nullptr, idleList,
                                 pair(instantObj(idle[static_cast<size_t>(k)].start),
                                      instantObj(idle[static_cast<size_t>(k)].end)));
    Tcl_Obj* sum = Tcl_NewDictObj();
    put(sum, "method", str(methodNames[s.options.method == SCHEDULE_OPTIMAL ? 1 : 0]));
    put(sum, "placed", Tcl_NewIntObj(summary.placed));
    put(sum, "dark_time", Tcl_NewDoubleObj(summary.darkTime));
    put(sum, "observed", Tcl_NewDoubleObj(summary.observed));
    put(sum, "filled", Tcl_NewDoubleObj(summary.filled));
    put(sum, "weighted", Tcl_NewDoubleObj(summary.weighted));
    if (s.options.method == SCHEDULE_OPTIMAL) {
        put(sum, "bound", Tcl_NewDoubleObj(summary.bound));
        put(sum, "gap", Tcl_NewDoubleObj(summary.gap));
    }
    put(sum, "idle", idleList);
    Tcl_Obj* unscheduled = Tcl_NewListObj(0, nullptr);
    for (size_t i = 0; i < read.size(); ++i)
        if (reasons[i] != SCHEDULE_PLACED)
            Tcl_ListObjAppendElement(nullptr, unscheduled,
                                     pair(Tcl_NewStringObj(read[i].name.c_str(), -1),
                                          str(scheduleBlocks::reasonName(reasons[i]))));
    Tcl_Obj* result = Tcl_NewDictObj();
    put(result, "observations", list);
    put(result, "summary", sum);
    put(result, "unscheduled", unscheduled);
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

}  // namespace

void registerScheduleCommands(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, "::tolvar::schedule", scheduleCommand, nullptr, nullptr);
}

}  // namespace planTcl
