// horizonMask.h -- a site's horizon mask as a fixed target meets it: the stretches of
// the target's sidereal day in which it stands above both an altitude limit and the
// mask, for a target's events (events.h) and the observability search (observe.h)
// alike.
//
// The target is up where f = alt - h(az) >= 0, h = max(limit, mask) being the effective
// horizon: linear in azimuth between its kinks, which are the mask's points at or above
// the limit and the azimuths where the mask crosses the limit. Its crossings are
// bracketed on a grid taken from the mask's geometry, not a fixed step, and refined:
//   - Only where the target's altitude lies between the limit and h's highest point can
//     the mask hide it. With the sidereal time linear in time, those are two stretches
//     of hour angle in closed form, the rising band and the setting band, between the
//     half-arcs (halfArc.h) of the limit and of that highest point. Above it the target
//     is up; outside the limit's half-arc, down.
//   - The grid of a band: its ends; the instants its azimuth passes each kink (the
//     vertical circle of azimuth A meets the diurnal circle where
//     (sin A sin lat) cos H - cos A sin H = sin A cos lat tan dec, solved in closed form
//     for the kinks in the band's sweep of azimuth); and the instant of greatest
//     elongation (cos H = tan lat / tan dec) where the azimuth turns back. Between two
//     grid instants the altitude and the azimuth are monotone and the azimuth stays on
//     one linear piece of h, so f is smooth there, with |f''| <= C from the derivatives
//     of altitude and azimuth along the diurnal circle (alt' = cos lat sin A,
//     A' = sin lat - cos lat cos A tan alt, per radian of hour angle), the steepest
//     piece of h, and the larger |tan alt| of the step.
//   - Every sample carries f and its slope f' (both sides of a kink). A step is sure
//     when the bound of curvature rules out a crossing the samples do not show: on one
//     side of the level, the distances over which each end must keep its side (from
//     f, f' and C) cover the step; across it, f' keeps its sign (f is monotone, one
//     crossing). An unsure step is halved, down to half a second: a dip behind the mask
//     or a window shorter than about a second can be missed.
//   - Each crossing of a sure step: the root of the cubic through its ends' values and
//     slopes, one Newton step on f from there, and the error bound of that step (from C
//     and the least |f'| over the step) to 0.005 s; where the bound does not reach that,
//     or the step was not sure, the crossing search's Illinois refinement
//     (crossingInternal::refineCrossing) on the step, to 0.01 s.
// Before any grid, the common case is solved directly: where bounds of the derivatives
// show that on each branch (rising or setting, between the limit's and the highest
// point's half-arcs) g = h(A(alt)) - alt falls with the altitude, |h' dA/dalt| < 1, the
// branch meets the mask once, and Newton's method on g, with the altitude for variable
// (the hour angle's cosine is linear in its sine), starts from the limit (its first step
// to the root of g's parabola there, from d2A/dalt2 in closed form, which mostly leaves
// one Newton step to go) and stops when a bound of its error reaches 0.01 s
// (directCrossings says how). A target whose azimuth turns back on a branch, or that the
// bounds leave in doubt, takes the grid.
// The day's stretches are seconds from the upper transit, so every pass of the night is
// the same list shifted by a sidereal day.
//
// Planning layer: uses the engine, the planning's half-arc and its crossing search.
// Internal to the library; not installed. A MaskedHorizon made shared does not change
// once made, so threads may share it; one made for a single target sets out its kinks
// when a search first needs them, and serves one thread.
#ifndef TOLVAR_HORIZONMASK_H
#define TOLVAR_HORIZONMASK_H

#include <vector>

#include "halfArc.h"
#include "nightSky.h"
#include "site.h"

namespace horizonMask {

// A stretch of a target's day, seconds from its upper transit, from <= to.
struct Stretch {
    double from;
    double to;
};

// A target's sidereal day against the effective horizon. flat: the mask hides nothing
// of it, so the limit's closed form (halfArc.h) is the day, and up is empty. Otherwise
// up holds the stretches in which the target is up, sorted and disjoint, within
// [-half, half] (half a sidereal day; a stretch that runs to an end of the day goes on
// into the next day's), and is empty for a target the mask hides all day.
struct Day {
    std::vector<Stretch> up;
    bool flat = true;
};

// usableMask -- whether a site's mask can be used: none (maskCount 0), or one that
// siteValidate accepts.
bool usableMask(const TOLVAR_SITE& site);

// hidesAbove -- whether a usable mask has a point above a limit, degrees: if not, it
// hides nothing the limit does not (MaskedHorizon::hides, without making one).
bool hidesAbove(const TOLVAR_SITE& site, double limit);

class MaskedHorizon {
public:
    // Given:  site   whose mask is usable (usableMask); only the mask is read.
    //         limitDegrees  the altitude limit, degrees.
    //         engine the site's place in the engine's terms (its latitude and their sine
    //                and cosine are read).
    //         shared  true for a horizon that serves many targets: the kinks'
    //                trigonometry is computed here once; false for one target, which
    //                computes only that of the kinks its bands sweep.
    MaskedHorizon(const TOLVAR_SITE& site, double limitDegrees,
                  const engineSite::EngineSite& engine, bool shared);

    // Whether the mask stands above the limit anywhere: if not, every target meets the
    // limit alone, and the closed form of halfArc.h is its day.
    bool hides() const { return hiding; }

    // h, degrees: max(limit, the mask's altitude at an azimuth, degrees, any value).
    double altitude(double azimuth) const;

    // day -- a target's day.
    //
    // Given:   sinDec, cosDec  the target's declination's sine and cosine.
    //          flat     its half-arc above the limit (AltitudeLimit::halfArc).
    //          firstTransit, spans, spanCount  an upper transit (seconds since 1970) and
    //                   the stretches of time that matter, sorted: a band that falls
    //                   outside every span on every pass is not searched (and counts as
    //                   hidden).
    // Returned: pDay   the day (hides() must hold).
    void day(double sinDec, double cosDec, const HalfArc& flat, double firstTransit,
             const Interval* spans, int spanCount, Day* pDay) const;

    // Half a sidereal day, seconds: pi over SiderealClock::radiansPerSecond().
    static double halfDay();

    // The most kinks a mask has: each point, and a crossing of the limit on each segment.
    static constexpr int kinkCapacity = 2 * SITE_MASK_CAPACITY;

private:
    struct Kink {
        double azimuth;    // degrees, [0, 360)
        double altitude;   // of h there, degrees
        double slopeWest;  // of h on the piece of lesser azimuth, degrees per degree
        double slopeEast;  // on the piece of greater azimuth
        // The vertical circle of the azimuth as the closed form reads it: the azimuth's
        // sine and cosine, and the length and direction of the hour angle's
        // coefficients over cos dec (valid when shared).
        double sinAz, cosAz, radius, cosTheta, sinTheta;
        int segment;  // the mask's segment it starts or lies on
    };
    struct Piece {
        double altitude;  // of h, degrees
        double slope;     // of h, degrees per degree of azimuth
    };
    struct Target;
    struct Sample;
    struct Band;
    struct Scan;

    SITE_MASK_POINT points[SITE_MASK_CAPACITY];
    int pointCount;
    double slopes[SITE_MASK_CAPACITY];  // of the mask's segments, degrees per degree
    // Sorted by azimuth; set out by makeKinks, at once for a shared horizon, else when a
    // search first needs them.
    mutable Kink kinks[kinkCapacity];
    mutable int kinkCount;
    mutable bool kinksMade;
    double limit;
    double highest;   // h's greatest altitude, degrees
    double steepest;  // the largest |slope| of h, degrees per degree
    bool hiding;
    bool shared;
    double sinLat, cosLat;
    AltitudeLimit top;  // the half-arc of the highest point
    // The sines and cosines of the limit and of h's highest point (valid when hiding).
    double sinLimit, cosLimit, sinHighest, cosHighest;
    // For directCrossings (valid when hiding with both cosines positive): their
    // reciprocals, the bound P of |A'| on a branch and the scale of its bound of |g''|.
    double perCosLimit, perCosHighest, branchTurn, branchCurve;

    // h at an azimuth; *pSegment: the segment to try first (any value), then the one
    // found.
    Piece pieceAt(double azimuth, int* pSegment) const;
    void makeKinks() const;
    static void kinkTrig(double sinLat, Kink* pKink);
    Sample sampleOf(const Target& t, double u, double cosH, double sinH, double knownAltitude,
                    int segment) const;
    Sample sampleAt(const Target& t, double u, int segment) const;
    double curvature(double tangent1, double tangent2) const;
    int kinkSamples(const Target& t, const Sample& lo, const Sample& hi, Sample* pSamples,
                    int room) const;
    void scan(Scan& s, const Sample& a, const Sample& b) const;
    double crossing(const Target& t, const Sample& a, const Sample& b, bool monotone,
                    double c) const;
    void searchBand(const Target& t, const Band& band, std::vector<Stretch>* pUp) const;
    struct Level;
    Level levelAt(const Target& t, double m, double sinM, int side, int* pSegment,
                  bool withBend = false) const;
    void horizonAt(double m, Level* pLevel, int* pSegment) const;
    bool directCrossings(const Target& t, const HalfArc& flat, bool searchRising,
                         bool searchSetting, double* pRise, double* pSet) const;
};

// upIn -- the instants of [from, to] in which a target is up, pass after pass, from a
// transit a sidereal day before firstTransit on: each stretch of the day shifted by
// each transit and clipped to the span, those that meet (across the day's ends) joined;
// appended to *pOut in time order, none empty.
void upIn(const Day& day, double firstTransit, double from, double to, std::vector<Interval>* pOut);

}  // namespace horizonMask

#endif  // TOLVAR_HORIZONMASK_H
