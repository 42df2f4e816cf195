// horizonMask.cpp -- the stretches of a fixed target's sidereal day above both an
// altitude limit and a site's horizon mask: bands of hour angle in closed form, a grid
// of the instants the target's azimuth passes the mask's kinks and turns back, halved
// where the bound of curvature leaves room for an unseen crossing, and each crossing
// refined on it (horizonMask.h says why each piece is there).
//
// State: none; a MaskedHorizon is a value that does not change once made.

#include "horizonMask.h"

#include <math.h>

#include <algorithm>

#include "angleUnits.h"
#include "crossingSearch.h"
#include "siderealClock.h"

namespace horizonMask {

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;

const double degreesPerTurn = 360;
const double shortestStep = 0.5;       // seconds: a grid step is halved no finer
const int mostHalvings = 4096;         // a band's halvings at most
const double sameInstant = 1e-9;       // seconds: grid instants closer are one
const double arcMargin = 1e-9;         // degrees: a kink this close to a sweep is in it
const double joinGap = 1e-6;           // seconds: stretches of two passes that meet
const double steepestTangent = 1e8;    // |tan| of the altitude bound, about 89.9999994 deg
const double newtonTolerance = 0.005;  // seconds: a Newton step's bound of error accepted
const int cubicIterations = 2;         // Newton steps on the cubic of a step's ends
const int newtonSteps = 3;             // on f, before the Illinois refinement takes over
const double directTolerance = 0.01;   // seconds: the direct solution's bound of error
const double mostContraction = 0.85;   // the direct solution's bound on |h' dA/dalt|
const int directSteps = 8;             // its Newton steps at most, before the grid takes over

// Which side of the level a value is on, as the crossing search counts it: on or
// above (+1), below (-1).
int side(double f)
{
    return f >= 0 ? 1 : -1;
}

// The azimuth, degrees in [0, 360), of a horizon direction's north and east parts.
double azimuthOf(double north, double east)
{
    double az = radiansToDegrees(atan2(east, north));
    if (az < 0)
        az += degreesPerTurn;
    if (az >= degreesPerTurn)  // a tiny negative angle rounds up to a whole turn
        az = 0;
    return az;
}

// The degrees from one azimuth to another going east (increasing), both in [0, 360):
// in [0, 360).
double eastward(double from, double to)
{
    const double d = to - from;
    return d < 0 ? d + degreesPerTurn : d;
}

// The altitude, degrees, of its sine (which rounding may carry just past 1).
double altitudeOfSine(double s)
{
    return radiansToDegrees(asin(std::max(-1.0, std::min(1.0, s))));
}

// The time over which f keeps the side of its value v at an end of a step, moving into
// the step with slope p, when |f''| <= c: the first zero of |v| + q t - c t^2 / 2 with
// q = p toward v's side (in the form without cancellation).
double reach(double v, double p, double c)
{
    const double q = side(v) * p, w = fabs(v);
    const double root = sqrt(q * q + 2 * c * w);
    if (q >= 0)
        return c > 0 ? (q + root) / c : INFINITY;
    return 2 * w / (root - q);
}

// The greatest altitude of max(limit, a site's mask), degrees.
double highestOf(const TOLVAR_SITE& site, double limit)
{
    double highest = limit;
    for (int i = 0; i < site.maskCount && i < SITE_MASK_CAPACITY; ++i)
        highest = std::max(highest, site.mask[i].altitude);
    return highest;
}

// Appends a stretch, joined to the last one when they meet.
void addStretch(std::vector<Stretch>* pUp, double from, double to)
{
    if (!(to > from))
        return;
    if (!pUp->empty() && from <= pUp->back().to) {
        pUp->back().to = std::max(pUp->back().to, to);
        return;
    }
    pUp->push_back({from, to});
}

}  // namespace

bool usableMask(const TOLVAR_SITE& site)
{
    // siteMaskAltitude refuses (NAN) exactly the masks siteValidate refuses.
    return site.maskCount == 0 || !isnan(siteMaskAltitude(&site, 0));
}

bool hidesAbove(const TOLVAR_SITE& site, double limit)
{
    return highestOf(site, limit) > limit;
}

double MaskedHorizon::halfDay()
{
    return pi / SiderealClock::radiansPerSecond();
}

// The target as the grid reads it.
struct MaskedHorizon::Target {
    double sinDec, cosDec;
    double rate;        // radians of hour angle per second
    double slopeScale;  // degrees per radian times rate: f' per second from per radian
    double elongation;  // hour angle of greatest elongation, radians in (0, pi); NAN
                        // where the azimuth never turns back (|dec| <= |lat|)
    int signDec;        // +1 north, -1 south (0 on the equator)
};

// One instant of the grid.
struct MaskedHorizon::Sample {
    double u;            // seconds from the upper transit
    double f;            // alt - h, degrees
    double slopeBefore;  // df/du on the side of earlier instants, degrees per second
    double slopeAfter;   // on the side of later ones (they differ at a kink only)
    double tangent;      // |tan alt|, for the bound of curvature
    double azimuth;      // degrees
    int segment;         // the mask's segment there, or next to it: where to look first
};

// A band of hour angle in which the mask may hide the target, seconds from the upper
// transit (lo < hi), and its ends' samples.
struct MaskedHorizon::Band {
    double lo, hi;
    Sample loSample, hiSample;
};

// The state of a band's scan, left to right.
struct MaskedHorizon::Scan {
    const Target* target;
    std::vector<Stretch>* pUp;
    double openedAt;  // where the stretch now open began, or NAN
    int halvings;     // left
};

MaskedHorizon::MaskedHorizon(const TOLVAR_SITE& site, double limitDegrees,
                             const engineSite::EngineSite& engine, bool shared)
    : pointCount(std::max(0, std::min(SITE_MASK_CAPACITY, site.maskCount))),
      kinkCount(0),
      kinksMade(true),
      limit(limitDegrees),
      highest(highestOf(site, limitDegrees)),
      steepest(0),
      hiding(highest > limit),
      shared(shared),
      sinLat(engine.sinLat),
      cosLat(engine.cosLat),
      top(highest, engine.sinLat, engine.cosLat),
      sinLimit(0),
      cosLimit(1),
      sinHighest(0),
      cosHighest(1),
      perCosLimit(1),
      perCosHighest(1),
      branchTurn(0),
      branchCurve(0)
{
    const int n = pointCount;
    kinksMade = !hiding || n < 2;  // no kinks to set out
    if (!hiding)
        return;
    sinLimit = sin(degreesToRadians(limit));
    cosLimit = sqrt(std::max(0.0, 1 - sinLimit * sinLimit));
    sinHighest = top.sine();
    cosHighest = sqrt(std::max(0.0, 1 - sinHighest * sinHighest));
    if (cosLimit > 0 && cosHighest > 0) {
        perCosLimit = 1 / cosLimit;
        perCosHighest = 1 / cosHighest;
        // directCrossings' T, P and the scale of its bound of |g''| (it says how).
        const double tangent =
            std::max(fabs(sinLimit) * perCosLimit, fabs(sinHighest) * perCosHighest);
        const double cosL = fabs(cosLat);
        branchTurn = fabs(sinLat) + cosL * tangent;
        const double azCurve = cosL * tangent * branchTurn + cosL * cosL * (1 + tangent * tangent);
        branchCurve = degreesToRadians(azCurve * cosL + branchTurn * cosL * branchTurn);
    }
    for (int i = 0; i < n; ++i)
        points[i] = site.mask[i];
    if (n < 2)
        return;  // one point: a level horizon, no kinks

    // Segment i runs from point i to point i + 1, the last across north to the first.
    for (int i = 0; i < n; ++i) {
        const SITE_MASK_POINT& a = points[i];
        const SITE_MASK_POINT& b = points[i + 1 < n ? i + 1 : 0];
        const double span =
            i + 1 < n ? b.azimuth - a.azimuth : b.azimuth + degreesPerTurn - a.azimuth;
        slopes[i] = (b.altitude - a.altitude) / span;
        steepest = std::max(steepest, fabs(slopes[i]));
    }
    if (shared)
        makeKinks();
}

void MaskedHorizon::makeKinks() const
{
    const int n = pointCount;
    kinksMade = true;
    if (!hiding || n < 2)
        return;
    // h's slope beside a point or a crossing of the limit: the segment's where the mask
    // is above the limit on that side, else 0.
    auto addVertex = [&](int i) {
        const double m = points[i].altitude;
        const double west = slopes[(i + n - 1) % n], east = slopes[i];
        Kink k = {points[i].azimuth, m, 0, 0, 0, 0, 0, 0, 0, i};
        k.slopeWest = m > limit || west < 0 ? west : 0;
        k.slopeEast = m > limit || east > 0 ? east : 0;
        kinks[kinkCount++] = k;
    };
    auto crossingOf = [&](int i, Kink* pKink) {
        const SITE_MASK_POINT& a = points[i];
        const SITE_MASK_POINT& b = points[(i + 1) % n];
        if (!((a.altitude - limit) * (b.altitude - limit) < 0))
            return false;
        double az = a.azimuth + (limit - a.altitude) / slopes[i];
        if (az >= degreesPerTurn)
            az -= degreesPerTurn;
        const bool rises = slopes[i] > 0;  // the mask goes above the limit eastward
        *pKink = {az, limit, rises ? 0 : slopes[i], rises ? slopes[i] : 0, 0, 0, 0, 0, 0, i};
        return true;
    };
    // In order of azimuth: the crossing across north that falls before the first point,
    // then point after point with the crossing of the segment after it.
    Kink acrossNorth = {};
    const bool hasAcross = crossingOf(n - 1, &acrossNorth);
    const bool acrossFirst = hasAcross && acrossNorth.azimuth < points[0].azimuth;
    if (acrossFirst)
        kinks[kinkCount++] = acrossNorth;
    for (int i = 0; i < n; ++i) {
        if (points[i].altitude >= limit)
            addVertex(i);
        Kink k;
        if (i + 1 < n && crossingOf(i, &k))
            kinks[kinkCount++] = k;
    }
    if (hasAcross && !acrossFirst)
        kinks[kinkCount++] = acrossNorth;
    if (shared)
        for (int i = 0; i < kinkCount; ++i)
            kinkTrig(sinLat, &kinks[i]);
}

MaskedHorizon::Piece MaskedHorizon::pieceAt(double azimuth, int* pSegment) const
{
    // The mask by siteMaskAltitude's arithmetic. Segment i runs from point i to point
    // i + 1, the last one across north to the first; the one given is tried first, then
    // the next, then bisection.
    if (!hiding)
        return {limit, 0};
    const int n = pointCount;
    double mask, slope;
    if (n == 1) {
        mask = points[0].altitude;
        slope = 0;
    } else {
        double a = azimuth;
        if (!(a >= 0 && a < degreesPerTurn)) {
            a = fmod(azimuth, degreesPerTurn);
            if (a < 0)
                a += degreesPerTurn;
            if (a >= degreesPerTurn)
                a = 0;
        }
        auto holds = [&](int i) {
            return i < n - 1 ? a >= points[i].azimuth && a < points[i + 1].azimuth
                             : a >= points[n - 1].azimuth || a < points[0].azimuth;
        };
        int i = *pSegment;
        if (!(i >= 0 && i < n && holds(i))) {
            i = i >= 0 && i < n ? (i + 1) % n : 0;
            if (!holds(i)) {
                if (holds(n - 1)) {
                    i = n - 1;
                } else {
                    int low = 0, high = n - 1;  // points[low].az <= a < points[high].az
                    while (high - low > 1) {
                        const int middle = (low + high) / 2;
                        if (a >= points[middle].azimuth)
                            low = middle;
                        else
                            high = middle;
                    }
                    i = low;
                }
            }
        }
        *pSegment = i;
        if (i == n - 1) {
            const SITE_MASK_POINT& last = points[n - 1];
            const double span = points[0].azimuth + degreesPerTurn - last.azimuth;
            const double along =
                a >= last.azimuth ? a - last.azimuth : a + degreesPerTurn - last.azimuth;
            mask = last.altitude + (points[0].altitude - last.altitude) * (along / span);
            slope = slopes[i];  // the constructor's, the same quotient
        } else {
            const SITE_MASK_POINT& from = points[i];
            const SITE_MASK_POINT& to = points[i + 1];
            const double span = to.azimuth - from.azimuth;
            mask = from.altitude + (to.altitude - from.altitude) * ((a - from.azimuth) / span);
            slope = slopes[i];
        }
    }
    if (mask > limit)
        return {mask, slope};
    return {limit, 0};
}

double MaskedHorizon::altitude(double azimuth) const
{
    int segment = -1;
    return pieceAt(azimuth, &segment).altitude;
}

void MaskedHorizon::kinkTrig(double sinLat, Kink* pKink)
{
    // The direction at hour angle H has azimuth A (or A + 180) where
    //     (sin A sin lat cos dec) cos H - (cos A cos dec) sin H = sin A cos lat sin dec,
    // that is, cos(H - theta) = sin A cos lat tan dec / radius.
    const double az = degreesToRadians(pKink->azimuth);
    pKink->sinAz = sin(az);
    pKink->cosAz = cos(az);
    const double p = pKink->sinAz * sinLat, q = -pKink->cosAz;
    pKink->radius = sqrt(p * p + q * q);
    pKink->cosTheta = pKink->radius > 0 ? p / pKink->radius : 1;
    pKink->sinTheta = pKink->radius > 0 ? q / pKink->radius : 0;
}

MaskedHorizon::Sample MaskedHorizon::sampleOf(const Target& t, double u, double cosH, double sinH,
                                              double knownAltitude, int segment) const
{
    const double up = sinLat * t.sinDec + cosLat * t.cosDec * cosH;
    const double north = cosLat * t.sinDec - sinLat * t.cosDec * cosH;
    const double east = -t.cosDec * sinH;
    const double alt = isnan(knownAltitude) ? altitudeOfSine(up) : knownAltitude;
    Sample s;
    s.u = u;
    s.azimuth = azimuthOf(north, east);
    s.segment = segment;
    const Piece piece = pieceAt(s.azimuth, &s.segment);
    s.f = alt - piece.altitude;
    const double level2 = north * north + east * east;  // cos^2 alt
    if (level2 > 0) {
        const double level = sqrt(level2);
        s.tangent = fabs(up) / level;
        const double altRate = cosLat * east / level;                 // cos lat sin A
        const double azRate = sinLat - cosLat * north * up / level2;  // lat - cos A tan alt
        s.slopeBefore = s.slopeAfter = t.slopeScale * (altRate - piece.slope * azRate);
    } else {
        s.tangent = INFINITY;  // the zenith or the nadir: no bound, steps halve
        s.slopeBefore = s.slopeAfter = 0;
    }
    return s;
}

MaskedHorizon::Sample MaskedHorizon::sampleAt(const Target& t, double u, int segment) const
{
    const double hourAngle = u * t.rate;
    return sampleOf(t, u, cos(hourAngle), sin(hourAngle), NAN, segment);
}

double MaskedHorizon::curvature(double tangent1, double tangent2) const
{
    // With H the hour angle, T the largest |tan alt| of the step (both ends bound it:
    // the altitude is monotone between grid instants) and P = |sin lat| + cos lat T the
    // bound of |A'|: |alt''| = |cos lat cos A A'| <= cos lat P and
    // |A''| = |cos lat sin A tan alt A' - cos lat cos A sec^2 alt alt'|
    //      <= cos lat T P + cos^2 lat (1 + T^2); f = alt - h with |h'| <= steepest.
    const double tangent = std::min(steepestTangent, std::max(tangent1, tangent2));
    const double cosL = fabs(cosLat);
    const double p = fabs(sinLat) + cosL * tangent;
    const double perRadian = radiansToDegrees(
        cosL * p + steepest * (cosL * tangent * p + cosL * cosL * (1 + tangent * tangent)));
    const double rate = SiderealClock::radiansPerSecond();
    return perRadian * rate * rate;
}

int MaskedHorizon::kinkSamples(const Target& t, const Sample& lo, const Sample& hi,
                               Sample* pSamples, int room) const
{
    // The azimuth is monotone from lo to hi: its direction there (tested against the
    // derivative over the sky) is sign(lat) for a diurnal circle round the zenith, and
    // otherwise -sign(dec) between the two elongations about the upper transit and
    // sign(dec) beyond them.
    const double middleHourAngle = fabs((lo.u + hi.u) / 2 * t.rate);
    int direction;
    if (isnan(t.elongation))
        direction = sinLat > 0 ? 1 : (sinLat < 0 ? -1 : 0);
    else
        direction = middleHourAngle < t.elongation ? -t.signDec : t.signDec;
    // The kinks of the sweep, from its western end eastward (all of them without a
    // direction: the azimuth then stays put).
    const double west = direction > 0 ? lo.azimuth : hi.azimuth;
    const double sweep =
        direction > 0 ? eastward(lo.azimuth, hi.azimuth) : eastward(hi.azimuth, lo.azimuth);
    int first = 0, taken = kinkCount;
    if (direction != 0) {
        const double from = west - arcMargin;
        first = static_cast<int>(
            std::lower_bound(kinks, kinks + kinkCount, from < 0 ? from + degreesPerTurn : from,
                             [](const Kink& k, double az) { return k.azimuth < az; }) -
            kinks);
        if (first == kinkCount)
            first = 0;
        taken = 0;
        for (int j = first; taken < kinkCount; ++taken, j = j + 1 < kinkCount ? j + 1 : 0) {
            const double along = eastward(west, kinks[j].azimuth);
            if (along > sweep + arcMargin && along < degreesPerTurn - arcMargin)
                break;
        }
    }
    int count = 0;
    for (int j = first, left = taken; left > 0 && count < room;
         --left, j = j + 1 < kinkCount ? j + 1 : 0) {
        Kink k = kinks[j];
        if (!shared)
            kinkTrig(sinLat, &k);
        if (!(k.radius > 0) || !(t.cosDec > 0))
            continue;
        const double ratio = k.sinAz * cosLat * t.sinDec / (t.cosDec * k.radius);
        if (!(fabs(ratio) <= 1))
            continue;
        const double sinPsi = sqrt(1 - ratio * ratio);
        for (int s = -1; s <= 1 && count < room; s += 2) {
            const double cosH = k.cosTheta * ratio - s * k.sinTheta * sinPsi;
            const double sinH = k.sinTheta * ratio + s * k.cosTheta * sinPsi;
            const double north = cosLat * t.sinDec - sinLat * t.cosDec * cosH;
            const double east = -t.cosDec * sinH;
            if (!(north * k.cosAz + east * k.sinAz > 0))
                continue;  // the opposite half of the vertical circle
            const double u = atan2(sinH, cosH) / t.rate;
            if (!(u > lo.u + sameInstant && u < hi.u - sameInstant))
                continue;
            const double up = sinLat * t.sinDec + cosLat * t.cosDec * cosH;
            const double level2 = north * north + east * east;
            Sample sample;
            sample.u = u;
            sample.f = altitudeOfSine(up) - k.altitude;
            sample.azimuth = k.azimuth;
            sample.segment = k.segment;
            if (level2 > 0) {
                const double level = sqrt(level2);
                sample.tangent = fabs(up) / level;
                const double altRate = cosLat * k.sinAz;
                const double azRate = sinLat - cosLat * k.cosAz * up / level;
                const double west = t.slopeScale * (altRate - k.slopeWest * azRate);
                const double eastSide = t.slopeScale * (altRate - k.slopeEast * azRate);
                sample.slopeBefore = direction < 0 ? eastSide : west;
                sample.slopeAfter = direction < 0 ? west : eastSide;
            } else {
                sample.tangent = INFINITY;
                sample.slopeBefore = sample.slopeAfter = 0;
            }
            pSamples[count++] = sample;
        }
    }
    return count;
}

double MaskedHorizon::crossing(const Target& t, const Sample& a, const Sample& b, bool monotone,
                               double c) const
{
    double lo = a.u, hi = b.u, fLo = a.f, fHi = b.f;
    if (monotone) {
        // The root of the cubic with the ends' values and slopes (x in [0, 1] along the
        // step), from the secant.
        const double dt = b.u - a.u;
        const double m0 = a.slopeAfter * dt, m1 = b.slopeBefore * dt;
        double x = a.f / (a.f - b.f);
        for (int i = 0; i < cubicIterations; ++i) {
            const double x2 = x * x, x3 = x2 * x;
            const double value = (2 * x3 - 3 * x2 + 1) * a.f + (x3 - 2 * x2 + x) * m0 +
                                 (-2 * x3 + 3 * x2) * b.f + (x3 - x2) * m1;
            const double slope = (6 * x2 - 6 * x) * a.f + (3 * x2 - 4 * x + 1) * m0 +
                                 (-6 * x2 + 6 * x) * b.f + (3 * x2 - 2 * x) * m1;
            if (!(slope != 0))
                break;
            x = std::max(0.0, std::min(1.0, x - value / slope));
        }
        const double e = a.u + x * dt;
        if (e > lo && e < hi) {
            const Sample s = sampleAt(t, e, a.segment);
            if (s.f == 0)
                return e;
            if (side(s.f) == side(a.f)) {
                lo = e;
                fLo = s.f;
            } else {
                hi = e;
                fHi = s.f;
            }
            // Newton steps, each with its bound of error: the root lies within
            // |f| / least of the instant, least bounding |f'| below over the step (f'
            // keeps its sign there).
            const double least = (fabs(a.slopeAfter) + fabs(b.slopeBefore) - c * dt) / 2;
            Sample at = s;
            for (int step = 0; step < newtonSteps && least > 0 && fabs(at.slopeAfter) > 0; ++step) {
                const double distance = fabs(at.f) / least;
                const double error = c * distance * distance / (2 * fabs(at.slopeAfter));
                const double next = std::max(lo, std::min(hi, at.u - at.f / at.slopeAfter));
                if (error <= newtonTolerance)
                    return next;
                if (!(next > lo && next < hi))
                    break;
                at = sampleAt(t, next, a.segment);
                if (at.f == 0)
                    return next;
                if (side(at.f) == side(a.f)) {
                    lo = next;
                    fLo = at.f;
                } else {
                    hi = next;
                    fHi = at.f;
                }
            }
        }
    }
    const int segment = a.segment;
    const crossingInternal::Curve curve = [this, &t, segment](double u) {
        return sampleAt(t, u, segment).f;
    };
    return crossingInternal::refineCrossing(curve, lo, fLo, hi, fHi, 0);
}

void MaskedHorizon::scan(Scan& s, const Sample& a, const Sample& b) const
{
    const double dt = b.u - a.u;
    if (!(dt > sameInstant))
        return;
    const double c = curvature(a.tangent, b.tangent);
    const bool across = side(a.f) != side(b.f);
    bool sure;
    if (across) {
        // One crossing if f' keeps its sign: each end's slope points the way f goes and
        // they cannot meet zero within the step.
        const double d = side(b.f);
        const double pa = d * a.slopeAfter, pb = d * b.slopeBefore;
        sure = pa > 0 && pb > 0 && pa + pb > c * dt;
    } else {
        sure = reach(a.f, a.slopeAfter, c) + reach(b.f, -b.slopeBefore, c) >= dt;
    }
    if (!sure && dt / 2 >= shortestStep && s.halvings > 0) {
        --s.halvings;
        const Sample middle = sampleAt(*s.target, a.u + dt / 2, a.segment);
        scan(s, a, middle);
        scan(s, middle, b);
        return;
    }
    if (!across)
        return;
    const double when = crossing(*s.target, a, b, sure, c);
    if (side(b.f) > 0) {
        s.openedAt = when;
    } else {
        addStretch(s.pUp, s.openedAt, when);
        s.openedAt = NAN;
    }
}

void MaskedHorizon::searchBand(const Target& t, const Band& band, std::vector<Stretch>* pUp) const
{
    // The band's ends and its elongation split it where the azimuth turns back; between
    // them, the instants of the kinks.
    if (!kinksMade)
        makeKinks();
    const int room = 3 + 2 * kinkCapacity;
    Sample grid[room];
    int n = 0;
    grid[n++] = band.loSample;
    if (!isnan(t.elongation)) {
        const double elongationTime = t.elongation / t.rate;
        for (const double u : {-elongationTime, elongationTime})
            if (u > band.lo + sameInstant && u < band.hi - sameInstant)
                grid[n++] = sampleAt(t, u, band.loSample.segment);
    }
    grid[n++] = band.hiSample;
    const int splits = n;
    for (int i = 0; i + 1 < splits; ++i)
        n += kinkSamples(t, grid[i], grid[i + 1], grid + n, room - n);
    std::sort(grid, grid + n, [](const Sample& x, const Sample& y) { return x.u < y.u; });

    Scan s = {&t, pUp, side(grid[0].f) > 0 ? band.lo : NAN, mostHalvings};
    for (int i = 0; i + 1 < n; ++i)
        scan(s, grid[i], grid[i + 1]);
    if (!isnan(s.openedAt))
        addStretch(pUp, s.openedAt, band.hi);
}

// A point of the target's rising or setting branch, given by its altitude.
struct MaskedHorizon::Level {
    double g;        // h - alt, degrees: positive below the effective horizon
    double slope;    // dg/dalt on h's piece there
    double cosH;     // the hour angle's cosine
    double azimuth;  // degrees
    double turning;  // dA/dalt along the diurnal circle
    double sinAz;    // |sin A|
    double hSlope;   // h's slope there, degrees per degree of azimuth
    double room;     // degrees of azimuth to the nearest kink of h either side, or more
    double bend;     // d2A/dalt2 along the diurnal circle, per degree (when asked)
};

// levelAt -- the point of a branch at an altitude.
//
// Given:    t  the target; m  the altitude, degrees, within the branch's; sinM  its sine;
//           side  -1 for the rising branch, +1 for the setting one; withBend  whether
//           to work out d2A/dalt2 too (bend is 0 otherwise).
// Returns:  the point: g, its slope, the hour angle's cosine, the azimuth and the rest.
// Changes:  *pSegment, as pieceAt changes it.
MaskedHorizon::Level MaskedHorizon::levelAt(const Target& t, double m, double sinM, int side,
                                            int* pSegment, bool withBend) const
{
    Level l;
    l.cosH = std::max(-1.0, std::min(1.0, (sinM - sinLat * t.sinDec) / (cosLat * t.cosDec)));
    const double sinH = side * sqrt(std::max(0.0, 1 - l.cosH * l.cosH));
    const double north = cosLat * t.sinDec - sinLat * t.cosDec * l.cosH;
    const double east = -t.cosDec * sinH;
    l.azimuth = azimuthOf(north, east);
    // A' / alt', per radian of hour angle each.
    const double perLevel = 1 / sqrt(north * north + east * east);  // sec alt
    const double sinA = east * perLevel, cosA = north * perLevel, tanAlt = sinM * perLevel;
    const double altRate = cosLat * sinA;
    const double azRate = sinLat - cosLat * cosA * tanAlt;
    l.turning = azRate / altRate;
    l.sinAz = fabs(sinA);
    l.bend = 0;
    if (withBend) {
        // The second derivatives along the hour angle, of alt' = cos lat sin A and of
        // A' = sin lat - cos lat cos A tan alt, and from them that of A in the altitude:
        // (A'' alt' - A' alt'') / alt'^3.
        const double altCurve = cosLat * cosA * azRate;
        const double azCurve =
            cosLat * sinA * azRate * tanAlt - cosLat * cosA * altRate * (perLevel * perLevel);
        l.bend = degreesToRadians((azCurve * altRate - azRate * altCurve) /
                                  (altRate * altRate * altRate));
    }
    horizonAt(m, &l, pSegment);
    return l;
}

// horizonAt -- the effective horizon's part of a point of a branch whose azimuth and
// turning are set: g, its slope, h's slope and the room to h's nearest kink.
//
// Given:    m  the point's altitude, degrees.
// Changes:  *pLevel's g, slope, hSlope and room; *pSegment as pieceAt changes it.
void MaskedHorizon::horizonAt(double m, Level* pLevel, int* pSegment) const
{
    Level& l = *pLevel;
    const Piece piece = pieceAt(l.azimuth, pSegment);
    l.g = piece.altitude - m;
    l.hSlope = piece.slope;
    l.slope = piece.slope * l.turning - 1;
    l.room = INFINITY;
    if (pointCount >= 2) {
        // The piece of h lies within the mask's segment, split where the segment
        // crosses the limit.
        const int n = pointCount, i = *pSegment;
        const SITE_MASK_POINT& a = points[i];
        const SITE_MASK_POINT& b = points[(i + 1) % n];
        l.room = std::min(eastward(a.azimuth, l.azimuth), eastward(l.azimuth, b.azimuth));
        if ((a.altitude - limit) * (b.altitude - limit) < 0) {
            double az = a.azimuth + (limit - a.altitude) / slopes[i];
            if (az >= degreesPerTurn)
                az -= degreesPerTurn;
            const double d = fabs(az - l.azimuth);
            l.room = std::min(l.room, std::min(d, degreesPerTurn - d));
        }
    }
}

// directCrossings -- the rise and the set of a target whose branches each meet the
// effective horizon once, without the grid.
//
// Given:    t  the target; flat  its half-arc above the limit (neither circumpolar nor
//           never up for a solution); searchRising, searchSetting  which branches to solve.
// Returns:  true with *pRise and *pSet (seconds from the upper transit; those of branches
//           not solved left alone) when the bounds below prove one crossing on each
//           branch and Newton's method reaches it to 0.01 s; false, nothing written,
//           otherwise: the grid then decides.
bool MaskedHorizon::directCrossings(const Target& t, const HalfArc& flat, bool searchRising,
                                    bool searchSetting, double* pRise, double* pSet) const
{
    // Between the limit's half-arc and the highest point's the altitude is monotone, so
    // each branch is a function of the altitude, alt in [limit, highest], and the target
    // is up where g(alt) = h(A(alt)) - alt <= 0. With |h'| <= steepest and
    // |dA/dalt| = |A' / alt'| <= P / L, P = |sin lat| + cos lat T bounding |A'| (T the
    // larger |tan alt| of the branch) and L = cos lat min |sin A| bounding |alt'| below,
    // g' lies within -1 +- q, q = steepest P / L: for q < 1 g falls, and the branch has
    // one crossing. |sin A| = cos dec |sin H| / cos alt takes its least at an end of the
    // branch when the azimuth does not turn back on it (no elongation) and does not
    // reach the meridian (it cannot: 0 < |H| < pi on the branch). The crossing is found
    // by Newton's method on g from the limit, kept within the bracket the signs of g
    // give: |alt - root| <= r = |g| / (1 - q) at every step, and the step's error is at
    // most 2 q / (1 - q) r across a kink of h, G2 r^2 / (2 (1 - q)) on one piece of it,
    // with G2 bounding |g''| = |h' d2A/dalt2| from the bounds of |A''| and |alt''| of
    // curvature(). The bound in altitude is the time's tolerance times L's rate.
    if (flat.circumpolar || flat.neverUp || !(t.cosDec > 0) || !(cosLimit > 0) || !(cosHighest > 0))
        return false;
    const double denominator = cosLat * t.cosDec;
    const double cosLow = (sinLimit - sinLat * t.sinDec) / denominator;
    const double cosHigh = (sinHighest - sinLat * t.sinDec) / denominator;
    if (!(cosLow > -1 && cosLow < cosHigh && cosHigh < 1))
        return false;
    const double turn = sinLat * t.cosDec, along = cosLat * t.sinDec;
    if (fabs(turn) < fabs(along)) {
        const double cosElongation = turn / along;
        if (cosElongation >= cosLow && cosElongation <= cosHigh)
            return false;
    }
    // T, P and the scale of G2 depend on the site and the horizon alone (the
    // constructor's branchTangent, branchTurn and branchCurve).
    const double sinAz = t.cosDec * std::min(sqrt(1 - cosLow * cosLow) * perCosLimit,
                                             sqrt(1 - cosHigh * cosHigh) * perCosHighest);
    const double cosL = fabs(cosLat);
    const double p = branchTurn;
    const double least = cosL * sinAz;
    const double turningBound = p / least;
    const double q = steepest * turningBound;
    if (!(q <= mostContraction))
        return false;
    const double perFall = 1 / (1 - q);
    const double across = 2 * q * perFall;
    const double curveScale = branchCurve;
    // The bound of a step's error and the tolerance, degrees, from a point of the branch
    // with the root within r of it: |sin A| there less what the azimuth can turn within
    // r bounds |sin A| below, and on one piece of h its own slope bounds |h'|. The test
    // on one piece, G2 r^2 / (2 (1 - q)) <= tolerance with G2 = |h'| scale / low^3, is
    // taken multiplied out, without a division.
    auto stepError = [&](const Level& l, double r) {
        const double low = cosL * std::max(sinAz, l.sinAz - turningBound * degreesToRadians(r));
        const double tolerance = directTolerance * t.slopeScale * low;
        if (!(l.room > turningBound * r + arcMargin))
            return across * r <= tolerance;
        return fabs(l.hSlope) * curveScale * r * r <= 2 * (1 - q) * tolerance * (low * low * low);
    };

    // The limit's point of the setting branch mirrors the rising one's.
    int risingSegment = -1, settingSegment = -1;
    const Level risingLimit = levelAt(t, limit, sinLimit, -1, &risingSegment, true);
    Level settingLimit = risingLimit;
    if (searchSetting) {
        settingLimit.azimuth = risingLimit.azimuth > 0 ? degreesPerTurn - risingLimit.azimuth : 0;
        settingLimit.turning = -risingLimit.turning;
        settingLimit.bend = -risingLimit.bend;
        horizonAt(limit, &settingLimit, &settingSegment);
    }

    for (const int side : {-1, 1}) {
        if (!(side < 0 ? searchRising : searchSetting))
            continue;
        int segment = side < 0 ? risingSegment : settingSegment;
        Level l = side < 0 ? risingLimit : settingLimit;
        double u = side * flat.hourAngle / t.rate;  // the limit's crossing
        if (l.g > 0) {
            double m = limit, lo = limit, hi = highest, sinM = sinLimit;
            bool found = false;
            for (int step = 0; step < directSteps && !found; ++step) {
                if (!(l.slope < 0))
                    return false;
                const double r = fabs(l.g) * perFall;
                // Kept within the bracket, which holds the root: no farther from it.
                double next = std::max(lo, std::min(hi, m - l.g / l.slope));
                if (stepError(l, r)) {
                    // The step is short: the sine of the new altitude from the old one's.
                    const double d = degreesToRadians(next - m);
                    const double cosM = sqrt(std::max(0.0, 1 - sinM * sinM));
                    const double sinNext = fabs(d) < 1e-3
                                               ? sinM * (1 - d * d / 2) + cosM * (d - d * d * d / 6)
                                               : sin(degreesToRadians(next));
                    const double cosH =
                        std::max(-1.0, std::min(1.0, (sinNext - sinLat * t.sinDec) / denominator));
                    u = side * acos(cosH) / t.rate;
                    found = true;
                    break;
                }
                // The first step, from the limit, goes to the root of the parabola of g
                // there (on its piece of h, g'' = h' d2A/dalt2), whose error is of the
                // third order: it leaves the next point near enough for the bound of a
                // Newton step from it to reach the tolerance, as a Newton step from the
                // limit seldom does. Only the bound of the last step decides the error,
                // so any step within the bracket is sound.
                const double bent = l.slope * l.slope - 2 * l.g * (l.hSlope * l.bend);
                if (step == 0 && bent >= 0)
                    next = std::max(lo, std::min(hi, m + 2 * l.g / (sqrt(bent) - l.slope)));
                m = next;
                sinM = sin(degreesToRadians(m));
                l = levelAt(t, m, sinM, side, &segment);
                if (l.g == 0) {
                    u = side * acos(l.cosH) / t.rate;
                    found = true;
                } else if (l.g > 0) {
                    lo = m;
                } else {
                    hi = m;
                }
            }
            if (!found)
                return false;
        }
        *(side < 0 ? pRise : pSet) = u;
    }
    return true;
}

void MaskedHorizon::day(double sinDec, double cosDec, const HalfArc& flat, double firstTransit,
                        const Interval* spans, int spanCount, Day* pDay) const
{
    pDay->up.clear();
    pDay->flat = true;
    if (flat.neverUp)
        return;
    const HalfArc arcTop = top.halfArc(sinDec, cosDec);
    if (arcTop.circumpolar)
        return;  // never below h's highest point: the limit alone decides
    pDay->flat = false;

    Target t;
    t.sinDec = sinDec;
    t.cosDec = cosDec;
    t.rate = SiderealClock::radiansPerSecond();
    t.slopeScale = radiansToDegrees(t.rate);
    t.signDec = sinDec > 0 ? 1 : (sinDec < 0 ? -1 : 0);
    t.elongation = NAN;  // set below, for the grid

    const double halfPass = flat.hourAngle / t.rate;  // half a sidereal day: circumpolar
    const double topPass = arcTop.neverUp ? 0 : arcTop.hourAngle / t.rate;
    Band rising, setting;
    rising.lo = -halfPass;
    rising.hi = -topPass;
    setting.lo = topPass;
    setting.hi = halfPass;
    const double siderealDay = SiderealClock::siderealDay();
    auto needed = [&](const Band& b) {
        if (!(b.lo < b.hi) || spanCount <= 0)
            return false;
        const double last = spans[spanCount - 1].end;
        for (double transit = firstTransit - siderealDay; transit + b.lo <= last;
             transit += siderealDay)
            for (int i = 0; i < spanCount; ++i)
                if (transit + b.lo <= spans[i].end && transit + b.hi >= spans[i].start)
                    return true;
        return false;
    };
    const bool searchRising = needed(rising), searchSetting = needed(setting);

    // Where each branch meets the mask once, its crossing directly; the grid otherwise.
    double riseAt = -halfPass, setAt = halfPass;
    if (!arcTop.neverUp && directCrossings(t, flat, searchRising, searchSetting, &riseAt, &setAt)) {
        std::vector<Stretch>& up = pDay->up;
        addStretch(&up, searchRising ? riseAt : -topPass, searchSetting ? setAt : topPass);
        if (up.size() == 1 && up[0].from == -halfPass && up[0].to == halfPass) {
            up.clear();
            pDay->flat = true;  // never hidden after all
        }
        return;
    }

    // The azimuth turns back where cos H = tan(lat) / tan(dec), for |dec| > |lat|.
    const double turn = sinLat * cosDec, along = cosLat * sinDec;
    t.elongation = fabs(turn) < fabs(along) ? acos(turn / along) : NAN;

    // The bands' ends, from the half-arcs' hour angles: at the limit's rising and
    // setting the altitude is the limit, at the highest point's that point; without
    // either, the lower culmination and the transit.
    if (searchRising || searchSetting) {
        if (flat.circumpolar) {
            setting.hiSample = sampleAt(t, halfPass, -1);
            rising.loSample = setting.hiSample;  // the same instant of the sky
            rising.loSample.u = -halfPass;
        } else {
            const double c = cos(flat.hourAngle), s = sin(flat.hourAngle);
            rising.loSample = sampleOf(t, -halfPass, c, -s, limit, -1);
            setting.hiSample = sampleOf(t, halfPass, c, s, limit, -1);
        }
        if (arcTop.neverUp) {
            rising.hiSample = setting.loSample = sampleOf(t, 0, 1, 0, NAN, -1);
        } else {
            const double c = cos(arcTop.hourAngle), s = sin(arcTop.hourAngle);
            rising.hiSample = sampleOf(t, -topPass, c, -s, highest, -1);
            setting.loSample = sampleOf(t, topPass, c, s, highest, -1);
        }
    }
    std::vector<Stretch>& up = pDay->up;
    if (searchRising)
        searchBand(t, rising, &up);
    if (!arcTop.neverUp)
        addStretch(&up, -topPass, topPass);  // above the highest point
    if (searchSetting)
        searchBand(t, setting, &up);
    if (up.size() == 1 && up[0].from == -halfPass && up[0].to == halfPass) {
        up.clear();
        pDay->flat = true;  // never hidden after all
    }
}

void upIn(const Day& day, double firstTransit, double from, double to, std::vector<Interval>* pOut)
{
    if (day.up.empty())
        return;
    const size_t first = pOut->size();
    const double siderealDay = SiderealClock::siderealDay();
    for (double transit = firstTransit - siderealDay; transit + day.up.front().from < to;
         transit += siderealDay) {
        for (const Stretch& s : day.up) {
            const double a = std::max(from, transit + s.from);
            const double b = std::min(to, transit + s.to);
            if (!(b > a))
                continue;
            if (pOut->size() > first && a <= pOut->back().end + joinGap)
                pOut->back().end = std::max(pOut->back().end, b);
            else
                pOut->push_back({a, b});
        }
    }
}

}  // namespace horizonMask
