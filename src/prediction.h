// prediction.h -- the Tcl-free part of the module tolvar: the observatory's site, one
// step of the prediction (the values of one line of the command) and the sky routines it
// rests on, shared by the command, the planning layer and the chart: at the engine's
// site for the command, at a site given as a value for the planning.
//
// Internal to the library; not installed. Nothing here reaches Tcl.
#ifndef TOLVAR_PREDICTION_H
#define TOLVAR_PREDICTION_H

#include <pthread.h>

#include "coord.h"
#include "engineSite.h"
#include "otime.h"

namespace tolvarInternal {

// The observatory.
inline constexpr double siteLongitude = 111.5960278;  // degrees west of Greenwich
inline constexpr double siteLatitude = 31.9566389;    // degrees north

// The command's lock: every call of the command runs under it, and the command's write
// of the engine's site (configureSite) is made under it. Nothing else in the library
// writes the engine's site: the planning takes its site as a value.
extern pthread_mutex_t commandMutex;
void configureSite();

double foldHours(double hours);

// A line of the prediction at or above this airmass is marked "yes".
inline constexpr double markAirmass = 2.15;

// The site's numbers of the sky model: the V-band extinction, magnitudes per airmass,
// and the moonless zenith sky, nanolamberts.
struct SkyModel {
    double extinction;
    double darkSkyZenith;
};

// The command's sky: extinction 0.132, zenith sky 54.0079 nanolamberts (22.0 V mag per
// square arc second).
SkyModel commandSky();
// A site's sky from its extinction and its moonless zenith sky in V magnitudes per square
// arc second: the command's zenith level scaled by the magnitude relation, so that 0.132
// and 22.0 give the command's two numbers to the bit.
SkyModel skyModelOf(double extinction, double darkSkyMagnitude);

double moonlightLevel(COORD* pTarget, COORD* pMoon, double alpha, double moonElev, double zenDist);
double skyMagnitude(double skyLevel, double moonLevel);
double darkSkyLevel(double zenDist);
double moonlightAtSeparation(double alpha, double rho, double moonElev, double zenDist);
const char* airmassMark(double value);

// The same for a site's sky and, where records are turned, a site given as a value.
double moonlightLevelAt(const engineSite::EngineSite& site, const SkyModel& sky, COORD* pTarget,
                        COORD* pMoon, double alpha, double moonElev, double zenDist);
double darkSkyLevelAt(const SkyModel& sky, double zenDist);
double moonlightAtSeparationAt(const SkyModel& sky, double alpha, double rho, double moonElev,
                               double zenDist);

// The angle between two directions, degrees, as the sky model takes it for the Moon's
// separation from a target: coordSeparation of two records turned into unit vectors of
// the hour-angle frame. In place (the records are left so), on copies, or of two unit
// vectors of one frame.
double separationDegrees(COORD* pOne, COORD* pTwo);
double separationDegrees(const COORD& one, const COORD& two);
double separationDegrees(const double one[3], const double two[3]);
// The same for records turned at a site given as a value (a horizon record's hour angle
// depends on the site's latitude).
double separationDegreesAt(const engineSite::EngineSite& site, COORD* pOne, COORD* pTwo);
double separationDegreesAt(const engineSite::EngineSite& site, const COORD& one, const COORD& two);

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
// The same at a site whose local sidereal time is the fixed site's plus siderealOffset
// radians (0 for the fixed site, which then reads the same bits).
ClockReading clockReadingAt(long long secs, RADIANS siderealOffset);

// The difference, radians, between the local sidereal time at a longitude (radians,
// positive west) and the library's at the fixed site: exactly 0 for the fixed site.
RADIANS siderealOffsetOf(RADIANS westLongitude);
// A sidereal reading shifted by an offset, folded into [0, 2 pi); unchanged for 0.
RADIANS shiftSidereal(RADIANS stRads, RADIANS siderealOffset);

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

// One step at the site of coordSysInit with the command's sky (the command's line).
void computeStep(COORD* pTarget, const ClockReading& now, double lookAhead, PredictionStep* pStep);
// One step at a site given as a value with its sky: the same arithmetic, so that for the
// fixed site and the command's sky the step's bits are computeStep's. The clock reading
// is the site's (clockReadingAt with its sidereal offset).
void computeStepAt(const engineSite::EngineSite& site, const SkyModel& sky, COORD* pTarget,
                   const ClockReading& now, double lookAhead, PredictionStep* pStep);

}  // namespace tolvarInternal

#endif  // TOLVAR_PREDICTION_H
