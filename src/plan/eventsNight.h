// eventsNight.h -- a night's events search at a site, made ready once for many targets:
// the site's planning values, the night's window, its sidereal clock and its darkness,
// the altitude limit and the site's horizon mask (checked and set out, horizonMask.h),
// so that each target's events (events.h) cost only the target's own work. A target's
// events allocate nothing once its thread's Scratch has grown to the stretches it needs
// (a target the mask's grid search settles, horizonMask.h, may still allocate in the
// crossing search's refinement).
//
// eventsOfTarget, eventsOfTargetAtSite and eventsWindowsAtSite each make one for their
// target and read it; batchEvents makes one for all of its targets: the same arithmetic
// in the same order, so the same bits either way.
//
// Planning layer: uses the engine, the half-arc and the horizon mask. Internal to the
// library; not installed. An EventsNight made shared does not change once made, so
// threads may share it, each with a Scratch of its own.
#ifndef TOLVAR_EVENTSNIGHT_H
#define TOLVAR_EVENTSNIGHT_H

#include <optional>
#include <vector>

#include "events.h"
#include "halfArc.h"
#include "horizonMask.h"
#include "nightSky.h"
#include "planSite.h"
#include "siderealClock.h"

namespace eventsNight {

// The room a thread's targets reuse, one after another.
struct Scratch {
    horizonMask::Day day;      // a target's day against the mask
    std::vector<Interval> up;  // its passes in the night's window
};

class EventsNight {
public:
    // Given:  site   the site's planning values (planSiteOf, or fixedPlanSite for the
    //                fixed site); copied.
    //         pMask  a site whose horizon mask targets must clear as well as the limit
    //                (its mask usable: horizonMask::usableMask), or null for none; only
    //                the mask is read, here.
    //         night  a night of the site (nightAtSite, nightOfDateAtSite): its start,
    //                end and astronomical dusk and dawn are read, here.
    //         limit  the altitude limit, degrees, finite.
    //         shared true for many targets, possibly on many threads; false for one
    //                target on one thread (the mask's kinks are then set out only as far
    //                as its search needs them). The results are the same.
    EventsNight(const PlanSite& site, const TOLVAR_SITE* pMask, const NIGHT& night, double limit,
                bool shared);

    // usableTarget -- whether a place can be given to events: ra and dec finite, dec
    // within [-pi/2, pi/2].
    static bool usableTarget(RADIANS ra, RADIANS dec);

    // events -- a target's events in the night, as eventsOfTargetAtSite gives them.
    //
    // Given:    ra, dec   the target of date, radians (usableTarget).
    // Returned: pEvents   the events.
    //           pWindows  when not null: the passes in the window in which the target is
    //                     up (above the limit and the mask), in time order, none shorter
    //                     than a second, as eventsWindowsAtSite lists them.
    // Changes:  *pScratch (its contents mean nothing afterwards).
    void events(RADIANS ra, RADIANS dec, Scratch* pScratch, TARGET_EVENTS* pEvents,
                std::vector<Interval>* pWindows) const;

private:
    PlanSite site;
    double start, end;  // the window, seconds since 1970
    double middle;      // its middle, the local midnight
    SiderealClock clock;
    double limit;
    AltitudeLimit limitArc;
    std::optional<horizonMask::MaskedHorizon> horizon;  // a mask above the limit, or none
    // The night's darkness (the Sun below -18 degrees), sorted: two intervals at most.
    Interval dark[2];
    int darkCount;
};

}  // namespace eventsNight

#endif  // TOLVAR_EVENTSNIGHT_H
