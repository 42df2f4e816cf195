/* night.h -- one night at the observatory: its window, the Sun's and the Moon's events
 * and how dark it gets.
 *
 * A night's window runs from local noon to the next local noon, local time being the
 * site's civil time (UTC - 7 hours all year at the fixed site). Instants are seconds
 * since 1970-01-01 UTC; an event that does not happen in the window is NAN (test with
 * isnan). The Sun's
 * events are for its centre, geometric and topocentric, at -0.8333 degree (sunset and
 * sunrise: 34 arcminutes of refraction and 16 of semi-diameter), -6, -12 and -18
 * degrees (civil, nautical and astronomical twilight); the Moon's for its topocentric
 * centre at -(0.5667 degree + its semi-diameter), from the library's lunar ephemeris.
 * nightAt and nightOfDate are for the library's fixed site (the default site of
 * site.h, whose nights run on UTC - 7); nightAtSite and nightOfDateAtSite take any site,
 * from pole to pole, and say besides why an event is missing (NIGHT_STATES). None of
 * them changes the engine's site (coordSysInit): they may run on any thread at once,
 * beside the command. This header compiles as C and as C++.
 */
#ifndef TOLVAR_NIGHT_H
#define TOLVAR_NIGHT_H

#include "UvxWorks.h"
#include "site.h"

TOLVAR_EXTERN_C_BEGIN

/* The fixed site's civil time, hours east of UTC. */
#define NIGHT_LOCAL_UTC_OFFSET (-7)

/* The Sun's altitudes, degrees, of the night's events and of the twilights between
 * them: sunset and sunrise (its centre, with 34 arcminutes of refraction and 16 of
 * semi-diameter), then the ends of civil, nautical and astronomical twilight. The
 * darkness levels of the observability search (observe.h) are the last three. */
#define NIGHT_SUNSET_ALTITUDE       (-0.8333)
#define NIGHT_CIVIL_ALTITUDE        (-6.0)
#define NIGHT_NAUTICAL_ALTITUDE     (-12.0)
#define NIGHT_ASTRONOMICAL_ALTITUDE (-18.0)

/* The years the planning serves: local dates and instants from 1900-01-01 to
 * 2099-12-31. */
#define NIGHT_FIRST_YEAR 1900
#define NIGHT_LAST_YEAR  2099

/* Every instant is seconds since 1970-01-01 UTC. */
typedef struct {
    long long start;             /* local noon that opens the window */
    long long end;               /* the next local noon, start + 86400 */
    int year, month, day;        /* the evening's local date */
    double sunset, sunrise;      /* the Sun's centre at -0.8333 degree, going down, going up */
    double civilDusk, civilDawn; /* -6 degrees */
    double nauticalDusk, nauticalDawn;         /* -12 degrees */
    double astronomicalDusk, astronomicalDawn; /* -18 degrees */
    double moonrise, moonset;                  /* the first of each in the window */
    double moonIllumination; /* the Moon's illuminated fraction at the window's middle */
    double darkHours;        /* hours with the Sun below -18 degrees and the Moon down */
} NIGHT;

/* nightAt -- the night whose window holds an instant.
 *
 * Given:    secs    seconds since 1970-01-01 UTC, from 1900-01-01 to 2099-12-31.
 * Returned: pNight  the night (start <= secs < end).
 * Returns:  0; -1 (nothing written) for a null pNight or an instant outside those years.
 * Notes:    the fixed site's night: nightAtSite with the default site (siteInit) gives
 *           the same record to the bit. The dusk
 *           events are the first downward crossings in the window, the dawn events the
 *           last upward ones. The illuminated fraction is (1 + cos i) / 2 with the
 *           phase angle i from the geocentric Sun-Moon elongation and both distances.
 *           Dark hours: the Moon counts as down below the level of its rising.
 *           Costs about a third of a millisecond.
 */
TOLVAR_API STATUS nightAt(long long secs, NIGHT* pNight);

/* nightOfDate -- the night that starts on the afternoon of a local date.
 *
 * Given:    year, month, day  the local (UTC - 7) calendar date, Gregorian, 1900-01-01
 *                             to 2099-12-31.
 * Returned: pNight  the night whose window opens at that date's local noon.
 * Returns:  0; -1 (nothing written) for a null pNight or a date that does not exist or
 *           lies outside those years.
 * Notes:    as nightAt.
 */
TOLVAR_API STATUS nightOfDate(int year, int month, int day, NIGHT* pNight);

/* Why an event of a night is where it is, or missing: the values of NIGHT_STATES. */
/* the event is in the window */
#define NIGHT_EVENT_FOUND 0
/* the body stays above the event's level all through the window (polar day for sunset
 * and sunrise, a night never astronomically dark for the -18 degree events, the Moon up
 * all the time) */
#define NIGHT_EVENT_ALWAYS_ABOVE 1
/* the body stays below the level all through the window (polar night, the Moon down all
 * the time) */
#define NIGHT_EVENT_ALWAYS_BELOW 2
/* the body crosses the level in the window, but not in this event's direction: this
 * event falls before the window opens or after it closes */
#define NIGHT_EVENT_OUTSIDE 3

/* The state of each of a night's events, one NIGHT_EVENT_ value each; an event is a
 * number in its NIGHT exactly when its state is NIGHT_EVENT_FOUND. */
typedef struct {
    int sunset, sunrise;
    int civilDusk, civilDawn;
    int nauticalDusk, nauticalDawn;
    int astronomicalDusk, astronomicalDawn;
    int moonrise, moonset;
} NIGHT_STATES;

/* nightOfDateAtSite -- the night that starts on the afternoon of a local date at a site.
 *
 * Given:    pSite             the site: longitude, latitude and elevation, and the
 *                             civil time of its nights (utcOffset, or with utcOffset NAN
 *                             the zone's standard offset on that date:
 *                             siteUtcOffsetOfDate); each within the ranges of site.h.
 *                             The horizon mask, the extinction and the dark sky are not
 *                             read (the almanac's levels are the true horizon's).
 *           year, month, day  the site's local calendar date, Gregorian, 1900-01-01 to
 *                             2099-12-31.
 * Returned: pNight            the night whose window opens at that date's local noon in
 *                             the site's civil time; end = start + 86400.
 *           pStates           why each event is where it is (NIGHT_STATES), or NULL.
 * Returns:  0; -1 (nothing written) for a null pSite or pNight, a site field out of range
 *           or not a number, a zone that cannot be read when the offset comes from it, or
 *           a date that does not exist or lies outside those years.
 * Notes:    as nightAt, at the site: the Sun's altitude is topocentric for the site's
 *           latitude; the Moon's topocentric place puts the observer at the site's
 *           latitude (taken as geocentric, on a spherical Earth) and 1 + elevation /
 *           6378137 m Earth radii from the centre (moon.h); the local sidereal time is the
 *           library's at the fixed site shifted by the difference in longitude. Any
 *           latitude from -90 to 90 is served: an event that does not happen in the window
 *           is NAN and its state says why; darkHours is then 0 or the hours there are.
 *           For the default site (siteInit) the record is nightOfDate's, to the bit.
 *           Never changes the engine's site.
 */
TOLVAR_API STATUS nightOfDateAtSite(const TOLVAR_SITE* pSite, int year, int month, int day,
                                    NIGHT* pNight, NIGHT_STATES* pStates);

/* nightAtSite -- the night at a site whose window holds an instant.
 *
 * Given:    pSite    the site, as for nightOfDateAtSite.
 *           secs     seconds since 1970-01-01 UTC, from 1900-01-01 to 2099-12-31 UTC.
 * Returned: pNight   the night with start <= secs < end; where a change of the zone's
 *                    standard offset between two dates leaves a gap between their windows
 *                    (a zone's history, with utcOffset NAN), an instant in the gap gets
 *                    the night that follows it.
 *           pStates  as for nightOfDateAtSite, or NULL.
 * Returns:  0; -1 (nothing written) as for nightOfDateAtSite, or for an instant outside
 *           those years (the night of the first instants is that of 1899-12-31 at a
 *           site west of Greenwich, as for nightAt).
 * Notes:    as nightOfDateAtSite; for the default site, nightAt's record to the bit.
 */
TOLVAR_API STATUS nightAtSite(const TOLVAR_SITE* pSite, long long secs, NIGHT* pNight,
                              NIGHT_STATES* pStates);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_NIGHT_H */
