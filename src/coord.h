/* coord.h -- the coordinate record and the coordinate engine.
 *
 * A COORD holds one direction on the sky in one of three frames (horizon, hour angle,
 * right ascension) as a polar pair, a cartesian vector or both, with the local
 * sidereal time at which it applies. The flag word says which forms are valid and
 * which frame holds. This header compiles as C and as C++.
 */
#ifndef TOLVAR_COORD_H
#define TOLVAR_COORD_H

#include "UvxWorks.h"
#include "radians.h"

TOLVAR_EXTERN_C_BEGIN

typedef struct {
    int flag;       /* valid representations and frame, see below */
    RADIANS stime;  /* local sidereal time the direction applies at */
    RADIANS a;      /* azimuth, hour angle or right ascension */
    RADIANS b;      /* altitude or declination */
    double x;       /* cartesian components in the record's frame */
    double y;
    double z;
} COORD;

/* Representation bits */
#define COORD_POLAR       0x01  /* a and b are valid */
#define COORD_CARTESIAN   0x02  /* x, y, z are valid */
#define COORD_NORMALIZED  0x04  /* x, y, z form a unit vector */

/* Frame field and its values */
#define COORD_FRAME_MASK  0x18
#define COORD_AZ_ALT      0x00
#define COORD_HOURANGLE   0x08
#define COORD_RIGHTA      0x18

/* The observatory: longitude in a, latitude in b, hour-angle frame, polar. */
extern TOLVAR_API COORD coordLongLat;

/* Site, records and accessors */
TOLVAR_API STATUS coordSysInit(double longitude, double latitude);
TOLVAR_API RADIANS coordSysLat(void);
TOLVAR_API RADIANS coordSysLong(void);
TOLVAR_API COORD *coordNew(void);
TOLVAR_API void coordFree(COORD *pCoord);
TOLVAR_API STATUS coordSetTime(COORD *pCoord, RADIANS stime);
TOLVAR_API STATUS coordSetHaDec(COORD *pCoord, RADIANS ha, RADIANS dec, RADIANS stime);
TOLVAR_API STATUS coordSetRaDec(COORD *pCoord, RADIANS ra, RADIANS dec, RADIANS stime);
TOLVAR_API STATUS coordSetAzAlt(COORD *pCoord, RADIANS az, RADIANS alt, RADIANS stime);
TOLVAR_API STATUS coordCopy(COORD *pFrom, COORD *pTo);
TOLVAR_API RADIANS coordTime(COORD *pCoord);
TOLVAR_API RADIANS coordHa(COORD *pCoord);
TOLVAR_API RADIANS coordRa(COORD *pCoord);
TOLVAR_API RADIANS coordDec(COORD *pCoord);
TOLVAR_API RADIANS coordAz(COORD *pCoord);
TOLVAR_API RADIANS coordAlt(COORD *pCoord);
TOLVAR_API RADIANS coordZenDist(COORD *pCoord);
TOLVAR_API void taskLock(void);
TOLVAR_API void taskUnlock(void);

/* Frame and representation conversion, in place */
TOLVAR_API COORD *coordConv(COORD *pCoord, int type);

/* Vector arithmetic, comparison and dump */
TOLVAR_API STATUS coordDiffPolar(COORD *pCoord1, COORD *pCoord2, COORD *pDiff);
TOLVAR_API STATUS coordDiffCart(COORD *pCoord1, COORD *pCoord2, COORD *pDiff);
TOLVAR_API STATUS coordAddPolar(COORD *pCoord1, COORD *pCoord2, COORD *pSum);
TOLVAR_API STATUS coordAddCart(COORD *pCoord1, COORD *pCoord2, COORD *pSum);
TOLVAR_API STATUS coordAdd(COORD *pOne, COORD *pTwo, COORD *pResult);
TOLVAR_API STATUS coordMultScalar(COORD *pMultiplicand, double multiplier, COORD *pResult);
TOLVAR_API STATUS coordDivideScalar(COORD *pQuotient, double divisor, COORD *pResult);
TOLVAR_API BOOL coordIsEqual(COORD *pOne, COORD *pTwo);
TOLVAR_API void coordDump(COORD *pCoord);
TOLVAR_API double coordDotProduct(COORD *pOne, COORD *pTwo);
TOLVAR_API RADIANS coordSeparation(COORD *pOne, COORD *pTwo);

/* Airmass, zenith angle and time advance */
TOLVAR_API double coordAirmass(COORD *pCoord);
TOLVAR_API STATUS coordMassPredict(COORD *pCoord, double airmass);
TOLVAR_API RADIANS coordZenAngle(COORD *pCoord);
TOLVAR_API STATUS coordTimeAdv(COORD *pCoord, RADIANS time, COORD *pRate, COORD *pResult);

/* Collimation (tangent-plane) offsets */
TOLVAR_API STATUS coordCollim(COORD *pCenter, RADIANS eta, RADIANS chi, COORD *pDiff);
TOLVAR_API STATUS coordUnCollim(COORD *pPos, RADIANS xRads, RADIANS yRads, COORD *pDiff);
TOLVAR_API STATUS coordXYDiff(COORD *pCenter, COORD *pStar, RADIANS *pEta, RADIANS *pChi);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_COORD_H */
