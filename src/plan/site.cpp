// site.cpp -- an observing site as a value (site.h): its defaults, its validation, its
// horizon mask, its place in the engine's terms and its civil time.
//
// Planning layer: uses the engine (angle units, the calendar), the tz reader of this
// layer (tzZone.h) and libc; never Tcl. No state: every routine works on its arguments,
// so any thread may call any of them.
#include "site.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "angleUnits.h"
#include "calendar.h"
#include "timeUnits.h"
#include "tzZone.h"

namespace {

using timeUnits::secondsPerDay;
using timeUnits::secondsPerHour;
using timeUnits::secondsPerMinute;

constexpr double degreesPerTurn = angleUnits::degreesPerTurn;
constexpr double largestLongitude = 180;
constexpr double largestLatitude = 90;
constexpr double largestAltitude = 90;
// Offsets come in quarter hours.
constexpr double stepsPerHour = 4;
// The mask's altitude where there is no mask: nothing is hidden.
constexpr double noMaskAltitude = -90;
// The years the civil time routines serve.
constexpr long long firstYear = 1;
constexpr long long lastYear = 9999;

// Whether a text ends within its array.
bool terminated(const char* text, size_t size)
{
    return memchr(text, '\0', size) != nullptr;
}

// A number as a message shows it: up to ten significant digits, no trailing zeros.
void formatNumber(double value, char* text, size_t size)
{
    snprintf(text, size, "%.10g", value);
}

// report -- fill a problem (when there is one to fill) and give -1.
STATUS report(SITE_PROBLEM* pProblem, SITE_FIELD field, int maskIndex, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
STATUS report(SITE_PROBLEM* pProblem, SITE_FIELD field, int maskIndex, const char* format, ...)
{
    if (pProblem != nullptr) {
        pProblem->field = field;
        pProblem->maskIndex = maskIndex;
        va_list args;
        va_start(args, format);
        vsnprintf(pProblem->message, sizeof pProblem->message, format, args);
        va_end(args);
    }
    return ERROR;
}

// checkRange -- -1 with "WHAT VALUE: expected LOW to HIGH UNITS" (or "WHAT: not a finite
// number") unless low <= value <= high; 0 otherwise.
STATUS checkRange(SITE_PROBLEM* pProblem, SITE_FIELD field, const char* what, double value,
                  double low, double high, const char* units)
{
    if (!isfinite(value))
        return report(pProblem, field, -1, "%s: not a finite number, expected %g to %g %s", what,
                      low, high, units);
    if (value < low || value > high) {
        char shown[32];
        formatNumber(value, shown, sizeof shown);
        return report(pProblem, field, -1, "%s %s: expected %g to %g %s", what, shown, low, high,
                      units);
    }
    return OK;
}

// Whether an offset in hours is one siteValidate accepts.
bool usableOffset(double hours)
{
    const double steps = hours * stepsPerHour;
    return isfinite(hours) && hours >= SITE_MIN_UTC_OFFSET && hours <= SITE_MAX_UTC_OFFSET &&
           steps == floor(steps);
}

// An offset in hours that usableOffset accepts, as whole seconds.
int offsetSeconds(double hours)
{
    return static_cast<int>(lround(hours * static_cast<double>(secondsPerHour)));
}

// checkOffset -- the utcOffset field.
STATUS checkOffset(const TOLVAR_SITE& site, SITE_PROBLEM* pProblem)
{
    const double hours = site.utcOffset;
    if (isnan(hours)) {
        if (site.zone[0] == '\0')
            return report(pProblem, SITE_FIELD_UTC_OFFSET, -1,
                          "UTC offset: none given and no zone to take it from");
        return OK;
    }
    if (checkRange(pProblem, SITE_FIELD_UTC_OFFSET, "UTC offset", hours, SITE_MIN_UTC_OFFSET,
                   SITE_MAX_UTC_OFFSET, "hours") != OK)
        return ERROR;
    if (!usableOffset(hours)) {
        char shown[32];
        formatNumber(hours, shown, sizeof shown);
        return report(pProblem, SITE_FIELD_UTC_OFFSET, -1,
                      "UTC offset %s: expected a whole number of quarter hours", shown);
    }
    return OK;
}

// Whether every byte of a text is printable ASCII, so that a message may show it.
bool printable(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p)
        if (*p < ' ' || *p > '~')
            return false;
    return true;
}

// checkZone -- the zone field: a safe name of a readable zone without leap seconds.
STATUS checkZone(const TOLVAR_SITE& site, SITE_PROBLEM* pProblem)
{
    if (!terminated(site.zone, sizeof site.zone))
        return report(pProblem, SITE_FIELD_ZONE, -1, "zone: longer than %d bytes",
                      SITE_ZONE_SIZE - 1);
    if (site.zone[0] == '\0')
        return OK;
    const char* name = site.zone;
    // The name as the message shows it: quoted, or left out when it holds bytes that
    // are not printable.
    char shown[SITE_ZONE_SIZE + 4] = "";
    if (printable(name))
        snprintf(shown, sizeof shown, " \"%s\"", name);
    tzZone::Zone zone;
    switch (tzZone::load(name, &zone)) {
    case tzZone::Status::ok:
        return OK;
    case tzZone::Status::unsafeName:
        return report(pProblem, SITE_FIELD_ZONE, -1,
                      "zone%s: not a time zone name (letters, digits, _ + - and /, "
                      "no / first, last or twice in a row)",
                      shown);
    case tzZone::Status::notFound:
        return report(pProblem, SITE_FIELD_ZONE, -1,
                      "zone \"%s\": not in the time zone database (%s)", name,
                      tzZone::databaseDirectory);
    case tzZone::Status::unreadable:
        return report(pProblem, SITE_FIELD_ZONE, -1,
                      "zone \"%s\": cannot be read from the time zone database", name);
    case tzZone::Status::malformed:
        return report(pProblem, SITE_FIELD_ZONE, -1, "zone \"%s\": not a time zone file", name);
    case tzZone::Status::leapSeconds:
        return report(pProblem, SITE_FIELD_ZONE, -1,
                      "zone \"%s\": counts leap seconds; name the zone without \"right/\"", name);
    }
    return report(pProblem, SITE_FIELD_ZONE, -1, "zone \"%s\": not usable", name);
}

// checkMask -- the mask: a count within the capacity, points in range, azimuths rising.
STATUS checkMask(const TOLVAR_SITE& site, SITE_PROBLEM* pProblem)
{
    if (site.maskCount < 0 || site.maskCount > SITE_MASK_CAPACITY)
        return report(pProblem, SITE_FIELD_MASK, -1, "mask: %d points, expected 0 to %d",
                      site.maskCount, SITE_MASK_CAPACITY);
    for (int i = 0; i < site.maskCount; ++i) {
        const SITE_MASK_POINT& point = site.mask[i];
        char shown[32];
        if (!isfinite(point.azimuth) || point.azimuth < 0 || point.azimuth >= degreesPerTurn) {
            formatNumber(point.azimuth, shown, sizeof shown);
            return report(pProblem, SITE_FIELD_MASK, i,
                          "mask point %d: azimuth %s, expected 0 to less than 360 degrees", i,
                          isfinite(point.azimuth) ? shown : "not a finite number");
        }
        if (!isfinite(point.altitude) || point.altitude < -largestAltitude ||
            point.altitude > largestAltitude) {
            formatNumber(point.altitude, shown, sizeof shown);
            return report(pProblem, SITE_FIELD_MASK, i,
                          "mask point %d: altitude %s, expected -90 to 90 degrees", i,
                          isfinite(point.altitude) ? shown : "not a finite number");
        }
        if (i > 0 && point.azimuth <= site.mask[i - 1].azimuth) {
            char previous[32];
            formatNumber(point.azimuth, shown, sizeof shown);
            formatNumber(site.mask[i - 1].azimuth, previous, sizeof previous);
            return report(pProblem, SITE_FIELD_MASK, i,
                          "mask point %d: azimuth %s, expected more than the previous "
                          "point's %s (points in increasing azimuth)",
                          i, shown, previous);
        }
    }
    return OK;
}

// Whether a mask is one checkMask accepts, without a message.
bool usableMask(const TOLVAR_SITE& site)
{
    return checkMask(site, nullptr) == OK;
}

// The instants of the years the civil time routines serve: [first, end).
constexpr long long firstInstant = calendar::daysFromCivil(firstYear, 1, 1) * secondsPerDay;
constexpr long long endInstant = calendar::daysFromCivil(lastYear + 1, 1, 1) * secondsPerDay;

// fixedAbbreviation -- "UTC", "UTC-7", "UTC+5:30" for an offset in seconds.
void fixedAbbreviation(int seconds, char* text, size_t size)
{
    if (seconds == 0) {
        snprintf(text, size, "UTC");
        return;
    }
    const char sign = seconds < 0 ? '-' : '+';
    const int magnitude = seconds < 0 ? -seconds : seconds;
    const int hours = magnitude / static_cast<int>(secondsPerHour);
    const int minutes =
        magnitude % static_cast<int>(secondsPerHour) / static_cast<int>(secondsPerMinute);
    if (minutes == 0)
        snprintf(text, size, "UTC%c%d", sign, hours);
    else
        snprintf(text, size, "UTC%c%d:%02d", sign, hours, minutes);
}

}  // namespace

extern "C" TOLVAR_API STATUS siteInit(TOLVAR_SITE* pSite)
{
    return siteGet(0, pSite);
}

extern "C" TOLVAR_API STATUS siteValidate(const TOLVAR_SITE* pSite, SITE_PROBLEM* pProblem)
{
    if (pProblem != nullptr) {
        pProblem->field = SITE_FIELD_NONE;
        pProblem->maskIndex = -1;
        pProblem->message[0] = '\0';
    }
    if (pSite == nullptr)
        return report(pProblem, SITE_FIELD_SITE, -1, "no site");
    const TOLVAR_SITE& site = *pSite;
    if (!terminated(site.name, sizeof site.name))
        return report(pProblem, SITE_FIELD_NAME, -1, "name: longer than %d bytes",
                      SITE_NAME_SIZE - 1);
    for (const char* p = site.name; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) < ' ' || *p == '\x7f')
            return report(pProblem, SITE_FIELD_NAME, -1, "name: holds a control character");
    if (checkRange(pProblem, SITE_FIELD_LONGITUDE, "longitude", site.longitude, -largestLongitude,
                   largestLongitude, "degrees (east positive)") != OK ||
        checkRange(pProblem, SITE_FIELD_LATITUDE, "latitude", site.latitude, -largestLatitude,
                   largestLatitude, "degrees") != OK ||
        checkRange(pProblem, SITE_FIELD_ELEVATION, "elevation", site.elevation, SITE_MIN_ELEVATION,
                   SITE_MAX_ELEVATION, "metres") != OK)
        return ERROR;
    // The zone's own length first: the offset's check reads whether there is one.
    if (!terminated(site.zone, sizeof site.zone))
        return checkZone(site, pProblem);
    if (checkOffset(site, pProblem) != OK || checkZone(site, pProblem) != OK)
        return ERROR;
    if (checkRange(pProblem, SITE_FIELD_EXTINCTION, "extinction", site.extinction, 0,
                   SITE_MAX_EXTINCTION, "magnitudes per airmass") != OK ||
        checkRange(pProblem, SITE_FIELD_DARK_SKY, "dark sky", site.darkSky, SITE_MIN_DARK_SKY,
                   SITE_MAX_DARK_SKY, "magnitudes per square arc second") != OK)
        return ERROR;
    return checkMask(site, pProblem);
}

extern "C" TOLVAR_API double siteMaskAltitude(const TOLVAR_SITE* pSite, double azimuth)
{
    if (pSite == nullptr || !isfinite(azimuth) || !usableMask(*pSite))
        return NAN;
    const int count = pSite->maskCount;
    const SITE_MASK_POINT* mask = pSite->mask;
    if (count == 0)
        return noMaskAltitude;
    if (count == 1)
        return mask[0].altitude;
    double a = fmod(azimuth, degreesPerTurn);
    if (a < 0)
        a += degreesPerTurn;
    if (a >= degreesPerTurn)  // a tiny negative azimuth rounds up to a whole turn
        a = 0;
    // The segment that holds a: between two points, or from the last across north to
    // the first.
    const SITE_MASK_POINT& last = mask[count - 1];
    if (a < mask[0].azimuth || a >= last.azimuth) {
        const double span = mask[0].azimuth + degreesPerTurn - last.azimuth;
        const double along =
            a >= last.azimuth ? a - last.azimuth : a + degreesPerTurn - last.azimuth;
        return last.altitude + (mask[0].altitude - last.altitude) * (along / span);
    }
    int i = 0;
    while (a >= mask[i + 1].azimuth)
        ++i;
    const SITE_MASK_POINT& from = mask[i];
    const SITE_MASK_POINT& to = mask[i + 1];
    return from.altitude +
           (to.altitude - from.altitude) * ((a - from.azimuth) / (to.azimuth - from.azimuth));
}

extern "C" TOLVAR_API STATUS siteEngineLongLat(const TOLVAR_SITE* pSite, RADIANS* pLongitude,
                                               RADIANS* pLatitude)
{
    if (pSite == nullptr || pLongitude == nullptr || pLatitude == nullptr ||
        !isfinite(pSite->longitude) || !isfinite(pSite->latitude) ||
        fabs(pSite->longitude) > largestLongitude || fabs(pSite->latitude) > largestLatitude)
        return ERROR;
    // The engine counts longitude positive west (coordSysInit).
    *pLongitude = angleUnits::degreesToRadians(-pSite->longitude);
    *pLatitude = angleUnits::degreesToRadians(pSite->latitude);
    return OK;
}

extern "C" TOLVAR_API STATUS siteUtcOffsetOfDate(const TOLVAR_SITE* pSite, int year, int month,
                                                 int day, int* pSeconds)
{
    if (pSite == nullptr || pSeconds == nullptr || year < firstYear || year > lastYear ||
        !calendar::isCivilDate(year, month, day))
        return ERROR;
    const double hours = pSite->utcOffset;
    if (!isnan(hours)) {
        if (!usableOffset(hours))
            return ERROR;
        *pSeconds = offsetSeconds(hours);
        return OK;
    }
    if (!terminated(pSite->zone, sizeof pSite->zone) || pSite->zone[0] == '\0')
        return ERROR;
    tzZone::Zone zone;
    if (tzZone::load(pSite->zone, &zone) != tzZone::Status::ok)
        return ERROR;
    // Local noon of the date: found from UTC noon, then again from the local noon of
    // the offset found, in case the offset at UTC noon differs.
    const long long noon =
        calendar::daysFromCivil(year, month, day) * secondsPerDay + secondsPerDay / 2;
    int offset = tzZone::standardOffsetAt(zone, noon);
    offset = tzZone::standardOffsetAt(zone, noon - offset);
    *pSeconds = offset;
    return OK;
}

extern "C" TOLVAR_API STATUS siteLocalTime(const TOLVAR_SITE* pSite, long long secs,
                                           SITE_LOCAL_TIME* pLocal)
{
    if (pSite == nullptr || pLocal == nullptr || secs < firstInstant || secs >= endInstant ||
        !terminated(pSite->zone, sizeof pSite->zone))
        return ERROR;
    SITE_LOCAL_TIME local;
    memset(&local, 0, sizeof local);
    if (pSite->zone[0] != '\0') {
        tzZone::Zone zone;
        if (tzZone::load(pSite->zone, &zone) != tzZone::Status::ok)
            return ERROR;
        const tzZone::LocalType type = tzZone::localAt(zone, secs);
        local.utcOffset = type.utcOffset;
        local.isDst = type.isDst ? 1 : 0;
        static_assert(sizeof local.abbreviation == sizeof type.abbreviation,
                      "the abbreviations have the same room");
        memcpy(local.abbreviation, type.abbreviation, sizeof local.abbreviation);
    } else {
        if (!usableOffset(pSite->utcOffset))
            return ERROR;
        local.utcOffset = offsetSeconds(pSite->utcOffset);
        fixedAbbreviation(local.utcOffset, local.abbreviation, sizeof local.abbreviation);
    }
    *pLocal = local;
    return OK;
}
