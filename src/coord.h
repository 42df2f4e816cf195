/* coord.h -- the coordinate record and the coordinate engine.
 *
 * A COORD holds one direction on the sky in one of three frames (horizon, hour angle,
 * right ascension) as a polar pair, a cartesian vector or both, with the local sidereal
 * time at which it applies. The flag word says which forms are valid and which frame
 * holds. Angles are radians; hour angles are positive west of the meridian, azimuths
 * run from north through east, and the site's longitude is positive west (as the
 * command passes it to coordSysInit).
 *
 * State: the site (coordLongLat and the sine and cosine of its latitude) is
 * process-wide and set by coordSysInit; every conversion to or from the horizon frame
 * reads it. The getters convert the record they are given in place. Nothing is locked:
 * one thread at a time may use the engine. The planning routines (night.h, events.h,
 * observe.h) neither read nor write this site: they run the same conversions with a site
 * of their own. This header compiles as C and as C++.
 */
#ifndef TOLVAR_COORD_H
#define TOLVAR_COORD_H

#include "UvxWorks.h"
#include "radians.h"

TOLVAR_EXTERN_C_BEGIN

/* COORD -- one direction on the sky.
 *
 * Frames (flag & COORD_FRAME_MASK), their polar pair (a, b) and their axes:
 *   COORD_AZ_ALT     azimuth (from north through east), altitude; x north, y east,
 *                    z zenith.
 *   COORD_HOURANGLE  hour angle (positive west, stime - right ascension), declination;
 *                    x the equator on the meridian, y hour angle +6 h, z the north pole.
 *   COORD_RIGHTA     right ascension, declination; x right ascension 0, y 6 h, z the
 *                    north pole.
 * Polar and cartesian forms agree as x = cos b cos a, y = cos b sin a, z = sin b for a
 * unit vector; a vector of any length may be held with COORD_NORMALIZED clear. stime
 * ties the hour-angle and horizon frames to right ascension.
 */
typedef struct {
    int flag;      /* valid representations and frame, see below */
    RADIANS stime; /* local sidereal time the direction applies at */
    RADIANS a;     /* azimuth, hour angle or right ascension */
    RADIANS b;     /* altitude or declination */
    double x;      /* cartesian components in the record's frame */
    double y;
    double z;
} COORD;

/* Representation bits of the flag word */
#define COORD_POLAR      0x01 /* a and b are valid */
#define COORD_CARTESIAN  0x02 /* x, y, z are valid */
#define COORD_NORMALIZED 0x04 /* x, y, z form a unit vector (with COORD_CARTESIAN) */

/* Frame field of the flag word and its values */
#define COORD_FRAME_MASK 0x18
#define COORD_AZ_ALT     0x00
#define COORD_HOURANGLE  0x08
#define COORD_RIGHTA     0x18

/* coordLongLat -- the observatory: longitude (positive west) in a, latitude in b,
 * radians, hour-angle frame with polar angles, stime 0. Flag 9 and zeros until the
 * first coordSysInit. Set it with coordSysInit only; read it freely. */
extern TOLVAR_API COORD coordLongLat;

/* ---- Site, records and accessors ---------------------------------------------- */

/* coordSysInit -- configure the observatory site.
 *
 * Given:    longitude  degrees, positive west of Greenwich (111.5960278 for the
 *                      command's site).
 *           latitude   degrees, positive north.
 * Returns:  0.
 * Notes:    sets coordLongLat and the cached sine and cosine of the latitude that every
 *           horizon conversion reads; call it before the first one. The longitude is
 *           only stored: the sidereal time a record carries places the site in
 *           longitude. Process-wide; each call replaces the site.
 */
TOLVAR_API STATUS coordSysInit(double longitude, double latitude);

/* coordSysLat -- the site latitude.
 *
 * Returns:  radians, positive north; 0 before the first coordSysInit.
 */
TOLVAR_API RADIANS coordSysLat(void);

/* coordSysLong -- the site longitude.
 *
 * Returns:  radians, positive west; 0 before the first coordSysInit.
 */
TOLVAR_API RADIANS coordSysLong(void);

/* coordNew -- a record on the heap.
 *
 * Returns:  a zero-filled record with flag 9 (hour-angle frame, polar), or NULL when
 *           memory is exhausted. The caller owns it; release it with coordFree.
 */
TOLVAR_API COORD* coordNew(void);

/* coordFree -- release a record from coordNew.
 *
 * Given:    pCoord  a record from coordNew, or NULL (nothing happens).
 */
TOLVAR_API void coordFree(COORD* pCoord);

/* coordSetTime -- attach a sidereal time to a record.
 *
 * Given:    stime   local sidereal time, radians.
 * Returned: pCoord  its stime; nothing else changes.
 * Returns:  0, or -1 for a NULL pCoord.
 * Notes:    on a right-ascension record this moves the hour angle and horizon place
 *           later conversions give; on the other frames it moves the right ascension.
 */
TOLVAR_API STATUS coordSetTime(COORD* pCoord, RADIANS stime);

/* coordSetHaDec -- store an hour-angle position.
 *
 * Given:    ha      hour angle, radians, positive west.
 *           dec     declination, radians.
 *           stime   local sidereal time, radians.
 * Returned: pCoord  flag 9 (COORD_HOURANGLE | COORD_POLAR), a, b, stime; x, y, z stay
 *                   but no longer count.
 * Returns:  0, or -1 for a NULL pCoord (nothing written).
 */
TOLVAR_API STATUS coordSetHaDec(COORD* pCoord, RADIANS ha, RADIANS dec, RADIANS stime);

/* coordSetRaDec -- store a right-ascension position.
 *
 * Given:    ra, dec  right ascension and declination, radians.
 *           stime    local sidereal time, radians.
 * Returned: pCoord   flag 25 (COORD_RIGHTA | COORD_POLAR), a, b, stime.
 * Returns:  0, or -1 for a NULL pCoord (nothing written).
 */
TOLVAR_API STATUS coordSetRaDec(COORD* pCoord, RADIANS ra, RADIANS dec, RADIANS stime);

/* coordSetAzAlt -- store a horizon position.
 *
 * Given:    az      azimuth, radians from north through east.
 *           alt     altitude, radians.
 *           stime   local sidereal time, radians.
 * Returned: pCoord  flag 1 (COORD_AZ_ALT | COORD_POLAR), a, b, stime.
 * Returns:  0, or -1 for a NULL pCoord (nothing written).
 */
TOLVAR_API STATUS coordSetAzAlt(COORD* pCoord, RADIANS az, RADIANS alt, RADIANS stime);

/* coordCopy -- copy a record whole.
 *
 * Given:    pFrom  the record to copy.
 * Returned: pTo    all seven fields of pFrom; it may be pFrom itself.
 * Returns:  0, or -1 when either pointer is NULL (nothing written).
 */
TOLVAR_API STATUS coordCopy(COORD* pFrom, COORD* pTo);

/* coordTime -- the sidereal time attached to a record.
 *
 * Given:    pCoord  a valid record (not NULL).
 * Returns:  pCoord->stime, radians; nothing is converted.
 */
TOLVAR_API RADIANS coordTime(COORD* pCoord);

/* The getters below take a valid record (not NULL) and convert it in place, through
 * coordConv, to the frame and polar form they read, unless it is so already; callers
 * rely on the record being left converted. Conversions to or from the horizon frame use
 * the site of coordSysInit. */

/* coordHa -- hour angle of a record.
 *
 * Returns:  hour angle, radians, positive west.
 * Notes:    leaves pCoord in the hour-angle frame with polar angles.
 */
TOLVAR_API RADIANS coordHa(COORD* pCoord);

/* coordRa -- right ascension of a record.
 *
 * Returns:  right ascension, radians.
 * Notes:    leaves pCoord in the right-ascension frame with polar angles.
 */
TOLVAR_API RADIANS coordRa(COORD* pCoord);

/* coordDec -- declination of a record.
 *
 * Returns:  declination, radians.
 * Notes:    an equatorial record keeps its frame (gaining its polar angles if it lacked
 *           them); a horizon record is left in the hour-angle frame.
 */
TOLVAR_API RADIANS coordDec(COORD* pCoord);

/* coordAz -- azimuth of a record.
 *
 * Returns:  azimuth, radians from north through east.
 * Notes:    leaves pCoord in the horizon frame with polar angles.
 */
TOLVAR_API RADIANS coordAz(COORD* pCoord);

/* coordAlt -- altitude of a record.
 *
 * Returns:  altitude above the horizon, radians.
 * Notes:    leaves pCoord in the horizon frame with polar angles.
 */
TOLVAR_API RADIANS coordAlt(COORD* pCoord);

/* coordZenDist -- zenith distance of a record.
 *
 * Returns:  piOverTwo - altitude, radians.
 * Notes:    as coordAlt.
 */
TOLVAR_API RADIANS coordZenDist(COORD* pCoord);

/* taskLock, taskUnlock -- the bracket around a record copy; they do nothing in this
 * library (kept for callers that name them). */
TOLVAR_API void taskLock(void);
TOLVAR_API void taskUnlock(void);

/* ---- Frame and representation conversion, in place ---------------------------- */

/* coordConv -- convert a record in place to a frame and representations.
 *
 * Given:    pCoord  the record, or NULL.
 *           type    0 or more: the frame wanted in the bits of COORD_FRAME_MASK and the
 *                   representations wanted in COORD_POLAR, COORD_CARTESIAN and
 *                   COORD_NORMALIZED (25 = right ascension, polar; 12 = hour angle,
 *                   unit vector). Below 0: the frame kept, the representations in the
 *                   low bits of -type (-1 = polar angles).
 * Returned: pCoord  converted: the frame first (always through the hour-angle frame;
 *                   the horizon steps work on the vector and drop the polar pair), then
 *                   the forms asked for. stime never changes; COORD_CARTESIAN and
 *                   COORD_NORMALIZED are never cleared.
 * Returns:  pCoord, or NULL for a NULL pCoord.
 * Notes:    the horizon steps read the site latitude (coordSysInit).
 */
TOLVAR_API COORD* coordConv(COORD* pCoord, int type);

/* ---- Vector arithmetic, comparison and dump ----------------------------------- */

/* These take valid records (not NULL, except coordIsEqual); a result record may be one
 * of the operands. An operand lacking the form a routine needs gains it in place, its
 * frame kept. No routine brings two records into the same frame: the caller does. */

/* coordDiffPolar -- polar difference of two records.
 *
 * Given:    pCoord1, pCoord2  records, in the same frame for a meaningful result.
 * Returned: pDiff  the first operand's flag without the cartesian bits, its stime,
 *                  a = a1 - a2, b = b1 - b2, not folded; x, y, z not written.
 * Returns:  0.
 */
TOLVAR_API STATUS coordDiffPolar(COORD* pCoord1, COORD* pCoord2, COORD* pDiff);

/* coordDiffCart -- vector difference of two records.
 *
 * Given:    pCoord1, pCoord2  records in the same frame.
 * Returned: pDiff  the first operand's flag without COORD_POLAR and COORD_NORMALIZED,
 *                  its stime, the componentwise difference; a, b not written.
 * Returns:  0.
 */
TOLVAR_API STATUS coordDiffCart(COORD* pCoord1, COORD* pCoord2, COORD* pDiff);

/* coordAddPolar -- polar sum of two records.
 *
 * Returned: pSum  as coordDiffPolar, with a = a1 + a2 and b = b1 + b2, not folded.
 * Returns:  0.
 */
TOLVAR_API STATUS coordAddPolar(COORD* pCoord1, COORD* pCoord2, COORD* pSum);

/* coordAddCart -- vector sum of two records in the same frame.
 *
 * Returned: pSum  as coordDiffCart, with the componentwise sum.
 * Returns:  0.
 */
TOLVAR_API STATUS coordAddCart(COORD* pCoord1, COORD* pCoord2, COORD* pSum);

/* coordAdd -- sum in the form the second operand suggests.
 *
 * Returned: pResult  as coordAddPolar when pTwo holds its polar pair (an angular
 *                    offset), else as coordAddCart.
 * Returns:  0.
 */
TOLVAR_API STATUS coordAdd(COORD* pOne, COORD* pTwo, COORD* pResult);

/* coordMultScalar -- scale a record taken as an offset or a rate.
 *
 * Given:    pMultiplicand  the record; multiplier  the factor.
 * Returned: pResult  a copy of the record with a and b scaled (cartesian bits cleared)
 *                    when it holds its polar pair, else x, y, z scaled
 *                    (COORD_NORMALIZED cleared) when it holds a vector, else a plain
 *                    copy.
 * Returns:  0.
 */
TOLVAR_API STATUS coordMultScalar(COORD* pMultiplicand, double multiplier, COORD* pResult);

/* coordDivideScalar -- scale a record by the reciprocal of a divisor.
 *
 * Given:    pQuotient  the record; divisor  not tested (0 scales by infinity).
 * Returned: pResult    as coordMultScalar with 1 / divisor.
 * Returns:  0.
 */
TOLVAR_API STATUS coordDivideScalar(COORD* pQuotient, double divisor, COORD* pResult);

/* coordIsEqual -- equality of two records within a thousandth of a second of arc.
 *
 * Given:    pOne, pTwo  records, NULL allowed.
 * Returns:  1 when the sidereal times agree and pTwo, brought to pOne's frame and
 *           forms, agrees in the polar pair (if pOne has it; angles compared unfolded)
 *           or else in the vector; 0 otherwise and for a NULL pointer.
 * Notes:    nothing changes; pTwo is converted on a copy.
 */
TOLVAR_API BOOL coordIsEqual(COORD* pOne, COORD* pTwo);

/* coordDump -- print a record for diagnosis on standard output.
 *
 * Given:    pCoord  a valid record.
 * Notes:    writes the flag word, its frame and forms and stime in hours; the polar pair
 *           when valid (a in hours in the equatorial frames, degrees in the horizon
 *           frame; b in degrees); the vector when valid; then an empty line.
 */
TOLVAR_API void coordDump(COORD* pCoord);

/* coordDotProduct -- dot product of two records' vectors.
 *
 * Given:    pOne, pTwo  records in the same frame.
 * Returns:  x1 x2 + y1 y2 + z1 z2, at whatever length the vectors have.
 * Notes:    an operand lacking its vector gains it in place (a polar-only record its
 *           unit vector).
 */
TOLVAR_API double coordDotProduct(COORD* pOne, COORD* pTwo);

/* coordSeparation -- the angle between two directions.
 *
 * Given:    pOne, pTwo  records in the same frame.
 * Returns:  radians in [0, pi]: 0 for the same direction, pi for opposite ones.
 * Notes:    nothing changes; works on copies.
 */
TOLVAR_API RADIANS coordSeparation(COORD* pOne, COORD* pTwo);

/* ---- Airmass, zenith angle and time advance ----------------------------------- */

/* coordAirmass -- airmass along the line of sight to a direction.
 *
 * Given:    pCoord  any valid record; the site must be configured.
 * Returns:  the airmass of a homogeneous spherical atmosphere whose scale height is the
 *           Earth's radius over 552.5: 1 at the zenith, about 33.3 at the horizon, held
 *           at 99.9 below about -4.6 degrees.
 * Notes:    nothing changes; works on a copy.
 */
TOLVAR_API double coordAirmass(COORD* pCoord);

/* coordMassPredict -- move a direction along its declination circle to the hour angle
 * west of the meridian at which it reaches a given airmass.
 *
 * Given:    airmass  the airmass wanted, used in single precision; 1 or less asks for
 *                    the highest point.
 * Returned: pCoord   on success the same declination and stime at an hour angle in
 *                    [0, pi], in the record's own frame and forms; on failure
 *                    untouched. The site must be configured.
 * Returns:  0, or -1 when no hour angle gives that airmass at the declination (it
 *           never climbs or sinks that far, it is a celestial pole, or the airmass is
 *           beyond 1106 or not a number).
 */
TOLVAR_API STATUS coordMassPredict(COORD* pCoord, double airmass);

/* coordZenAngle -- the parallactic angle: at the target, from the direction of the
 * celestial pole to that of the zenith, over the full circle.
 *
 * Given:    pCoord  a valid record; the site must be configured.
 * Returns:  radians in [0, 2 pi]: q in (0, pi) west of the meridian, 2 pi - q east of
 *           it, 0 or pi on the meridian. Within half a degree of the zenith: the
 *           azimuth plus pi (less 2 pi above 2 pi). At a celestial pole: pi at the
 *           north pole, 0 at the south pole; at the nadir: 0.
 * Notes:    nothing changes; works on a copy.
 */
TOLVAR_API RADIANS coordZenAngle(COORD* pCoord);

/* coordTimeAdv -- advance a direction over an interval at given rates.
 *
 * Given:    pCoord   the starting place.
 *           time     interval of solar time, radians (2 pi is a solar day).
 *           pRate    rates per radian of solar time, in its own frame: the polar pair
 *                    when COORD_POLAR is set, else the vector components.
 * Returned: pResult  the start moved by time x rates in the rate's frame (angles not
 *                    folded), its stime advanced by time x meanSiderealRate and folded
 *                    into [0, 2 pi], then converted to the frame and forms pCoord
 *                    holds. May be pCoord or pRate.
 * Returns:  0.
 */
TOLVAR_API STATUS coordTimeAdv(COORD* pCoord, RADIANS time, COORD* pRate, COORD* pResult);

/* ---- Collimation (tangent-plane) offsets -------------------------------------- */

/* coordCollim -- move a pointing centre to the place at given standard coordinates
 * from it (inverse gnomonic projection).
 *
 * Given:    eta, chi  standard coordinates, radians: eta along increasing a, chi along
 *                     increasing b.
 * Returned: pCenter   the moved place, polar (a folded once, it may end negative),
 *                     cartesian bits cleared.
 *           pDiff     the centre before less after, as coordDiffPolar gives it; NULL
 *                     for none.
 * Returns:  0.
 */
TOLVAR_API STATUS coordCollim(COORD* pCenter, RADIANS eta, RADIANS chi, COORD* pDiff);

/* coordUnCollim -- move a position to the centre from which it lies at given standard
 * coordinates (the inverse of coordCollim while the change in a is at most 90 degrees).
 *
 * Given:    xRads, yRads  the position's standard coordinates from the centre wanted,
 *                         radians, along increasing a and b.
 * Returned: pPos          the centre, polar, cartesian bits cleared.
 *           pDiff         the centre less the position (folded into [-pi, pi]), with
 *                         pPos's flag less the cartesian bits and its stime; NULL for
 *                         none.
 * Returns:  0, also on failure: when the position is too near the pole of its frame
 *           for the offset, pPos keeps its place and pDiff is an hour-angle polar
 *           record of zeros at pPos's stime.
 */
TOLVAR_API STATUS coordUnCollim(COORD* pPos, RADIANS xRads, RADIANS yRads, COORD* pDiff);

/* coordXYDiff -- standard coordinates of a star about a centre (forward gnomonic
 * projection).
 *
 * Given:    pCenter, pStar  records in the same frame (each gains its polar pair if
 *                           it lacked one).
 * Returned: pEta, pChi      the star's standard coordinates along increasing a and b
 *                           (not NULL).
 * Returns:  0.
 * Notes:    holds for stars less than 90 degrees away; beyond, the same formula gives
 *           the place of the star's antipode; at exactly 90 degrees a huge finite
 *           distance (about 1e307) in the star's direction.
 */
TOLVAR_API STATUS coordXYDiff(COORD* pCenter, COORD* pStar, RADIANS* pEta, RADIANS* pChi);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_COORD_H */
