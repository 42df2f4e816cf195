// spaceMotion.cpp -- catalogue places moved by their space motion (spaceMotion.h).
//
// Catalogues give the proper motion in right ascension as mu_alpha* = cos(dec) d(ra)/dt;
// ERFA takes d(ra)/dt itself, in radians a year, and the parallax in arcseconds.
//
// State: none.

#include <math.h>

#include <erfa.h>
#include <erfam.h>

#include "spaceMotion.h"
#include "timeUnits.h"

namespace spaceMotion {

namespace {

// Radians in a milliarcsecond.
const double radiansPerMas = ERFA_DMAS2R;

}  // namespace

bool moveStar(double ra, double dec, const StarMotion& m, MJD mjd, double* pRa, double* pDec)
{
    if (!isfinite(ra) || !isfinite(dec) || !isfinite(m.pmRa) || !isfinite(m.pmDec) ||
        !isfinite(m.epoch) || !isfinite(m.parallax) || !isfinite(m.rv) || !isfinite(mjd))
        return false;
    const double cosDec = cos(dec);
    if (!(cosDec > 0))
        return false;  // at a pole a motion in right ascension has no meaning
    double fromA, fromB;
    eraEpj2jd(m.epoch, &fromA, &fromB);
    double ra2, dec2, pmr2, pmd2, px2, rv2;
    const int status = eraPmsafe(
        ra, dec, m.pmRa * radiansPerMas / cosDec, m.pmDec * radiansPerMas, m.parallax / 1000, m.rv,
        fromA, fromB, timeUnits::julianDateOfMjdZero, mjd, &ra2, &dec2, &pmr2, &pmd2, &px2, &rv2);
    if (status < 0 || !isfinite(ra2) || !isfinite(dec2))
        return false;
    *pRa = eraAnp(ra2);
    *pDec = dec2;
    return true;
}

}  // namespace spaceMotion
