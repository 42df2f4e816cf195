// observeNight.h -- the observability search of observe.h for C++ callers: what one
// night offers every target (its darkness, and the Moon and the Sun along it), made
// once, and the few operations per target on top of it.
//
// A night's context holds the intervals of darkness, and when the Moon or the summary
// is wanted, a track of the Moon's topocentric direction and the Sun's altitude at
// nodes every 15 minutes through the darkness (interpolated with a cubic between
// them), and the same quantities at every sample of the constraints' grid. A target
// brings its place of date and the hour angle at which it reaches the altitude limit;
// its windows are its passes above the limit (closed form) within the darkness, less
// what a site's horizon mask hides of them (horizonMask.h), cut by the Moon and sky
// constraints where they are asked for.
//
// Internal to the library; not installed. A context is not changed by use.
#ifndef TOLVAR_OBSERVENIGHT_H
#define TOLVAR_OBSERVENIGHT_H

#include <optional>
#include <utility>
#include <vector>

#include "halfArc.h"
#include "horizonMask.h"
#include "nightSky.h"
#include "observe.h"
#include "otime.h"

namespace observeInternal {

// Samples of the Moon and the Sun for interpolation, seconds apart.
inline constexpr double trackStep = 900;

// Samples between two calls of a long search's stop test (a few milliseconds of work):
// the season's (observeSeason) and the many-target commands'.
inline constexpr double samplesPerCheck = 65536;

// A target as the search reads it: its place of date and its pass above the limit.
struct TargetPlace {
    RADIANS ra, dec;   // of date
    double unit[3];    // the direction, equator of date: cos dec cos ra, cos dec sin ra, sin dec
    double halfArc;    // hour angle, radians, of the altitude limit either side of transit
    bool circumpolar;  // never below the limit
    bool neverUp;      // never reaches the limit
};

// Places of targets against one altitude limit (degrees) at a site's latitude (radians).
class TargetPlacer {
public:
    TargetPlacer(double altitudeLimit, RADIANS latitude);
    // The place of a target of date, radians; *pCosDec := cos(dec) in the second form.
    TargetPlace place(RADIANS ra, RADIANS dec) const;
    TargetPlace place(RADIANS ra, RADIANS dec, double* pCosDec) const;
    // The place of a target placed before (p, and cosDec the cosine of its declination
    // as place gave it), against another limit or latitude perhaps: place(p.ra, p.dec)
    // to the bit, without its direction made anew.
    TargetPlace again(const TargetPlace& p, double cosDec) const;

private:
    AltitudeLimit limit;
};

// Catalogue places brought to the equator and equinox of one date: precessToDate's
// rotation, taken once from its images of three directions and applied to each target
// (within 1e-15 radian of precessToDate itself). For an epoch NAN (coordinates of
// date) the places are only converted, as planTcl::targetOfDate converts them.
class EpochToDate {
public:
    EpochToDate(double epoch, MJD mjd);
    // False where precessToDate refuses the epoch or the date (apply then gives nothing
    // of use).
    bool valid() const { return made; }
    // A place in hours and degrees, as the commands read it, and one in radians.
    void apply(double raHours, double decDegrees, RADIANS* pRa, RADIANS* pDec) const;
    void applyRadians(RADIANS ra, RADIANS dec, RADIANS* pRa, RADIANS* pDec) const;

private:
    bool ofDate;
    bool made;
    double rotation[3][3];
};

// The night's quantities at one instant, as the constraints read them.
struct SkyState {
    double cosLst, sinLst;  // the local sidereal time
    double moon[3];         // the Moon's topocentric direction, equator of date, unit
    double moonAltitude;    // degrees
    double moonPhase;       // the Moon's phase angle, degrees (moonPhase)
    double sunAltitude;     // degrees
};

// Whether the constraints are valid: each in the range observe.h gives.
bool validConstraints(const OBSERVE_CONSTRAINTS& c);
// Whether they ask for a constraint sampled on a grid: the Moon's or the sky's.
bool gridded(const OBSERVE_CONSTRAINTS& c);
// What one target's night costs, in samples: with a grid, a sample every step through
// the 24-hour window and some for refining the windows' edges; without, the closed form,
// counted as one. The unit of a long search's work, and of the commands' cost limits.
double samplesPerNight(const OBSERVE_CONSTRAINTS& c);

class ObserveNight {
public:
    // The fixed site's night whose window opens at windowStart (a local noon; not
    // checked) for the constraints (valid). withSummary: the Moon and the Sun are tracked
    // for the summary even when no constraint asks for them. warmSun: as for NightSky, a
    // track whose nodes are taken over.
    ObserveNight(long long windowStart, const OBSERVE_CONSTRAINTS& constraints, bool withSummary,
                 const SunTrack* warmSun = nullptr);
    // The same for a site's night (its window from siteWindowOfDate); for the fixed site
    // and its window, the same context to the bit. maskSite: a site whose horizon mask
    // the targets must clear as well as the altitude limit (its mask must be usable,
    // horizonMask::usableMask; only the mask is read), or null for none; with none, or
    // a mask at or below the limit everywhere, the same context as without.
    ObserveNight(const PlanSite& site, const SiteWindow& window,
                 const OBSERVE_CONSTRAINTS& constraints, bool withSummary,
                 const SunTrack* warmSun = nullptr, const TOLVAR_SITE* maskSite = nullptr);

    long long start() const { return sky.start(); }
    const OBSERVE_CONSTRAINTS& constraints() const { return limits; }
    // The parts of the window with the Sun below constraints().sunBelow.
    const std::vector<Interval>& darkness() const { return dark; }
    // Whether the Moon and the Sun are tracked (the summary and stateAt need them).
    bool tracked() const { return !nodes.empty(); }
    // Whether a horizon mask above the altitude limit cuts the targets' passes.
    bool masked() const { return horizon.has_value(); }
    // The Sun's track with the nodes this night has used.
    const SunTrack& sunTrack() const { return sky.sunTrack(); }
    // Places against this night's altitude limit, at the site the night was made for.
    TargetPlacer placer() const { return TargetPlacer(limits.altitude, latitude); }
    // The site the night was made for.
    const PlanSite& site() const { return sky.site(); }

    // A target's windows, in time order, none shorter than a second; *pWindows is
    // cleared first (its room is kept, so one vector serves many targets).
    void windows(const TargetPlace& target, std::vector<Interval>* pWindows) const;
    // The summary of a target's windows; tracked() must hold for the Moon and sky at
    // best (else they are NAN).
    void summarize(const TargetPlace& target, const std::vector<Interval>& windows,
                   OBSERVE_SUMMARY* pSummary) const;

    // The night's quantities at an instant from the track; tracked() must hold.
    SkyState stateAt(double t) const;
    // The target's angle from the Moon, degrees, and its sky with moonlight and
    // twilight, V mag/arcsec^2 (NAN with the Sun above -5 degrees), in a state.
    double moonSeparation(const TargetPlace& target, const SkyState& s) const;
    double skyTotal(const TargetPlace& target, const SkyState& s) const;

private:
    struct Node {
        double moon[3];
        double sunSine;  // of the Sun's altitude: smooth even where the altitude turns
    };

    NightSky sky;
    OBSERVE_CONSTRAINTS limits;
    bool sampled;         // a Moon or sky constraint is asked for (gridded)
    double cosMoonLimit;  // cos of the least Moon separation
    RADIANS latitude;
    double sinLat, cosLat;
    std::vector<Interval> dark;
    double trackStart = 0;  // instant of the first node
    std::vector<Node> nodes;
    long long gridFirst = 0;  // index of the first grid sample: at start + k * step
    std::vector<SkyState> grid;
    // The states at the darkness's edges, as they are and rounded to the second: where
    // many targets' windows open or close and their best moments fall (a target setting
    // in the dark is best at dusk, one rising at dawn); stateAt of those instants, made
    // once.
    std::vector<std::pair<double, SkyState>> edgeStates;
    std::optional<horizonMask::MaskedHorizon> horizon;  // a mask that hides, or none

    double hourAngle(const TargetPlace& target, double t) const;
    // The sine of the altitude of a unit vector of the equator of date at a sidereal
    // time given by its cosine and sine.
    double sinAltitude(const double unit[3], double cosLst, double sinLst) const;
    double skyTotal(const TargetPlace& target, const SkyState& s, double separation) const;
    // Every constraint's margin, its least: >= 0 where all hold.
    double margin(const TargetPlace& target, const SkyState& s) const;
    // stateAt(t), taken from edgeStates where t is one of their instants.
    SkyState edgeOrStateAt(double t) const;
    void cutByGrid(const TargetPlace& target, double a, double b,
                   std::vector<Interval>* pWindows) const;
};

}  // namespace observeInternal

#endif  // TOLVAR_OBSERVENIGHT_H
