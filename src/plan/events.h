/* events.h -- when a fixed target rises, transits and sets in a night at the site.
 *
 * The target is a right ascension and declination of date (precess catalogue places
 * first, precess.h). Its altitude is geometric (no refraction), as the engine computes
 * it, with the library's mean sidereal time; since that time runs at a constant rate
 * through the night, the crossings of an altitude have a closed form and no search is
 * needed: a target that only grazes its limit is found exactly. eventsOfTarget is for
 * the library's fixed site, eventsOfTargetAtSite for any site, and with the site's
 * horizon mask, if it has one: the target must then stand above the mask as well as the
 * limit (the mask's crossings are found by the crossing search, to a small fraction of a
 * second); eventsWindowsAtSite lists the stretches in which it does. None changes the
 * engine's site. This header compiles as C and as C++.
 */
#ifndef TOLVAR_EVENTS_H
#define TOLVAR_EVENTS_H

#include "UvxWorks.h"
#include "radians.h"
#include "night.h"
#include "observe.h"

TOLVAR_EXTERN_C_BEGIN

/* Instants are seconds since 1970-01-01 UTC, NAN when the event is not in the window. */
typedef struct {
    double rise;        /* the limit crossed upwards before the transit (with a
                            horizon mask: the pass's first rise, eventsOfTargetAtSite) */
    double transit;     /* the upper transit nearest the window's middle (local midnight) */
    double set;         /* the limit crossed downwards after the transit (with a mask:
                            the pass's last set) */
    double maxAltitude; /* degrees, at the transit */
    double limit;       /* degrees, the altitude limit used */
    double hours;       /* hours above the limit with the Sun below -18 degrees (between
                            astronomical dusk and dawn) */
    BOOL circumpolar;   /* 1 when the target never goes below the limit */
    BOOL neverUp;       /* 1 when the target never reaches the limit */
} TARGET_EVENTS;

/* eventsOfTarget -- a target's events in a night.
 *
 * Given:    pNight    a night from nightAt or nightOfDate.
 *           ra, dec   the target, of date, radians; dec within [-pi/2, pi/2].
 *           limit     the altitude limit, degrees (0 for the geometric horizon).
 * Returned: pEvents   the events of the target's pass nearest local midnight.
 * Returns:  0; -1 (nothing written) for a null pointer or a value that is not finite,
 *           or a declination beyond a pole.
 * Notes:    a rise or set that falls outside the window is NAN. The fixed site's case
 *           of eventsOfTargetAtSite (the same bits with the default site). Costs well
 *           under a microsecond.
 * References: Meeus, Astronomical Algorithms, 2nd ed. (1998), ch. 15 (the hour angle
 *           cos H0 = (sin h0 - sin(lat) sin(dec)) / (cos(lat) cos(dec)) of rising and
 *           setting at the altitude h0).
 */
TOLVAR_API STATUS eventsOfTarget(const NIGHT* pNight, RADIANS ra, RADIANS dec, double limit,
                                 TARGET_EVENTS* pEvents);

/* eventsOfTargetAtSite -- a target's events in a night at a site.
 *
 * Given:    pSite     the site the night was made for; its latitude and longitude are
 *                     read (each within the ranges of site.h), any latitude from -90
 *                     to 90, and its horizon mask (maskCount 0 for none).
 *           pNight    a night from nightAtSite or nightOfDateAtSite for that site (its
 *                     start, end and astronomical dusk and dawn are read).
 *           ra, dec, limit  as for eventsOfTarget.
 * Returned: pEvents   as for eventsOfTarget, with the site's sidereal time and latitude.
 * Returns:  0; -1 (nothing written) as for eventsOfTarget, or for a null pSite, a
 *           latitude or longitude out of range, or a mask siteValidate would refuse.
 * Notes:    with a mask, the target is up where its altitude is at least both the
 *           limit and the mask's altitude at its azimuth (siteMaskAltitude); the Sun,
 *           the Moon and the night keep the true horizon. Behind a peak of the mask a
 *           target can set and rise again within a pass: rise is then the first rise of
 *           the pass, set its last set (eventsWindowsAtSite lists every stretch). The
 *           pass is the one above the limit around the transit; for a target never
 *           below the limit, the sidereal day from the lower culmination before the
 *           transit to the one after, so that its rise (after a stretch hidden by the
 *           mask) may come after the transit or after its set. circumpolar: never
 *           below the limit or the mask; neverUp: never above both; hours: above both
 *           in the dark. A mask at or below the limit everywhere, or one the target
 *           always stands above, gives the result without a mask to the bit, as does
 *           maskCount 0.
 *           At a pole every target keeps its altitude (the declination there, in
 *           sign): it is circumpolar or never up, its transit is still the instant its
 *           right ascension meets the sidereal time at the pole's longitude. The dark
 *           hours follow the night's astronomical dusk and dawn, and where dawn comes
 *           before dusk, the dark at both ends of the window; in a night with neither,
 *           the whole window when the Sun stays below -18 degrees (polar night), none of
 *           it when above. Never changes the engine's site. Costs well under a
 *           microsecond, some 0.1 millisecond in a night with neither dusk nor dawn;
 *           a mask above the limit adds about half a microsecond for a target it hides at
 *           its rising and its setting.
 */
TOLVAR_API STATUS eventsOfTargetAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight, RADIANS ra,
                                       RADIANS dec, double limit, TARGET_EVENTS* pEvents);

/* eventsWindowsAtSite -- every stretch of a night in which a target is up at a site.
 *
 * Given:    pSite, pNight, ra, dec, limit  as for eventsOfTargetAtSite.
 *           capacity  room in pWindows, 0 or more (0 to count only).
 * Returned: pWindows  the first min(count, capacity) stretches of the night's window
 *                     (start to end) in which the target stands above the limit and
 *                     the site's mask, in time order, each cut to the window; nothing
 *                     is written beyond capacity (may be NULL when capacity is 0).
 * Returns:  the number of stretches, possibly more than capacity; -1 (nothing
 *           written) as for eventsOfTargetAtSite, or for a negative capacity or a null
 *           pWindows with room.
 * Notes:    stretches shorter than a second are left out, as observeNightWindows
 *           leaves them out. Without a mask, the passes above the limit (the whole
 *           window for a circumpolar target). A target that dips behind a peak of the
 *           mask for less than about a second may be found up through it. The same
 *           work as eventsOfTargetAtSite.
 */
TOLVAR_API int eventsWindowsAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight, RADIANS ra,
                                   RADIANS dec, double limit, OBSERVE_WINDOW* pWindows,
                                   int capacity);

/* eventsAltitudeOfAirmass -- the altitude at which the library's airmass is a value.
 *
 * Given:    airmass  1 or more, below 99.9 (the value coordAirmass holds below about
 *                    -4.6 degrees).
 * Returns:  degrees, 90 for an airmass of 1, found by bisection on coordAirmass itself
 *           to 1e-9 degree; NAN for an airmass outside that range or not a number.
 * Notes:    the same at every site (the model atmosphere has no site); never changes the
 *           engine's site.
 */
TOLVAR_API double eventsAltitudeOfAirmass(double airmass);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_EVENTS_H */
