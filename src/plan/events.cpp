// events.cpp -- rise, transit and set of a fixed target in closed form, and above a
// site's horizon mask.
//
// With the sidereal time linear in time (siderealClock.h), a target's hour angle is too,
// and its altitude limit is reached at the hour angles +-H0 of its half-arc (halfArc.h,
// which settles the targets that only touch the limit). A horizon mask that stands above
// the limit cuts the passes where it hides the target (horizonMask.h). Each routine
// makes the night's search ready (eventsNight.h) and reads it for its one target.
//
// State: none; the site is an argument (the fixed site's for eventsOfTarget).

#include <math.h>

#include <algorithm>
#include <vector>

#include "angleUnits.h"
#include "coord.h"
#include "events.h"
#include "eventsNight.h"
#include "halfArc.h"
#include "horizonMask.h"
#include "nightSky.h"
#include "planSite.h"
#include "prediction.h"
#include "siderealClock.h"
#include "sunTrack.h"
#include "timeUnits.h"

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;

const double lowestAirmassAltitude = -5;  // degrees: below, coordAirmass is held at 99.9
const double heldAirmass = 99.9;
const double shortestWindow = 1;  // seconds: shorter windows are not listed

// The engine's altitude of a target of date at a site's sidereal time, degrees.
double altitudeAt(const engineSite::EngineSite& site, RADIANS ra, RADIANS dec, RADIANS lst)
{
    COORD target;
    coordSetRaDec(&target, ra, dec, lst);
    return radiansToDegrees(engineSite::coordAltAt(site, &target));
}

// Whether the Sun stays below astronomical darkness's level all through a night in which
// it never crosses it (polar night), or above it (a night never astronomically dark): its
// altitude at the window's middle says which.
bool darkAllNight(const PlanSite& site, const NIGHT& night)
{
    SunTrack sun;
    const SiderealClock clock(night.start, site.siderealOffset);
    const double middle = static_cast<double>(night.start + timeUnits::secondsPerDay / 2);
    return sun.altitude(site.engine, timeUnits::mjdOfSeconds(middle), clock.at(middle)) <
           NIGHT_ASTRONOMICAL_ALTITUDE;
}

// The intervals of the night with the Sun below -18 degrees, from its astronomical dusk
// (the first crossing downwards) and dawn (the last upwards): between them; from the
// window's start to dawn without a dusk, from dusk to its end without a dawn; when dawn
// comes before dusk (dark at the window's start, as far from the site's solar noon at a
// high latitude), from the start to dawn and from dusk to the end; without either, the
// whole window or none of it.
std::vector<Interval> darkness(const PlanSite& site, const NIGHT& night)
{
    const double start = static_cast<double>(night.start);
    const double end = static_cast<double>(night.end);
    const double dusk = night.astronomicalDusk, dawn = night.astronomicalDawn;
    std::vector<Interval> dark;
    if (isnan(dusk) && isnan(dawn)) {
        if (darkAllNight(site, night))
            dark.push_back({start, end});
    } else if (isnan(dusk)) {
        if (start < dawn)
            dark.push_back({start, dawn});
    } else if (isnan(dawn)) {
        if (dusk < end)
            dark.push_back({dusk, end});
    } else if (dusk < dawn) {
        dark.push_back({dusk, dawn});
    } else {
        if (start < dawn)
            dark.push_back({start, dawn});
        if (dusk < end)
            dark.push_back({dusk, end});
    }
    return dark;
}

// maskedEvents -- the rise, set, flags and passes of a target the mask hides some of the
// time (day not flat): rise is the first upward crossing of the pass around the transit
// and set its last downward one, the pass being the limit's (the whole sidereal day
// between lower culminations for a target never below the limit). up gets the passes
// in the window.
void maskedEvents(const horizonMask::Day& day, bool circumpolar, double transit,
                  double firstTransit, double start, double end, TARGET_EVENTS* pEvents,
                  std::vector<Interval>* pUp)
{
    TARGET_EVENTS& e = *pEvents;
    e.circumpolar = 0;
    e.neverUp = day.up.empty() ? 1 : 0;
    e.rise = e.set = NAN;
    if (day.up.empty())
        return;
    // Up through a lower culmination: the day's first stretch goes on from the last.
    const double half = horizonMask::MaskedHorizon::halfDay();
    const bool acrossEnds = circumpolar && day.up.front().from == -half && day.up.back().to == half;
    const size_t first = acrossEnds ? 1 : 0;
    const size_t last = day.up.size() - (acrossEnds ? 2 : 1);
    if (first < day.up.size() && last < day.up.size()) {
        const double rise = transit + day.up[first].from, set = transit + day.up[last].to;
        if (rise >= start && rise < end)
            e.rise = rise;
        if (set >= start && set < end)
            e.set = set;
    }
    horizonMask::upIn(day, firstTransit, start, end, pUp);
}

// The hours of a list of sorted, disjoint intervals that fall within another, as
// intervalHours(intersectIntervals(one, two)) counts them (the same sums in the same
// order), without a list.
double hoursWithin(const std::vector<Interval>& one, const Interval* two, size_t twoCount)
{
    double seconds = 0;
    size_t i = 0, j = 0;
    while (i < one.size() && j < twoCount) {
        const double from = std::max(one[i].start, two[j].start);
        const double to = std::min(one[i].end, two[j].end);
        if (from < to)
            seconds += to - from;
        if (one[i].end < two[j].end)
            ++i;
        else
            ++j;
    }
    return seconds / static_cast<double>(timeUnits::secondsPerHour);
}

}  // namespace

namespace eventsNight {

EventsNight::EventsNight(const PlanSite& site, const TOLVAR_SITE* pMask, const NIGHT& night,
                         double limit, bool shared)
    : site(site),
      start(static_cast<double>(night.start)),
      end(static_cast<double>(night.end)),
      middle(start + static_cast<double>(timeUnits::secondsPerDay / 2)),
      clock(night.start, site.siderealOffset),
      limit(limit),
      limitArc(limit, site.engine.latitude),
      darkCount(0)
{
    if (pMask != nullptr && pMask->maskCount > 0 && horizonMask::hidesAbove(*pMask, limit))
        horizon.emplace(*pMask, limit, site.engine, shared);
    for (const Interval& d : darkness(site, night))
        if (darkCount < 2)
            dark[darkCount++] = d;
}

bool EventsNight::usableTarget(RADIANS ra, RADIANS dec)
{
    return isfinite(ra) && isfinite(dec) && fabs(dec) <= piOverTwo;
}

void EventsNight::events(RADIANS ra, RADIANS dec, Scratch* pScratch, TARGET_EVENTS* pEvents,
                         std::vector<Interval>* pWindows) const
{
    const double rate = SiderealClock::radiansPerSecond();

    // Upper transits: the first at or after the window's start, then one a sidereal day on.
    const double siderealDay = SiderealClock::siderealDay();
    const double firstTransit = clock.firstTransit(ra);
    double transit = firstTransit;
    if (firstTransit + siderealDay < end &&
        fabs(firstTransit + siderealDay - middle) < fabs(firstTransit - middle))
        transit = firstTransit + siderealDay;

    TARGET_EVENTS e;
    e.transit = transit;
    e.limit = limit;
    e.maxAltitude = altitudeAt(site.engine, ra, dec, clock.at(transit));
    e.rise = e.set = NAN;

    const double sinDec = sin(dec), cosDec = cos(dec);
    const HalfArc arc = limitArc.halfArc(sinDec, cosDec);
    e.circumpolar = arc.circumpolar;
    e.neverUp = arc.neverUp;
    const double halfPass = arc.hourAngle / rate;  // seconds either side of the transit
    if (!e.circumpolar && !e.neverUp) {
        const double rise = transit - halfPass, set = transit + halfPass;
        if (rise >= start && rise < end)
            e.rise = rise;
        if (set >= start && set < end)
            e.set = set;
    }

    // Hours above the limit in the dark: the passes around every transit that can reach
    // into the window, against astronomical darkness.
    std::vector<Interval>& up = pScratch->up;
    up.clear();
    bool masked = false;
    if (horizon && !arc.neverUp) {
        const Interval window = {start, end};
        horizonMask::Day& day = pScratch->day;
        horizon->day(sinDec, cosDec, arc, firstTransit, &window, 1, &day);
        if (!day.flat) {
            masked = true;
            maskedEvents(day, arc.circumpolar, transit, firstTransit, start, end, &e, &up);
        }
    }
    if (masked) {
        // up holds the passes already
    } else if (e.circumpolar) {
        up.push_back({start, end});
    } else if (!e.neverUp) {
        forEachPass(firstTransit, halfPass, start, end, [&](double from, double to) {
            if (from < to)
                up.push_back({from, to});
        });
    }
    e.hours = hoursWithin(up, dark, static_cast<size_t>(darkCount));
    *pEvents = e;
    if (pWindows != nullptr) {
        pWindows->clear();
        for (const Interval& w : up)
            if (w.end - w.start >= shortestWindow)
                pWindows->push_back(w);
    }
}

}  // namespace eventsNight

namespace {

// Whether a night's target and limit are usable.
bool usable(const NIGHT* pNight, RADIANS ra, RADIANS dec, double limit,
            const TARGET_EVENTS* pEvents)
{
    return pNight != nullptr && pEvents != nullptr &&
           eventsNight::EventsNight::usableTarget(ra, dec) && isfinite(limit);
}

// A target's events in a night at a site (inputs checked), from a search made for it
// alone. pMask: a site whose usable mask targets must clear too, or null.
void eventsAt(const PlanSite& site, const NIGHT& night, RADIANS ra, RADIANS dec, double limit,
              const TOLVAR_SITE* pMask, TARGET_EVENTS* pEvents, std::vector<Interval>* pWindows)
{
    const eventsNight::EventsNight search(site, pMask, night, limit, false);
    eventsNight::Scratch scratch;
    search.events(ra, dec, &scratch, pEvents, pWindows);
}

}  // namespace

extern "C" TOLVAR_API STATUS eventsOfTarget(const NIGHT* pNight, RADIANS ra, RADIANS dec,
                                            double limit, TARGET_EVENTS* pEvents)
{
    if (!usable(pNight, ra, dec, limit, pEvents))
        return -1;
    eventsAt(fixedPlanSite(), *pNight, ra, dec, limit, nullptr, pEvents, nullptr);
    return 0;
}

extern "C" TOLVAR_API STATUS eventsOfTargetAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                                  RADIANS ra, RADIANS dec, double limit,
                                                  TARGET_EVENTS* pEvents)
{
    PlanSite site;
    if (!usable(pNight, ra, dec, limit, pEvents) || !planSiteOf(pSite, &site) ||
        !horizonMask::usableMask(*pSite))
        return -1;
    eventsAt(site, *pNight, ra, dec, limit, pSite, pEvents, nullptr);
    return 0;
}

extern "C" TOLVAR_API int eventsWindowsAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                              RADIANS ra, RADIANS dec, double limit,
                                              OBSERVE_WINDOW* pWindows, int capacity)
{
    PlanSite site;
    TARGET_EVENTS events = {};
    if (!usable(pNight, ra, dec, limit, &events) || !planSiteOf(pSite, &site) ||
        !horizonMask::usableMask(*pSite) || capacity < 0 || (capacity > 0 && pWindows == nullptr))
        return -1;
    std::vector<Interval> windows;
    eventsAt(site, *pNight, ra, dec, limit, pSite, &events, &windows);
    for (size_t i = 0; i < windows.size() && i < static_cast<size_t>(capacity); ++i)
        pWindows[i] = {windows[i].start, windows[i].end};
    return static_cast<int>(windows.size());
}

extern "C" TOLVAR_API double eventsAltitudeOfAirmass(double airmass)
{
    if (!(airmass >= 1 && airmass < heldAirmass))
        return NAN;
    // A horizon record's airmass needs no site: the model atmosphere is the same
    // everywhere.
    auto airmassAt = [](double altitude) {
        COORD direction;
        coordSetAzAlt(&direction, 0, degreesToRadians(altitude), 0);
        return coordAirmass(&direction);
    };
    if (airmassAt(90) >= airmass)
        return 90;
    double low = lowestAirmassAltitude, high = 90;  // airmass falls as the altitude rises
    while (high - low > 1e-10) {
        const double middle = low + (high - low) / 2;
        if (airmassAt(middle) > airmass)
            low = middle;
        else
            high = middle;
    }
    return high;
}
