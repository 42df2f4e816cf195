// observe.cpp -- observability windows: a night's darkness, the Moon and the Sun along
// it computed once, and per target its passes above an altitude limit in closed form,
// cut where a Moon or sky constraint fails.
//
// With the sidereal time linear in time (siderealClock.h), a target is above the
// altitude limit for the 2 H0 / rate seconds of its half-arc (halfArc.h) around each
// upper transit: no search.
// A site's horizon mask above the limit cuts those passes where it hides the target
// (horizonMask.h), the same day's stretches for every pass.
// The Moon and sky constraints have no closed form; they are sampled on a grid of the
// night, bracketed and refined (crossingSearch.h), on quantities the night computes
// once per sample: the sidereal time's sine and cosine, the Moon's unit vector and
// altitude, its phase angle and the Sun's altitude. Per target and sample, the Moon
// constraint is a dot product; the sky adds the sky model.
//
// State: none; a context belongs to its caller and is not changed once made.

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <new>

#include "angleUnits.h"
#include "calendar.h"
#include "coord.h"
#include "crossingSearch.h"
#include "events.h"
#include "halfArc.h"
#include "moon.h"
#include "observe.h"
#include "observeNight.h"
#include "precess.h"
#include "prediction.h"
#include "siderealClock.h"
#include "timeUnits.h"
#include "twilight.h"
#include "tolvarAssert.h"

namespace observeInternal {

namespace {

using angleUnits::degreesToRadians;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;

// The default constraints (observeConstraintsDefault): the airmass limit, darkness and
// the step of the Moon and sky constraints, seconds.
const double defaultAirmass = 2;
const double defaultDarkness = NIGHT_ASTRONOMICAL_ALTITUDE;
const double defaultStep = 300;
const double leastStep = 6, greatestStep = 3600;
const double shortestWindow = 1;  // seconds: shorter windows are left out
// What the search of a night adds to the samples of its grid for refining the edges of
// its windows (samplesPerNight).
const double refineSamples = 100;

// Lagrange weights of the cubic through nodes at -1, 0, 1, 2 for an offset u.
void cubicWeights(double u, double w[4])
{
    w[0] = -u * (u - 1) * (u - 2) / 6;
    w[1] = (u + 1) * (u - 1) * (u - 2) / 2;
    w[2] = -(u + 1) * u * (u - 2) / 2;
    w[3] = (u + 1) * u * (u - 1) / 6;
}

void unitVector(RADIANS ra, RADIANS dec, double unit[3])
{
    const double cosDec = cos(dec);
    unit[0] = cosDec * cos(ra);
    unit[1] = cosDec * sin(ra);
    unit[2] = sin(dec);
}

// asin for a sine that rounding may carry just past 1.
double degreesOfSine(double s)
{
    return radiansToDegrees(asin(std::max(-1.0, std::min(1.0, s))));
}

}  // namespace

// --- Targets ------------------------------------------------------------------------

TargetPlacer::TargetPlacer(double altitudeLimit, RADIANS latitude) : limit(altitudeLimit, latitude)
{
}

TargetPlace TargetPlacer::place(RADIANS ra, RADIANS dec) const
{
    double cosDec;
    return place(ra, dec, &cosDec);
}

TargetPlace TargetPlacer::place(RADIANS ra, RADIANS dec, double* pCosDec) const
{
    TargetPlace p;
    p.ra = ra;
    p.dec = dec;
    unitVector(ra, dec, p.unit);
    *pCosDec = cos(dec);
    const HalfArc arc = limit.halfArc(p.unit[2], *pCosDec);
    p.halfArc = arc.hourAngle;
    p.circumpolar = arc.circumpolar;
    p.neverUp = arc.neverUp;
    return p;
}

TargetPlace TargetPlacer::again(const TargetPlace& before, double cosDec) const
{
    TargetPlace p = before;
    const HalfArc arc = limit.halfArc(p.unit[2], cosDec);
    p.halfArc = arc.hourAngle;
    p.circumpolar = arc.circumpolar;
    p.neverUp = arc.neverUp;
    return p;
}

EpochToDate::EpochToDate(double epoch, MJD mjd) : ofDate(isnan(epoch)), made(true)
{
    if (ofDate)
        return;
    // The rotation's columns are the images of the three axes.
    const double axes[3][2] = {{0, 0}, {piOverTwo, 0}, {0, piOverTwo}};
    for (int j = 0; j < 3; ++j) {
        RADIANS ra = 0, dec = 0;
        made = made && precessToDate(epoch, mjd, axes[j][0], axes[j][1], &ra, &dec) == 0;
        double image[3];
        unitVector(ra, dec, image);
        for (int i = 0; i < 3; ++i)
            rotation[i][j] = image[i];
    }
}

void EpochToDate::apply(double raHours, double decDegrees, RADIANS* pRa, RADIANS* pDec) const
{
    // Coordinates of date take the command's own conversion, so rows agree to the bit.
    applyRadians(hoursToRadians(raHours), degreesToRadians(decDegrees), pRa, pDec);
}

void EpochToDate::applyRadians(RADIANS ra, RADIANS dec, RADIANS* pRa, RADIANS* pDec) const
{
    if (ofDate) {
        *pRa = ra;
        *pDec = dec;
        return;
    }
    double v[3], w[3];
    unitVector(ra, dec, v);
    for (int i = 0; i < 3; ++i)
        w[i] = rotation[i][0] * v[0] + rotation[i][1] * v[1] + rotation[i][2] * v[2];
    const RADIANS raOfDate = atan2(w[1], w[0]);
    *pRa = raOfDate < 0 ? raOfDate + twoPi : raOfDate;
    *pDec = atan2(w[2], sqrt(w[0] * w[0] + w[1] * w[1]));
}

// --- Constraints --------------------------------------------------------------------

bool validConstraints(const OBSERVE_CONSTRAINTS& c)
{
    return c.altitude >= -90 && c.altitude <= 90 && c.sunBelow >= -90 && c.sunBelow <= 0 &&
           c.moonSeparation >= 0 && c.moonSeparation <= 180 && (isnan(c.sky) || isfinite(c.sky)) &&
           c.step >= leastStep && c.step <= greatestStep;
}

bool gridded(const OBSERVE_CONSTRAINTS& c)
{
    return c.moonSeparation > 0 || !isnan(c.sky);
}

double samplesPerNight(const OBSERVE_CONSTRAINTS& c)
{
    return gridded(c) ? ceil(static_cast<double>(timeUnits::secondsPerDay) / c.step) + refineSamples
                      : 1;
}

// --- The night ----------------------------------------------------------------------

ObserveNight::ObserveNight(long long windowStart, const OBSERVE_CONSTRAINTS& constraints,
                           bool withSummary, const SunTrack* warmSun)
    : ObserveNight(fixedPlanSite(),
                   SiteWindow{windowStart, NIGHT_LOCAL_UTC_OFFSET * timeUnits::secondsPerHour},
                   constraints, withSummary, warmSun)
{
}

ObserveNight::ObserveNight(const PlanSite& site, const SiteWindow& window,
                           const OBSERVE_CONSTRAINTS& constraints, bool withSummary,
                           const SunTrack* warmSun, const TOLVAR_SITE* maskSite)
    : sky(site, window, NightSky::Samples::sunOnly, warmSun), limits(constraints)
{
    if (maskSite != nullptr && maskSite->maskCount > 0) {
        horizon.emplace(*maskSite, limits.altitude, site.engine, true);
        if (!horizon->hides())
            horizon.reset();
    }
    const long long windowStart = window.start;
    sampled = gridded(limits);
    cosMoonLimit = cos(degreesToRadians(limits.moonSeparation));
    latitude = site.engine.latitude;
    sinLat = sin(latitude);
    cosLat = cos(latitude);
    dark = sky.sunBelow(limits.sunBelow);
    if (dark.empty() || !(withSummary || sampled))
        return;

    // The track: nodes from before the darkness to two past it, so that every instant
    // of the darkness has two nodes either side.
    const double start = static_cast<double>(windowStart);
    const double first = floor((dark.front().start - start) / trackStep) - 1;
    const double last = ceil((dark.back().end - start) / trackStep) + 2;
    trackStart = start + first * trackStep;
    for (double k = first; k <= last; ++k) {
        const double t = start + k * trackStep;
        COORD moon;
        sky.moonPlace(t, &moon);
        Node n;
        unitVector(moon.a, moon.b, n.moon);
        n.sunSine = sin(degreesToRadians(sky.sunAltitude(t)));
        nodes.push_back(n);
    }
    for (const Interval& d : dark) {
        for (double edge : {d.start, floor(d.start + 0.5), d.end, floor(d.end + 0.5)})
            if (edgeStates.empty() || !(edgeStates.back().first == edge))
                edgeStates.emplace_back(edge, stateAt(edge));
    }
    if (!sampled)
        return;
    gridFirst = static_cast<long long>(floor((dark.front().start - start) / limits.step));
    const auto gridLast = static_cast<long long>(ceil((dark.back().end - start) / limits.step));
    for (long long k = gridFirst; k <= gridLast; ++k)
        grid.push_back(stateAt(start + static_cast<double>(k) * limits.step));
}

SkyState ObserveNight::stateAt(double t) const
{
    SkyState s;
    const int n = static_cast<int>(nodes.size());
    // The track runs from a node before the darkness to two past it, so it has at least
    // four nodes and the cubic's nodes i - 1 to i + 2 below lie within it.
    TOLVAR_ASSERT(n >= 4);
    const double u = (t - trackStart) / trackStep;
    const int i = std::max(1, std::min(n - 3, static_cast<int>(floor(u))));
    double w[4];
    cubicWeights(u - i, w);
    double moon[3] = {0, 0, 0};
    double sunSine = 0;
    for (int k = 0; k < 4; ++k) {
        const Node& node = nodes[i - 1 + k];
        for (int j = 0; j < 3; ++j)
            moon[j] += w[k] * node.moon[j];
        sunSine += w[k] * node.sunSine;
    }
    s.sunAltitude = degreesOfSine(sunSine);
    const double length = sqrt(moon[0] * moon[0] + moon[1] * moon[1] + moon[2] * moon[2]);
    for (int j = 0; j < 3; ++j)
        s.moon[j] = moon[j] / length;
    const double lst = sky.lst(t);
    s.cosLst = cos(lst);
    s.sinLst = sin(lst);
    s.moonAltitude = degreesOfSine(sinAltitude(s.moon, s.cosLst, s.sinLst));
    s.moonPhase = radiansToDegrees(moonPhase(NightSky::mjdOf(t)));
    return s;
}

SkyState ObserveNight::edgeOrStateAt(double t) const
{
    for (const auto& [instant, state] : edgeStates)
        if (instant == t)
            return state;
    return stateAt(t);
}

double ObserveNight::hourAngle(const TargetPlace& target, double t) const
{
    return sky.lst(t) - target.ra;
}

double ObserveNight::sinAltitude(const double unit[3], double cosLst, double sinLst) const
{
    return sinLat * unit[2] + cosLat * (unit[0] * cosLst + unit[1] * sinLst);
}

double ObserveNight::moonSeparation(const TargetPlace& target, const SkyState& s) const
{
    return tolvarInternal::separationDegrees(target.unit, s.moon);
}

double ObserveNight::skyTotal(const TargetPlace& target, const SkyState& s) const
{
    return skyTotal(target, s, moonSeparation(target, s));
}

double ObserveNight::skyTotal(const TargetPlace& target, const SkyState& s, double separation) const
{
    const double zenDist = 90 - degreesOfSine(sinAltitude(target.unit, s.cosLst, s.sinLst));
    const tolvarInternal::SkyModel& model = sky.site().sky;
    const double skyLevel = tolvarInternal::darkSkyLevelAt(model, zenDist);
    const double moonLevel = tolvarInternal::moonlightAtSeparationAt(model, s.moonPhase, separation,
                                                                     s.moonAltitude, zenDist);
    double magnitude;
    return twilightSkyTotal(skyLevel, moonLevel, s.sunAltitude, &magnitude) ? magnitude : NAN;
}

double ObserveNight::margin(const TargetPlace& target, const SkyState& s) const
{
    double least = INFINITY;
    if (limits.moonSeparation > 0) {
        const double* u = target.unit;
        // cos of the separation falls as the separation grows: no arc cosine needed.
        least = cosMoonLimit - (u[0] * s.moon[0] + u[1] * s.moon[1] + u[2] * s.moon[2]);
    }
    if (!isnan(limits.sky)) {
        const double magnitude = skyTotal(target, s);
        least = std::min(least, isnan(magnitude) ? -1.0 : magnitude - limits.sky);
    }
    return least;
}

void ObserveNight::cutByGrid(const TargetPlace& target, double a, double b,
                             std::vector<Interval>* pWindows) const
{
    const double start = static_cast<double>(sky.start()), step = limits.step;
    std::vector<double> times, values;
    times.push_back(a);
    values.push_back(margin(target, edgeOrStateAt(a)));
    const auto gridCount = static_cast<long long>(grid.size());
    for (auto k = static_cast<long long>(floor((a - start) / step)) + 1;; ++k) {
        const double t = start + static_cast<double>(k) * step;
        if (!(t < b))
            break;
        if (!(t > a))
            continue;
        const long long index = k - gridFirst;
        times.push_back(t);
        values.push_back(index >= 0 && index < gridCount ? margin(target, grid[index])
                                                         : margin(target, stateAt(t)));
    }
    times.push_back(b);
    values.push_back(margin(target, edgeOrStateAt(b)));

    const crossingInternal::Curve curve = [this, &target](double t) {
        return margin(target, stateAt(t));
    };
    const std::vector<CROSSING> crossings = crossingInternal::searchSamples(
        curve, times.data(), values.data(), static_cast<int>(times.size()), 0);
    double openedAt = values.front() >= 0 ? a : NAN;
    auto close = [&](double end) {
        if (end - openedAt >= shortestWindow)
            pWindows->push_back({openedAt, end});
        openedAt = NAN;
    };
    for (const CROSSING& c : crossings) {
        if (c.rising && isnan(openedAt))
            openedAt = c.time;
        else if (!c.rising && !isnan(openedAt))
            close(c.time);
    }
    if (!isnan(openedAt))
        close(b);
}

void ObserveNight::windows(const TargetPlace& target, std::vector<Interval>* pWindows) const
{
    pWindows->clear();
    if (target.neverUp)
        return;
    const double halfPass = target.halfArc / SiderealClock::radiansPerSecond();
    const double firstTransit = sky.siderealClock().firstTransit(target.ra);

    auto take = [&](double a, double b) {
        if (!(b - a >= shortestWindow))
            return;
        if (sampled)
            cutByGrid(target, a, b, pWindows);
        else
            pWindows->push_back({a, b});
    };
    if (horizon) {
        const HalfArc flat = {target.halfArc, target.circumpolar, target.neverUp};
        horizonMask::Day day;
        horizon->day(target.unit[2], cos(target.dec), flat, firstTransit, dark.data(),
                     static_cast<int>(dark.size()), &day);
        if (!day.flat) {
            std::vector<Interval> up;
            for (const Interval& d : dark) {
                up.clear();
                horizonMask::upIn(day, firstTransit, d.start, d.end, &up);
                for (const Interval& w : up)
                    take(w.start, w.end);
            }
            return;
        }
    }
    for (const Interval& d : dark) {
        if (target.circumpolar)
            take(d.start, d.end);
        else
            forEachPass(firstTransit, halfPass, d.start, d.end, take);
    }
}

void ObserveNight::summarize(const TargetPlace& target, const std::vector<Interval>& windows,
                             OBSERVE_SUMMARY* pSummary) const
{
    OBSERVE_SUMMARY& s = *pSummary;
    s.hours = intervalHours(windows);
    s.best = s.bestAirmass = s.moonSeparation = s.sky = NAN;
    if (windows.empty())
        return;

    // The airmass is least where cos(hour angle) is greatest: at a transit inside a
    // window, or else at the window edge nearer one.
    const double rate = SiderealClock::radiansPerSecond();
    double best = NAN, bestCos = -2;
    auto consider = [&](double t, double cosine) {
        if (cosine > bestCos) {
            bestCos = cosine;
            best = t;
        }
    };
    for (const Interval& w : windows) {
        const double haStart = hourAngle(target, w.start);
        // The transit at or after the window's start: hour angle a multiple of 2 pi.
        double toTransit = fmod(-haStart, twoPi);
        if (toTransit < 0)
            toTransit += twoPi;
        const double transit = w.start + toTransit / rate;
        consider(w.start, cos(haStart));
        if (transit <= w.end)
            consider(transit, 1);
        consider(w.end, cos(hourAngle(target, w.end)));
    }
    s.best = floor(best + 0.5);

    // The airmass of the altitude, from the engine's formula: a horizon record turns
    // through no frame, so a context serves any thread. With the track, the state at
    // best brings the sidereal time's cosine and sine, the same values as taken here
    // without it.
    SkyState state{};
    if (tracked()) {
        state = edgeOrStateAt(s.best);
    } else {
        const double lst = sky.lst(s.best);
        state.cosLst = cos(lst);
        state.sinLst = sin(lst);
    }
    const double altitude = degreesOfSine(sinAltitude(target.unit, state.cosLst, state.sinLst));
    COORD place;
    coordSetAzAlt(&place, 0, degreesToRadians(altitude), 0);
    s.bestAirmass = engineSite::coordAirmassAt(sky.site().engine, &place);
    if (!tracked())
        return;
    s.moonSeparation = moonSeparation(target, state);
    s.sky = skyTotal(target, state, s.moonSeparation);
}

// The defaults of observeConstraintsDefault.
OBSERVE_CONSTRAINTS defaultConstraints()
{
    OBSERVE_CONSTRAINTS c;
    c.altitude = eventsAltitudeOfAirmass(defaultAirmass);
    c.sunBelow = defaultDarkness;
    c.moonSeparation = 0;
    c.sky = NAN;
    c.step = defaultStep;
    return c;
}

}  // namespace observeInternal

// --- Exported -----------------------------------------------------------------------

struct OBSERVE_NIGHT {
    observeInternal::ObserveNight night;
};

namespace {

using observeInternal::TargetPlace;

// Whether a night's start is the local noon that opens a window the library serves.
bool validNight(const NIGHT* pNight)
{
    long long first, last;
    NightSky::windowStartOfDate(NIGHT_FIRST_YEAR, 1, 1, &first);
    NightSky::windowStartOfDate(NIGHT_LAST_YEAR, 12, 31, &last);
    return pNight != nullptr && pNight->start >= first && pNight->start <= last &&
           NightSky::windowStartAt(pNight->start) == pNight->start;
}

// A night's window at a site: its start must open the site's night of its date.
bool siteNightWindow(const TOLVAR_SITE& site, const NIGHT* pNight, SiteWindow* pWindow)
{
    return pNight != nullptr &&
           siteWindowOfDate(site, pNight->year, pNight->month, pNight->day, pWindow) &&
           pWindow->start == pNight->start;
}

// The work of a long search, counted in samples, and its stop test called once every
// samplesPerCheck of them.
class StopMeter {
public:
    StopMeter(OBSERVE_STOP stop, void* data) : stop(stop), data(data) {}
    // Counts samples more done; false when the stop test asks the search to stop.
    bool advance(double samples)
    {
        done += samples;
        if (done < nextCheck)
            return true;
        nextCheck = done + observeInternal::samplesPerCheck;
        return stop == nullptr || stop(data) == 0;
    }

private:
    OBSERVE_STOP stop;
    void* data;
    double done = 0;
    double nextCheck = observeInternal::samplesPerCheck;
};

// The windows of the nights of a year at a site: the fixed site's (pSite null) or a
// site's own.
struct SeasonSite {
    const TOLVAR_SITE* pSite;  // null for the fixed site
    PlanSite plan;

    bool window(int year, int month, int day, SiteWindow* pWindow) const
    {
        if (pSite != nullptr)
            return siteWindowOfDate(*pSite, year, month, day, pWindow);
        pWindow->utcOffset = NIGHT_LOCAL_UTC_OFFSET * timeUnits::secondsPerHour;
        return NightSky::windowStartOfDate(year, month, day, &pWindow->start);
    }
};

// The hours of every night of a year, month by month, added into hours (zeroed,
// OBSERVE_MONTHS a target); false when the meter stops the search or a night's window
// cannot be had (*pFailed then set).
bool seasonHours(const SeasonSite& site, int year, const OBSERVE_CONSTRAINTS& constraints,
                 const TargetPlace* places, int count, StopMeter* pMeter, double* hours,
                 bool* pFailed)
{
    const double perTarget = observeInternal::samplesPerNight(constraints);
    // Night after night, each taking over the Sun's nodes the one before has used.
    SunTrack sun;
    std::vector<Interval> windows;
    for (int month = 1; month <= OBSERVE_MONTHS; ++month) {
        for (int day = 1; day <= calendar::daysInMonth(year, month); ++day) {
            SiteWindow window;
            if (!site.window(year, month, day, &window)) {
                *pFailed = true;
                return false;
            }
            // The night's own track counts as one more target.
            if (!pMeter->advance(perTarget))
                return false;
            const observeInternal::ObserveNight night(site.plan, window, constraints, false, &sun,
                                                      site.pSite);
            sun = night.sunTrack();
            for (int i = 0; i < count; ++i) {
                if (!pMeter->advance(perTarget))
                    return false;
                night.windows(places[i], &windows);
                hours[static_cast<size_t>(i) * OBSERVE_MONTHS + (month - 1)] +=
                    intervalHours(windows);
            }
        }
    }
    return true;
}

// observeSeason for a site (inputs but the site's own checked here).
int season(const SeasonSite& site, int count, const RADIANS* ra, const RADIANS* dec, double epoch,
           int year, const OBSERVE_CONSTRAINTS* pConstraints, double* pHours, int* pBestMonth,
           OBSERVE_STOP stop, void* data)
{
    if (count < 0 || (count > 0 && (ra == nullptr || dec == nullptr || pHours == nullptr)) ||
        year < NIGHT_FIRST_YEAR || year > NIGHT_LAST_YEAR || pConstraints == nullptr ||
        !observeInternal::validConstraints(*pConstraints))
        return -1;
    for (int i = 0; i < count; ++i)
        if (!isfinite(ra[i]) || !isfinite(dec[i]) || fabs(dec[i]) > piOverTwo)
            return -1;
    // One precession for the year, to its middle: the places move by some 25 arcseconds
    // either side of it, a second or two in a rise or a set.
    SiteWindow middle;
    if (!site.window(year, 7, 2, &middle))
        return -1;
    const observeInternal::EpochToDate toDate(epoch,
                                              NightSky::mjdOf(static_cast<double>(middle.start)));
    if (!toDate.valid())
        return -1;
    if (count == 0)
        return 0;
    auto* places =
        static_cast<TargetPlace*>(malloc(static_cast<size_t>(count) * sizeof(TargetPlace)));
    if (places == nullptr)
        return -2;

    const observeInternal::TargetPlacer placer(pConstraints->altitude, site.plan.engine.latitude);
    for (int i = 0; i < count; ++i) {
        RADIANS raOfDate, decOfDate;
        toDate.applyRadians(ra[i], dec[i], &raOfDate, &decOfDate);
        places[i] = placer.place(raOfDate, decOfDate);
    }
    for (size_t k = 0; k < static_cast<size_t>(count) * OBSERVE_MONTHS; ++k)
        pHours[k] = 0;
    StopMeter meter(stop, data);
    bool failed = false;
    const bool finished =
        seasonHours(site, year, *pConstraints, places, count, &meter, pHours, &failed);
    free(places);
    if (failed)
        return -1;
    if (!finished)
        return 1;

    if (pBestMonth != nullptr) {
        for (int i = 0; i < count; ++i) {
            const double* months = pHours + static_cast<size_t>(i) * OBSERVE_MONTHS;
            double most = 0;
            pBestMonth[i] = 0;
            for (int m = 0; m < OBSERVE_MONTHS; ++m) {
                if (months[m] > most) {
                    most = months[m];
                    pBestMonth[i] = m + 1;
                }
            }
        }
    }
    return 0;
}

// Whether a target and a caller's room for windows are usable.
bool usableTarget(RADIANS ra, RADIANS dec, const OBSERVE_WINDOW* pWindows, int capacity)
{
    return isfinite(ra) && isfinite(dec) && fabs(dec) <= piOverTwo && capacity >= 0 &&
           !(capacity > 0 && pWindows == nullptr);
}

}  // namespace

extern "C" TOLVAR_API STATUS observeConstraintsDefault(OBSERVE_CONSTRAINTS* pConstraints)
{
    if (pConstraints == nullptr)
        return -1;
    *pConstraints = observeInternal::defaultConstraints();
    return 0;
}

extern "C" TOLVAR_API OBSERVE_NIGHT* observeNightNew(const NIGHT* pNight,
                                                     const OBSERVE_CONSTRAINTS* pConstraints)
{
    if (!validNight(pNight) || pConstraints == nullptr ||
        !observeInternal::validConstraints(*pConstraints))
        return nullptr;
    return new (std::nothrow)
        OBSERVE_NIGHT{observeInternal::ObserveNight(pNight->start, *pConstraints, true)};
}

extern "C" TOLVAR_API OBSERVE_NIGHT* observeNightNewAtSite(const TOLVAR_SITE* pSite,
                                                           const NIGHT* pNight,
                                                           const OBSERVE_CONSTRAINTS* pConstraints)
{
    PlanSite plan;
    SiteWindow window;
    if (!planSiteOf(pSite, &plan) || !horizonMask::usableMask(*pSite) ||
        !siteNightWindow(*pSite, pNight, &window) || pConstraints == nullptr ||
        !observeInternal::validConstraints(*pConstraints))
        return nullptr;
    return new (std::nothrow) OBSERVE_NIGHT{
        observeInternal::ObserveNight(plan, window, *pConstraints, true, nullptr, pSite)};
}

extern "C" TOLVAR_API void observeNightFree(OBSERVE_NIGHT* pContext)
{
    delete pContext;
}

extern "C" TOLVAR_API int observeNightWindows(const OBSERVE_NIGHT* pContext, RADIANS ra,
                                              RADIANS dec, OBSERVE_WINDOW* pWindows, int capacity,
                                              OBSERVE_SUMMARY* pSummary)
{
    if (pContext == nullptr || !usableTarget(ra, dec, pWindows, capacity))
        return -1;
    const observeInternal::ObserveNight& night = pContext->night;
    const TargetPlace target = night.placer().place(ra, dec);
    std::vector<Interval> windows;
    night.windows(target, &windows);
    for (size_t i = 0; i < windows.size() && i < static_cast<size_t>(capacity); ++i)
        pWindows[i] = {windows[i].start, windows[i].end};
    if (pSummary != nullptr)
        night.summarize(target, windows, pSummary);
    return static_cast<int>(windows.size());
}

extern "C" TOLVAR_API int observeWindows(const NIGHT* pNight, RADIANS ra, RADIANS dec,
                                         const OBSERVE_CONSTRAINTS* pConstraints,
                                         OBSERVE_WINDOW* pWindows, int capacity,
                                         OBSERVE_SUMMARY* pSummary)
{
    if (!usableTarget(ra, dec, pWindows, capacity))
        return -1;
    OBSERVE_NIGHT* context = observeNightNew(pNight, pConstraints);
    if (context == nullptr)
        return -1;
    const int count = observeNightWindows(context, ra, dec, pWindows, capacity, pSummary);
    observeNightFree(context);
    return count;
}

extern "C" TOLVAR_API int observeWindowsAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                               RADIANS ra, RADIANS dec,
                                               const OBSERVE_CONSTRAINTS* pConstraints,
                                               OBSERVE_WINDOW* pWindows, int capacity,
                                               OBSERVE_SUMMARY* pSummary)
{
    if (!usableTarget(ra, dec, pWindows, capacity))
        return -1;
    OBSERVE_NIGHT* context = observeNightNewAtSite(pSite, pNight, pConstraints);
    if (context == nullptr)
        return -1;
    const int count = observeNightWindows(context, ra, dec, pWindows, capacity, pSummary);
    observeNightFree(context);
    return count;
}

extern "C" TOLVAR_API int observeSeason(int count, const RADIANS* ra, const RADIANS* dec,
                                        double epoch, int year,
                                        const OBSERVE_CONSTRAINTS* pConstraints, double* pHours,
                                        int* pBestMonth, OBSERVE_STOP stop, void* data)
{
    const SeasonSite site = {nullptr, fixedPlanSite()};
    return season(site, count, ra, dec, epoch, year, pConstraints, pHours, pBestMonth, stop, data);
}

extern "C" TOLVAR_API int observeSeasonAtSite(const TOLVAR_SITE* pSite, int count,
                                              const RADIANS* ra, const RADIANS* dec, double epoch,
                                              int year, const OBSERVE_CONSTRAINTS* pConstraints,
                                              double* pHours, int* pBestMonth, OBSERVE_STOP stop,
                                              void* data)
{
    SeasonSite site = {pSite, {}};
    if (!planSiteOf(pSite, &site.plan) || !horizonMask::usableMask(*pSite))
        return -1;
    return season(site, count, ra, dec, epoch, year, pConstraints, pHours, pBestMonth, stop, data);
}
