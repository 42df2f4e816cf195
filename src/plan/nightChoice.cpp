// nightChoice.cpp -- which night a question means (nightChoice.h): a date's, an
// instant's, or tonight's, at the fixed site or at a site.
//
// State: none.

#include "nightChoice.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "calendar.h"
#include "night.h"
#include "nightSky.h"
#include "planSite.h"
#include "timeUnits.h"

namespace nightChoice {

namespace {

bool isDigits(const char* text, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

}  // namespace

bool readDate(const char* text, LocalDate* pDate)
{
    if (text == nullptr || strlen(text) != 10 || text[4] != '-' || text[7] != '-' ||
        !isDigits(text, 4) || !isDigits(text + 5, 2) || !isDigits(text + 8, 2))
        return false;
    const int year = atoi(text), month = atoi(text + 5), day = atoi(text + 8);
    long long start;
    if (!NightSky::windowStartOfDate(year, month, day, &start))
        return false;
    *pDate = {year, month, day};
    return true;
}

Problem windowOf(const TOLVAR_SITE* site, bool haveAt, long long at, bool haveDate,
                 const LocalDate& date, NightWindow* pWindow)
{
    if (haveAt && haveDate)
        return Problem::conflict;
    if (site == nullptr) {
        long long start;
        if (haveDate) {
            if (!NightSky::windowStartOfDate(date.year, date.month, date.day, &start))
                return Problem::clock;  // not reached: the caller read the date
        } else {
            if (at < NightSky::firstInstant || at >= NightSky::endInstant)
                return Problem::clock;
            start = NightSky::windowStartAt(at);
        }
        const int offset = NIGHT_LOCAL_UTC_OFFSET * static_cast<int>(timeUnits::secondsPerHour);
        long long year;
        int month, day;
        calendar::civilFromDays(timeUnits::floorDiv(start + offset, timeUnits::secondsPerDay),
                                &year, &month, &day);
        *pWindow = {start, offset, {static_cast<int>(year), month, day}};
        return Problem::none;
    }
    SiteWindow window;
    if (haveDate) {
        if (!siteWindowOfDate(*site, date.year, date.month, date.day, &window))
            return Problem::siteDate;
        *pWindow = {window.start, window.utcOffset, date};
        return Problem::none;
    }
    if (at < NightSky::firstInstant || at >= NightSky::endInstant)
        return Problem::clock;
    LocalDate day;
    if (!siteWindowAt(*site, at, &window, &day.year, &day.month, &day.day))
        return Problem::siteInstant;
    *pWindow = {window.start, window.utcOffset, day};
    return Problem::none;
}

Problem tonight(const TOLVAR_SITE* site, long long now,
                double (*sunriseOf)(const TOLVAR_SITE* site, const NightWindow& window, void* data),
                void* data, NightWindow* pWindow)
{
    // The clock's window, and past that night's sunrise (the morning before local noon)
    // the night of the next local date, which begins at today's noon.
    NightWindow window;
    const Problem problem = windowOf(site, true, now, false, LocalDate{}, &window);
    if (problem != Problem::none)
        return problem;
    *pWindow = window;
    const double sunrise = sunriseOf(site, window, data);
    if (!(isfinite(sunrise) && static_cast<double>(now) >= sunrise))
        return Problem::none;
    long long year;
    int month, day;
    calendar::civilFromDays(
        calendar::daysFromCivil(window.date.year, window.date.month, window.date.day) + 1, &year,
        &month, &day);
    const LocalDate next = {static_cast<int>(year), month, day};
    NightWindow following;
    // No night after the years served, or none the site can give: the night of the
    // instant stays.
    if (year > NIGHT_LAST_YEAR || windowOf(site, false, 0, true, next, &following) != Problem::none)
        return Problem::none;
    *pWindow = following;
    return Problem::none;
}

std::string problemMessage(Problem problem, const TOLVAR_SITE* site, const char* at,
                           const char* date, const LocalDate& day, long long instant)
{
    char text[SITE_NAME_SIZE + SITE_ZONE_SIZE + 256];
    switch (problem) {
    case Problem::none:
        return "";
    case Problem::conflict:
        snprintf(text, sizeof text, "options %s and %s exclude each other", at, date);
        break;
    case Problem::clock:
        snprintf(text, sizeof text, "the clock is outside the years 1900 to 2099: give %s or %s",
                 at, date);
        break;
    case Problem::siteDate:
        snprintf(text, sizeof text,
                 "no night of %04d-%02d-%02d at site \"%s\": its civil time cannot be read "
                 "(zone \"%s\")",
                 day.year, day.month, day.day, site ? site->name : "", site ? site->zone : "");
        break;
    case Problem::siteInstant:
        snprintf(text, sizeof text,
                 "no night at site \"%s\" for the instant %ld: its night falls outside the "
                 "years 1900 to 2099, or its civil time cannot be read (zone \"%s\")",
                 site ? site->name : "", static_cast<long>(instant), site ? site->zone : "");
        break;
    }
    return text;
}

}  // namespace nightChoice
