// options.h -- the pieces every planning command of the ::tolvar namespace shares:
// options in Tcl's manner, instants, dates, epochs, angles and target lists read with
// clear errors, dict building, and what a long command needs: checks for an
// interpreter that asks it to stop, and memory that may be refused.
//
// Internal to the library; not installed.
#ifndef TOLVAR_OPTIONS_H
#define TOLVAR_OPTIONS_H

#include <tcl.h>

#include <functional>
#include <string>
#include <vector>

#include "checkedBuffer.h"
#include "nightChoice.h"
#include "nightSky.h"
#include "otime.h"
#include "radians.h"
#include "targets.h"

namespace planTcl {

// 1900-01-01 00:00 and 2100-01-01 00:00 UTC: the years the planning layer serves, as
// seconds since 1970 UTC (nightSky.h).
inline constexpr long long firstInstant = NightSky::firstInstant;
inline constexpr long long endInstant = NightSky::endInstant;

// Whether an instant (seconds since 1970 UTC, may be fractional) lies in those years.
inline bool servedInstant(double secs)
{
    return NightSky::servedInstant(secs);
}

// Reads "-option value" pairs of objv[first..objc-1] in any order, option names matched
// with unique prefixes against names (a null-terminated table). For each pair calls
// handle(index, value), which reports its own error and returns false to stop. An
// unknown option gives Tcl's "bad option "-x": must be ...", an option without a
// value 'value for "-x" missing'.
bool parseOptions(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int first,
                  const char* const names[],
                  const std::function<bool(int index, Tcl_Obj* value)>& handle);

// The error codes of the planning commands, each a list that begins TOLVAR (tolvar(n),
// ERRORS): failWith sets interp's result to message and its -errorcode to
// {TOLVAR kind ?detail? ?more?} (a null detail or more ends the list there), and returns
// false.
bool failWith(Tcl_Interp* interp, Tcl_Obj* message, const char* kind, const char* detail = nullptr,
              const char* more = nullptr);

// Sets interp's result to "bad WHAT "TEXT": EXPECTED", its -errorcode to
// {TOLVAR VALUE WHAT}, and returns false.
bool badValue(Tcl_Interp* interp, const char* what, Tcl_Obj* value, const char* expected);

// An integer of any Tcl form from low to high, into *pValue; false (nothing written) for
// anything else. Read as a wide integer, since Tcl's int reading wraps values up to
// 2^32 - 1 in magnitude into the int range.
bool getIntInRange(Tcl_Obj* value, int low, int high, int* pValue);
// -at: integer seconds since 1970 UTC, from 1900-01-01 to 2099-12-31.
bool getInstant(Tcl_Interp* interp, const char* option, Tcl_Obj* value, long long* pSecs);
// -date: YYYY-MM-DD, a real date from 1900-01-01 to 2099-12-31; its night's window start.
bool getDateWindow(Tcl_Interp* interp, const char* option, Tcl_Obj* value, long long* pWindowStart);
// -epoch: "date" (no precession: *pEpoch is NAN), "J2000" or a Julian epoch "J2016.5",
// the equinox of the coordinates; a Besselian "B1950" is refused with a hint.
bool getEpoch(Tcl_Interp* interp, const char* option, Tcl_Obj* value, double* pEpoch);
// A sexagesimal number as the tolvar command reads its arguments (hours or degrees).
// The value is kept in the object's internal representation: the same object is read
// once, however many calls it is passed to.
bool getSexagesimal(Tcl_Interp* interp, const char* what, Tcl_Obj* value, double* pValue);
// An angle in degrees, sexagesimal as the tolvar command reads its arguments, from low to
// high.
bool getAngle(Tcl_Interp* interp, const char* what, Tcl_Obj* value, double low, double high,
              double* pDegrees);
// A plain decimal number (Tcl's double) that is finite, between low and high.
bool getNumber(Tcl_Interp* interp, const char* option, Tcl_Obj* value, double low, double high,
               double* pValue);

// The instant of a call: -at when given, else the clock, read once.
long long instantOrNow(bool haveAt, long long at);

// A local calendar date, as -date gives it.
using LocalDate = nightChoice::LocalDate;
// -date: as getDateWindow, but the date itself, whose window depends on the site.
bool getDate(Tcl_Interp* interp, const char* option, Tcl_Obj* value, LocalDate* pDate);

// The night's window start for -at/-date: -date when given, else the window that holds
// the instant (-at or now). Both together are an error.
bool chooseNight(Tcl_Interp* interp, bool haveAt, long long at, bool haveDate,
                 long long dateWindowStart, long long* pWindowStart);

// A night's window at the site a command works at: the local noon that opens it, seconds
// since 1970 UTC, the offset of the site's civil time that day, seconds east of UTC, and
// the evening's local date.
using NightWindow = nightChoice::NightWindow;

// chooseSiteNight -- the night for -at/-date, as chooseNight, at a site: with -date the
// window of that local date at the site, with -at the site's window that holds the
// instant. site null: the fixed site, whose window is chooseNight's (then an -at from the
// first hours of 1900 gives the night of 1899-12-31, as chooseNight does; a site refuses
// a night outside 1900 to 2099). With neither, tonight: the window that holds now, unless
// that night is over (now at or after its sunrise; a night without a sunrise is over at
// its window's end), and then the night of the next local date, the window that opens at
// today's local noon (the same night when there is none after 2099 or the site cannot
// give it). The clock is read once; the night's almanac is made (and kept, cachedNight)
// to find its sunrise.
bool chooseSiteNight(Tcl_Interp* interp, const TOLVAR_SITE* site, bool haveAt, long long at,
                     bool haveDate, const LocalDate& date, NightWindow* pWindow);

// Values for dicts: an instant rounded to the nearest second, or "" for NAN.
Tcl_Obj* instantObj(double secs);
// A double, or "" for a value that is not finite.
Tcl_Obj* doubleOrEmpty(double value);
void put(Tcl_Obj* dict, const char* key, Tcl_Obj* value);

// The keys of a family of dicts as shared objects, made once per call and used by every
// dict the call returns, so that a thousand rows do not hold a thousand copies of each.
class DictKeys {
public:
    DictKeys(const char* const names[], int count);
    ~DictKeys();
    DictKeys(const DictKeys&) = delete;
    DictKeys& operator=(const DictKeys&) = delete;
    Tcl_Obj* operator[](int index) const { return keys[static_cast<size_t>(index)]; }

private:
    std::vector<Tcl_Obj*> keys;
};

// Whether the interpreter asks the running command to stop: a script cancelled (interp
// cancel, or thread::cancel from another thread, which reaches this thread through
// Tcl's asynchronous handlers, run here) or its time limit passed (interp limit; a
// command limit cannot pass while one command runs). When it does, Tcl's own message
// ("eval canceled", "time limit exceeded" ...) is left in the result.
bool stopRequested(Tcl_Interp* interp);

// The checks of stopRequested, spread over a long computation that counts its work in
// units of its own: once every unitsPerCheck units, which the caller sizes to a few
// milliseconds of work (a check costs well under a microsecond).
class WorkMeter {
public:
    WorkMeter(Tcl_Interp* interp, double unitsPerCheck)
        : interp(interp), unitsPerCheck(unitsPerCheck), nextCheck(unitsPerCheck)
    {
    }
    // Counts units more done; false, with Tcl's message in the result, when the
    // interpreter asks the command to stop.
    bool advance(double units)
    {
        done += units;
        if (done < nextCheck)
            return true;
        nextCheck = done + unitsPerCheck;
        return !stopRequested(interp);
    }

private:
    Tcl_Interp* interp;
    double unitsPerCheck;
    double done = 0;
    double nextCheck;
};

// Sets interp's result to "not enough memory for WHAT", its -errorcode to
// {TOLVAR MEMORY}, and returns false.
bool outOfMemory(Tcl_Interp* interp, const char* what);
// Whether bytes of memory (a reckoning of the Tcl objects a command is about to make)
// can be had now: they are asked for, then given back. Tcl ends the process when an
// object's memory is refused, so a command that is to make many asks first, and fails
// with outOfMemory(what) instead. A true answer is good for as long as the rest of the
// process allocates nothing large meanwhile.
bool roomFor(Tcl_Interp* interp, double bytes, const char* what);

// Registers the commands of the night and its targets: ::tolvar::night, ::tolvar::events,
// ::tolvar::table, ::tolvar::sun.
void registerNightCommands(Tcl_Interp* interp);

}  // namespace planTcl

#endif  // TOLVAR_OPTIONS_H
