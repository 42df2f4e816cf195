// prediction.cpp -- the Tcl-free part of the module tolvar: the circle constants that
// every module of the library reads, the fixed numbers of the site and the sky model,
// and one step of the prediction with the sky routines it rests on. The command
// (tolvar.cpp), the planning layer and the chart call these; nothing here reaches Tcl.
//
// State: the circle constants, written once, at load; commandMutex, the command's lock,
// under which the command writes the engine's site. The routines are pure over their
// arguments but for configureSite, which writes the engine's site, and computeStep and
// moonlightLevel, which read it; their site-explicit forms (computeStepAt and the like)
// are the same arithmetic with the site and its sky given.

#include <math.h>
#include <pthread.h>

#include "angleUnits.h"
#include "bmoon.h"
#include "coord.h"
#include "moon.h"
#include "otime.h"
#include "otimeInternal.h"
#include "prediction.h"
#include "radians.h"

// The circle constants: the doubles nearest to 2 pi, pi and pi/2, and the ratio of
// sidereal to mean solar time.
// References: Aoki et al. 1982, A&A 105, 359 (the ratio of the IAU 1982 expression of
//             Greenwich mean sidereal time, 1.002737909350795 at J2000, to 12 digits).
extern "C" {
extern TOLVAR_API const RADIANS twoPi = 6.283185307179586;
extern TOLVAR_API const RADIANS pi = 3.141592653589793;
extern TOLVAR_API const RADIANS piOverTwo = 1.5707963267948966;
extern TOLVAR_API const double meanSiderealRate = 1.00273790935;
}

// taskLock -- bracket for a record copy; the library runs on one thread per call.
//
// Given: nothing.  Returns: nothing.  Changes: nothing.
extern "C" TOLVAR_API void taskLock(void) {}

// taskUnlock -- the matching end of taskLock; does nothing.
//
// Given: nothing.  Returns: nothing.  Changes: nothing.
extern "C" TOLVAR_API void taskUnlock(void) {}

namespace {

// --- The fixed numbers of the prediction -------------------------------------------

const double extinction = 0.132;       // V magnitudes per airmass
const double darkSkyZenith = 54.0079;  // nanolamberts: 22.0 V mag per square arcsec
const double darkSkyMagnitude = 22.0;  // the same zenith sky, V mag per square arcsec
// Surface brightness B in nanolamberts against V magnitudes per square arc second,
// B = 34.08 exp(20.7233 - 0.92104 V), the relation the sky model rests on; 24.2520107 is
// 20.7233 + ln 34.08.
const double magnitudeZeroPoint = 24.2520107;
const double magnitudeScale = 0.92104;
const double moonCountsAbove = -6;  // degrees: a lower Moon adds no light
const double degreesPerHalfTurn = 180;
const double degreesToZenith = 90;

using angleUnits::degreesToRadians;
using angleUnits::hoursPerTurn;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;
using engineSite::EngineSite;
using tolvarInternal::siteLatitude;
using tolvarInternal::siteLongitude;

// siteIsObservatory -- whether the engine's site record holds what
// coordSysInit(siteLongitude, siteLatitude) leaves in it.
bool siteIsObservatory()
{
    return coordLongLat.flag == (COORD_HOURANGLE | COORD_POLAR) && coordLongLat.stime == 0 &&
           coordLongLat.a == degreesToRadians(siteLongitude) &&
           coordLongLat.b == degreesToRadians(siteLatitude);
}

}  // namespace

namespace tolvarInternal {

pthread_mutex_t commandMutex = PTHREAD_MUTEX_INITIALIZER;

// configureSite -- the engine's site set to the observatory; called with commandMutex
// held.
//
// Given:    nothing.
// Returns:  nothing.
// Changes:  the engine's site (coordSysInit), only when it is not the observatory
//           already: the planning commands read the site outside the lock, so it is
//           written once, and again only after a caller of coordSysInit has moved it.
void configureSite()
{
    if (!siteIsObservatory())
        coordSysInit(siteLongitude, siteLatitude);
}

// computeStep -- one step of the prediction for a target record and a clock reading, at
// the engine's site (coordSysInit) with the command's sky.
//
// Given:    pTarget  the target, as coordSetRaDec left it or as the previous step left
//           it; now  the clock reading of "now"; lookAhead  hours from now. The site
//           must be configured.
// Returned: *pStep  every value of the step's line and what they rest on.
// Returns:  nothing.
// Changes:  *pTarget is brought back to right ascension, given the step's sidereal
//           time and left converted (hour-angle or horizon frame); a caller that wants
//           the command's bits passes the same record from step to step.
void computeStep(COORD* pTarget, const ClockReading& now, double lookAhead, PredictionStep* pStep)
{
    computeStepAt(engineSite::globalSite(), commandSky(), pTarget, now, lookAhead, pStep);
}

// computeStepAt -- computeStep at a site and with a sky given as values.
//
// Given:    site  the site in the engine's terms; sky  its sky model; now  the site's
//           clock reading (clockReadingAt with the site's sidereal offset); the rest as
//           for computeStep.
// Returned: *pStep  as computeStep.
// Returns:  nothing.
// Changes:  *pTarget as computeStep; nothing of the engine's state.
void computeStepAt(const EngineSite& site, const SkyModel& sky, COORD* pTarget,
                   const ClockReading& now, double lookAhead, PredictionStep* pStep)
{
    PredictionStep& s = *pStep;
    s.utime = radiansToHours(now.utRads) + lookAhead;
    s.stime = siderealHoursAhead(now.stRads, lookAhead);
    s.mjd = now.mjd + lookAhead / hoursPerTurn;
    s.utime = foldHours(s.utime);

    // The last step left the target in another frame; a new sidereal time may only be
    // attached in right ascension.
    if ((pTarget->flag & (COORD_FRAME_MASK | COORD_POLAR)) != (COORD_RIGHTA | COORD_POLAR))
        engineSite::coordConvAt(site, pTarget, COORD_RIGHTA | COORD_POLAR);
    coordSetTime(pTarget, hoursToRadians(s.stime));
    s.ha = radiansToHours(engineSite::coordHaAt(site, pTarget));
    s.airmass = engineSite::coordAirmassAt(site, pTarget);
    s.zenDist = degreesToZenith - radiansToDegrees(engineSite::coordAltAt(site, pTarget));
    s.azimuth = radiansToDegrees(engineSite::coordAzAt(site, pTarget));

    engineSite::moonTopoCoordAt(site, s.mjd, coordTime(pTarget), &s.moon);
    s.moonTopocentric = s.moon;
    s.skyLevel = bmoonSky(sky.darkSkyZenith, sky.extinction, s.zenDist);
    s.moonElev = radiansToDegrees(engineSite::coordAltAt(site, &s.moon));

    // The fraction is shown at every step, the Moon up or down.
    s.alpha = radiansToDegrees(moonPhase(s.mjd));
    s.moonPhasePrcnt = 1 - fabs(s.alpha / degreesPerHalfTurn);
    s.moonLevel = moonlightLevelAt(site, sky, pTarget, &s.moon, s.alpha, s.moonElev, s.zenDist);
    s.skyBright = skyMagnitude(s.skyLevel, s.moonLevel);
}

// commandSky -- the command's sky model.
//
// Given:    nothing.
// Returns:  extinction 0.132 magnitudes per airmass, zenith sky 54.0079 nanolamberts.
// Changes:  nothing.
SkyModel commandSky()
{
    return {extinction, darkSkyZenith};
}

// skyModelOf -- a site's sky model.
//
// Given:    extinctionPerAirmass  V magnitudes per airmass;
//           darkSkyMag  the moonless zenith sky, V magnitudes per square arc second.
// Returns:  the extinction as given and the zenith level 54.0079 x exp(0.92104 x (22.0 -
//           darkSkyMag)) nanolamberts: the command's level moved by the magnitude
//           relation B = 34.08 exp(20.7233 - 0.92104 V), so that 22.0 gives 54.0079
//           itself (exp(0) is 1) and each magnitude fainter 2.512 times less light.
// Changes:  nothing.
// References: Krisciunas & Schaefer 1991, PASP 103, 1033 (the magnitude relation).
SkyModel skyModelOf(double extinctionPerAirmass, double darkSkyMag)
{
    return {extinctionPerAirmass,
            darkSkyZenith * exp(magnitudeScale * (darkSkyMagnitude - darkSkyMag))};
}

// clockReadingAt -- the clock reading of an instant, as a step takes the clock's.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC.
// Returns:  the universal time of day and the site's local sidereal time at secs,
//           radians, and the modified Julian date (utRadsAt, stRadsAt, mjdAt).
// Changes:  nothing.
ClockReading clockReadingAt(long long secs)
{
    return {utRadsAt(secs), stRadsAt(secs), mjdAt(secs)};
}

// clockReadingAt -- the clock reading of an instant at a site.
//
// Given:    secs  seconds since 1970-01-01 0 h UTC; siderealOffset  the site's
//           (siderealOffsetOf), radians.
// Returns:  clockReadingAt(secs) with its sidereal time shifted by the offset
//           (shiftSidereal): the same bits for an offset of 0.
// Changes:  nothing.
ClockReading clockReadingAt(long long secs, RADIANS siderealOffset)
{
    return {utRadsAt(secs), shiftSidereal(stRadsAt(secs), siderealOffset), mjdAt(secs)};
}

// siderealOffsetOf -- how far a longitude's local sidereal time runs ahead of the fixed
// site's.
//
// Given:    westLongitude  radians, positive west (siteEngineLongLat).
// Returns:  degreesToRadians(111.5960278) - westLongitude, radians: the local sidereal
//           time at a longitude is the Greenwich time less the western longitude, and
//           the library's sidereal formula holds the fixed site's. Exactly 0 for the
//           fixed site's own longitude.
// Changes:  nothing.
RADIANS siderealOffsetOf(RADIANS westLongitude)
{
    return degreesToRadians(siteLongitude) - westLongitude;
}

// shiftSidereal -- a sidereal time moved by an offset.
//
// Given:    stRads  radians, 0 to 2 pi; siderealOffset  radians, -2 pi to 2 pi.
// Returns:  stRads itself for an offset of 0; otherwise stRads + siderealOffset brought
//           into [0, 2 pi) by whole turns.
// Changes:  nothing.
RADIANS shiftSidereal(RADIANS stRads, RADIANS siderealOffset)
{
    if (siderealOffset == 0)
        return stRads;
    RADIANS shifted = stRads + siderealOffset;
    while (shifted < 0)
        shifted += twoPi;
    while (shifted >= twoPi)
        shifted -= twoPi;
    return shifted;
}

// siderealHoursAhead -- the site's local sidereal time some solar hours after a reading.
//
// Given:    stRads      the sidereal time read, radians (stRadsAt: 0 to twoPi);
//           hoursAhead  mean solar hours after the reading, any sign.
// Returns:  foldHours(stRads in hours + meanSiderealRate x hoursAhead): hours in
//           [0, 24]. With the reading made at a night's window start, the sidereal time
//           every planning routine and the chart take at an instant of the night; with
//           the command's reading, a line's LST.
// Changes:  nothing.
double siderealHoursAhead(RADIANS stRads, double hoursAhead)
{
    return foldHours(radiansToHours(stRads) + meanSiderealRate * hoursAhead);
}

// foldHours -- a UT or LST in hours brought into 0 to 24, both ends included.
//
// Given:    hours  any value.
// Returns:  what adding 24 while below 0, then subtracting 24 while above 24, gives: a
//           negative value ends in (0, 24] (a multiple of 24 at exactly 0), one above
//           24 in (0, 24] (a multiple of 24 at exactly 24); 0 to 24 and not-a-number
//           come back unchanged. In one step whatever the size: fmod is exact, and so
//           is each addition of the loops until the last one, which is the only one that
//           rounds and is made here too.
// Changes:  nothing.
double foldHours(double hours)
{
    if (hours < 0) {
        const double rest = fmod(hours, hoursPerTurn);  // in (-24, 0]
        return rest == 0 ? 0.0 : rest + hoursPerTurn;
    }
    if (hours > hoursPerTurn) {
        const double rest = fmod(hours, hoursPerTurn);  // in [0, 24)
        return rest == 0 ? hoursPerTurn : rest;
    }
    return hours;
}

// moonlightLevel -- the moonlight scattered towards the target, if the Moon counts.
//
// Given:    pTarget, pMoon  the target and the Moon at the same sidereal time; alpha
//           the Moon's phase angle, degrees; moonElev  its elevation, degrees; zenDist
//           the target's zenith distance, degrees.
// Returns:  nanolamberts: 0 with the Moon at or below -6 degrees, else the model's
//           moonlight, finite even for a target at the Moon's own place.
// Changes:  with the Moon up, both records are left as unit vectors in the hour-angle
//           frame.
double moonlightLevel(COORD* pTarget, COORD* pMoon, double alpha, double moonElev, double zenDist)
{
    return moonlightLevelAt(engineSite::globalSite(), commandSky(), pTarget, pMoon, alpha, moonElev,
                            zenDist);
}

// moonlightLevelAt -- moonlightLevel with the records turned at a site and the site's
// extinction.
double moonlightLevelAt(const EngineSite& site, const SkyModel& sky, COORD* pTarget, COORD* pMoon,
                        double alpha, double moonElev, double zenDist)
{
    if (!(moonElev > moonCountsAbove))
        return 0;
    const double rho = separationDegreesAt(site, pTarget, pMoon);
    const double moonZen = degreesToZenith - moonElev;
    return bmoonBright(alpha, rho, sky.extinction, moonZen, zenDist);
}

// separationDegrees -- the angle between two records, degrees, in place.
//
// Given:    pOne, pTwo  valid records at one sidereal time; the site must be configured
//           for a horizon record.
// Returns:  coordSeparation of the two as unit vectors of the hour-angle frame, in
//           degrees from 0 to 180.
// Changes:  each record not yet a unit vector of the hour-angle frame is converted to
//           one (coordConv), in place.
double separationDegrees(COORD* pOne, COORD* pTwo)
{
    return separationDegreesAt(engineSite::globalSite(), pOne, pTwo);
}

// separationDegrees -- the same on copies: the records are not changed.
double separationDegrees(const COORD& one, const COORD& two)
{
    COORD a = one, b = two;
    return separationDegrees(&a, &b);
}

// separationDegreesAt -- separationDegrees with horizon records turned at a site.
double separationDegreesAt(const EngineSite& site, COORD* pOne, COORD* pTwo)
{
    const int unitHourAngle = COORD_HOURANGLE | COORD_NORMALIZED;
    if ((pOne->flag & (COORD_FRAME_MASK | COORD_NORMALIZED)) != unitHourAngle)
        engineSite::coordConvAt(site, pOne, unitHourAngle);
    if ((pTwo->flag & (COORD_FRAME_MASK | COORD_NORMALIZED)) != unitHourAngle)
        engineSite::coordConvAt(site, pTwo, unitHourAngle);
    return radiansToDegrees(coordSeparation(pOne, pTwo));
}

// separationDegreesAt -- the same on copies.
double separationDegreesAt(const EngineSite& site, const COORD& one, const COORD& two)
{
    COORD a = one, b = two;
    return separationDegreesAt(site, &a, &b);
}

// separationDegrees -- the same for two unit vectors of one frame (any frame: the
// angle does not depend on it).
//
// Given:    one, two  unit vectors, x y z.
// Returns:  degrees, 0 to 180: coordSeparation's angle, from their dot product.
// Changes:  nothing.
double separationDegrees(const double one[3], const double two[3])
{
    COORD a = {}, b = {};
    a.flag = b.flag = COORD_HOURANGLE | COORD_CARTESIAN | COORD_NORMALIZED;
    a.x = one[0], a.y = one[1], a.z = one[2];
    b.x = two[0], b.y = two[1], b.z = two[2];
    return radiansToDegrees(coordSeparation(&a, &b));
}

// airmassMark -- the line's mark for a high airmass.
//
// Given:    value  an airmass.
// Returns:  "yes" at 2.15 or more (and for a value that is not a number), else "no ",
//           whose blank keeps both marks three characters wide.
// Changes:  nothing.
const char* airmassMark(double value)
{
    return value < markAirmass ? "no " : "yes";
}

// skyMagnitude -- a sky brightness in nanolamberts as V magnitudes per square arcsec.
//
// Given:    skyLevel  dark sky, nanolamberts (> 0); moonLevel  moonlight (>= 0).
// Returns:  (24.2520107 - ln(skyLevel + moonLevel)) / 0.92104.
// Changes:  nothing.
double skyMagnitude(double skyLevel, double moonLevel)
{
    return (magnitudeZeroPoint - log(skyLevel + moonLevel)) / magnitudeScale;
}

// darkSkyLevel -- the moonless sky at a zenith distance, as a step takes it.
//
// Given:    zenDist  degrees.
// Returns:  nanolamberts: bmoonSky with the command's zenith level and extinction.
// Changes:  nothing.
double darkSkyLevel(double zenDist)
{
    return darkSkyLevelAt(commandSky(), zenDist);
}

// darkSkyLevelAt -- darkSkyLevel with a site's sky.
double darkSkyLevelAt(const SkyModel& sky, double zenDist)
{
    return bmoonSky(sky.darkSkyZenith, sky.extinction, zenDist);
}

// moonlightAtSeparation -- moonlightLevel for a separation already known, for callers
// that hold directions as plain vectors.
//
// Given:    alpha  the Moon's phase angle, degrees; rho  the target's angle from the
//           Moon, degrees; moonElev  the Moon's elevation, degrees; zenDist  the
//           target's zenith distance, degrees.
// Returns:  nanolamberts: 0 with the Moon at or below -6 degrees, else the model's
//           moonlight with the command's extinction.
// Changes:  nothing.
double moonlightAtSeparation(double alpha, double rho, double moonElev, double zenDist)
{
    return moonlightAtSeparationAt(commandSky(), alpha, rho, moonElev, zenDist);
}

// moonlightAtSeparationAt -- moonlightAtSeparation with a site's extinction.
double moonlightAtSeparationAt(const SkyModel& sky, double alpha, double rho, double moonElev,
                               double zenDist)
{
    if (!(moonElev > moonCountsAbove))
        return 0;
    return bmoonBright(alpha, rho, sky.extinction, degreesToZenith - moonElev, zenDist);
}

}  // namespace tolvarInternal
