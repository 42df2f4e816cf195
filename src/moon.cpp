// moon.cpp -- a low-precision lunar ephemeris.
//
// The Moon's ecliptic longitude, ecliptic latitude and horizontal parallax come from a
// low-precision series: a constant, a secular term and a few periodic terms in Julian
// centuries from J2000.0, good to about 0.3 degree in longitude, 0.2 degree in latitude
// and 0.003 degree in parallax between 1900 and 2100. From them: the semi-diameter and
// distance, the geocentric and topocentric place as right-ascension records carrying
// the distance in Earth radii, and a signed phase angle from the Moon's mean elongation.
//
// References: The Astronomical Almanac, section D: the low-precision formulae for the
//             Moon's geocentric ecliptic longitude, latitude and horizontal parallax.
//
// State: none. moonTopoCoord reads the site latitude of the coordinate engine; the
// planning layer's topocentric Moon (moonTopoCoordAt, engineSite.h) is the same
// arithmetic with its site given.

#include <math.h>

#include <cstddef>
#include <iterator>

#include "angleUnits.h"
#include "coord.h"
#include "engineSite.h"
#include "moon.h"
#include "radians.h"
#include "timeUnits.h"

using angleUnits::degreesToRadians;

namespace {

// One periodic term of a series: amplitude and phase in degrees, rate in degrees per
// Julian century. A negative rate is a phase that falls with time.
struct PeriodicTerm {
    double amplitude;
    double phase;
    double rate;
};

constexpr std::size_t longitudeTermCount = 6;
constexpr std::size_t parallaxTermCount = 4;

// Ecliptic longitude: the mean longitude at J2000.0 (218.32 degrees, held as a fraction
// of a turn) and its secular rate, then the evection, variation and other inequalities.
const double longitudeAtEpochTurns = 0.6064444444444445;
const double longitudeRate = 481267.883;
constexpr PeriodicTerm longitudeTerms[longitudeTermCount] = {
    {+6.29, 134.9, +477198.85}, {-1.27, 259.2, -413335.38}, {+0.66, 235.7, +890534.23},
    {+0.21, 269.9, +954397.7},  {-0.19, 357.5, +35999.05},  {-0.11, 186.6, +966404.05},
};

// Ecliptic latitude: periodic terms only, the first from the orbit's inclination.
constexpr PeriodicTerm latitudeTerms[] = {
    {+5.13, 93.3, +483202.03},
    {+0.28, 228.2, +960400.87},
    {-0.28, 318.3, +6003.18},
    {-0.17, 217.6, -407332.2},
};

// Horizontal parallax: the mean value (0.9508 degree, held as a fraction of a turn)
// and cosine terms sharing the arguments of the first longitude terms.
const double parallaxAtEpochTurns = 0.002641111111111111;
constexpr PeriodicTerm parallaxTerms[parallaxTermCount] = {
    {+0.0518, 134.9, +477198.85},
    {+0.0095, 259.2, -413335.38},
    {+0.0078, 235.7, +890534.23},
    {+0.0028, 269.9, +954397.7},
};

// The obliquity of the ecliptic, fixed near its J2000.0 value of 23.44 degrees.
const double cosObliquity = 0.9175;
const double sinObliquity = 0.3978;

// The Moon's radius in Earth radii: the ratio of semi-diameter to parallax.
const double moonRadiusEarthRadii = 0.2725;

// The Julian century and J2000.0 as a modified Julian date.
using timeUnits::daysPerJulianCentury;
const double j2000Mjd = timeUnits::mjdOfJ2000;

// Mean elongation of the Moon from the Sun: 38.948447 degrees at 1990 January 0.0
// (MJD 47891), growing by the mean synodic rate of 12.19074913 degrees a day.
const double elongationEpochMjd = 47891.0;
const double elongationRate = 12.19074913;
const double elongationAtEpoch = 38.948447;

// True when every parallax term has the argument of the longitude term in its place,
// so that one sincos gives the longitude term's sine and the parallax term's cosine.
constexpr bool parallaxSharesLongitudeArguments()
{
    for (std::size_t i = 0; i < parallaxTermCount; ++i) {
        if (parallaxTerms[i].phase != longitudeTerms[i].phase ||
            parallaxTerms[i].rate != longitudeTerms[i].rate) {
            return false;
        }
    }
    return true;
}
static_assert(parallaxSharesLongitudeArguments());

// argument -- a term's argument at time t, in radians.
double argument(const PeriodicTerm& term, double t)
{
    return degreesToRadians(term.phase + term.rate * t);
}

// termWaves -- wave (sin or cos) of each term's argument at time t.
template <std::size_t count>
void termWaves(const PeriodicTerm (&terms)[count], double t, double (*wave)(double),
               double (&waves)[count])
{
    for (std::size_t i = 0; i < count; ++i) {
        waves[i] = wave(argument(terms[i], t));
    }
}

// addTerms -- sum plus each term's amplitude times its wave (waves[i] for terms[i]), in
// the order the terms are listed.
template <std::size_t count>
double addTerms(double sum, const PeriodicTerm (&terms)[count], const double (&waves)[count])
{
    for (std::size_t i = 0; i < count; ++i) {
        sum = sum + degreesToRadians(terms[i].amplitude) * waves[i];
    }
    return sum;
}

// longitudeSum -- the longitude series from the sines of its terms' arguments, folded.
RADIANS longitudeSum(double t, const double (&sines)[longitudeTermCount])
{
    double sum = longitudeAtEpochTurns * twoPi + degreesToRadians(longitudeRate * t);
    return radNormalize(addTerms(sum, longitudeTerms, sines), twoPi);
}

// parallaxSum -- the parallax series from the cosines of its terms' arguments, folded.
RADIANS parallaxSum(const double (&cosines)[parallaxTermCount])
{
    return radNormalize(addTerms(parallaxAtEpochTurns * twoPi, parallaxTerms, cosines), twoPi);
}

// longitudeAndParallax -- both series at once: the parallax terms' arguments are those
// of the first longitude terms, and sincos gives the same sine and cosine as sin and
// cos apart, so the results are those of moonLong and moonParallax bit for bit.
void longitudeAndParallax(MJD mjd, RADIANS* pLongitude, RADIANS* pParallax)
{
    const double t = mjd2TropCent(mjd);
    double sines[longitudeTermCount];
    double cosines[parallaxTermCount];
    for (std::size_t i = 0; i < longitudeTermCount; ++i) {
        const double angle = argument(longitudeTerms[i], t);
        if (i < parallaxTermCount) {
            sincos(angle, &sines[i], &cosines[i]);
        } else {
            sines[i] = sin(angle);
        }
    }
    *pLongitude = longitudeSum(t, sines);
    *pParallax = parallaxSum(cosines);
}

}  // namespace

// mjd2TropCent -- Julian centuries since J2000.0.
//
// Given:    mjd  modified Julian date, days.
// Returns:  T = (mjd - 51544.5) / 36525: 0 at J2000.0, 1 at MJD 88069.5.
// Changes:  nothing.
extern "C" TOLVAR_API double mjd2TropCent(MJD mjd)
{
    return (mjd - j2000Mjd) / daysPerJulianCentury;
}

// moonLong -- the Moon's geocentric ecliptic longitude.
//
// Given:    mjd  modified Julian date, days.
// Returns:  longitude in radians, [0, 2 pi); about 3.897122 (223.29 degrees) at J2000.0.
//           Dates tens of millions of years away, where the sum passes 1e12 radians,
//           fold to 0; a NaN date, or one near the end of the double range, gives NaN.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS moonLong(MJD mjd)
{
    double t = mjd2TropCent(mjd);
    double sines[longitudeTermCount];
    termWaves(longitudeTerms, t, sin, sines);
    return longitudeSum(t, sines);
}

// moonLat -- the Moon's geocentric ecliptic latitude.
//
// Given:    mjd  modified Julian date, days.
// Returns:  latitude in radians folded into [0, 2 pi): a southern latitude -b comes
//           back as 2 pi - b (subtract twoPi from values above pi for a signed one).
//           The series never leaves +-5.86 degrees. A NaN date, or one near the end
//           of the double range, gives NaN.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS moonLat(MJD mjd)
{
    double t = mjd2TropCent(mjd);
    double sines[std::size(latitudeTerms)];
    termWaves(latitudeTerms, t, sin, sines);
    return radNormalize(addTerms(0.0, latitudeTerms, sines), twoPi);
}

// moonParallax -- the Moon's equatorial horizontal parallax.
//
// Given:    mjd  modified Julian date, days.
// Returns:  parallax in radians, [0, 2 pi); between about 0.0154 and 0.0178 (0.88 to
//           1.02 degrees) for any date. A NaN date, or one near the end of the double
//           range, gives NaN.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS moonParallax(MJD mjd)
{
    double t = mjd2TropCent(mjd);
    double cosines[parallaxTermCount];
    termWaves(parallaxTerms, t, cos, cosines);
    return parallaxSum(cosines);
}

// moonSemiDia -- the Moon's apparent (geocentric) semi-diameter.
//
// Given:    parallax  horizontal parallax, radians.
// Returns:  0.2725 x parallax, radians: the Moon's radius over the Earth's.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS moonSemiDia(RADIANS parallax)
{
    return moonRadiusEarthRadii * parallax;
}

// moonDist -- the Moon's distance from the Earth's centre.
//
// Given:    parallax  horizontal parallax, radians; not 0 (the parallax series never
//           gives 0).
// Returns:  1 / sin(parallax), Earth radii; about 63.1 at J2000.0. A zero parallax
//           gives an infinite distance.
// Changes:  nothing.
extern "C" TOLVAR_API double moonDist(RADIANS parallax)
{
    return 1.0 / sin(parallax);
}

// moonGeoCoord -- the Moon's geocentric place as a right-ascension record.
//
// Given:    mjd     modified Julian date, days;
//           stime   sidereal time to attach to the record, radians;
//           pCoord  the caller's record.
// Returns:  0; -1 for a null pCoord, which is left alone.
// Changes:  *pCoord: flag 27 (right ascension, polar and cartesian, not normalized),
//           stime as given, a = right ascension in [0, 2 pi), b = declination, and
//           x, y, z the geocentric vector in Earth radii, of length
//           moonDist(moonParallax(mjd)).
extern "C" TOLVAR_API STATUS moonGeoCoord(MJD mjd, RADIANS stime, COORD* pCoord)
{
    if (pCoord == nullptr) {
        return ERROR;
    }
    double lng, parallax;
    longitudeAndParallax(mjd, &lng, &parallax);
    double lat = moonLat(mjd);
    double dist = moonDist(parallax);

    double slat, clat, slng, clng;
    sincos(lat, &slat, &clat);
    sincos(lng, &slng, &clng);

    // Rotate the ecliptic direction about the equinox by the obliquity.
    double l = clat * clng;
    double m = cosObliquity * clat * slng - sinObliquity * slat;
    double n = sinObliquity * clat * slng + cosObliquity * slat;

    // |n| stays below sin(23.44 + 5.86 degrees), so the root is always real.
    RADIANS ra = radNormalize(atan2(m, l), twoPi);
    RADIANS dec = atan2(n, sqrt(1.0 - n * n));

    coordSetRaDec(pCoord, ra, dec, stime);
    const int unitVectorForm = COORD_RIGHTA | COORD_NORMALIZED;
    if ((pCoord->flag & (COORD_FRAME_MASK | COORD_NORMALIZED)) != unitVectorForm) {
        coordConv(pCoord, unitVectorForm);
    }
    pCoord->x *= dist;
    pCoord->y *= dist;
    pCoord->z *= dist;
    pCoord->flag &= ~COORD_NORMALIZED;
    return OK;
}

// moonTopoCoord -- the Moon's place seen from the configured site.
//
// Given:    mjd     modified Julian date, days;
//           stime   local sidereal time at the site for the same instant, radians: the
//                   right ascension of the site's zenith;
//           pCoord  the caller's record.
//           The site must be configured (coordSysInit); its latitude is taken as
//           geocentric on a spherical Earth of radius 1.
// Returns:  0; -1 for a null pCoord, which is left alone.
// Changes:  *pCoord: flag 27, stime as given, a and b the topocentric right ascension
//           in [0, 2 pi) and declination, x, y, z the vector from the observer to the
//           Moon in Earth radii: the geocentric vector minus
//           (cos lat cos stime, cos lat sin stime, sin lat).
extern "C" TOLVAR_API STATUS moonTopoCoord(double mjd, RADIANS stime, COORD* pCoord)
{
    return engineSite::moonTopoCoordAt(engineSite::globalSite(), mjd, stime, pCoord);
}

namespace {

// The observer's record: right ascension stime, declination the site's latitude, as a
// vector of site.radius Earth radii (a unit vector, untouched, at radius 1).
COORD observerRecord(const engineSite::EngineSite& site, RADIANS stime)
{
    COORD obsPos = {};
    coordSetRaDec(&obsPos, stime, site.latitude, stime);
    const int cartesianForm = COORD_RIGHTA | COORD_CARTESIAN;
    if ((obsPos.flag & (COORD_FRAME_MASK | COORD_CARTESIAN)) != cartesianForm) {
        coordConv(&obsPos, cartesianForm);
    }
    if (site.radius != 1) {
        obsPos.x *= site.radius;
        obsPos.y *= site.radius;
        obsPos.z *= site.radius;
        obsPos.flag &= ~COORD_NORMALIZED;
    }
    return obsPos;
}

}  // namespace

// moonTopoCoordAt -- the Moon's place seen from a site given as a value.
//
// Given:    site    the site: its latitude (taken as geocentric) and the observer's
//                   distance from the Earth's centre, Earth radii;
//           mjd, stime, pCoord  as for moonTopoCoord.
// Returns:  0; -1 for a null pCoord, which is left alone.
// Changes:  *pCoord as moonTopoCoord leaves it, the observer being site.radius Earth
//           radii out under the zenith; at radius 1 the arithmetic is moonTopoCoord's.
STATUS engineSite::moonTopoCoordAt(const EngineSite& site, MJD mjd, RADIANS stime, COORD* pCoord)
{
    if (pCoord == nullptr) {
        return ERROR;
    }
    moonGeoCoord(mjd, stime, pCoord);

    // The observer sits under the zenith: right ascension stime, declination the
    // latitude, site.radius Earth radii out.
    COORD obsPos = observerRecord(site, stime);

    // From here on only the Moon's vector counts; its angles are recomputed below.
    pCoord->flag = COORD_RIGHTA | COORD_CARTESIAN;
    pCoord->stime = stime;
    coordDiffCart(pCoord, &obsPos, pCoord);

    const int polarForm = COORD_RIGHTA | COORD_POLAR;
    if ((pCoord->flag & (COORD_FRAME_MASK | COORD_POLAR)) != polarForm) {
        coordConv(pCoord, polarForm);
    }
    return OK;
}

// moonObserverAt -- the observer's geocentric vector of moonTopoCoordAt.
//
// Given:    site, stime  as for moonTopoCoordAt.
// Returned: observer  x, y, z, Earth radii, right-ascension frame of date.
// Changes:  nothing else.
void engineSite::moonObserverAt(const EngineSite& site, RADIANS stime, double observer[3])
{
    const COORD obsPos = observerRecord(site, stime);
    observer[0] = obsPos.x;
    observer[1] = obsPos.y;
    observer[2] = obsPos.z;
}

// moonPhase -- the Moon's signed phase angle from its mean elongation.
//
// Given:    mjd  modified Julian date, days.
// Returns:  180 degrees minus the mean elongation, radians in [-pi, pi): 0 at mean full
//           Moon, positive while waxing (falling from just under pi after new Moon),
//           negative while waning, -pi at mean new Moon exactly. About 2.461814 at
//           MJD 47891. Dates so remote that the elongation exceeds 1e12 radians give 0;
//           a NaN date gives NaN.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS moonPhase(MJD mjd)
{
    double days = mjd - elongationEpochMjd;
    double elongation = degreesToRadians(elongationRate * days + elongationAtEpoch);
    return radNormalize(pi - elongation, pi);
}
