// sun.cpp -- the Sun's place from ERFA, and the cheap track of it that the planning
// commands share.
//
// The Sun's geometric geocentric direction is the reverse of the Earth's heliocentric
// position (eraEpv00, in the ICRS axes); annual aberration with the Earth's barycentric
// velocity (eraAb) makes it apparent, and the bias-precession matrix (eraPmat06) turns
// it to the mean equator and equinox of date. Light time is left out: over the 8.3
// minutes the Sun moves about 0.01 arcsecond with respect to the barycentre.
//
// References: Moisson & Bretagnon 2001, Celest. Mech. Dyn. Astron. 80, 205 (VSOP2000,
//             of which eraEpv00 is a simplified solution); Capitaine, Wallace &
//             Chapront 2003, A&A 412, 567 (the IAU 2006 precession of eraPmat06).
//
// State: none (a SunTrack keeps its own node cache).

#include <math.h>

#include <erfa.h>
#include <erfam.h>

#include "angleUnits.h"
#include "coord.h"
#include "sun.h"
#include "sunTrack.h"
#include "timeUnits.h"

namespace {

using timeUnits::daysPerJulianYear;
using timeUnits::julianDateOfMjdZero;
using timeUnits::mjdOfJ2000;

const double secondsPerDay = timeUnits::secondsPerDay;
const double ttMinusTai = 32.184;                 // seconds
const double earthEquatorialRadius = 6378.137e3;  // metres (WGS84), for the parallax

// servesDate -- whether a UTC date lies within SUN_YEARS_FROM_J2000 years of J2000.0
// (false for one that is not finite): the dates every routine here accepts.
bool servesDate(MJD mjd)
{
    return isfinite(mjd) && fabs(mjd - mjdOfJ2000) <= SUN_YEARS_FROM_J2000 * daysPerJulianYear;
}

// Whether the three components of a vector are finite.
bool finiteVector(const double v[3])
{
    return isfinite(v[0]) && isfinite(v[1]) && isfinite(v[2]);
}

// ttMinusUtcSeconds -- TT - UTC at a UTC date; see sunTtMinusUtc.
double ttMinusUtcSeconds(MJD mjd)
{
    int year, month, day;
    double fraction;
    if (!isfinite(mjd) || eraJd2cal(julianDateOfMjdZero, mjd, &year, &month, &day, &fraction) != 0)
        return ttMinusTai;
    double taiMinusUtc;
    // A negative status is a date before 1960 (no UTC) or a bad date: no leap seconds.
    if (eraDat(year, month, day, fraction, &taiMinusUtc) < 0)
        return ttMinusTai;
    return ttMinusTai + taiMinusUtc;
}

// The date's TT as a modified Julian date, from a UTC one.
double ttOf(MJD mjd)
{
    return mjd + ttMinusUtcSeconds(mjd) / secondsPerDay;
}

// geometricSun -- the Sun's geometric geocentric position (AU) and velocity (AU/day) in
// the ICRS axes, and the Earth's barycentric velocity in units of c, at a TT date.
void geometricSun(double tt, double position[3], double velocity[3], double earthVelocity[3])
{
    double heliocentric[2][3], barycentric[2][3];
    eraEpv00(julianDateOfMjdZero, tt, heliocentric, barycentric);  // TDB ~ TT here
    for (int i = 0; i < 3; ++i) {
        position[i] = -heliocentric[0][i];
        velocity[i] = -heliocentric[1][i];
        earthVelocity[i] = barycentric[1][i] / ERFA_DC;
    }
}

// apparentFromGeometric -- the apparent unit vector of date and the distance (AU), from
// the geometric position, the Earth's velocity over c and the bias-precession matrix.
void apparentFromGeometric(const double position[3], const double earthVelocity[3],
                           const double biasPrecession[3][3], double unit[3], double* pDistance)
{
    double toSun[3] = {position[0], position[1], position[2]};
    double velocity[3] = {earthVelocity[0], earthVelocity[1], earthVelocity[2]};
    double distance, natural[3];
    eraPn(toSun, &distance, natural);
    const double v2 =
        velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2];
    double apparent[3];
    eraAb(natural, velocity, distance, sqrt(1 - v2), apparent);
    double matrix[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix[i][j] = biasPrecession[i][j];
    eraRxp(matrix, apparent, unit);
    *pDistance = distance;
}

// apparentSun -- unit vector of the Sun's apparent direction, mean equator and equinox
// of date, and its distance (AU), at a UTC date.
void apparentSun(MJD mjd, double unit[3], double* pDistance)
{
    const double tt = ttOf(mjd);
    double position[3], velocity[3], earthVelocity[3], biasPrecession[3][3];
    geometricSun(tt, position, velocity, earthVelocity);
    eraPmat06(julianDateOfMjdZero, tt, biasPrecession);
    apparentFromGeometric(position, earthVelocity, biasPrecession, unit, pDistance);
}

// setRaDecRecord -- a right-ascension record, polar and cartesian, from a unit vector
// of the mean equator of date.
void setRaDecRecord(const double unit[3], COORD* pCoord)
{
    double ra, dec;
    double copy[3] = {unit[0], unit[1], unit[2]};
    eraC2s(copy, &ra, &dec);
    coordSetRaDec(pCoord, eraAnp(ra), dec, 0);
    coordConv(pCoord, COORD_RIGHTA | COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED);
}

const double nodeSpacing = 2;  // days between the nodes of a SunTrack

}  // namespace

extern "C" TOLVAR_API STATUS sunGeoCoord(MJD mjd, COORD* pSun)
{
    if (pSun == nullptr || !servesDate(mjd))
        return -1;
    double unit[3], distance;
    apparentSun(mjd, unit, &distance);
    if (!finiteVector(unit))
        return -1;
    setRaDecRecord(unit, pSun);
    return 0;
}

extern "C" TOLVAR_API double sunDistance(MJD mjd)
{
    if (!servesDate(mjd))
        return -1;
    double unit[3], distance;
    apparentSun(mjd, unit, &distance);
    return isfinite(distance) ? distance : -1;
}

extern "C" TOLVAR_API double sunTtMinusUtc(MJD mjd)
{
    return servesDate(mjd) ? ttMinusUtcSeconds(mjd) : -1;
}

// --- SunTrack ---------------------------------------------------------------------

const SunTrack::Node& SunTrack::node(long long index)
{
    Node& slot = cache[static_cast<unsigned long long>(index) % cacheSize];
    if (!slot.valid || slot.index != index) {
        slot.index = index;
        slot.valid = true;
        const double tt = ttOf(static_cast<double>(index) * nodeSpacing);
        geometricSun(tt, slot.position, slot.velocity, slot.earthVelocity);
        eraPmat06(julianDateOfMjdZero, tt, slot.biasPrecession);
    }
    return slot;
}

bool SunTrack::place(MJD mjd, RADIANS* pRa, RADIANS* pDec, double* pDistance)
{
    if (!servesDate(mjd))
        return false;
    if (mjd == lastMjd) {
        *pRa = lastRa;
        *pDec = lastDec;
        if (pDistance != nullptr)
            *pDistance = lastDistance;
        return true;
    }
    const double units = mjd / nodeSpacing;
    const long long index = static_cast<long long>(floor(units));
    const double u = units - static_cast<double>(index);
    const Node& a = node(index);
    const Node& b = node(index + 1);

    // Cubic Hermite basis on [0, 1]; velocities scale by the node spacing.
    const double h00 = (1 + 2 * u) * (1 - u) * (1 - u), h10 = u * (1 - u) * (1 - u);
    const double h01 = u * u * (3 - 2 * u), h11 = u * u * (u - 1);
    double position[3], earthVelocity[3], biasPrecession[3][3];
    for (int i = 0; i < 3; ++i) {
        position[i] = h00 * a.position[i] + h10 * nodeSpacing * a.velocity[i] +
                      h01 * b.position[i] + h11 * nodeSpacing * b.velocity[i];
        earthVelocity[i] = a.earthVelocity[i] + u * (b.earthVelocity[i] - a.earthVelocity[i]);
        for (int j = 0; j < 3; ++j)
            biasPrecession[i][j] =
                a.biasPrecession[i][j] + u * (b.biasPrecession[i][j] - a.biasPrecession[i][j]);
    }
    double unit[3], distance;
    apparentFromGeometric(position, earthVelocity, biasPrecession, unit, &distance);
    if (!finiteVector(unit) || !isfinite(distance))
        return false;
    double ra, dec;
    eraC2s(unit, &ra, &dec);
    *pRa = lastRa = eraAnp(ra);
    *pDec = lastDec = dec;
    lastDistance = distance;
    lastMjd = mjd;
    if (pDistance != nullptr)
        *pDistance = distance;
    return true;
}

double SunTrack::altitude(const engineSite::EngineSite& site, MJD mjd, RADIANS lst)
{
    RADIANS ra, dec;
    double distance;
    if (!place(mjd, &ra, &dec, &distance))
        return NAN;
    COORD sun;
    coordSetRaDec(&sun, ra, dec, lst);
    const double geocentric = engineSite::coordAltAt(site, &sun);
    // Diurnal parallax lowers the Sun by its horizontal parallax times cos(altitude).
    const double parallax = asin(earthEquatorialRadius / (distance * ERFA_DAU));
    return angleUnits::radiansToDegrees(geocentric - parallax * cos(geocentric));
}
