// tolvar.cpp -- the observing prediction command "tolvar start end step ra dec", its
// working state, and the circle constants that every module of the library reads.
//
// For one target and a span of look-ahead times (hours from now) the command returns one
// fixed-format line per step: look-ahead, UT, LST and hour angle, the target's airmass,
// zenith distance and azimuth, a mark for an airmass of 2.15 or more, the V-band sky
// brightness at the target (dark sky plus scattered moonlight), the Moon's elevation and
// its illuminated fraction. The clock is read anew at every step, so "now" is the moment
// the step is computed.
//
// State: the circle constants (written once, at load); the command's working values,
// target record and text buffers, process-wide and zero at load, which keep the values of
// the last step of the last call. Every call runs under commandMutex, so calls from
// interpreters on different threads take turns and a table never mixes two calls. The
// engine's site is set under commandMutex too, by the command and, for the planning
// commands, by predictionSite, and only when it is not the observatory already.
// Reading an argument keeps no state.

#include <ctype.h>
#include <float.h>
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string_view>

#include "angleUnits.h"
#include "bmoon.h"
#include "coord.h"
#include "hmsutils.h"
#include "hmsutilsInternal.h"
#include "moon.h"
#include "otime.h"
#include "radians.h"
#include "tolvar.h"
#include "tolvarInternal.h"

// The circle constants: the doubles nearest to 2 pi, pi and pi/2, and the ratio of
// sidereal to mean solar time.
extern "C" {
extern TOLVAR_API const RADIANS twoPi = 6.283185307179586;
extern TOLVAR_API const RADIANS pi = 3.141592653589793;
extern TOLVAR_API const RADIANS piOverTwo = 1.5707963267948966;
extern TOLVAR_API const double meanSiderealRate = 1.00273790935;
}

// taskLock -- bracket for a record copy; the library runs on one thread per call.
//
// Given: nothing.  Returns: nothing.  Changes: nothing.
extern "C" TOLVAR_API void taskLock(void) {}

// taskUnlock -- the matching end of taskLock; does nothing.
//
// Given: nothing.  Returns: nothing.  Changes: nothing.
extern "C" TOLVAR_API void taskUnlock(void) {}

using namespace tolvarInternal;

namespace {

// --- The fixed numbers of the prediction -------------------------------------------

const double siteLongitude = 111.5960278;  // degrees west of Greenwich
const double siteLatitude = 31.9566389;    // degrees north
const double extinction = 0.132;           // V magnitudes per airmass
const double darkSkyZenith = 54.0079;      // nanolamberts: 22.0 V mag per square arcsec
// Surface brightness B in nanolamberts against V magnitudes per square arc second,
// B = 34.08 exp(20.7233 - 0.92104 V), the relation the sky model rests on; 24.2520107 is
// 20.7233 + ln 34.08.
const double magnitudeZeroPoint = 24.2520107;
const double magnitudeScale = 0.92104;
const double markAirmass = 2.15;       // lines at or above this airmass are marked "yes"
const double moonCountsAbove = -6;     // degrees: a lower Moon adds no light
const double degreesPerHalfTurn = 180;
const double degreesToZenith = 90;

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

// formatFixed works exactly in integers up to this many decimals; beyond, and for
// values whose scaled magnitude passes 64 bits, printf itself writes the text.
const int exactPrecisionLimit = 9;
const uint64_t powersOfTen[exactPrecisionLimit + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// A number of formatFixed's own: a sign, the 20 digits of a 64-bit count and the point.
const size_t exactTextSize = 1 + 20 + 1;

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

pthread_mutex_t commandMutex = PTHREAD_MUTEX_INITIALIZER;

using angleUnits::degreesPerTurn;
using angleUnits::degreesToRadians;
using angleUnits::hoursPerTurn;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;

// isBlankText -- true when text holds nothing but white space (or nothing at all).
bool isBlankText(const char* text)
{
    for (; *text != '\0'; ++text)
        if (!isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// holdsDigit -- true when text holds a decimal digit.
bool holdsDigit(const char* text)
{
    for (; *text != '\0'; ++text)
        if (*text >= '0' && *text <= '9')
            return true;
    return false;
}

// siteIsObservatory -- whether the engine's site record holds what
// coordSysInit(siteLongitude, siteLatitude) leaves in it.
bool siteIsObservatory()
{
    return coordLongLat.flag == (COORD_HOURANGLE | COORD_POLAR) && coordLongLat.stime == 0 &&
           coordLongLat.a == degreesToRadians(siteLongitude) &&
           coordLongLat.b == degreesToRadians(siteLatitude);
}

// configureSite -- the engine's site set to the observatory; called with commandMutex
// held.
//
// Given:    nothing.
// Returns:  nothing.
// Changes:  the engine's site (coordSysInit), only when it is not the observatory
//           already: the planning commands read the site outside the lock, so it is
//           written once, and again only after a caller of coordSysInit has moved it.
void configureSite()
{
    if (!siteIsObservatory())
        coordSysInit(siteLongitude, siteLatitude);
}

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

// LineWriter -- the free part of a text buffer being filled from the front.
struct LineWriter {
    char* next;        // where the next character goes
    const char* last;  // the place of the terminating zero: nothing is written past it
};

// putAligned -- text of a known length right-aligned in a field, as "%*s" writes it.
//
// Given:    w  the writer; text, length  the characters; width  the least field width
//           (0: the text as it is).
// Returns:  nothing.
// Changes:  w's buffer and position, the text cut at the buffer's end and terminated.
void putAligned(LineWriter& w, const char* text, size_t length, size_t width)
{
    for (size_t pad = length; pad < width && w.next < w.last; ++pad)
        *w.next++ = ' ';
    for (size_t i = 0; i < length && w.next < w.last; ++i)
        *w.next++ = text[i];
    *w.next = '\0';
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

// scaledMagnitude -- |value| x 10^precision rounded to a whole number exactly, as printf
// rounds the value's exact binary expansion: to nearest, an exact half to even.
//
// Given:    value  a double; precision  0 to exactPrecisionLimit.
// Returns:  true with the count in *pScaled; false for an infinity, a not-a-number, or
//           a count of 2^64 or more, which it leaves to printf.
// Changes:  *pScaled on true only.
bool scaledMagnitude(double value, int precision, uint64_t* pScaled)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = static_cast<int>(bits >> 52) & 0x7ff;
    uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
    if (biasedExponent == 0x7ff)
        return false;
    // |value| = significand x 2^exponent, the significand below 2^53.
    int exponent = -1074;
    if (biasedExponent != 0) {
        significand |= uint64_t{1} << 52;
        exponent = biasedExponent - 1075;
    }
    // Below 2^53 x 10^9 < 2^83: the product is exact.
    const unsigned __int128 product =
        static_cast<unsigned __int128>(significand) * powersOfTen[precision];
    if (exponent >= 0) {
        if (exponent >= 64 || (product >> (64 - exponent)) != 0)
            return false;
        *pScaled = static_cast<uint64_t>(product << exponent);
        return true;
    }
    const int shift = -exponent;
    if (shift >= 128) {  // the product is far below half a unit
        *pScaled = 0;
        return true;
    }
    const unsigned __int128 whole = product >> shift;
    const unsigned __int128 rest = product - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (whole >= UINT64_MAX)
        return false;
    const bool up = rest > half || (rest == half && (whole & 1) != 0);
    *pScaled = static_cast<uint64_t>(whole) + (up ? 1 : 0);
    return true;
}

// runCommand -- the command's work, with commandMutex held.
//
// Given/Returns/Changes: as tolvar below.
int runCommand(Tcl_Interp* interp, int argc, const char* argv[])
{
    if (argc != 6) {
        Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0],
                         " start end step ra dec\"", static_cast<char*>(NULL));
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

// computeStep -- one step of the prediction for a target record and a clock reading.
//
// Given:    pTarget  the target, as coordSetRaDec left it or as the previous step left
//           it; now  the clock reading of "now"; lookAhead  hours from now. The site
//           must be configured.
// Returned: *pStep  every value of the step's line and what they rest on.
// Returns:  nothing.
// Changes:  *pTarget is brought back to right ascension, given the step's sidereal
//           time and left converted (hour-angle or horizon frame); a caller that wants
//           the command's bits passes the same record from step to step.
void computeStep(COORD* pTarget, const ClockReading& now, double lookAhead,
                 PredictionStep* pStep)
{
    PredictionStep& s = *pStep;
    s.utime = radiansToHours(now.utRads) + lookAhead;
    s.stime = radiansToHours(now.stRads) + meanSiderealRate * lookAhead;
    s.mjd = now.mjd + lookAhead / hoursPerTurn;
    s.utime = foldHours(s.utime);
    s.stime = foldHours(s.stime);

    // The last step left the target in another frame; a new sidereal time may only be
    // attached in right ascension.
    if ((pTarget->flag & (COORD_FRAME_MASK | COORD_POLAR)) != (COORD_RIGHTA | COORD_POLAR))
        coordConv(pTarget, COORD_RIGHTA | COORD_POLAR);
    coordSetTime(pTarget, hoursToRadians(s.stime));
    s.ha = radiansToHours(coordHa(pTarget));
    s.airmass = coordAirmass(pTarget);
    s.zenDist = degreesToZenith - radiansToDegrees(coordAlt(pTarget));
    s.azimuth = radiansToDegrees(coordAz(pTarget));

    moonTopoCoord(s.mjd, coordTime(pTarget), &s.moon);
    s.moonTopocentric = s.moon;
    s.skyLevel = bmoonSky(darkSkyZenith, extinction, s.zenDist);
    s.moonElev = radiansToDegrees(coordAlt(&s.moon));

    // The fraction is shown at every step, the Moon up or down.
    s.alpha = radiansToDegrees(moonPhase(s.mjd));
    s.moonPhasePrcnt = 1 - fabs(s.alpha / degreesPerHalfTurn);
    s.moonLevel = moonlightLevel(pTarget, &s.moon, s.alpha, s.moonElev, s.zenDist);
    s.skyBright = skyMagnitude(s.skyLevel, s.moonLevel);
}

// predictionSite -- configure the engine's site as the command does, under the
// command's lock, so that planning commands on any thread may call it.
//
// Given:    nothing.  Returns: nothing.  Changes: the engine's site (coordLongLat), if it
//           is not the observatory already.
void predictionSite()
{
    pthread_mutex_lock(&commandMutex);
    configureSite();
    pthread_mutex_unlock(&commandMutex);
}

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
bool checkSpan(Tcl_Interp* interp, const char* const texts[], double start, double end,
               double step)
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

// readArgument -- one argument of the command, checked.
//
// Given:    text    the argument as typed.
// Returns:  ok, with the value in *pValue; malformed when text holds no number (empty,
//           blanks, a lone sign, a word such as "inf" or "nan") or more than white space
//           after the fields that hmsvalue reads; notFinite for a field beyond single
//           precision (such as 1e39), whose value is infinite, or fields adding up to
//           not-a-number.
// Changes:  *pValue on ok only. Keeps nothing between calls: the planning commands read
//           their arguments on any thread, outside the command's lock.
ArgumentCheck readArgument(const char* text, double* pValue)
{
    const hmsutilsInternal::SexagesimalReading reading = hmsutilsInternal::readSexagesimal(text);
    const double value = reading.value;
    // hmsvalue reads blanks and a lone sign as 0 and leaves nothing over: a text it
    // read whole holds a number if it holds a digit.
    if (!isBlankText(reading.leftover) || (value == 0 && !holdsDigit(text)))
        return ArgumentCheck::malformed;
    if (!isfinite(value))
        return ArgumentCheck::notFinite;
    *pValue = value;
    return ArgumentCheck::ok;
}

// countLines -- the number of lines the step loop will make, by the same additions.
//
// Given:    start, end, step  hours; all finite, step > 0.
// Returns:  ok with the count in *pCount (0 when start > end); tooManyLines as soon as
//           the count would pass maxLines; stepTooSmall when adding step leaves a
//           look-ahead no greater than end where it is (the loop would never end).
// Changes:  *pCount on ok only.
SpanCheck countLines(double start, double end, double step, long* pCount)
{
    long count = 0;
    for (double lookAhead = start; lookAhead <= end; lookAhead = lookAhead + step) {
        if (count == maxLines)
            return SpanCheck::tooManyLines;
        ++count;
        if (lookAhead + step == lookAhead)
            return SpanCheck::stepTooSmall;
    }
    *pCount = count;
    return SpanCheck::ok;
}

// foldHours -- a UT or LST in hours brought into 0 to 24, both ends included.
//
// Given:    hours  any value.
// Returns:  what adding 24 while below 0, then subtracting 24 while above 24, gives: a
//           negative value ends in (0, 24] (a multiple of 24 at exactly 0), one above
//           24 in (0, 24] (a multiple of 24 at exactly 24); 0 to 24 and not-a-number
//           come back unchanged. In one step whatever the size: fmod is exact, and so
//           is each addition of the loops until the last one, which is the only one that
//           rounds and is made here too.
// Changes:  nothing.
double foldHours(double hours)
{
    if (hours < 0) {
        const double rest = fmod(hours, hoursPerTurn);  // in (-24, 0]
        return rest == 0 ? 0.0 : rest + hoursPerTurn;
    }
    if (hours > hoursPerTurn) {
        const double rest = fmod(hours, hoursPerTurn);  // in [0, 24)
        return rest == 0 ? hoursPerTurn : rest;
    }
    return hours;
}

// moonlightLevel -- the moonlight scattered towards the target, if the Moon counts.
//
// Given:    pTarget, pMoon  the target and the Moon at the same sidereal time; alpha
//           the Moon's phase angle, degrees; moonElev  its elevation, degrees; zenDist
//           the target's zenith distance, degrees.
// Returns:  nanolamberts: 0 with the Moon at or below -6 degrees, else the model's
//           moonlight, finite even for a target at the Moon's own place.
// Changes:  with the Moon up, both records are left as unit vectors in the hour-angle
//           frame.
double moonlightLevel(COORD* pTarget, COORD* pMoon, double alpha, double moonElev,
                      double zenDist)
{
    if (!(moonElev > moonCountsAbove))
        return 0;
    const int unitHourAngle = COORD_HOURANGLE | COORD_NORMALIZED;
    if ((pTarget->flag & (COORD_FRAME_MASK | COORD_NORMALIZED)) != unitHourAngle)
        coordConv(pTarget, unitHourAngle);
    if ((pMoon->flag & (COORD_FRAME_MASK | COORD_NORMALIZED)) != unitHourAngle)
        coordConv(pMoon, unitHourAngle);
    const double rho = radiansToDegrees(coordSeparation(pTarget, pMoon));
    const double moonZen = degreesToZenith - moonElev;
    return bmoonBright(alpha, rho, extinction, moonZen, zenDist);
}

// airmassMark -- the line's mark for a high airmass.
//
// Given:    value  an airmass.
// Returns:  "yes" at 2.15 or more (and for a value that is not a number), else "no ",
//           whose blank keeps both marks three characters wide.
// Changes:  nothing.
const char* airmassMark(double value)
{
    return value < markAirmass ? "no " : "yes";
}

// skyMagnitude -- a sky brightness in nanolamberts as V magnitudes per square arcsec.
//
// Given:    skyLevel  dark sky, nanolamberts (> 0); moonLevel  moonlight (>= 0).
// Returns:  (24.2520107 - ln(skyLevel + moonLevel)) / 0.92104.
// Changes:  nothing.
double skyMagnitude(double skyLevel, double moonLevel)
{
    return (magnitudeZeroPoint - log(skyLevel + moonLevel)) / magnitudeScale;
}

// darkSkyLevel -- the moonless sky at a zenith distance, as a step takes it.
//
// Given:    zenDist  degrees.
// Returns:  nanolamberts: bmoonSky with the command's zenith level and extinction.
// Changes:  nothing.
double darkSkyLevel(double zenDist)
{
    return bmoonSky(darkSkyZenith, extinction, zenDist);
}

// moonlightAtSeparation -- moonlightLevel for a separation already known, for callers
// that hold directions as plain vectors.
//
// Given:    alpha  the Moon's phase angle, degrees; rho  the target's angle from the
//           Moon, degrees; moonElev  the Moon's elevation, degrees; zenDist  the
//           target's zenith distance, degrees.
// Returns:  nanolamberts: 0 with the Moon at or below -6 degrees, else the model's
//           moonlight with the command's extinction.
// Changes:  nothing.
double moonlightAtSeparation(double alpha, double rho, double moonElev, double zenDist)
{
    if (!(moonElev > moonCountsAbove))
        return 0;
    return bmoonBright(alpha, rho, extinction, degreesToZenith - moonElev, zenDist);
}

// formatFixed -- a double as printf's "%W.Pf" writes it.
//
// Given:    out, size  the caller's buffer, size at least 1 (fixedTextSize holds any
//           double at the precisions of the line); value  any double; width  the least
//           field width; precision  digits after the point, 0 to 17.
// Returns:  the length of the text in out: the value in fixed notation rounded to
//           nearest (an exact half to even, as printf rounds in the default mode), "-"
//           for a negative value or negative zero, "inf" or "nan" with their sign,
//           right-aligned in width.
// Changes:  out, zero-terminated; the text is cut at size - 1 characters.
size_t formatFixed(char* out, size_t size, double value, int width, int precision)
{
    uint64_t scaled;
    if (width < 0 || precision < 0 || precision > exactPrecisionLimit ||
        !scaledMagnitude(value, precision, &scaled)) {
        const int length = snprintf(out, size, "%*.*f", width, precision, value);
        return length < 0 ? 0 : std::min(static_cast<size_t>(length), size - 1);
    }
    // The digits from the last one back: the decimals, the point, at least one whole
    // digit, the sign.
    char text[exactTextSize];
    char* const end = text + sizeof text;
    char* first = end;
    for (int place = 0; place < precision; ++place) {
        *--first = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    }
    if (precision > 0)
        *--first = '.';
    do {
        *--first = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    } while (scaled != 0);
    if (signbit(value))
        *--first = '-';
    LineWriter w = {out, out + size - 1};
    putAligned(w, first, static_cast<size_t>(end - first), static_cast<size_t>(width));
    return static_cast<size_t>(w.next - out);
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
    coordSetRaDec(&appPos, hoursToRadians(raHours), degreesToRadians(decDegrees),
                  getSTrads());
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
