/* night.h -- one night at the observatory: its window, the Sun's and the Moon's events
 * and how dark it gets.
 *
 * A night's window runs from local noon to the next local noon, local time being the
 * site's civil time, UTC - 7 hours all year. Instants are seconds since 1970-01-01 UTC;
 * an event that does not happen in the window is NAN (test with isnan). The Sun's
 * events are for its centre, geometric and topocentric, at -0.8333 degree (sunset and
 * sunrise: 34 arcminutes of refraction and 16 of semi-diameter), -6, -12 and -18
 * degrees (civil, nautical and astronomical twilight); the Moon's for its topocentric
 * centre at -(0.5667 degree + its semi-diameter), from the library's lunar ephemeris.
 * For the library's fixed site only. This header compiles as C and as C++.
 */
#ifndef TOLVAR_NIGHT_H
#define TOLVAR_NIGHT_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* The site's civil time, hours east of UTC. */
#define NIGHT_LOCAL_UTC_OFFSET (-7)

/* The Sun's altitudes, degrees, of the night's events and of the twilights between
 * them: sunset and sunrise (its centre, with 34 arcminutes of refraction and 16 of
 * semi-diameter), then the ends of civil, nautical and astronomical twilight. The
 * darkness levels of the observability search (observe.h) are the last three. */
#define NIGHT_SUNSET_ALTITUDE (-0.8333)
#define NIGHT_CIVIL_ALTITUDE (-6.0)
#define NIGHT_NAUTICAL_ALTITUDE (-12.0)
#define NIGHT_ASTRONOMICAL_ALTITUDE (-18.0)

/* The years the planning serves: local dates and instants from 1900-01-01 to
 * 2099-12-31. */
#define NIGHT_FIRST_YEAR 1900
#define NIGHT_LAST_YEAR 2099

/* Every instant is seconds since 1970-01-01 UTC. */
typedef struct {
    long long start;          /* local noon that opens the window */
    long long end;            /* the next local noon, start + 86400 */
    int year, month, day;     /* the evening's local date */
    double sunset, sunrise;   /* the Sun's centre at -0.8333 degree, going down, going up */
    double civilDusk, civilDawn;                 /* -6 degrees */
    double nauticalDusk, nauticalDawn;           /* -12 degrees */
    double astronomicalDusk, astronomicalDawn;   /* -18 degrees */
    double moonrise, moonset; /* the first of each in the window */
    double moonIllumination;  /* the Moon's illuminated fraction at the window's middle */
    double darkHours;         /* hours with the Sun below -18 degrees and the Moon down */
} NIGHT;

/* nightAt -- the night whose window holds an instant.
 *
 * Given:    secs    seconds since 1970-01-01 UTC, from 1900-01-01 to 2099-12-31.
 * Returned: pNight  the night (start <= secs < end).
 * Returns:  0; -1 (nothing written) for a null pNight or an instant outside those years.
 * Notes:    configures the engine's site (coordSysInit) to the observatory. The dusk
 *           events are the first downward crossings in the window, the dawn events the
 *           last upward ones. The illuminated fraction is (1 + cos i) / 2 with the
 *           phase angle i from the geocentric Sun-Moon elongation and both distances.
 *           Dark hours: the Moon counts as down below the level of its rising.
 *           Costs about a third of a millisecond.
 */
TOLVAR_API STATUS nightAt(long long secs, NIGHT *pNight);

/* nightOfDate -- the night that starts on the afternoon of a local date.
 *
 * Given:    year, month, day  the local (UTC - 7) calendar date, Gregorian, 1900-01-01
 *                             to 2099-12-31.
 * Returned: pNight  the night whose window opens at that date's local noon.
 * Returns:  0; -1 (nothing written) for a null pNight or a date that does not exist or
 *           lies outside those years.
 * Notes:    as nightAt.
 */
TOLVAR_API STATUS nightOfDate(int year, int month, int day, NIGHT *pNight);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_NIGHT_H */
