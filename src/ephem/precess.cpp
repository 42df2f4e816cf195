// precess.cpp -- mean catalogue places to mean places of date (IAU 2006 precession).
//
// ERFA's eraBp06 gives, for a TT date, the frame bias B, the precession P from J2000
// and their product PB (eraPmat06's matrix). The mean place of date of the ICRS
// direction v is PB(date) v, and so is the mean place of any Julian epoch E other than
// 2000.0: PB(E) v. A place of epoch E therefore reaches the date as PB(date) PB(E)^T,
// where the bias cancels, and a place of epoch E taken to the date E is unchanged. A
// place of J2000 is the ICRS direction itself (catalogues of J2000 are ICRS places): it
// reaches the date as PB(date) P(2000.0)^T, P(2000.0) being the identity to rounding.
// The two meet at 2000.0 within the bias, some 0.02 arcsecond.
//
// References: Capitaine, Wallace & Chapront 2003, A&A 412, 567 (the P03 precession,
//             adopted by the IAU in 2006); Wallace & Capitaine 2006, A&A 459, 981 (its
//             Fukushima-Williams angles, through which eraBp06 builds the matrices).
//
// State: none.

#include <math.h>

#include <erfa.h>

#include "precess.h"
#include "sun.h"
#include "timeUnits.h"

namespace {

using timeUnits::julianDateOfMjdZero;

const double secondsPerDay = timeUnits::secondsPerDay;
const double epochOfJ2000 = 2000.0;  // Julian years

// Bias-precession matrix PB and precession matrix P at a TT date (JD = zero + part).
void precessionMatrices(double jdZero, double jdPart, double rbp[3][3], double rp[3][3])
{
    double rb[3][3];
    eraBp06(jdZero, jdPart, rb, rp, rbp);
}

}  // namespace

extern "C" TOLVAR_API STATUS precessToDate(double epoch, MJD mjd, RADIANS ra, RADIANS dec,
                                           RADIANS* pRa, RADIANS* pDec)
{
    if (pRa == nullptr || pDec == nullptr || !isfinite(ra) || !isfinite(dec) ||
        !(fabs(epoch - epochOfJ2000) <= SUN_YEARS_FROM_J2000))
        return -1;
    // sunTtMinusUtc refuses, with -1, every date that the Sun's routines do not serve.
    const double ttMinusUtc = sunTtMinusUtc(mjd);
    if (ttMinusUtc < 0)
        return -1;

    double place[3];
    eraS2c(ra, dec, place);

    // From the epoch's mean equator back to the ICRS (epochs are TT): through PB(E)^T,
    // or for J2000, whose places are ICRS ones, through P(2000.0)^T.
    double epochZero, epochPart;
    eraEpj2jd(epoch, &epochZero, &epochPart);
    double biasPrecessionAtEpoch[3][3], precessionAtEpoch[3][3];
    precessionMatrices(epochZero, epochPart, biasPrecessionAtEpoch, precessionAtEpoch);
    double icrs[3];
    eraTrxp(epoch == epochOfJ2000 ? precessionAtEpoch : biasPrecessionAtEpoch, place, icrs);

    // Forward to the mean equator and equinox of the date.
    const double tt = mjd + ttMinusUtc / secondsPerDay;
    double biasPrecessionAtDate[3][3], precessionAtDate[3][3];
    precessionMatrices(julianDateOfMjdZero, tt, biasPrecessionAtDate, precessionAtDate);
    double ofDate[3];
    eraRxp(biasPrecessionAtDate, icrs, ofDate);

    double raOfDate, decOfDate;
    eraC2s(ofDate, &raOfDate, &decOfDate);
    if (!isfinite(raOfDate) || !isfinite(decOfDate))
        return -1;
    // eraAnp gives 2 pi itself for a right ascension a rounding below zero.
    const double ra0To2Pi = eraAnp(raOfDate);
    *pRa = ra0To2Pi < twoPi ? ra0To2Pi : 0.0;
    *pDec = decOfDate;
    return 0;
}
