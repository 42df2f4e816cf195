// tolvar.cpp -- the observing prediction command "tolvar start end step ra dec" and its
// working state: the part of the module tolvar that faces Tcl. The per-step computation,
// the site and the circle constants are its Tcl-free part, prediction.cpp; the
// fixed-point text of its fields is fixedText.cpp.
//
// For one target and a span of look-ahead times (hours from now) the command returns one
// fixed-format line per step: look-ahead, UT, LST and hour angle, the target's airmass,
// zenith distance and azimuth, a mark for an airmass of 2.15 or more, the V-band sky
// brightness at the target (dark sky plus scattered moonlight), the Moon's elevation and
// its illuminated fraction. The clock is read anew at every step, so "now" is the moment
// the step is computed.
//
// State: the command's working values, target record and text buffers, process-wide and
// zero at load, which keep the values of the last step of the last call. Every call runs
// under commandMutex, so calls from interpreters on different threads take turns and a
// table never mixes two calls. The engine's site is set under commandMutex too, by the
// command alone, and only when it is not the observatory already: the planning commands
// take their site as a value and never touch it. Reading an argument keeps no state.

#include <ctype.h>
#include <float.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include <string_view>

#include "angleUnits.h"
#include "coord.h"
#include "hmsutils.h"
#include "hmsutilsInternal.h"
#include "otime.h"
#include "radians.h"
#include "tolvar.h"
#include "tolvarInternal.h"

using namespace tolvarInternal;

namespace {

// --- The fixed numbers of the command's text ---------------------------------------

// hmsprint counts whole hours in 32 bits; beyond this, xhm prints them itself.
const double hmsprintLimit = 2e9;

// One time text: a sign, up to DBL_MAX_10_EXP + 1 digits of hours, ":" and two digits.
const size_t timeTextSize = 1 + (DBL_MAX_10_EXP + 1) + 3 + 1;
// One line: four time texts and the other fields, which never take 64 characters.
const size_t datalineSize = 4 * timeTextSize + 64;

// The line is what "%6s %6s %6s %6s %8.4lf %6.2lf %6.2lf %s %6.1f  %2.0f  %4.2f" gives
// for look-ahead, UT, LST, HA, airmass, zenith distance, azimuth, mark, sky brightness,
// Moon elevation and fraction; formatLine writes the same characters field by field.
const int timeWidth = 6;

// The command's words after its name, as its messages call them.
const char* const argumentNames[] = {"start", "end", "step", "ra", "dec"};

// --- Working state of the command, kept from one call to the next -------------------

double hour;            // hours: the running look-ahead
double lastHour;        // hours: the last look-ahead of the span
double stepSize;        // hours
double ra;              // hours: the target's right ascension
double dec;             // degrees: the target's declination
double utime;           // hours, 0 to 24: UT of the step
double stime;           // hours, 0 to 24: LST of the step
double ha;              // hours: the target's hour angle
double airmass;         // the target's airmass, 1 to 99.9
double zenDist;         // degrees: the target's zenith distance
double azimuth;         // degrees, from north through east
double skyBright;       // V magnitudes per square arc second at the target
double moonLevel;       // nanolamberts of moonlight at the target
double moonElev;        // degrees: the Moon's topocentric elevation
double moonPhasePrcnt;  // the Moon's illuminated fraction, 0 to 1
COORD appPos;           // the target, rebuilt at every call

char dataline[datalineSize];  // the line being formatted
char buffer[timeTextSize];    // xhm's result

using angleUnits::degreesToRadians;
using angleUnits::hoursToRadians;

// xhm -- a time in hours as "[sign]H:MM", rounded to the nearest minute.
//
// Given:    arg  hours, finite, any size.
// Returns:  buffer, holding a blank or "-", the whole hours without leading zeros (as
//           many digits as they take), ":" and two digits of minutes.
// Changes:  buffer.
const char* xhm(double arg)
{
    if (fabs(arg) < hmsprintLimit)
        return hmsprint(arg, buffer, 2, ' ');
    // Too many hours for a 32-bit count: the minutes (and a carry of 60 of them into
    // the hour) still come from hmsprint, the hours are printed here in full.
    double wholeHours;
    const double fraction = modf(fabs(arg), &wholeHours);
    char minutes[timeTextSize];
    hmsprint(fraction, minutes, 2, 0);  // "0:MM", or "1:00" after a carry
    const double carry = minutes[0] == '1' ? 1 : 0;
    snprintf(buffer, sizeof buffer, "%c%.0f%s", arg < 0 ? '-' : ' ', wholeHours + carry,
             strchr(minutes, ':'));
    return buffer;
}

// computeData -- every per-step value of the working state.
//
// Given:    lookAhead  hours from now; appPos holds the target, the site is configured.
// Returns:  nothing.
// Changes:  utime, stime, ha, airmass, zenDist, azimuth, moonElev, moonPhasePrcnt,
//           moonLevel, skyBright; appPos is left converted (hour-angle or horizon frame).
void computeData(double lookAhead)
{
    // One reading each, in this order: a clock that moves between them moves the step.
    ClockReading now;
    now.utRads = getUTrads();
    now.stRads = getSTrads();
    now.mjd = getMJD();
    PredictionStep step;
    computeStep(&appPos, now, lookAhead, &step);
    utime = step.utime;
    stime = step.stime;
    ha = step.ha;
    airmass = step.airmass;
    zenDist = step.zenDist;
    azimuth = step.azimuth;
    moonElev = step.moonElev;
    moonPhasePrcnt = step.moonPhasePrcnt;
    moonLevel = step.moonLevel;
    skyBright = step.skyBright;
}

// putText -- text as it is (the separators and the mark, whose lengths are known where
// they are written).
void putText(LineWriter& w, std::string_view text)
{
    putAligned(w, text.data(), text.size(), 0);
}

// putTime -- one "%6s" field of xhm's text for a time in hours, and a blank after it.
void putTime(LineWriter& w, double hours)
{
    const char* text = xhm(hours);
    putAligned(w, text, strlen(text), timeWidth);
    putText(w, " ");
}

// putFixed -- one "%W.Pf" field of the line and the separator after it.
//
// Given:    w  the writer; value, width, precision  as formatFixed takes them;
//           separator  the text that follows the field.
// Returns:  nothing.
// Changes:  w's buffer and position.
void putFixed(LineWriter& w, double value, int width, int precision, std::string_view separator)
{
    const size_t room = static_cast<size_t>(w.last - w.next) + 1;
    w.next += formatFixed(w.next, room, value, width, precision);
    putText(w, separator);
}

// formatLine -- the line of the current step into dataline.
//
// Given:    the working state after computeData; hour  the step's look-ahead.
// Returns:  the length of the line (no newline).
// Changes:  buffer (xhm's), dataline.
size_t formatLine()
{
    // Each field is written in place where its length is known: formatting costs about
    // as much as the astronomy of a step, and copies and conversions through printf
    // would be most of it.
    LineWriter w = {dataline, dataline + sizeof dataline - 1};
    putTime(w, hour);
    putTime(w, utime);
    putTime(w, stime);
    putTime(w, ha);
    putFixed(w, airmass, 8, 4, " ");
    putFixed(w, zenDist, 6, 2, " ");
    putFixed(w, azimuth, 6, 2, " ");
    putText(w, airmassMark(airmass));
    putText(w, " ");
    putFixed(w, skyBright, 6, 1, "  ");
    putFixed(w, moonElev, 2, 0, "  ");
    putFixed(w, moonPhasePrcnt, 4, 2, "");
    return static_cast<size_t>(w.next - dataline);
}

// runCommand -- the command's work, with commandMutex held.
//
// Given/Returns/Changes: as tolvar below.
int runCommand(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 6) {
        Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0], " start end step ra dec\"",
                         static_cast<char*>(NULL));
        return TCL_ERROR;
    }
    double values[5];
    if (!checkArguments(interp, argv + 1, values))
        return TCL_ERROR;
    hour = values[0];
    lastHour = values[1];
    stepSize = values[2];
    ra = values[3];
    dec = values[4];
    configureSite();
    coordSetRaDec(&appPos, hoursToRadians(ra), degreesToRadians(dec), getSTrads());
    if (stepSize <= 0) {
        Tcl_AppendResult(interp, "Invalid step size", static_cast<char*>(NULL));
        return TCL_ERROR;
    }
    if (!checkSpan(interp, argv + 1, hour, lastHour, stepSize))
        return TCL_ERROR;
    // Each line goes straight onto the end of the result object, as Tcl_AppendResult
    // would put it there, without that routine's scanning of its arguments; the
    // object's string grows by doubling.
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    if (Tcl_IsShared(result)) {
        result = Tcl_DuplicateObj(result);
        Tcl_SetObjResult(interp, result);
    }
    while (hour <= lastHour) {
        computeData(hour);
        const size_t length = formatLine();
        dataline[length] = '\n';  // in place of the terminating zero
        Tcl_AppendToObj(result, dataline, static_cast<int>(length + 1));
        hour = hour + stepSize;
    }
    return TCL_OK;
}

}  // namespace

namespace tolvarInternal {

// checkArguments -- the five arguments of the command, all checked before any is used.
//
// Given:    interp; texts  start, end, step, ra and dec as typed.
// Returned: values  their values (hours or degrees), on success only.
// Returns:  true when every argument is a finite sexagesimal number; otherwise false,
//           with a message naming the first bad argument in interp's result.
// Changes:  interp's result on failure only.
bool checkArguments(Tcl_Interp* interp, const char* const texts[5], double values[5])
{
    double read[5];
    for (int i = 0; i < 5; ++i) {
        switch (readArgument(texts[i], &read[i])) {
        case ArgumentCheck::ok:
            continue;
        case ArgumentCheck::malformed:
            Tcl_AppendResult(interp, "bad ", argumentNames[i], " \"", texts[i],
                             "\": expected a sexagesimal number such as 12:30:45",
                             static_cast<char*>(NULL));
            return false;
        case ArgumentCheck::notFinite:
            Tcl_AppendResult(interp, "bad ", argumentNames[i], " \"", texts[i],
                             "\": not a finite number", static_cast<char*>(NULL));
            return false;
        }
    }
    for (int i = 0; i < 5; ++i)
        values[i] = read[i];
    return true;
}

// checkSpan -- whether a span of look-aheads makes a table of bearable length.
//
// Given:    interp; texts  start, end, step as typed (then ra, dec); start, end, step
//           their values, step > 0.
// Returns:  true when the loop will end within maxLines lines; otherwise false, with a
//           message quoting start, end and step in interp's result.
// Changes:  interp's result on failure only.
bool checkSpan(Tcl_Interp* interp, const char* const texts[], double start, double end, double step)
{
    long count;
    switch (countLines(start, end, step, &count)) {
    case SpanCheck::ok:
        return true;
    case SpanCheck::tooManyLines: {
        char limit[32];
        snprintf(limit, sizeof limit, "%ld", maxLines);
        Tcl_AppendResult(interp, "span too long: start \"", texts[0], "\", end \"", texts[1],
                         "\" and step \"", texts[2], "\" give more than ", limit, " lines",
                         static_cast<char*>(NULL));
        return false;
    }
    case SpanCheck::stepTooSmall:
        Tcl_AppendResult(interp, "step too small: step \"", texts[2],
                         "\" does not advance the look-ahead between start \"", texts[0],
                         "\" and end \"", texts[1], "\"", static_cast<char*>(NULL));
        return false;
    }
    return false;
}

// predictionTarget -- set the site and the target as a call of the command does, for
// predictionLine.
//
// Given:    raHours  right ascension, hours; decDegrees  declination, degrees.
// Returns:  nothing.
// Changes:  the site of the coordinate engine and the target record.
void predictionTarget(double raHours, double decDegrees)
{
    pthread_mutex_lock(&commandMutex);
    configureSite();
    coordSetRaDec(&appPos, hoursToRadians(raHours), degreesToRadians(decDegrees), getSTrads());
    pthread_mutex_unlock(&commandMutex);
}

// predictionLine -- one step of the command without the interpreter: the bare
// per-step computation and its formatting, for measuring what the command adds.
//
// Given:    lookAhead  hours from now; the target set by predictionTarget.
// Returns:  the step's line (no newline), in the command's static line buffer.
// Changes:  the working state and the target record, as one step of a call does.
const char* predictionLine(double lookAhead)
{
    pthread_mutex_lock(&commandMutex);
    hour = lookAhead;
    computeData(hour);
    formatLine();
    pthread_mutex_unlock(&commandMutex);
    return dataline;
}

}  // namespace tolvarInternal

// tolvar -- command procedure of "tolvar start end step ra dec".
//
// Given:    argv[1..5]  start, end, step (hours from now; end inclusive, step > 0), ra
//           (hours) and dec (degrees), each a sexagesimal number such as 12:30:45.
// Returns:  TCL_OK with one line per look-ahead from start to end, each ending in a
//           newline (none when start > end); TCL_ERROR with a message for a wrong number
//           of words, an argument that is not a finite number, a step of 0 or less, or
//           a span of more than 1000000 lines or that the step cannot advance, or when
//           interp's Tcl is older than 8.6.
// Changes:  the working state above and the site of the coordinate engine (set to the
//           observatory); a malformed argument changes nothing. The result is appended
//           to interp's result. The first call in a process that has not loaded the
//           package sets up the library's stubs table from interp.
extern "C" TOLVAR_API int tolvar(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    // A host may register this procedure itself and call it before anything else of
    // the library has seen an interpreter.
    if (!initTclStubs(interp))
        return TCL_ERROR;
    pthread_mutex_lock(&commandMutex);
    const int status = runCommand(interp, argc, argv);
    pthread_mutex_unlock(&commandMutex);
    return status;
}
