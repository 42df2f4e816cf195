// spaceMotion.h -- a star's catalogue place carried from the epoch of its position to
// another date by its space motion: proper motion, parallax and radial velocity, with
// ERFA's eraPmsafe (the rigorous space motion of eraStarpm, its parallax raised where a
// proper motion would otherwise imply a speed beyond light's).
//
// Internal to the library (C++, hidden in the shared library); the planning commands
// call it before they precess a place from its equinox to the date.
#ifndef TOLVAR_SPACE_MOTION_H
#define TOLVAR_SPACE_MOTION_H

#include "otime.h"

namespace spaceMotion {

// A star's motion as catalogues give it.
struct StarMotion {
    double pmRa;      // proper motion in right ascension, milliarcseconds a year, times cos dec
    double pmDec;     // proper motion in declination, milliarcseconds a year
    double epoch;     // the epoch of the position, Julian year (2016.0 for Gaia DR3), TDB
    double parallax;  // milliarcseconds; zero or less: far away
    double rv;        // radial velocity, km/s, positive receding
};

// moveStar -- a place at the epoch of its position moved to a date.
//
// Given:    ra, dec  the place at motion.epoch, radians, on the equator and equinox of
//                    the catalogue (the ICRS for J2000); motion  its motion;
//           mjd      the date to move to, modified Julian date (UTC; the 69 seconds of
//                    TT - UTC move the fastest star some 0.00002 arcsecond).
// Returned: pRa      right ascension at the date, radians in [0, 2 pi);
//           pDec     declination at the date, radians; on the same equator and equinox.
// Returns:  true; false (nothing written) when a value is not finite or ERFA refuses.
// Changes:  nothing.
// References: ERFA's eraPmsafe and eraStarpm (after SOFA's iauPmsafe, iauStarpm); the
//             space-motion model of Kaplan et al. 1989, AJ 97, 1197.
bool moveStar(double ra, double dec, const StarMotion& motion, MJD mjd, double* pRa, double* pDec);

}  // namespace spaceMotion

#endif  // TOLVAR_SPACE_MOTION_H
