// placeOfDate.h -- a target's place of date from a catalogue's: the one conversion that
// every face of the library applies to a right ascension in hours and a declination in
// degrees (the Tcl commands' -epoch, the Python package's equinox=), so that a table's
// row, an event and a chart's curve for one target start from the same bits.
//
// Ephemerides layer: uses the engine's angle units and precession. Internal to the
// library; not installed. State: none.
#ifndef TOLVAR_PLACEOFDATE_H
#define TOLVAR_PLACEOFDATE_H

#include <math.h>

#include "angleUnits.h"
#include "otime.h"
#include "precess.h"
#include "radians.h"

namespace ephemInternal {

// placeOfDate -- a target's right ascension and declination of date, radians: converted
// only for epoch NAN (coordinates of date), else precessed from the Julian epoch to mjd
// (precessToDate, which leaves the place converted where it refuses the epoch).
inline void placeOfDate(double epoch, MJD mjd, double raHours, double decDegrees, RADIANS* pRa,
                        RADIANS* pDec)
{
    // Coordinates of date take the command's own conversion, so rows agree to the bit.
    *pRa = angleUnits::hoursToRadians(raHours);
    *pDec = angleUnits::degreesToRadians(decDegrees);
    if (!isnan(epoch))
        precessToDate(epoch, mjd, *pRa, *pDec, pRa, pDec);
}

}  // namespace ephemInternal

#endif  // TOLVAR_PLACEOFDATE_H
