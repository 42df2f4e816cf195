// options.cpp -- option parsing, value checks and dict building for the planning
// commands.
//
// State: none.

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "angleUnits.h"
#include "calendar.h"
#include "nightCache.h"
#include "nightChoice.h"
#include "nightSky.h"
#include "options.h"
#include "otimeInternal.h"
#include "planSite.h"
#include "timeUnits.h"
#include "tolvarInternal.h"

namespace planTcl {

namespace {

const double firstEpoch = 1000;
const double lastEpoch = 3000;

// A sexagesimal number already read: readArgument's value for the object's text, kept
// as its internal representation so that a target list passed again (another night,
// other constraints) is not read again. The text is always there beside it, so the
// type needs no string procedure, and Tcl drops it whenever the text changes.
void dupSexagesimal(Tcl_Obj* from, Tcl_Obj* to)
{
    to->internalRep.doubleValue = from->internalRep.doubleValue;
    to->typePtr = from->typePtr;
}

const Tcl_ObjType sexagesimalType = {"tolvar-sexagesimal", nullptr, dupSexagesimal, nullptr,
                                     nullptr};

void keepSexagesimal(Tcl_Obj* value, double number)
{
    if (value->typePtr != nullptr && value->typePtr->freeIntRepProc != nullptr)
        value->typePtr->freeIntRepProc(value);
    value->internalRep.doubleValue = number;
    value->typePtr = &sexagesimalType;
}

}  // namespace

bool failWith(Tcl_Interp* interp, Tcl_Obj* message, const char* kind, const char* detail,
              const char* more)
{
    Tcl_SetObjResult(interp, message);
    Tcl_SetErrorCode(interp, "TOLVAR", kind, detail, more, static_cast<char*>(nullptr));
    return false;
}

bool badValue(Tcl_Interp* interp, const char* what, Tcl_Obj* value, const char* expected)
{
    return failWith(interp,
                    Tcl_ObjPrintf("bad %s \"%s\": %s", what, Tcl_GetString(value), expected),
                    "VALUE", what);
}

bool parseOptions(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int first,
                  const char* const names[],
                  const std::function<bool(int index, Tcl_Obj* value)>& handle)
{
    for (int i = first; i < objc; i += 2) {
        int index;
        if (Tcl_GetIndexFromObj(interp, objv[i], names, "option", 0, &index) != TCL_OK)
            return false;
        if (i + 1 == objc) {
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("value for \"%s\" missing", names[index]));
            // Tcl's own code for an option without its value.
            Tcl_SetErrorCode(interp, "TCL", "ARGUMENT", "MISSING", static_cast<char*>(nullptr));
            return false;
        }
        if (!handle(index, objv[i + 1]))
            return false;
    }
    return true;
}

bool getIntInRange(Tcl_Obj* value, int low, int high, int* pValue)
{
    Tcl_WideInt wide;
    if (Tcl_GetWideIntFromObj(nullptr, value, &wide) != TCL_OK || wide < low || wide > high)
        return false;
    *pValue = static_cast<int>(wide);
    return true;
}

bool getInstant(Tcl_Interp* interp, const char* option, Tcl_Obj* value, long long* pSecs)
{
    Tcl_WideInt secs;
    if (Tcl_GetWideIntFromObj(nullptr, value, &secs) != TCL_OK || secs < firstInstant ||
        secs >= endInstant)
        return badValue(interp, option, value,
                        "expected integer seconds since 1970 UTC, in the years 1900 to 2099");
    *pSecs = secs;
    return true;
}

bool getDate(Tcl_Interp* interp, const char* option, Tcl_Obj* value, LocalDate* pDate)
{
    if (!nightChoice::readDate(Tcl_GetString(value), pDate))
        return badValue(interp, option, value,
                        "expected a date YYYY-MM-DD from 1900-01-01 to 2099-12-31");
    return true;
}

bool getDateWindow(Tcl_Interp* interp, const char* option, Tcl_Obj* value, long long* pWindowStart)
{
    LocalDate date;
    return getDate(interp, option, value, &date) &&
           NightSky::windowStartOfDate(date.year, date.month, date.day, pWindowStart);
}

// isJulianEpochText -- digits, then at most one point and more digits: "2016", "2016.5".
bool isJulianEpochText(const char* text)
{
    const size_t whole = strspn(text, "0123456789");
    if (whole == 0)
        return false;
    if (text[whole] == '\0')
        return true;
    return text[whole] == '.' && text[whole + 1] != '\0' &&
           strspn(text + whole + 1, "0123456789") == strlen(text + whole + 1);
}

bool getEpoch(Tcl_Interp* interp, const char* option, Tcl_Obj* value, double* pEpoch)
{
    const char* text = Tcl_GetString(value);
    if (strcmp(text, "date") == 0) {
        *pEpoch = NAN;
        return true;
    }
    if (text[0] == 'B')
        return badValue(interp, option, value,
                        "FK4 (Besselian) equinoxes are not supported: convert the coordinates "
                        "to ICRS (J2000) first");
    const char* expected = "expected date, J2000 or a Julian epoch such as J2016.0";
    // Plain decimals only: Tcl's own reading (no locale), after the form is checked,
    // so that exponents, hexadecimal and blanks are not taken for years.
    double epoch;
    if (text[0] != 'J' || !isJulianEpochText(text + 1) ||
        Tcl_GetDouble(nullptr, text + 1, &epoch) != TCL_OK ||
        !(epoch >= firstEpoch && epoch <= lastEpoch))
        return badValue(interp, option, value, expected);
    *pEpoch = epoch;
    return true;
}

bool getSexagesimal(Tcl_Interp* interp, const char* what, Tcl_Obj* value, double* pValue)
{
    if (value->typePtr == &sexagesimalType) {
        *pValue = value->internalRep.doubleValue;
        return true;
    }
    const char* text = Tcl_GetString(value);
    switch (tolvarInternal::readArgument(text, pValue)) {
    case tolvarInternal::ArgumentCheck::ok:
        keepSexagesimal(value, *pValue);
        return true;
    case tolvarInternal::ArgumentCheck::malformed:
        return badValue(interp, what, value, "expected a sexagesimal number such as 12:30:45");
    case tolvarInternal::ArgumentCheck::notFinite:
        break;
    }
    return badValue(interp, what, value, "not a finite number");
}

bool getAngle(Tcl_Interp* interp, const char* what, Tcl_Obj* value, double low, double high,
              double* pDegrees)
{
    double degrees;
    if (!getSexagesimal(interp, what, value, &degrees))
        return false;
    if (!(degrees >= low && degrees <= high)) {
        char expected[96];
        snprintf(expected, sizeof expected, "must be between %g and %g degrees", low, high);
        return badValue(interp, what, value, expected);
    }
    *pDegrees = degrees;
    return true;
}

bool getNumber(Tcl_Interp* interp, const char* option, Tcl_Obj* value, double low, double high,
               double* pValue)
{
    double number;
    if (Tcl_GetDoubleFromObj(nullptr, value, &number) != TCL_OK || !(number >= low) ||
        !(number <= high)) {
        char expected[96];
        snprintf(expected, sizeof expected, "expected a number from %g to %g", low, high);
        return badValue(interp, option, value, expected);
    }
    *pValue = number;
    return true;
}

long long instantOrNow(bool haveAt, long long at)
{
    return haveAt ? at : clockSeconds();
}

namespace {

// The errors of choosing a night: -at and -date both given, and a clock (with neither)
// outside the years served. Each sets interp's result and -errorcode; returns false.
bool atAndDateConflict(Tcl_Interp* interp)
{
    return failWith(interp, Tcl_NewStringObj("options -at and -date exclude each other", -1),
                    "CONFLICT", "-at", "-date");
}

bool clockOutsideYears(Tcl_Interp* interp)
{
    return failWith(
        interp,
        Tcl_NewStringObj("the clock is outside the years 1900 to 2099: give -at or -date", -1),
        "CLOCK");
}

}  // namespace

bool chooseNight(Tcl_Interp* interp, bool haveAt, long long at, bool haveDate,
                 long long dateWindowStart, long long* pWindowStart)
{
    if (haveAt && haveDate)
        return atAndDateConflict(interp);
    if (haveDate) {
        *pWindowStart = dateWindowStart;
        return true;
    }
    const long long now = instantOrNow(haveAt, at);
    if (now < firstInstant || now >= endInstant)
        return clockOutsideYears(interp);
    *pWindowStart = NightSky::windowStartAt(now);
    return true;
}

namespace {

// windowOf -- chooseSiteNight's window for -at/-date, the window that holds the instant
// (-at or now) where neither is given: nightChoice::windowOf under Tcl's errors.
bool windowOf(Tcl_Interp* interp, const TOLVAR_SITE* site, bool haveAt, long long at, bool haveDate,
              const LocalDate& date, NightWindow* pWindow)
{
    const long long now = haveDate ? 0 : instantOrNow(haveAt, at);
    const nightChoice::Problem problem =
        nightChoice::windowOf(site, haveAt, now, haveDate, date, pWindow);
    switch (problem) {
    case nightChoice::Problem::none:
        return true;
    case nightChoice::Problem::conflict:
        return atAndDateConflict(interp);
    case nightChoice::Problem::clock:
        return clockOutsideYears(interp);
    case nightChoice::Problem::siteDate:
    case nightChoice::Problem::siteInstant:
        break;
    }
    return failWith(
        interp,
        Tcl_NewStringObj(
            nightChoice::problemMessage(problem, site, "-at", "-date", date, now).c_str(), -1),
        "SITE", "NIGHT", site->name);
}

}  // namespace

bool chooseSiteNight(Tcl_Interp* interp, const TOLVAR_SITE* site, bool haveAt, long long at,
                     bool haveDate, const LocalDate& date, NightWindow* pWindow)
{
    if (haveAt || haveDate)
        return windowOf(interp, site, haveAt, at, haveDate, date, pWindow);
    // Tonight: the clock read once, its window, and past that night's sunrise the next.
    const long long now = instantOrNow(false, 0);
    if (!windowOf(interp, site, true, now, false, date, pWindow))
        return false;
    auto sunriseOf = [](const TOLVAR_SITE* at, const NightWindow& window, void* data) {
        return cachedNight(static_cast<Tcl_Interp*>(data), at, window).night.sunrise;
    };
    nightChoice::tonight(site, now, sunriseOf, interp, pWindow);
    return true;
}

namespace {

// Whether the interpreter's time limit has passed, with Tcl's error when it has. Tcl
// itself reads the clock at every granularity-th of its checks, made once a command; the
// checks of a long command are milliseconds apart, so each of them reads it.
bool timeLimitPassed(Tcl_Interp* interp)
{
    if (!Tcl_LimitTypeEnabled(interp, TCL_LIMIT_TIME))
        return false;
    const int granularity = Tcl_LimitGetGranularity(interp, TCL_LIMIT_TIME);
    Tcl_LimitSetGranularity(interp, TCL_LIMIT_TIME, 1);
    const bool passed = Tcl_LimitCheck(interp) != TCL_OK;
    Tcl_LimitSetGranularity(interp, TCL_LIMIT_TIME, granularity);
    return passed;
}

}  // namespace

bool stopRequested(Tcl_Interp* interp)
{
    // A cancel from another thread is an asynchronous event, marked there and handled
    // here: only then does the interpreter know it is cancelled.
    if (Tcl_AsyncReady() && Tcl_AsyncInvoke(interp, TCL_OK) != TCL_OK)
        return true;
    return Tcl_Canceled(interp, TCL_LEAVE_ERR_MSG) != TCL_OK || timeLimitPassed(interp);
}

bool outOfMemory(Tcl_Interp* interp, const char* what)
{
    return failWith(interp, Tcl_ObjPrintf("not enough memory for %s", what), "MEMORY");
}

bool roomFor(Tcl_Interp* interp, double bytes, const char* what)
{
    if (!(bytes < static_cast<double>(SIZE_MAX)))
        return outOfMemory(interp, what);
    // Kept in a volatile, so that the compiler cannot leave out the allocation that
    // nothing reads.
    void* volatile trial = malloc(static_cast<size_t>(bytes));
    if (trial == nullptr)
        return outOfMemory(interp, what);
    free(trial);
    return true;
}

Tcl_Obj* instantObj(double secs)
{
    if (!isfinite(secs))
        return Tcl_NewObj();
    return Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(floor(secs + 0.5)));
}

Tcl_Obj* doubleOrEmpty(double value)
{
    return isfinite(value) ? Tcl_NewDoubleObj(value) : Tcl_NewObj();
}

void put(Tcl_Obj* dict, const char* key, Tcl_Obj* value)
{
    Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj(key, -1), value);
}

DictKeys::DictKeys(const char* const names[], int count)
{
    for (int k = 0; k < count; ++k) {
        keys.push_back(Tcl_NewStringObj(names[k], -1));
        Tcl_IncrRefCount(keys.back());
    }
}

DictKeys::~DictKeys()
{
    for (Tcl_Obj* key : keys)
        Tcl_DecrRefCount(key);
}

}  // namespace planTcl
