// prediction.h -- the Tcl-free part of the module tolvar: the observatory's site, one
// step of the prediction (the values of one line of the command) and the sky routines it
// rests on, shared by the command, the planning layer and the chart.
//
// Internal to the library; not installed. Nothing here reaches Tcl.
#ifndef TOLVAR_PREDICTION_H
#define TOLVAR_PREDICTION_H

#include <pthread.h>

#include "coord.h"
#include "otime.h"

namespace tolvarInternal {

// The observatory.
inline constexpr double siteLongitude = 111.5960278;  // degrees west of Greenwich
inline constexpr double siteLatitude = 31.9566389;    // degrees north

// The command's lock: every call of the command runs under it, and every write of the
// engine's site by the library is made under it.
extern pthread_mutex_t commandMutex;
void configureSite();

double foldHours(double hours);

// A line of the prediction at or above this airmass is marked "yes".
inline constexpr double markAirmass = 2.15;

double moonlightLevel(COORD* pTarget, COORD* pMoon, double alpha, double moonElev,
                      double zenDist);
double skyMagnitude(double skyLevel, double moonLevel);
double darkSkyLevel(double zenDist);
double moonlightAtSeparation(double alpha, double rho, double moonElev, double zenDist);
const char* airmassMark(double value);

// The angle between two directions, degrees, as the sky model takes it for the Moon's
// separation from a target: coordSeparation of two records turned into unit vectors of
// the hour-angle frame. In place (the records are left so), on copies, or of two unit
// vectors of one frame.
double separationDegrees(COORD* pOne, COORD* pTwo);
double separationDegrees(const COORD& one, const COORD& two);
double separationDegrees(const double one[3], const double two[3]);

// One reading of the clock as a step of the command takes it: UT of day and the
// site's local sidereal time, radians, and the modified Julian date.
struct ClockReading {
    RADIANS utRads;
    RADIANS stRads;
    MJD mjd;
};

// The clock reading of an instant, seconds since 1970 UTC: what the command's step takes
// from the system clock, for an instant given instead.
ClockReading clockReadingAt(long long secs);

// The site's local sidereal time, hours in [0, 24], a span of mean solar hours after a
// reading of it: the reading advanced at the mean sidereal rate and folded by foldHours.
// The one sidereal time of the prediction's steps, the night, a target's events, the
// observability search and the chart.
double siderealHoursAhead(RADIANS stRads, double hoursAhead);

// Everything one step of the command computes.
struct PredictionStep {
    double utime;           // hours, 0 to 24
    double stime;           // hours, 0 to 24
    MJD mjd;                // the step's date
    double ha;              // hours
    double airmass;         // 1 to 99.9
    double zenDist;         // degrees
    double azimuth;         // degrees, from north through east
    COORD moon;             // the Moon's topocentric place, as the step left it
    COORD moonTopocentric;  // the same as moonTopoCoord gave it: vector in Earth radii
    double skyLevel;        // nanolamberts of dark sky at the target
    double moonElev;        // degrees
    double alpha;           // the Moon's phase angle, degrees
    double moonPhasePrcnt;  // illuminated fraction, linear in the phase angle
    double moonLevel;       // nanolamberts of moonlight at the target
    double skyBright;       // V magnitudes per square arc second
};

void computeStep(COORD* pTarget, const ClockReading& now, double lookAhead,
                 PredictionStep* pStep);
void predictionSite();

}  // namespace tolvarInternal

#endif  // TOLVAR_PREDICTION_H
