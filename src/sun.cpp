// sun.cpp -- the Sun's place from ERFA, and the cheap track of it that the planning
// commands share.
//
// The Sun's geometric geocentric direction is the reverse of the Earth's heliocentric
// position (eraEpv00, in the ICRS axes); annual aberration with the Earth's barycentric
// velocity (eraAb) makes it apparent, and the bias-precession matrix (eraPmat06) turns
// it to the mean equator and equinox of date. Light time is left out: over the 8.3
// minutes the Sun moves about 0.01 arcsecond with respect to the barycentre.
//
// State: none (a SunTrack keeps its own node cache).

#include <math.h>

#include <erfa.h>
#include <erfam.h>

#include "angleUnits.h"
#include "coord.h"
#include "sun.h"
#include "sunTrack.h"

namespace {

const double julianDateOfMjdZero = 2400000.5;
const double secondsPerDay = 86400;
const double ttMinusTai = 32.184;          // seconds
const double maxTrackMjd = 1e9;             // far beyond any date the theory serves
const double earthEquatorialRadius = 6378.137e3;  // metres (WGS84), for the parallax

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

// apparentSun -- unit vector of the Sun's apparent direction, mean equator and equinox
// of date, and its distance (AU), at a UTC date.
void apparentSun(MJD mjd, double unit[3], double* pDistance)
{
    const double tt = mjd + ttMinusUtcSeconds(mjd) / secondsPerDay;
    double heliocentric[2][3], barycentric[2][3];
    eraEpv00(julianDateOfMjdZero, tt, heliocentric, barycentric);  // TDB ~ TT here

    double toSun[3] = {-heliocentric[0][0], -heliocentric[0][1], -heliocentric[0][2]};
    double distance, natural[3];
    eraPn(toSun, &distance, natural);

    double velocity[3];  // the Earth's barycentric velocity in units of c
    for (int i = 0; i < 3; ++i)
        velocity[i] = barycentric[1][i] / ERFA_DC;
    const double v2 = velocity[0] * velocity[0] + velocity[1] * velocity[1] +
                      velocity[2] * velocity[2];
    double apparent[3];
    eraAb(natural, velocity, distance, sqrt(1 - v2), apparent);

    double biasPrecession[3][3];
    eraPmat06(julianDateOfMjdZero, tt, biasPrecession);
    eraRxp(biasPrecession, apparent, unit);
    *pDistance = distance;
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

// Lagrange weights of the cubic through nodes at -1, 0, 1, 2 for an offset u in [0, 1).
void cubicWeights(double u, double w[4])
{
    w[0] = -u * (u - 1) * (u - 2) / 6;
    w[1] = (u + 1) * (u - 1) * (u - 2) / 2;
    w[2] = -(u + 1) * u * (u - 2) / 2;
    w[3] = (u + 1) * u * (u - 1) / 6;
}

}  // namespace

extern "C" TOLVAR_API STATUS sunGeoCoord(MJD mjd, COORD* pSun)
{
    if (pSun == nullptr || !isfinite(mjd))
        return -1;
    double unit[3], distance;
    apparentSun(mjd, unit, &distance);
    setRaDecRecord(unit, pSun);
    return 0;
}

extern "C" TOLVAR_API double sunDistance(MJD mjd)
{
    if (!isfinite(mjd))
        return 0;
    double unit[3], distance;
    apparentSun(mjd, unit, &distance);
    return distance;
}

extern "C" TOLVAR_API double sunTtMinusUtc(MJD mjd)
{
    return ttMinusUtcSeconds(mjd);
}

// --- SunTrack ---------------------------------------------------------------------

const SunTrack::Node& SunTrack::node(long long index)
{
    Node& slot = cache[static_cast<unsigned long long>(index) % cacheSize];
    if (!slot.valid || slot.index != index) {
        slot.index = index;
        slot.valid = true;
        apparentSun(static_cast<double>(index) / 2, slot.vector, &slot.distance);
    }
    return slot;
}

void SunTrack::place(MJD mjd, RADIANS* pRa, RADIANS* pDec, double* pDistance)
{
    if (!isfinite(mjd) || fabs(mjd) > maxTrackMjd) {  // no node can be indexed
        *pRa = 0;
        *pDec = 0;
        if (pDistance != nullptr)
            *pDistance = 1;
        return;
    }
    const double halfDays = mjd * 2;
    const long long base = static_cast<long long>(floor(halfDays));
    double w[4];
    cubicWeights(halfDays - static_cast<double>(base), w);
    double vector[3] = {0, 0, 0};
    double distance = 0;
    for (int k = 0; k < 4; ++k) {
        const Node& n = node(base - 1 + k);
        for (int i = 0; i < 3; ++i)
            vector[i] += w[k] * n.vector[i];
        distance += w[k] * n.distance;
    }
    double ra, dec;
    eraC2s(vector, &ra, &dec);
    *pRa = eraAnp(ra);
    *pDec = dec;
    if (pDistance != nullptr)
        *pDistance = distance;
}

double SunTrack::altitude(MJD mjd, RADIANS lst)
{
    RADIANS ra, dec;
    double distance;
    place(mjd, &ra, &dec, &distance);
    COORD sun;
    coordSetRaDec(&sun, ra, dec, lst);
    const double geocentric = coordAlt(&sun);
    // Diurnal parallax lowers the Sun by its horizontal parallax times cos(altitude).
    const double parallax = asin(earthEquatorialRadius / (distance * ERFA_DAU));
    return angleUnits::radiansToDegrees(geocentric - parallax * cos(geocentric));
}
