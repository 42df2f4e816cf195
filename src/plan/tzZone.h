// tzZone.h -- civil time zones from the system's time zone database, read without the C
// library's time zone state: a zone's TZif file (versions 1 to 4) from
// /usr/share/zoneinfo, and the POSIX TZ rule of its footer for the instants after its
// last transition (so future years follow the zone's current rule).
//
// Planning layer: uses the engine's calendar, libc and nothing else; never Tcl. Nothing
// here has state: a zone is read by value into a Zone the caller owns, which does not
// change afterwards, so threads may share one. No TZ variable, tzset or localtime is
// involved. Internal to the library; not installed.
//
// Zone names from outside are checked (isSafeName) before any file is opened, so that a
// name cannot choose a path outside the database. Zones that count leap seconds (the
// "right/" tree) are refused: instants here are POSIX seconds.
//
// References: RFC 8536, "The Time Zone Information Format (TZif)" (2019), and RFC 9636
//             (2024), which replaces it and adds version 4; IEEE Std 1003.1-2017, 8.3
//             (the TZ variable), with the version 3 extension of rule times from -167
//             to 167 hours.
#ifndef TOLVAR_TZZONE_H
#define TOLVAR_TZZONE_H

#include <stddef.h>

#include <vector>

namespace tzZone {

// Where the database is.
inline constexpr const char* databaseDirectory = "/usr/share/zoneinfo";
// The longest zone name read, in bytes (the longest in the database has 32).
inline constexpr int maxNameLength = 63;
// Room for an abbreviation and its terminating NUL; longer ones are cut.
inline constexpr int abbreviationSize = 16;
// The largest TZif file read, bytes (the largest in the database has a few kilobytes).
inline constexpr size_t maxFileSize = 1 << 20;

// Local time in one period of a zone.
struct LocalType {
    int utcOffset = 0;   // seconds east of UTC
    bool isDst = false;  // daylight (or other non-standard) time
    char abbreviation[abbreviationSize] = {};
};

// One transition date of a POSIX rule, with its time of day.
struct RuleDate {
    enum class Kind { julian, zeroBased, monthWeekDay };
    Kind kind = Kind::monthWeekDay;
    int day = 0;      // Jn: 1 to 365, never counting 29 February; n: 0 to 365, counting it
    int month = 0;    // Mm.w.d: month 1 to 12,
    int week = 0;     //   week 1 to 5 (5: the last),
    int weekday = 0;  //   day 0 (Sunday) to 6
    int time = 7200;  // seconds after local midnight, -167 h to 167 h; 2:00 by default
};

// A POSIX TZ rule: standard time, and daylight time between two dates each year (the
// start given in standard time, the end in daylight time).
struct Rule {
    LocalType standard;
    bool hasDst = false;
    LocalType daylight;
    RuleDate start, end;
};

// A zone: its transitions and local time types, and the rule after the last transition.
struct Zone {
    std::vector<long long> transitions;  // seconds since 1970 UTC, increasing
    std::vector<unsigned char> typeOf;   // index into types of each transition
    std::vector<LocalType> types;        // at least one; types[0] before the first
    bool hasRule = false;
    Rule rule;
};

// What reading a zone came to.
enum class Status {
    ok,
    unsafeName,   // not a name of the database (isSafeName)
    notFound,     // no such file, or not a regular file
    unreadable,   // the file could not be read
    malformed,    // not a TZif file of versions 1 to 4, or inconsistent
    leapSeconds,  // a zone that counts leap seconds
};

// isSafeName -- whether a text may name a zone of the database.
//
// Given:    name  a NUL-terminated text, or NULL.
// Returns:  true for 1 to maxNameLength characters of A-Z, a-z, 0-9, '_', '+', '-' and
//           '/', with no '/' first or last and no two in a row; so no "." or ".." part,
//           no absolute path and nothing that leaves the database directory.
bool isSafeName(const char* name);

// load -- a zone of the database by name.
//
// Given:    name   the zone's name, e.g. "Europe/Berlin" (checked by isSafeName first).
// Returned: *pZone the zone (untouched unless ok).
// Returns:  the status. Reads databaseDirectory/name, following the database's own
//           links; the file must be a regular file of at most maxFileSize bytes.
Status load(const char* name, Zone* pZone);

// parse -- a zone from the bytes of a TZif file.
//
// Given:    data, size  the file's bytes.
// Returned: *pZone      the zone (untouched unless ok).
// Returns:  ok, malformed or leapSeconds. Version 1 files use their 32-bit data;
//           later versions their 64-bit data and footer (an empty footer: the last
//           period lasts for ever).
Status parse(const unsigned char* data, size_t size, Zone* pZone);

// parseRule -- a POSIX TZ rule, e.g. "CET-1CEST,M3.5.0,M10.5.0/3".
//
// Given:    text  NUL-terminated; names plain (3 or more letters) or quoted in <>.
// Returned: *pRule the rule (untouched on failure). A daylight time without dates
//           takes the dates M3.2.0,M11.1.0.
// Returns:  true when the whole text is a rule.
bool parseRule(const char* text, Rule* pRule);

// ruleAt -- local time under a rule at an instant.
//
// Given:    rule; secs  seconds since 1970 UTC.
// Returns:  the standard or the daylight type in force at secs.
LocalType ruleAt(const Rule& rule, long long secs);

// localAt -- local time in a zone at an instant.
//
// Given:    zone  from load or parse; secs  seconds since 1970 UTC.
// Returns:  the type in force: types[0] before the first transition, the transition's
//           type up to the next, and after the last the rule (or the last type).
LocalType localAt(const Zone& zone, long long secs);

// standardOffsetAt -- the zone's standard offset at an instant, seconds east of UTC.
//
// Given:    zone; secs  seconds since 1970 UTC.
// Returns:  the offset of localAt when it is standard time; in daylight time, the
//           rule's standard offset after the last transition, else the offset of the
//           latest standard period begun at or before secs (the earliest after it when
//           there is none, and the daylight offset itself when the zone has no
//           standard time at all).
int standardOffsetAt(const Zone& zone, long long secs);

}  // namespace tzZone

#endif  // TOLVAR_TZZONE_H
