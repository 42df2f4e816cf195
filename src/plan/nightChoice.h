// nightChoice.h -- which night a question about "a night" means: the night of a local
// date, the night whose window holds an instant, or tonight, at the fixed site or at any
// site; and the sentence that says why there is none. Every face of the library (the Tcl
// commands' -at and -date, the Python package's at= and date=) chooses its night here.
//
// Planning layer: uses the engine's calendar and the site's windows (planSite.h), never
// Tcl. Internal to the library; not installed. State: none.
#ifndef TOLVAR_NIGHTCHOICE_H
#define TOLVAR_NIGHTCHOICE_H

#include <string>

#include "site.h"

namespace nightChoice {

// A local calendar date, the evening's.
struct LocalDate {
    int year = 0, month = 0, day = 0;
};

// A night's window at a site: the local noon that opens it, seconds since 1970 UTC, the
// offset of the site's civil time that day, seconds east of UTC, and the evening's local
// date.
struct NightWindow {
    long long start = 0;
    int utcOffset = 0;
    LocalDate date;
};

// Why no night was chosen.
enum class Problem {
    none,
    conflict,    // an instant and a date both given
    clock,       // the instant (the clock's, with neither) outside the years served
    siteDate,    // the site cannot give the date's civil time
    siteInstant  // the site cannot give the instant's night
};

// readDate -- a local date as text, YYYY-MM-DD, a real date from 1900-01-01 to
// 2099-12-31. False, with nothing written, for anything else.
bool readDate(const char* text, LocalDate* pDate);

// windowOf -- the night of a date, or the one whose window holds an instant.
//
// Given:    site     the site (valid, as siteValidate holds it), or null for the fixed
//                    site (UTC - 7: an instant of the first hours of 1900 then gives the
//                    night of 1899-12-31).
//           haveAt, at      an instant, seconds since 1970 UTC (any value: checked here).
//           haveDate, date  a local date (checked here).
//           exactly one of haveAt and haveDate should be true; both is a conflict, and
//           neither is taken as the instant at.
// Returned: pWindow  the night's window, when Problem::none.
// Returns:  Problem::none, or why there is no night (pWindow untouched).
Problem windowOf(const TOLVAR_SITE* site, bool haveAt, long long at, bool haveDate,
                 const LocalDate& date, NightWindow* pWindow);

// tonight -- the night a question without an instant or a date means, at the instant
// now: the window that holds now, unless that night is over (now at or after its
// sunrise; a night without a sunrise is over at its window's end, so never within it),
// and then the night of the next local date, the window that opens at today's local
// noon (the same night when there is none after 2099 or the site cannot give it).
//
// Given:    site, now as for windowOf; sunriseOf  the sunrise of a window's night
//           (seconds since 1970 UTC, or NAN for none), called once, for the window
//           that holds now; data  passed to it.
// Returned: pWindow  the night's window, when Problem::none.
// Returns:  Problem::none, or why there is no night.
Problem tonight(const TOLVAR_SITE* site, long long now,
                double (*sunriseOf)(const TOLVAR_SITE* site, const NightWindow& window, void* data),
                void* data, NightWindow* pWindow);

// problemMessage -- the sentence for a problem: "options -at and -date exclude each
// other" and the like, the options named as the caller's words (at, date: "-at",
// "-date" for Tcl, "at", "date" for Python); date and instant are those of the call.
std::string problemMessage(Problem problem, const TOLVAR_SITE* site, const char* at,
                           const char* date, const LocalDate& day, long long instant);

}  // namespace nightChoice

#endif  // TOLVAR_NIGHTCHOICE_H
