// placeOfDate.h -- a target's place of date from a catalogue's: the one conversion that
// every face of the library applies to a right ascension and a declination (the Tcl
// commands' -epoch and target lists' motions, the Python package's equinox=, the
// batched C routines' BATCH_TARGETS, the scheduler's blocks), so that a table's row, an
// event, a schedule and a chart's curve for one target start from the same bits.
//
// Ephemerides layer: uses the engine's angle units, space motion and precession. Internal
// to the library; not installed. State: none.
#ifndef TOLVAR_PLACEOFDATE_H
#define TOLVAR_PLACEOFDATE_H

#include <math.h>

#include "angleUnits.h"
#include "otime.h"
#include "precess.h"
#include "radians.h"
#include "spaceMotion.h"

namespace ephemInternal {

// A target's motion, as a target list's element or a table's columns give it.
struct PlaceMotion {
    bool moving = false;  // a proper motion that is not zero: only then is the place moved
    double pmRa = 0;      // milliarcseconds a year, times cos dec
    double pmDec = 0;     // milliarcseconds a year
    double epoch = NAN;   // the epoch of the position, Julian year; NAN: the equinox's
    double parallax = 0;  // milliarcseconds
    double rv = 0;        // km/s, positive receding
};

// radiansOfDate -- a place in radians brought to the date: moved, then precessed.
//
// Given:    epoch    the equinox of the place, Julian epoch; NAN for a place of date.
//           mjd      the date, modified Julian date (UTC).
//           ra, dec  the place, radians, on the equator and equinox of epoch.
//           motion   its motion, applied only when motion.moving and epoch is not NAN:
//                    moveStar from the epoch of its position (epoch's where
//                    motion.epoch is NAN) to mjd.
// Returned: pRa, pDec  right ascension and declination of date, radians: the place
//           moved, then precessed from epoch to mjd with precessToDate (which leaves the
//           place as it is where it refuses the epoch; callers check the epoch first).
// Returns:  true; false (nothing written) where moveStar refuses the motion.
// Changes:  nothing.
inline bool radiansOfDate(double epoch, MJD mjd, RADIANS ra, RADIANS dec, const PlaceMotion& motion,
                          RADIANS* pRa, RADIANS* pDec)
{
    if (!isnan(epoch) && motion.moving) {
        const spaceMotion::StarMotion star = {motion.pmRa, motion.pmDec,
                                              isnan(motion.epoch) ? epoch : motion.epoch,
                                              motion.parallax, motion.rv};
        if (!spaceMotion::moveStar(ra, dec, star, mjd, &ra, &dec))
            return false;
    }
    // The epochs the callers read and the nights served are all within precessToDate's
    // years; a refusal would leave the place as it is.
    if (!isnan(epoch))
        precessToDate(epoch, mjd, ra, dec, &ra, &dec);
    *pRa = ra;
    *pDec = dec;
    return true;
}

// placeOfDate -- the same for a place in hours and degrees: converted (h / 24 x 2 pi,
// d / 360 x 2 pi), then radiansOfDate. Returns false (nothing written) where the motion
// cannot be applied.
inline bool placeOfDate(double epoch, MJD mjd, double raHours, double decDegrees,
                        const PlaceMotion& motion, RADIANS* pRa, RADIANS* pDec)
{
    // Coordinates of date take the command's own conversion, so rows agree to the bit.
    return radiansOfDate(epoch, mjd, angleUnits::hoursToRadians(raHours),
                         angleUnits::degreesToRadians(decDegrees), motion, pRa, pDec);
}

// placeOfDate -- the same for a place that does not move: converted only for epoch NAN
// (coordinates of date), else precessed from the Julian epoch to mjd.
inline void placeOfDate(double epoch, MJD mjd, double raHours, double decDegrees, RADIANS* pRa,
                        RADIANS* pDec)
{
    placeOfDate(epoch, mjd, raHours, decDegrees, PlaceMotion{}, pRa, pDec);
}

}  // namespace ephemInternal

#endif  // TOLVAR_PLACEOFDATE_H
