// coord.cpp -- the coordinate engine.
//
// A COORD holds one direction on the sky in one of three frames (horizon, hour angle,
// right ascension) as polar angles, a cartesian vector or both. Every conversion goes
// through coordConv, which works in place and always passes through the hour-angle
// frame. Around it sit the site, the record setters and getters, vector arithmetic,
// airmass and parallactic angle, motion over time and tangent-plane offsets.
//
// State: the observatory site (coordLongLat) and the cached sine and cosine of its
// latitude, set by coordSysInit. Nothing here is locked. Every conversion takes its site
// as an argument inside (engineSite.h): the routines of coord.h pass the site of
// coordSysInit, the planning layer passes its own.

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "angleUnits.h"
#include "coord.h"
#include "engineSite.h"
#include "radians.h"
#include "tolvarAssert.h"

// The site: longitude in a, latitude in b, hour-angle frame with polar angles. Until
// coordSysInit runs it holds only its flag word.
extern "C" {
TOLVAR_API COORD coordLongLat = {COORD_HOURANGLE | COORD_POLAR, 0, 0, 0, 0, 0, 0};
}

using angleUnits::degreesToRadians;
using angleUnits::foldingLoopTurns;
using angleUnits::radiansToDegrees;
using angleUnits::radiansToHours;

namespace {

using engineSite::EngineSite;

// The site of coordSysInit: its longitude and latitude, and the sine and cosine of the
// latitude that every horizon rotation of coord.h reads; radius 1.
EngineSite configuredSite = {0, 0, 0, 0, 1};

// The bits that go stale whenever the polar pair changes (the vector's), and those
// that go stale whenever the vector changes (the polar pair's and the unit length).
const int staleAfterPolarChange = COORD_CARTESIAN | COORD_NORMALIZED;
const int staleAfterVectorChange = COORD_POLAR | COORD_NORMALIZED;

// The flag bits that decide whether a record is in form for a single representation.
const int polarFormMask = COORD_FRAME_MASK | COORD_POLAR;
const int unitFormMask = COORD_FRAME_MASK | COORD_NORMALIZED;

// The three representation bits of a flag word or conversion type.
const int representationBits = COORD_POLAR | COORD_CARTESIAN | COORD_NORMALIZED;

// The bit that tells the right-ascension frame from the hour-angle frame.
const int rightAscensionBit = COORD_RIGHTA & ~COORD_HOURANGLE;

int frameOf(int flag)
{
    return flag & COORD_FRAME_MASK;
}

// Stores a position: the whole flag word is replaced, so any vector left in x, y, z
// no longer counts as valid.
STATUS setPosition(COORD* pCoord, int flag, RADIANS a, RADIANS b, RADIANS stime)
{
    if (pCoord == nullptr) {
        return -1;
    }
    pCoord->flag = flag;
    pCoord->a = a;
    pCoord->b = b;
    pCoord->stime = stime;
    return 0;
}

// Converts a record in place unless it is already in form for the type; the in-form
// test is the flag word under mask equal to the type.
void convertUnlessInForm(const EngineSite& site, COORD* pCoord, int mask, int type)
{
    if ((pCoord->flag & mask) != type) {
        engineSite::coordConvAt(site, pCoord, type);
    }
}

// Unit vector of the record's polar pair, in the record's own frame.
void unitVectorFromPolar(COORD* pCoord)
{
    double sinA, cosA, sinB, cosB;
    sincos(pCoord->a, &sinA, &cosA);
    sincos(pCoord->b, &sinB, &cosB);
    pCoord->z = sinB;
    pCoord->x = cosA * cosB;
    pCoord->y = sinA * cosB;
}

// Rotation about the east-west axis by the site's colatitude, between the horizon and
// the hour-angle frame; it is its own inverse, so it serves both directions.
void rotateHorizonHourAngle(const EngineSite& site, COORD* pCoord)
{
    // Both frame steps convert the record to its vector first: the rotation reads it.
    TOLVAR_ASSERT(pCoord->flag & COORD_CARTESIAN);
    const double sinLat = site.sinLat, cosLat = site.cosLat;
    double x = pCoord->x, y = pCoord->y, z = pCoord->z;
    pCoord->x = -x * sinLat + z * cosLat;
    pCoord->y = -y;
    pCoord->z = x * cosLat + z * sinLat;
}

// Reflection of the vector that turns hour angle into right ascension and back, since
// h = t - alpha and alpha = t - h for the record's sidereal time t; it is its own
// inverse, so it serves both directions.
void reflectAboutSiderealTime(COORD* pCoord)
{
    double sinT, cosT;
    sincos(pCoord->stime, &sinT, &cosT);
    double x = pCoord->x, y = pCoord->y;
    pCoord->x = x * cosT + y * sinT;
    pCoord->y = x * sinT - y * cosT;
}

// Frame step out of the right-ascension frame: hour angle = stime - right ascension,
// corrected once into [-pi, pi].
void rightAscensionToHourAngle(COORD* pCoord)
{
    RADIANS t = pCoord->stime;
    if (pCoord->flag & COORD_POLAR) {
        pCoord->a = t - pCoord->a;
        if (pCoord->a > pi) {
            pCoord->a = pCoord->a - twoPi;
        } else if (pCoord->a < -pi) {
            pCoord->a = pCoord->a + twoPi;
        }
    }
    if (pCoord->flag & COORD_CARTESIAN) {
        reflectAboutSiderealTime(pCoord);
    }
    pCoord->flag &= ~rightAscensionBit;
}

// Frame step into the right-ascension frame: right ascension = stime - hour angle,
// corrected once into [0, 2 pi].
void hourAngleToRightAscension(COORD* pCoord)
{
    RADIANS t = pCoord->stime;
    if (pCoord->flag & COORD_POLAR) {
        pCoord->a = t - pCoord->a;
        if (pCoord->a > twoPi) {
            pCoord->a = pCoord->a - twoPi;
        } else if (pCoord->a < 0) {
            pCoord->a = pCoord->a + twoPi;
        }
    }
    if (pCoord->flag & COORD_CARTESIAN) {
        reflectAboutSiderealTime(pCoord);
    }
    pCoord->flag |= rightAscensionBit;
}

// Frame step out of the horizon frame. The rotation needs the vector, and the polar
// pair it leaves behind belongs to the old frame.
void horizonToHourAngle(const EngineSite& site, COORD* pCoord)
{
    if (!(pCoord->flag & COORD_CARTESIAN)) {
        engineSite::coordConvAt(site, pCoord, COORD_AZ_ALT | COORD_CARTESIAN);
    }
    rotateHorizonHourAngle(site, pCoord);
    pCoord->flag &= ~(COORD_POLAR | COORD_FRAME_MASK);
    pCoord->flag |= COORD_HOURANGLE;
}

// Frame step into the horizon frame, the mirror of horizonToHourAngle.
void hourAngleToHorizon(const EngineSite& site, COORD* pCoord)
{
    if (!(pCoord->flag & COORD_CARTESIAN)) {
        engineSite::coordConvAt(site, pCoord, COORD_HOURANGLE | COORD_CARTESIAN);
    }
    rotateHorizonHourAngle(site, pCoord);
    pCoord->flag &= ~(COORD_POLAR | COORD_FRAME_MASK);
}

// Brings a record from its frame to the hour-angle frame and then to targetFrame.
void convertFrame(const EngineSite& site, COORD* pCoord, int targetFrame)
{
    int frame = frameOf(pCoord->flag);
    if (frame == COORD_RIGHTA) {
        rightAscensionToHourAngle(pCoord);
    } else if (frame == COORD_AZ_ALT) {
        horizonToHourAngle(site, pCoord);
    }
    if (targetFrame == COORD_AZ_ALT) {
        hourAngleToHorizon(site, pCoord);
    } else if (targetFrame == COORD_RIGHTA) {
        hourAngleToRightAscension(pCoord);
    }
}

// Adds the representations in wanted that the record lacks, in the order unit vector,
// cartesian, polar; a form missing its source gains its bits without any computing.
void addRepresentations(COORD* pCoord, int wanted)
{
    if ((wanted & COORD_NORMALIZED) && !(pCoord->flag & COORD_NORMALIZED)) {
        if (pCoord->flag & COORD_CARTESIAN) {
            double x = pCoord->x, y = pCoord->y, z = pCoord->z;
            double len = sqrt(x * x + y * y + z * z);
            if (len != 0) {
                pCoord->x = x / len;
                pCoord->y = y / len;
                pCoord->z = z / len;
            }
        } else if (pCoord->flag & COORD_POLAR) {
            unitVectorFromPolar(pCoord);
        }
        pCoord->flag |= COORD_CARTESIAN | COORD_NORMALIZED;
    }
    if ((wanted & COORD_CARTESIAN) && !(pCoord->flag & COORD_CARTESIAN)) {
        if (pCoord->flag & COORD_POLAR) {
            unitVectorFromPolar(pCoord);
        }
        pCoord->flag |= COORD_CARTESIAN | COORD_NORMALIZED;
    }
    if ((wanted & COORD_POLAR) && !(pCoord->flag & COORD_POLAR)) {
        if (pCoord->flag & COORD_CARTESIAN) {
            double x = pCoord->x, y = pCoord->y, z = pCoord->z;
            pCoord->a = atan2(y, x);
            pCoord->b = atan2(z, sqrt(x * x + y * y));
            if (frameOf(pCoord->flag) != COORD_HOURANGLE && pCoord->a < 0) {
                pCoord->a = pCoord->a + twoPi;
            }
        }
        pCoord->flag |= COORD_POLAR;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// The site

// coordSysInit -- configures the observatory site.
//
// Given:    longitude, latitude  degrees.
// Returns:  0.
// Changes:  coordLongLat (hour-angle frame, polar, stime 0) and the cached sine and
//           cosine of the latitude that every horizon conversion reads.
extern "C" TOLVAR_API STATUS coordSysInit(double longitude, double latitude)
{
    coordSetHaDec(&coordLongLat, degreesToRadians(longitude), degreesToRadians(latitude), 0);
    configuredSite.longitude = coordLongLat.a;
    configuredSite.latitude = coordSysLat();
    sincos(configuredSite.latitude, &configuredSite.sinLat, &configuredSite.cosLat);
    return 0;
}

// makeSite -- a site in the engine's terms from a longitude, a latitude and an elevation.
//
// Given:    westLongitude, latitude  radians (positive west, positive north);
//           elevation  metres above sea level.
// Returns:  the site: the sine and cosine of the latitude by the sincos coordSysInit
//           uses, so the bits are its own for the same latitude; radius 1 + elevation /
//           earthRadiusMetres Earth radii, exactly 1 at elevation 0.
// Changes:  nothing.
EngineSite engineSite::makeSite(RADIANS westLongitude, RADIANS latitude, double elevation)
{
    EngineSite site;
    site.longitude = westLongitude;
    site.latitude = latitude;
    sincos(latitude, &site.sinLat, &site.cosLat);
    site.radius = 1 + elevation / earthRadiusMetres;
    return site;
}

// globalSite -- the site of coordSysInit as a value.
//
// Given:    nothing.
// Returns:  coordLongLat's longitude and latitude (read now), the cached sine and cosine
//           of coordSysInit, radius 1.
// Changes:  nothing.
EngineSite engineSite::globalSite()
{
    EngineSite site = configuredSite;
    site.longitude = coordSysLong();
    site.latitude = coordSysLat();
    site.radius = 1;
    return site;
}

// coordSysLat -- the site latitude.
//
// Given:    nothing.
// Returns:  latitude, radians; 0 before the first coordSysInit.
// Changes:  nothing (the site record is already in the form read).
extern "C" TOLVAR_API RADIANS coordSysLat(void)
{
    return coordDec(&coordLongLat);
}

// coordSysLong -- the site longitude.
//
// Given:    nothing.
// Returns:  longitude, radians; 0 before the first coordSysInit.
// Changes:  nothing (the site record is already in the form read).
extern "C" TOLVAR_API RADIANS coordSysLong(void)
{
    return coordHa(&coordLongLat);
}

// ---------------------------------------------------------------------------------
// Records

// coordNew -- a record on the heap.
//
// Given:    nothing.
// Returns:  a zero-filled record with flag 9 (hour-angle frame, polar), or null when
//           memory is exhausted. Release it with coordFree.
// Changes:  nothing else.
extern "C" TOLVAR_API COORD* coordNew(void)
{
    COORD* pCoord = static_cast<COORD*>(calloc(1, sizeof(COORD)));
    if (pCoord != nullptr) {
        pCoord->flag = COORD_HOURANGLE | COORD_POLAR;
    }
    return pCoord;
}

// coordFree -- releases a record from coordNew.
//
// Given:    pCoord  record from coordNew, or null (ignored).
// Returns:  nothing.
// Changes:  frees the record.
extern "C" TOLVAR_API void coordFree(COORD* pCoord)
{
    free(pCoord);
}

// coordSetTime -- attaches a sidereal time to a record.
//
// Given:    pCoord  record (null is refused); stime  local sidereal time, radians.
// Returns:  0, or -1 for a null record.
// Changes:  pCoord->stime only. On a right-ascension record this moves the hour angle
//           and horizon place later conversions give; on the other frames it moves the
//           right ascension.
extern "C" TOLVAR_API STATUS coordSetTime(COORD* pCoord, RADIANS stime)
{
    if (pCoord == nullptr) {
        return -1;
    }
    pCoord->stime = stime;
    return 0;
}

// coordSetHaDec -- stores an hour-angle position.
//
// Given:    pCoord  record (null is refused); ha, dec  hour angle and declination,
//           radians; stime  local sidereal time, radians.
// Returns:  0, or -1 for a null record.
// Changes:  flag := 9 (hour-angle frame, polar only), a, b, stime.
extern "C" TOLVAR_API STATUS coordSetHaDec(COORD* pCoord, RADIANS ha, RADIANS dec, RADIANS stime)
{
    return setPosition(pCoord, COORD_HOURANGLE | COORD_POLAR, ha, dec, stime);
}

// coordSetRaDec -- stores a right-ascension position.
//
// Given:    pCoord  record (null is refused); ra, dec  right ascension and
//           declination, radians; stime  local sidereal time, radians.
// Returns:  0, or -1 for a null record.
// Changes:  flag := 25 (right-ascension frame, polar only), a, b, stime.
extern "C" TOLVAR_API STATUS coordSetRaDec(COORD* pCoord, RADIANS ra, RADIANS dec, RADIANS stime)
{
    return setPosition(pCoord, COORD_RIGHTA | COORD_POLAR, ra, dec, stime);
}

// coordSetAzAlt -- stores a horizon position.
//
// Given:    pCoord  record (null is refused); az  azimuth from north through east,
//           alt  altitude, stime  local sidereal time, all radians.
// Returns:  0, or -1 for a null record.
// Changes:  flag := 1 (horizon frame, polar only), a, b, stime.
extern "C" TOLVAR_API STATUS coordSetAzAlt(COORD* pCoord, RADIANS az, RADIANS alt, RADIANS stime)
{
    return setPosition(pCoord, COORD_AZ_ALT | COORD_POLAR, az, alt, stime);
}

// coordCopy -- copies a record whole.
//
// Given:    pFrom, pTo  records (null refused); they may be the same record.
// Returns:  0, or -1 when either is null.
// Changes:  all seven fields of *pTo.
extern "C" TOLVAR_API STATUS coordCopy(COORD* pFrom, COORD* pTo)
{
    if (pFrom == nullptr || pTo == nullptr) {
        return -1;
    }
    taskLock();
    *pTo = *pFrom;
    taskUnlock();
    return 0;
}

// coordTime -- the sidereal time attached to a record.
//
// Given:    pCoord  valid record.
// Returns:  pCoord->stime, radians.
// Changes:  nothing.
extern "C" TOLVAR_API RADIANS coordTime(COORD* pCoord)
{
    return pCoord->stime;
}

// coordHa -- hour angle of a record.
//
// Given:    pCoord  valid record; horizon conversions need the site (coordSysInit).
// Returns:  hour angle, radians, positive west.
// Changes:  converts *pCoord in place to the hour-angle frame with polar angles
//           unless it is already so.
extern "C" TOLVAR_API RADIANS coordHa(COORD* pCoord)
{
    return engineSite::coordHaAt(configuredSite, pCoord);
}

// coordHaAt -- coordHa at a site (engineSite.h).
RADIANS engineSite::coordHaAt(const EngineSite& site, COORD* pCoord)
{
    convertUnlessInForm(site, pCoord, polarFormMask, COORD_HOURANGLE | COORD_POLAR);
    return pCoord->a;
}

// coordRa -- right ascension of a record.
//
// Given:    pCoord  valid record; horizon conversions need the site.
// Returns:  right ascension, radians.
// Changes:  converts *pCoord in place to the right-ascension frame with polar angles
//           unless it is already so.
extern "C" TOLVAR_API RADIANS coordRa(COORD* pCoord)
{
    convertUnlessInForm(configuredSite, pCoord, polarFormMask, COORD_RIGHTA | COORD_POLAR);
    return pCoord->a;
}

// coordDec -- declination of a record.
//
// Given:    pCoord  valid record; horizon conversions need the site.
// Returns:  declination, radians.
// Changes:  an equatorial record keeps its frame and gains its polar angles if it
//           lacked them; a horizon record is converted to the hour-angle frame.
extern "C" TOLVAR_API RADIANS coordDec(COORD* pCoord)
{
    return engineSite::coordDecAt(configuredSite, pCoord);
}

// coordDecAt -- coordDec at a site (engineSite.h).
RADIANS engineSite::coordDecAt(const EngineSite& site, COORD* pCoord)
{
    if (frameOf(pCoord->flag) != COORD_AZ_ALT) {
        if (!(pCoord->flag & COORD_POLAR)) {
            coordConvAt(site, pCoord, -COORD_POLAR);
        }
    } else {
        coordConvAt(site, pCoord, COORD_HOURANGLE | COORD_POLAR);
    }
    return pCoord->b;
}

// coordAz -- azimuth of a record.
//
// Given:    pCoord  valid record; the site must be configured.
// Returns:  azimuth, radians from north through east.
// Changes:  converts *pCoord in place to the horizon frame with polar angles unless
//           it is already so.
extern "C" TOLVAR_API RADIANS coordAz(COORD* pCoord)
{
    return engineSite::coordAzAt(configuredSite, pCoord);
}

// coordAzAt -- coordAz at a site (engineSite.h).
RADIANS engineSite::coordAzAt(const EngineSite& site, COORD* pCoord)
{
    convertUnlessInForm(site, pCoord, polarFormMask, COORD_AZ_ALT | COORD_POLAR);
    return pCoord->a;
}

// coordAlt -- altitude of a record.
//
// Given:    pCoord  valid record; the site must be configured.
// Returns:  altitude above the horizon, radians.
// Changes:  converts *pCoord in place to the horizon frame with polar angles unless
//           it is already so.
extern "C" TOLVAR_API RADIANS coordAlt(COORD* pCoord)
{
    return engineSite::coordAltAt(configuredSite, pCoord);
}

// coordAltAt -- coordAlt at a site (engineSite.h).
RADIANS engineSite::coordAltAt(const EngineSite& site, COORD* pCoord)
{
    convertUnlessInForm(site, pCoord, polarFormMask, COORD_AZ_ALT | COORD_POLAR);
    return pCoord->b;
}

// coordZenDist -- zenith distance of a record.
//
// Given:    pCoord  valid record; the site must be configured.
// Returns:  piOverTwo - altitude, radians.
// Changes:  as coordAlt.
extern "C" TOLVAR_API RADIANS coordZenDist(COORD* pCoord)
{
    return piOverTwo - coordAlt(pCoord);
}

// ---------------------------------------------------------------------------------
// Conversion

// coordConv -- converts a record in place to a frame and representations.
//
// Given:    pCoord  record, or null.
//           type    >= 0: target frame in bits 0x18, wanted representations in bits
//                   0x07; < 0: frame kept, representations in the low bits of -type.
//                   A record's own flag word asks for its frame and all it holds.
// Returns:  pCoord, or null for a null record.
// Changes:  *pCoord: frame first (always through the hour-angle frame; the horizon
//           steps work on the vector and drop the polar pair), then the wanted forms
//           in the order unit vector, cartesian, polar. stime never changes, and
//           COORD_CARTESIAN and COORD_NORMALIZED are never cleared. Horizon steps use
//           the site latitude of coordSysInit.
extern "C" TOLVAR_API COORD* coordConv(COORD* pCoord, int type)
{
    return engineSite::coordConvAt(configuredSite, pCoord, type);
}

// coordConvAt -- coordConv at a site (engineSite.h): its horizon steps read the site's
// latitude.
COORD* engineSite::coordConvAt(const EngineSite& site, COORD* pCoord, int type)
{
    if (pCoord == nullptr) {
        return nullptr;
    }
    int wanted;
    if (type < 0) {
        // Negated as unsigned, so that even the most negative int is well defined.
        wanted = static_cast<int>((0u - static_cast<unsigned>(type)) & representationBits);
    } else {
        wanted = type & representationBits;
        if (frameOf(type) != frameOf(pCoord->flag)) {
            convertFrame(site, pCoord, frameOf(type));
        }
    }
    addRepresentations(pCoord, wanted);
    return pCoord;
}

// sincos -- sine and cosine of one angle.
//
// Given:    angle  radians; sinangle, cosangle  valid pointers.
// Returns:  nothing.
// Changes:  *sinangle := sin(angle), *cosangle := cos(angle), the math library's own
//           values.
//
// Under glibc the work is the math library's sincos, which gives what sin and cos give
// apart from one reduction of the argument, at about the cost of one of them. It is
// reached by its other name, sincosf64 (the same routine in glibc): a call by the name
// sincos would bind to this very routine and call itself for ever. Another C library
// (musl, as in a WebAssembly build) may have no such second name: there sin and cos are
// called apart, the math library's own values all the same. Whether it is noexcept
// follows the C library's own declaration of sincos: glibc's says it throws nothing,
// musl's says nothing.
#if defined(__GLIBC__)
extern "C" TOLVAR_API void sincos(double angle, double* sinangle, double* cosangle) noexcept
{
    sincosf64(angle, sinangle, cosangle);
}
#else
extern "C" TOLVAR_API void sincos(double angle, double* sinangle, double* cosangle)
{
    *sinangle = sin(angle);
    *cosangle = cos(angle);
}
#endif

// ---------------------------------------------------------------------------------
// Vector arithmetic, comparison and dump

namespace {

// The equality tolerance: one part in 1296000000 of a turn, a thousandth of a second
// of arc; it serves for sidereal times, angles and vector components alike.
RADIANS equalityTolerance()
{
    return twoPi * 7.71604938271605e-10;
}

// Folds an angle by whole turns into the closed window [high - twoPi, high]: one turn
// off while above high, then one turn on while below high - twoPi, so both ends stay
// as they are. An angle foldingLoopTurns or more out first loses its whole turns in one
// exact step (a whole number of turns then gives +0), so the loops never run long; one
// that is not finite is left as it is.
RADIANS foldIntoClosedTurn(RADIANS angle, RADIANS high)
{
    if (angle - angle != 0) {
        return angle;
    }
    if (angle > foldingLoopTurns * twoPi || angle < -foldingLoopTurns * twoPi) {
        angle = fmod(angle, twoPi) + 0.0;
    }
    while (angle > high) {
        angle -= twoPi;
    }
    while (angle < high - twoPi) {
        angle += twoPi;
    }
    return angle;
}

// Gives each operand its polar pair in place, frame kept, when it lacks one.
void bringToPolar(COORD* pOne, COORD* pTwo)
{
    if (!(pOne->flag & COORD_POLAR)) {
        coordConv(pOne, -COORD_POLAR);
    }
    if (!(pTwo->flag & COORD_POLAR)) {
        coordConv(pTwo, -COORD_POLAR);
    }
}

// Gives each operand its vector in place, frame kept, when it lacks one.
void bringToCartesian(COORD* pOne, COORD* pTwo)
{
    if (!(pOne->flag & COORD_CARTESIAN)) {
        coordConv(pOne, -COORD_CARTESIAN);
    }
    if (!(pTwo->flag & COORD_CARTESIAN)) {
        coordConv(pTwo, -COORD_CARTESIAN);
    }
}

// Writes a polar result: every input is read before the result, which may be either
// operand, is written. The result takes the first operand's frame and time.
void storePolarResult(const COORD* pFirst, RADIANS a, RADIANS b, COORD* pResult)
{
    int flag = pFirst->flag & ~staleAfterPolarChange;
    RADIANS stime = pFirst->stime;
    pResult->flag = flag;
    pResult->stime = stime;
    pResult->a = a;
    pResult->b = b;
}

// The cartesian counterpart of storePolarResult; a sum or difference of vectors is in
// general not a unit vector.
void storeCartesianResult(const COORD* pFirst, double x, double y, double z, COORD* pResult)
{
    int flag = pFirst->flag & ~staleAfterVectorChange;
    RADIANS stime = pFirst->stime;
    pResult->flag = flag;
    pResult->stime = stime;
    pResult->x = x;
    pResult->y = y;
    pResult->z = z;
}

// True when two numbers differ by more than the equality tolerance.
bool differ(double one, double two)
{
    return fabs(one - two) > equalityTolerance();
}

// Name of a record's frame and forms for coordDump, e.g. "RIGHTA|POLAR|CARTESIAN".
void describeFlag(int flag, char* text, size_t size)
{
    const char* frame = (flag & rightAscensionBit) ? "RIGHTA"
                        : (flag & COORD_HOURANGLE) ? "HOURANGLE"
                                                   : "AZ_ALT";
    snprintf(text, size, "%s%s%s%s", frame, (flag & COORD_POLAR) ? "|POLAR" : "",
             (flag & COORD_CARTESIAN) ? "|CARTESIAN" : "",
             (flag & COORD_NORMALIZED) ? "|NORMALIZED" : "");
}

// Formats one number of the dump; a not-a-number, which only a damaged record can
// hold, is shown as "invalid" in the same width rather than as nan.
const char* dumpNumber(char* text, size_t size, int width, double value)
{
    if (value != value) {
        snprintf(text, size, "%*s", width, "invalid");
    } else {
        snprintf(text, size, "%*.6f", width, value);
    }
    return text;
}

}  // namespace

// coordDiffPolar -- polar difference of two records.
//
// Given:    pCoord1, pCoord2  valid records, best in the same frame (not aligned here).
//           pDiff  result record; may be either operand.
// Returns:  0.
// Changes:  an operand lacking its polar pair gains it in place (frame kept).
//           *pDiff: first operand's flag without the cartesian bits, its stime,
//           a = a1 - a2 and b = b1 - b2, not folded; x, y, z not written.
extern "C" TOLVAR_API STATUS coordDiffPolar(COORD* pCoord1, COORD* pCoord2, COORD* pDiff)
{
    bringToPolar(pCoord1, pCoord2);
    storePolarResult(pCoord1, pCoord1->a - pCoord2->a, pCoord1->b - pCoord2->b, pDiff);
    return 0;
}

// coordDiffCart -- vector difference of two records.
//
// Given:    pCoord1, pCoord2  valid records in the same frame; pDiff  result record,
//           may be either operand.
// Returns:  0.
// Changes:  an operand lacking its vector gains it in place (frame kept).
//           *pDiff: first operand's flag without COORD_POLAR and COORD_NORMALIZED,
//           its stime, x, y, z = the componentwise difference; a, b not written.
extern "C" TOLVAR_API STATUS coordDiffCart(COORD* pCoord1, COORD* pCoord2, COORD* pDiff)
{
    bringToCartesian(pCoord1, pCoord2);
    storeCartesianResult(pCoord1, pCoord1->x - pCoord2->x, pCoord1->y - pCoord2->y,
                         pCoord1->z - pCoord2->z, pDiff);
    return 0;
}

// coordAddPolar -- polar sum of two records.
//
// Given:    pCoord1, pCoord2  valid records; pSum  result record, may be either.
// Returns:  0.
// Changes:  as coordDiffPolar, with a = a1 + a2 and b = b1 + b2, not folded.
extern "C" TOLVAR_API STATUS coordAddPolar(COORD* pCoord1, COORD* pCoord2, COORD* pSum)
{
    bringToPolar(pCoord1, pCoord2);
    storePolarResult(pCoord1, pCoord1->a + pCoord2->a, pCoord1->b + pCoord2->b, pSum);
    return 0;
}

// coordAddCart -- vector sum of two records.
//
// Given:    pCoord1, pCoord2  valid records in the same frame; pSum  result record,
//           may be either.
// Returns:  0.
// Changes:  as coordDiffCart, with the componentwise sum.
extern "C" TOLVAR_API STATUS coordAddCart(COORD* pCoord1, COORD* pCoord2, COORD* pSum)
{
    bringToCartesian(pCoord1, pCoord2);
    storeCartesianResult(pCoord1, pCoord1->x + pCoord2->x, pCoord1->y + pCoord2->y,
                         pCoord1->z + pCoord2->z, pSum);
    return 0;
}

// coordAdd -- sum in the form the second operand suggests.
//
// Given:    pOne, pTwo  valid records; pResult  result record.
// Returns:  0.
// Changes:  as coordAddPolar when pTwo has its polar pair (an angular offset), else
//           as coordAddCart.
extern "C" TOLVAR_API STATUS coordAdd(COORD* pOne, COORD* pTwo, COORD* pResult)
{
    if (pTwo->flag & COORD_POLAR) {
        return coordAddPolar(pOne, pTwo, pResult);
    }
    return coordAddCart(pOne, pTwo, pResult);
}

// coordMultScalar -- scales a record taken as an offset or a rate.
//
// Given:    pMultiplicand  valid record; multiplier  factor; pResult  result record.
// Returns:  0.
// Changes:  *pResult := copy of the operand, then a and b scaled (cartesian bits
//           cleared) when it has its polar pair, else x, y, z scaled (COORD_NORMALIZED
//           cleared) when it has a vector, else left a plain copy.
extern "C" TOLVAR_API STATUS coordMultScalar(COORD* pMultiplicand, double multiplier,
                                             COORD* pResult)
{
    coordCopy(pMultiplicand, pResult);
    if (pResult->flag & COORD_POLAR) {
        pResult->a = pResult->a * multiplier;
        pResult->b = pResult->b * multiplier;
        pResult->flag &= ~staleAfterPolarChange;
    } else if (pResult->flag & COORD_CARTESIAN) {
        pResult->x = pResult->x * multiplier;
        pResult->y = pResult->y * multiplier;
        pResult->z = pResult->z * multiplier;
        pResult->flag &= ~COORD_NORMALIZED;
    }
    return 0;
}

// coordDivideScalar -- scales a record by the reciprocal of a divisor.
//
// Given:    pQuotient  valid record; divisor  not tested (0 scales by infinity);
//           pResult  result record.
// Returns:  0.
// Changes:  as coordMultScalar with 1 / divisor.
extern "C" TOLVAR_API STATUS coordDivideScalar(COORD* pQuotient, double divisor, COORD* pResult)
{
    return coordMultScalar(pQuotient, 1 / divisor, pResult);
}

// coordIsEqual -- equality of two records within a thousandth of a second of arc.
//
// Given:    pOne, pTwo  records, null allowed.
// Returns:  1 when the sidereal times agree and the second record, brought to the
//           first one's frame and forms, agrees in the polar pair (if the first has
//           it) or else in the vector (if it has one); angles compared unfolded.
//           0 otherwise, and for a null pointer.
// Changes:  nothing; the second record is converted on a copy.
extern "C" TOLVAR_API BOOL coordIsEqual(COORD* pOne, COORD* pTwo)
{
    if (pOne == nullptr || pTwo == nullptr) {
        return 0;
    }
    if (differ(pOne->stime, pTwo->stime)) {
        return 0;
    }
    if (pOne == pTwo) {
        return 1;
    }
    COORD other = *pTwo;
    coordConv(&other, pOne->flag);
    if (pOne->flag & COORD_POLAR) {
        return !(differ(pOne->a, other.a) || differ(pOne->b, other.b));
    }
    if (pOne->flag & COORD_CARTESIAN) {
        return !(differ(pOne->x, other.x) || differ(pOne->y, other.y) || differ(pOne->z, other.z));
    }
    return 1;
}

// coordDump -- prints a record for diagnosis.
//
// Given:    pCoord  valid record.
// Returns:  nothing.
// Changes:  writes to standard output: the flag word, its frame and forms and stime in
//           hours; the polar pair when valid (a in hours in the equatorial frames, in
//           degrees in the horizon frame; b in degrees); the vector when valid,
//           followed by an empty line.
extern "C" TOLVAR_API void coordDump(COORD* pCoord)
{
    char frameText[48];
    char one[40], two[40], three[40];
    int flag = pCoord->flag;
    describeFlag(flag, frameText, sizeof frameText);
    printf("flag=0x%x (%s), stime=%s\n", static_cast<unsigned>(flag), frameText,
           dumpNumber(one, sizeof one, 0, radiansToHours(pCoord->stime)));
    if (flag & COORD_POLAR) {
        double a =
            frameOf(flag) != COORD_AZ_ALT ? radiansToHours(pCoord->a) : radiansToDegrees(pCoord->a);
        printf("polar    (%s,%s)\n", dumpNumber(one, sizeof one, 10, a),
               dumpNumber(two, sizeof two, 10, radiansToDegrees(pCoord->b)));
    }
    if (flag & COORD_CARTESIAN) {
        printf("cartesian (%s,%s,%s)\n\n", dumpNumber(one, sizeof one, 0, pCoord->x),
               dumpNumber(two, sizeof two, 0, pCoord->y),
               dumpNumber(three, sizeof three, 0, pCoord->z));
    }
}

// coordDotProduct -- dot product of two records' vectors.
//
// Given:    pOne, pTwo  valid records in the same frame.
// Returns:  x1*x2 + y1*y2 + z1*z2, at whatever length the vectors have.
// Changes:  an operand lacking its vector gains it in place (a polar-only record its
//           unit vector).
extern "C" TOLVAR_API double coordDotProduct(COORD* pOne, COORD* pTwo)
{
    bringToCartesian(pOne, pTwo);
    return pOne->x * pTwo->x + pOne->y * pTwo->y + pOne->z * pTwo->z;
}

// coordSeparation -- angle between two directions.
//
// Given:    pOne, pTwo  valid records in the same frame.
// Returns:  the angle between them, radians in [0, pi]. Where rounding carries the
//           dot product of the unit vectors past +-1 the sine is taken as 0, so
//           identical directions give 0 and opposite ones pi.
// Changes:  nothing; works on copies.
extern "C" TOLVAR_API RADIANS coordSeparation(COORD* pOne, COORD* pTwo)
{
    COORD temp1 = *pOne;
    COORD temp2 = *pTwo;
    if (!(temp1.flag & COORD_NORMALIZED)) {
        coordConv(&temp1, -COORD_NORMALIZED);
    }
    if (!(temp2.flag & COORD_NORMALIZED)) {
        coordConv(&temp2, -COORD_NORMALIZED);
    }
    double d = coordDotProduct(&temp1, &temp2);
    double sineSquared = 1 - d * d;
    if (sineSquared < 0) {
        sineSquared = 0;
    }
    return atan2(sqrt(sineSquared), d);
}

// ---------------------------------------------------------------------------------
// Airmass, parallactic angle and time advance

namespace {

// The Earth's radius in scale heights of the homogeneous spherical atmosphere model,
// r = 552.5, so that the airmass is sqrt((r s)^2 + 2r + 1) - r s for s = sin(altitude).
const double shellRadius = 552.5;
const double shellTerm = 1106;         // 2r + 1
const double shellInverseTerm = 1105;  // 2r, in the inverse s = (2r + 1 - X^2) / (2r X)

// Airmass range reported by coordAirmass: 1 at the zenith, held at 99.9 low down.
const double leastAirmass = 1;
const double greatestAirmass = 99.9;

// Altitude above which the parallactic angle is taken from the azimuth: 89.5 degrees.
const double nearZenithFraction = 0.24861111111111112;

// The largest airmass any altitude has: the model's value straight down.
const float nadirAirmass = 1106;

// An airmass in single precision, the precision the prediction works in. Values
// beyond the single-precision range become infinite, as rounding would make them,
// without an out-of-range conversion.
float singlePrecision(double airmass)
{
    if (airmass > FLT_MAX) {
        return INFINITY;
    }
    if (airmass < -FLT_MAX) {
        return -INFINITY;
    }
    return static_cast<float>(airmass);
}

// Airmass of a line of sight whose altitude has sine s.
double airmassOfSineAltitude(double s)
{
    double rs = shellRadius * s;
    return sqrt(rs * rs + shellTerm) - rs;
}

// Angle whose sine is s, by the arc tangent, for |s| <= 1; a radicand pushed below
// zero by rounding at |s| = 1 is taken as 0.
RADIANS arcSine(double s)
{
    double cosineSquared = 1 - s * s;
    if (cosineSquared < 0) {
        cosineSquared = 0;
    }
    return atan2(s, sqrt(cosineSquared));
}

// Angle in [0, pi] whose cosine is c, by the arc tangent, for |c| <= 1.
RADIANS arcCosine(double c)
{
    return atan2(sqrt(1 - c * c), c);
}

// coordMass2Alt -- the altitude at which the model atmosphere has a given airmass: the
// exact inverse of coordAirmass's formula, in single precision as the airmass is.
// Returns piOverTwo for an airmass of 1 or less, and a not-a-number for an airmass
// above 1106 (past the nadir) or not a number, which no altitude has.
RADIANS coordMass2Alt(double airmass)
{
    float x = singlePrecision(airmass);
    if (x <= 1) {
        return piOverTwo;
    }
    if (!(x <= nadirAirmass)) {
        return NAN;
    }
    float xSquared = x * x;  // rounded to single precision before it is used
    double cosZD = (shellTerm - xSquared) / (shellInverseTerm * x);  // in double
    return arcSine(cosZD);
}

// coordDecAltSolve -- the western hour angle at which declination dec stands at
// altitude alt for the site. Stores it in *pHa, in [0, pi], and returns 0; returns -1
// and leaves *pHa alone when no hour angle reaches that altitude, at a celestial pole
// (declination exactly +-90 degrees, where the hour angle has no meaning), or when the
// site is not configured.
STATUS coordDecAltSolve(RADIANS dec, RADIANS alt, RADIANS* pHa)
{
    if (dec == piOverTwo || dec == -piOverTwo) {
        return -1;
    }
    double sinz, cosz;
    sincos(piOverTwo - dec, &sinz, &cosz);
    double denominator = configuredSite.cosLat * sinz;
    if (denominator == 0) {
        return -1;
    }
    double cosP = (cos(piOverTwo - alt) - configuredSite.sinLat * cosz) / denominator;
    if (!(cosP >= -1 && cosP <= 1)) {
        return -1;
    }
    *pHa = arcCosine(cosP);
    return 0;
}

}  // namespace

// coordAirmass -- airmass along the line of sight to a direction.
//
// Given:    pCoord  any record; the site must be configured (coordSysInit).
// Returns:  airmass of a homogeneous spherical atmosphere whose scale height is the
//           Earth's radius over r = 552.5: 1 at the zenith, about 33.3 at the
//           horizon, held at 99.9 below about -4.6 degrees.
// Changes:  nothing; works on a copy.
// References: Schoenberg 1929, Handbuch der Astrophysik II/1, Theoretische Photometrie
//             (the air mass of a homogeneous spherical atmosphere).
extern "C" TOLVAR_API double coordAirmass(COORD* pCoord)
{
    return engineSite::coordAirmassAt(configuredSite, pCoord);
}

// coordAirmassAt -- coordAirmass at a site (engineSite.h).
double engineSite::coordAirmassAt(const EngineSite& site, COORD* pCoord)
{
    COORD tmp = *pCoord;
    convertUnlessInForm(site, &tmp, unitFormMask, COORD_AZ_ALT | COORD_NORMALIZED);
    // Any flag word converts to the horizon frame with a unit vector (the last frame
    // step clears the frame bits), so z is the sine of the altitude.
    TOLVAR_ASSERT((tmp.flag & unitFormMask) == (COORD_AZ_ALT | COORD_NORMALIZED));
    double airmass = airmassOfSineAltitude(tmp.z);
    if (airmass < leastAirmass) {
        return leastAirmass;
    }
    if (airmass > greatestAirmass) {
        return greatestAirmass;
    }
    return airmass;
}

// coordMassPredict -- moves a direction along its declination circle to the western
// hour angle at which it reaches a given airmass.
//
// Given:    pCoord   valid record in any frame; the site must be configured.
//           airmass  wanted airmass, used in single precision; 1 or less asks for the
//                    zenith.
// Returns:  0, or -1 when no hour angle gives that airmass at the record's declination
//           (the declination never climbs or sinks that far, it is a celestial pole,
//           or the airmass exceeds 1106 or is not a number).
// Changes:  on success *pCoord: same declination and stime, hour angle in [0, pi],
//           expressed in the record's own frame and forms. On failure nothing.
extern "C" TOLVAR_API STATUS coordMassPredict(COORD* pCoord, double airmass)
{
    float wantedAirmass = singlePrecision(airmass);
    COORD tmp = *pCoord;
    convertUnlessInForm(configuredSite, &tmp, polarFormMask, COORD_HOURANGLE | COORD_POLAR);
    RADIANS dec = tmp.b;
    RADIANS alt = coordMass2Alt(wantedAirmass);
    RADIANS ha;
    if (alt != alt || coordDecAltSolve(dec, alt, &ha) != 0) {
        return -1;
    }
    tmp.a = ha;
    tmp.flag &= ~staleAfterPolarChange;
    coordConv(&tmp, pCoord->flag);
    *pCoord = tmp;
    return 0;
}

// coordZenAngle -- parallactic angle: the angle at the target from the direction of
// the celestial pole to that of the zenith, over the full circle.
//
// Given:    pCoord  valid record; the site must be configured.
// Returns:  radians in [0, 2 pi]: q in (0, pi) for a target in the western half of
//           the sky, 2 pi - q in the eastern half (azimuth 0 to pi), 0 and pi where
//           the cosine reaches +1 and -1 (on the meridian). Within half a degree of
//           the zenith the azimuth plus pi, less 2 pi above 2 pi.
//           Two places have no angle: at a celestial pole (declination exactly +-90
//           degrees) the direction to the pole is undefined, and the value is its
//           limit along the meridian toward the zenith: pi at the north pole (the pole
//           behind the target, the zenith ahead), 0 at the south pole (where the way
//           north along the hour circle leads toward the zenith); at the nadir
//           (altitude -90 degrees) every great circle leads to the zenith, and the one
//           through the pole is taken, giving 0.
// Changes:  nothing; works on a copy.
extern "C" TOLVAR_API RADIANS coordZenAngle(COORD* pCoord)
{
    COORD tmp;
    coordCopy(pCoord, &tmp);
    RADIANS dec = coordDec(&tmp);
    RADIANS alt = coordAlt(&tmp);
    RADIANS az = coordAz(&tmp);
    if (alt >= twoPi * nearZenithFraction) {
        RADIANS result = az + pi;
        if (result > twoPi) {
            result -= twoPi;
        }
        return result;
    }
    if (dec == piOverTwo) {
        return pi;
    }
    if (dec == -piOverTwo) {
        return 0;
    }
    if (alt <= -piOverTwo) {
        return 0;
    }
    double sinAlt, cosAlt, sinDec, cosDec;
    sincos(alt, &sinAlt, &cosAlt);
    sincos(dec, &sinDec, &cosDec);
    double x = (configuredSite.sinLat - sinAlt * sinDec) / (cosAlt * cosDec);
    if (x >= 1) {
        return 0;
    }
    if (x <= -1) {
        return pi;
    }
    RADIANS q = arcCosine(x);
    if (az >= 0 && az <= pi) {
        return twoPi - q;
    }
    return q;
}

// coordTimeAdv -- advances a direction over an interval at given rates.
//
// Given:    pCoord   valid record, the starting place.
//           time     interval of solar time, radians (2 pi is a solar day).
//           pRate    rates per radian of solar time, in its flag's frame: polar pair
//                    when COORD_POLAR is set, else the vector components.
//           pResult  result record; may be pCoord.
// Returns:  0.
// Changes:  *pResult := the start moved by time times the rates in the rate's frame
//           (angles not folded, the stale form cleared), its stime advanced by time
//           times the sidereal rate and folded into [0, 2 pi], and finally converted
//           to the frame and forms pCoord holds then. The rate is read before the
//           result is written, so it may be the result record too.
extern "C" TOLVAR_API STATUS coordTimeAdv(COORD* pCoord, RADIANS time, COORD* pRate, COORD* pResult)
{
    COORD rate = *pRate;
    *pResult = *pCoord;
    coordConv(pResult, rate.flag);
    if (rate.flag & COORD_POLAR) {
        pResult->a += time * rate.a;
        pResult->b += time * rate.b;
        pResult->flag &= ~staleAfterPolarChange;
    } else {
        pResult->x += time * rate.x;
        pResult->y += time * rate.y;
        pResult->z += time * rate.z;
        pResult->flag &= ~staleAfterVectorChange;
    }
    pResult->stime = foldIntoClosedTurn(pResult->stime + time * meanSiderealRate, twoPi);
    coordConv(pResult, pCoord->flag);
    return 0;
}

// ---------------------------------------------------------------------------------
// Collimation (tangent-plane) offsets

namespace {

// The single fold the offset routines give the first polar angle: one turn off above
// 2 pi, then one turn on below -2 pi; values between -2 pi and 0 stay negative.
RADIANS foldOnce(RADIANS a)
{
    if (a > twoPi) {
        a -= twoPi;
    }
    if (a < -twoPi) {
        a += twoPi;
    }
    return a;
}

// Gives a record its polar pair in place, frame kept, when it lacks one.
void ensurePolar(COORD* pCoord)
{
    if (!(pCoord->flag & COORD_POLAR)) {
        coordConv(pCoord, -COORD_POLAR);
    }
}

// The failure answer of coordUnCollim: the working difference becomes an hour-angle
// polar record with both offsets 0 at the position's sidereal time, copied out when a
// difference is wanted.
void reportNoCentre(COORD* pPos, COORD* pWork, COORD* pDiff)
{
    coordSetHaDec(pWork, 0, 0, coordTime(pPos));
    if (pDiff != nullptr) {
        coordCopy(pWork, pDiff);
    }
}

// The smallest cosine of the distance from the centre that coordXYDiff divides by; a
// star 90 degrees away (cosine 0) thus lands far out in its own direction instead of
// at an infinite or undefined place.
const double smallestProjectionCosine = DBL_MIN;

}  // namespace

// coordCollim -- moves a pointing centre to the place at given standard coordinates
// from it (inverse gnomonic projection).
//
// Given:    pCenter  valid record, any frame.
//           eta, chi standard coordinates, radians: eta along increasing a, chi along
//                    increasing b.
//           pDiff    record for the difference, or null.
// Returns:  0.
// Changes:  *pCenter: gains its polar pair if it lacked one, then moves; a folded
//           once (it may end negative), cartesian bits cleared. *pDiff (when given):
//           the centre before minus after, as coordDiffPolar gives it.
extern "C" TOLVAR_API STATUS coordCollim(COORD* pCenter, RADIANS eta, RADIANS chi, COORD* pDiff)
{
    ensurePolar(pCenter);
    COORD diff = *pCenter;
    double sin_dc, cos_dc;
    sincos(pCenter->b, &sin_dc, &cos_dc);
    double capB = cos_dc - chi * sin_dc;
    pCenter->a = foldOnce(pCenter->a + atan2(eta, capB));
    pCenter->b = atan2(chi * cos_dc + sin_dc, sqrt(eta * eta + capB * capB));
    pCenter->flag &= ~staleAfterPolarChange;
    if (pDiff != nullptr) {
        coordDiffPolar(&diff, pCenter, pDiff);
    }
    return 0;
}

// coordUnCollim -- moves a position to the centre from which it lies at given
// standard coordinates (the inverse of coordCollim while the change in a is at most
// 90 degrees).
//
// Given:    pPos          valid record, any frame.
//           xRads, yRads  standard coordinates of the position from the wanted centre,
//                         radians, along increasing a and b.
//           pDiff         record for the difference, or null.
// Returns:  0, also on failure.
// Changes:  *pPos gains its polar pair if it lacked one. Then, with xRads 0, b is
//           lowered by yRads itself; otherwise the centre is solved for and a is
//           folded once. The cartesian bits are cleared, and *pDiff (when given)
//           receives the centre minus the position (a difference folded into
//           [-pi, pi]) with pPos's flag less the cartesian bits and its stime.
//           Failure, when the position is too near the pole of its frame for the
//           offset (|xRads| beyond its polar distance, the centre beyond the pole, or
//           no change in a giving the offset): *pPos keeps its place and *pDiff is an
//           hour-angle polar record of zeros at pPos's stime.
extern "C" TOLVAR_API STATUS coordUnCollim(COORD* pPos, RADIANS xRads, RADIANS yRads, COORD* pDiff)
{
    ensurePolar(pPos);
    COORD diff = *pPos;
    diff.flag &= ~staleAfterPolarChange;
    if (xRads == 0) {
        pPos->b = pPos->b - yRads;
    } else {
        double lambda = sqrt(xRads * xRads + yRads * yRads);
        double sin_p = lambda / sqrt(1 + lambda * lambda);
        double cos_p = 1 / sqrt(1 + lambda * lambda);
        double side_c = piOverTwo - pPos->b;
        double sin_c, cos_c;
        sincos(side_c, &sin_c, &cos_c);
        double tan_c = sin_c / cos_c;
        if (side_c < fabs(xRads) || (lambda > side_c && yRads < 0)) {
            reportNoCentre(pPos, &diff, pDiff);
            return 0;
        }
        // The sine of the change in a; offsets so small that their squares vanish
        // leave it undefined, and that too counts as no solution.
        double sigma = (fabs(xRads) / lambda) * sin_p / sin_c;
        if (!(sigma <= 1)) {
            reportNoCentre(pPos, &diff, pDiff);
            return 0;
        }
        double kappa = sqrt(1 - sigma * sigma);
        double u = ((yRads / lambda) * sin_p + cos_p * tan_c * kappa) /
                   (cos_c + tan_c * sin_c * (kappa * kappa));
        double v = (cos_p - u * sin_c * kappa) / cos_c;
        pPos->b = piOverTwo - atan2(u, v);
        RADIANS changeOfA = atan2(sigma, kappa);
        pPos->a = foldOnce(xRads > 0 ? pPos->a - changeOfA : pPos->a + changeOfA);
    }
    diff.a = foldIntoClosedTurn(pPos->a - diff.a, pi);
    diff.b = pPos->b - diff.b;
    pPos->flag &= ~staleAfterPolarChange;
    if (pDiff != nullptr) {
        coordCopy(&diff, pDiff);
    }
    return 0;
}

// coordXYDiff -- standard coordinates of a star about a centre (forward gnomonic
// projection).
//
// Given:    pCenter, pStar  valid records in the same frame; pEta, pChi  valid.
// Returns:  0.
// Changes:  each record gains its polar pair if it lacked one; *pEta (along
//           increasing a) and *pChi (along increasing b) := the star's standard
//           coordinates, tan of its distance from the centre in the plane. The
//           projection holds for stars less than 90 degrees away. Beyond that the
//           same formula gives the place of the star's antipode; a star exactly 90
//           degrees away, whose place is at infinity, is put at a huge but finite
//           distance (about 1e307) in its own direction.
extern "C" TOLVAR_API STATUS coordXYDiff(COORD* pCenter, COORD* pStar, RADIANS* pEta, RADIANS* pChi)
{
    ensurePolar(pCenter);
    ensurePolar(pStar);
    double sin_dc, cos_dc, sin_d, cos_d, sin_adiff, cos_adiff;
    sincos(pCenter->b, &sin_dc, &cos_dc);
    sincos(pStar->b, &sin_d, &cos_d);
    sincos(pStar->a - pCenter->a, &sin_adiff, &cos_adiff);
    double cap_A = sin_d * sin_dc + cos_d * cos_dc * cos_adiff;
    if (fabs(cap_A) < smallestProjectionCosine) {
        cap_A = smallestProjectionCosine;
    }
    *pEta = cos_d * sin_adiff / cap_A;
    *pChi = (sin_d * cos_dc - cos_d * sin_dc * cos_adiff) / cap_A;
    return 0;
}
