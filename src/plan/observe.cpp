// observe.cpp -- observability windows: a night's darkness, the Moon and the Sun along
// it computed once, and per target its passes above an altitude limit in closed form,
// cut where a Moon or sky constraint fails.
//
// With the sidereal time linear in time, a target of declination dec stands at the
// altitude limit h0 at the hour angles +-H0 with
//     cos H0 = (sin h0 - sin(lat) sin(dec)) / (cos(lat) cos(dec)),
// so it is above the limit for 2 H0 / rate seconds around each upper transit: no search.
// The Moon and sky constraints have no closed form; they are sampled on a grid of the
// night, bracketed and refined (crossingSearch.h), on quantities the night computes
// once per sample: the sidereal time's sine and cosine, the Moon's unit vector and
// altitude, its phase angle and the Sun's altitude. Per target and sample, the Moon
// constraint is a dot product; the sky adds the sky model.
//
// State: none; a context belongs to its caller and is not changed once made.

#include <math.h>

#include <algorithm>
#include <new>

#include "angleUnits.h"
#include "coord.h"
#include "crossingSearch.h"
#include "events.h"
#include "moon.h"
#include "observe.h"
#include "observeNight.h"
#include "precess.h"
#include "prediction.h"
#include "twilight.h"
#include "tolvarAssert.h"

namespace observeInternal {

namespace {

using angleUnits::degreesToRadians;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;

const double secondsPerDay = 86400;
const double defaultAirmass = 2;
const double astronomicalDarkness = -18;  // degrees
const double defaultStep = 300;           // seconds
const double leastStep = 6, greatestStep = 3600;
const double shortestWindow = 1;          // seconds: shorter windows are left out
// A declination within this of a pole keeps a constant altitude.
const double poleTolerance = 1e-12;

// Radians of hour angle per second of time.
double siderealRadiansPerSecond()
{
    return twoPi * meanSiderealRate / secondsPerDay;
}

// Lagrange weights of the cubic through nodes at -1, 0, 1, 2 for an offset u.
void cubicWeights(double u, double w[4])
{
    w[0] = -u * (u - 1) * (u - 2) / 6;
    w[1] = (u + 1) * (u - 1) * (u - 2) / 2;
    w[2] = -(u + 1) * u * (u - 2) / 2;
    w[3] = (u + 1) * u * (u - 1) / 6;
}

// The angle between two unit vectors, degrees, steady even for nearly equal ones.
double angleBetween(const double a[3], const double b[3])
{
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    const double sine = sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    return radiansToDegrees(atan2(sine, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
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

TargetPlacer::TargetPlacer(double altitudeLimit, RADIANS latitude)
    : sinLimit(sin(degreesToRadians(altitudeLimit))), sinLat(sin(latitude)),
      cosLat(cos(latitude))
{
}

TargetPlace TargetPlacer::place(RADIANS ra, RADIANS dec) const
{
    TargetPlace p;
    p.ra = ra;
    p.dec = dec;
    unitVector(ra, dec, p.unit);
    const double sinDec = p.unit[2], cosDec = cos(dec);
    if (cosDec < poleTolerance) {
        p.circumpolar = sinLat * sinDec >= sinLimit;  // the altitude never changes
        p.neverUp = !p.circumpolar;
        p.halfArc = p.circumpolar ? pi : 0;
        return p;
    }
    const double cosHalfArc = (sinLimit - sinLat * sinDec) / (cosLat * cosDec);
    p.circumpolar = cosHalfArc <= -1;
    p.neverUp = cosHalfArc > 1;
    p.halfArc = p.circumpolar ? pi : p.neverUp ? 0 : acos(cosHalfArc);
    return p;
}

EpochToDate::EpochToDate(double epoch, MJD mjd) : ofDate(isnan(epoch))
{
    if (ofDate)
        return;
    // The rotation's columns are the images of the three axes.
    const double axes[3][2] = {{0, 0}, {piOverTwo, 0}, {0, piOverTwo}};
    for (int j = 0; j < 3; ++j) {
        RADIANS ra, dec;
        precessToDate(epoch, mjd, axes[j][0], axes[j][1], &ra, &dec);
        double image[3];
        unitVector(ra, dec, image);
        for (int i = 0; i < 3; ++i)
            rotation[i][j] = image[i];
    }
}

void EpochToDate::apply(double raHours, double decDegrees, RADIANS* pRa, RADIANS* pDec) const
{
    // Coordinates of date take the command's own conversion, so rows agree to the bit.
    *pRa = hoursToRadians(raHours);
    *pDec = degreesToRadians(decDegrees);
    if (ofDate)
        return;
    double v[3], w[3];
    unitVector(*pRa, *pDec, v);
    for (int i = 0; i < 3; ++i)
        w[i] = rotation[i][0] * v[0] + rotation[i][1] * v[1] + rotation[i][2] * v[2];
    const RADIANS ra = atan2(w[1], w[0]);
    *pRa = ra < 0 ? ra + twoPi : ra;
    *pDec = atan2(w[2], sqrt(w[0] * w[0] + w[1] * w[1]));
}

// --- Constraints --------------------------------------------------------------------

bool validConstraints(const OBSERVE_CONSTRAINTS& c)
{
    return c.altitude >= -90 && c.altitude <= 90 && c.sunBelow >= -90 && c.sunBelow <= 0 &&
           c.moonSeparation >= 0 && c.moonSeparation <= 180 &&
           (isnan(c.sky) || isfinite(c.sky)) && c.step >= leastStep && c.step <= greatestStep;
}

// --- The night ----------------------------------------------------------------------

ObserveNight::ObserveNight(long long windowStart, const OBSERVE_CONSTRAINTS& constraints,
                           bool withSummary, const SunTrack* warmSun)
    : sky(windowStart, NightSky::Samples::sunOnly, warmSun), limits(constraints)
{
    gridded = limits.moonSeparation > 0 || !isnan(limits.sky);
    cosMoonLimit = cos(degreesToRadians(limits.moonSeparation));
    latitude = coordSysLat();
    sinLat = sin(latitude);
    cosLat = cos(latitude);
    lstAtStart = sky.lst(static_cast<double>(windowStart));
    dark = sky.sunBelow(limits.sunBelow);
    if (dark.empty() || !(withSummary || gridded))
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
    if (!gridded)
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
    const double lst = lstAtStart + siderealRadiansPerSecond() * (t - static_cast<double>(start()));
    s.cosLst = cos(lst);
    s.sinLst = sin(lst);
    s.moonAltitude = degreesOfSine(sinAltitude(s.moon, s.cosLst, s.sinLst));
    s.moonPhase = radiansToDegrees(moonPhase(NightSky::mjdOf(t)));
    return s;
}

double ObserveNight::hourAngle(const TargetPlace& target, double t) const
{
    return lstAtStart + siderealRadiansPerSecond() * (t - static_cast<double>(start())) -
           target.ra;
}

double ObserveNight::sinAltitude(const double unit[3], double cosLst, double sinLst) const
{
    return sinLat * unit[2] + cosLat * (unit[0] * cosLst + unit[1] * sinLst);
}

double ObserveNight::moonSeparation(const TargetPlace& target, const SkyState& s) const
{
    return angleBetween(target.unit, s.moon);
}

double ObserveNight::skyTotal(const TargetPlace& target, const SkyState& s) const
{
    return skyTotal(target, s, moonSeparation(target, s));
}

double ObserveNight::skyTotal(const TargetPlace& target, const SkyState& s,
                              double separation) const
{
    const double zenDist = 90 - degreesOfSine(sinAltitude(target.unit, s.cosLst, s.sinLst));
    const double skyLevel = tolvarInternal::darkSkyLevel(zenDist);
    const double moonLevel = tolvarInternal::moonlightAtSeparation(s.moonPhase, separation,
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
    values.push_back(margin(target, stateAt(a)));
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
    values.push_back(margin(target, stateAt(b)));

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
    const double start = static_cast<double>(sky.start());
    const double end = static_cast<double>(sky.end());
    const double rate = siderealRadiansPerSecond();
    const double siderealDay = twoPi / rate;
    const double halfPass = target.halfArc / rate;
    double toTransit = fmod(target.ra - lstAtStart, twoPi);
    if (toTransit < 0)
        toTransit += twoPi;
    const double firstTransit = start + toTransit / rate;

    auto take = [&](double a, double b) {
        if (!(b - a >= shortestWindow))
            return;
        if (gridded)
            cutByGrid(target, a, b, pWindows);
        else
            pWindows->push_back({a, b});
    };
    for (const Interval& d : dark) {
        if (target.circumpolar) {
            take(d.start, d.end);
            continue;
        }
        // Every pass that can reach into the window: from the one before its first
        // transit on.
        for (double transit = firstTransit - siderealDay; transit - halfPass < end;
             transit += siderealDay)
            take(std::max(d.start, transit - halfPass), std::min(d.end, transit + halfPass));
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
    const double rate = siderealRadiansPerSecond();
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

    // The airmass of the altitude, from the engine's formula: a horizon record needs no
    // site, so a context serves any thread.
    const double lst = lstAtStart + rate * (s.best - static_cast<double>(start()));
    const double altitude = degreesOfSine(sinAltitude(target.unit, cos(lst), sin(lst)));
    COORD place;
    coordSetAzAlt(&place, 0, degreesToRadians(altitude), 0);
    s.bestAirmass = coordAirmass(&place);
    if (!tracked())
        return;
    const SkyState state = stateAt(s.best);
    s.moonSeparation = moonSeparation(target, state);
    s.sky = skyTotal(target, state, s.moonSeparation);
}

// The defaults of observeConstraintsDefault.
OBSERVE_CONSTRAINTS defaultConstraints()
{
    OBSERVE_CONSTRAINTS c;
    c.altitude = eventsAltitudeOfAirmass(defaultAirmass);
    c.sunBelow = astronomicalDarkness;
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

// Whether a night's start is the local noon that opens a window the library serves.
bool validNight(const NIGHT* pNight)
{
    long long first, last;
    NightSky::windowStartOfDate(1900, 1, 1, &first);
    NightSky::windowStartOfDate(2099, 12, 31, &last);
    return pNight != nullptr && pNight->start >= first && pNight->start <= last &&
           NightSky::windowStartAt(pNight->start) == pNight->start;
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
    return new (std::nothrow) OBSERVE_NIGHT{
        observeInternal::ObserveNight(pNight->start, *pConstraints, true)};
}

extern "C" TOLVAR_API void observeNightFree(OBSERVE_NIGHT* pContext)
{
    delete pContext;
}

extern "C" TOLVAR_API int observeNightWindows(const OBSERVE_NIGHT* pContext, RADIANS ra,
                                              RADIANS dec, OBSERVE_WINDOW* pWindows,
                                              int capacity, OBSERVE_SUMMARY* pSummary)
{
    if (pContext == nullptr || !isfinite(ra) || !isfinite(dec) || fabs(dec) > piOverTwo ||
        capacity < 0 || (capacity > 0 && pWindows == nullptr))
        return -1;
    const observeInternal::ObserveNight& night = pContext->night;
    const observeInternal::TargetPlace target = night.placer().place(ra, dec);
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
    if (!isfinite(ra) || !isfinite(dec) || fabs(dec) > piOverTwo || capacity < 0 ||
        (capacity > 0 && pWindows == nullptr))
        return -1;
    OBSERVE_NIGHT* context = observeNightNew(pNight, pConstraints);
    if (context == nullptr)
        return -1;
    const int count = observeNightWindows(context, ra, dec, pWindows, capacity, pSummary);
    observeNightFree(context);
    return count;
}
