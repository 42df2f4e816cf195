/* site.h -- an observing site as a value: where it is, its civil time, its sky and its
 * horizon; and a table of named observatories.
 *
 * A TOLVAR_SITE says everything the planning needs to know of a site: its place
 * (geodetic longitude, east positive, and latitude, degrees; elevation, metres), the
 * offset of the civil time that bounds its nights (a night runs from local noon to
 * local noon in that time), its time zone in the system's tz database (for local times
 * shown to people, daylight saving time included), the V-band extinction and the
 * moonless zenith sky of the sky-brightness model, and an optional horizon mask. The
 * library's fixed site, which the command `tolvar` and the planning use today, is the
 * default (siteInit) and the table's first entry, "default".
 *
 * Conventions: longitudes are positive east, as published site lists give them; the
 * engine counts them positive west (coordSysInit), and siteEngineLongLat is the one
 * place that turns one into the other. Azimuths are degrees from north through east.
 * Instants are seconds since 1970-01-01 UTC; UTC offsets are east of UTC (UTC-7 is -7
 * hours, -25200 seconds).
 *
 * Zones are read from /usr/share/zoneinfo (the tzdata package) by the library itself,
 * with no TZ variable or C library time zone state, so every routine here may be
 * called from any thread. A zone's rule for future years comes from its file's
 * closing POSIX TZ rule. This header compiles as C and as C++.
 */
#ifndef TOLVAR_SITE_H
#define TOLVAR_SITE_H

#include "UvxWorks.h"
#include "radians.h"

TOLVAR_EXTERN_C_BEGIN

/* Room in the text fields, the terminating NUL included. */
#define SITE_NAME_SIZE         64
#define SITE_ZONE_SIZE         64
#define SITE_MESSAGE_SIZE      192
#define SITE_ABBREVIATION_SIZE 16

/* The most points a horizon mask holds: one every 5 degrees of azimuth. */
#define SITE_MASK_CAPACITY 72

/* The defaults of the sky model: the command's V-band extinction, magnitudes per
 * airmass, and its moonless zenith sky, V magnitudes per square arc second. */
#define SITE_DEFAULT_EXTINCTION 0.132
#define SITE_DEFAULT_DARK_SKY   22.0

/* The limits siteValidate holds each field to (inclusive unless said otherwise). */
#define SITE_MIN_ELEVATION  (-500.0) /* metres */
#define SITE_MAX_ELEVATION  9000.0
#define SITE_MIN_UTC_OFFSET (-12.0) /* hours, in steps of a quarter hour */
#define SITE_MAX_UTC_OFFSET 14.0
#define SITE_MAX_EXTINCTION 5.0  /* magnitudes per airmass, from 0 */
#define SITE_MIN_DARK_SKY   10.0 /* V magnitudes per square arc second */
#define SITE_MAX_DARK_SKY   30.0

/* One point of a horizon mask: the altitude, degrees (-90 to 90), of the horizon at an
 * azimuth, degrees (0 to less than 360). */
typedef struct {
    double azimuth;
    double altitude;
} SITE_MASK_POINT;

/* An observing site. */
typedef struct {
    char name[SITE_NAME_SIZE]; /* free text, NUL-terminated, no control characters */
    double longitude;          /* degrees east of Greenwich, -180 to 180 */
    double latitude;           /* degrees north, -90 to 90 */
    double elevation;          /* metres above sea level, -500 to 9000 */
    double utcOffset;          /* the nights' civil time, hours east of UTC, -12 to 14
                                     in quarter hours; NAN: the zone's standard offset on
                                     each night's date */
    char zone[SITE_ZONE_SIZE]; /* IANA zone name, e.g. "America/Phoenix", or "" for
                                     none (then utcOffset must be given) */
    double extinction;         /* V magnitudes per airmass, 0 to 5 */
    double darkSky;            /* moonless zenith sky, V mag/arcsec^2, 10 to 30 */
    int maskCount;             /* points in mask, 0 (no mask) to SITE_MASK_CAPACITY */
    SITE_MASK_POINT mask[SITE_MASK_CAPACITY]; /* in strictly increasing azimuth */
} TOLVAR_SITE;

/* Which field siteValidate found wrong. */
typedef enum {
    SITE_FIELD_NONE = 0, /* nothing wrong */
    SITE_FIELD_SITE,     /* no site at all (a null pointer) */
    SITE_FIELD_NAME,
    SITE_FIELD_LONGITUDE,
    SITE_FIELD_LATITUDE,
    SITE_FIELD_ELEVATION,
    SITE_FIELD_UTC_OFFSET,
    SITE_FIELD_ZONE,
    SITE_FIELD_EXTINCTION,
    SITE_FIELD_DARK_SKY,
    SITE_FIELD_MASK
} SITE_FIELD;

/* What is wrong with a site: the field, the mask point (or -1) and a sentence. */
typedef struct {
    SITE_FIELD field;
    int maskIndex;
    char message[SITE_MESSAGE_SIZE];
} SITE_PROBLEM;

/* Civil time at a site at one instant. */
typedef struct {
    int utcOffset;                             /* seconds east of UTC */
    int isDst;                                 /* 1 in daylight saving time, else 0 */
    char abbreviation[SITE_ABBREVIATION_SIZE]; /* e.g. "MST", "CEST", "+0530" */
} SITE_LOCAL_TIME;

/* siteInit -- the library's fixed site.
 *
 * Returned: pSite  name "default", longitude -111.5960278, latitude 31.9566389 (the
 *                  engine's site of the command), elevation 0 (the command's model
 *                  has none), utcOffset -7, zone "America/Phoenix" (UTC-7 all year),
 *                  extinction SITE_DEFAULT_EXTINCTION, darkSky SITE_DEFAULT_DARK_SKY,
 *                  no mask; every other byte 0.
 * Returns:  0; -1 for a null pointer.
 */
TOLVAR_API STATUS siteInit(TOLVAR_SITE* pSite);

/* siteValidate -- whether every field of a site is usable, and if not, why.
 *
 * Given:    pSite     the site.
 * Returned: pProblem  (may be NULL) field SITE_FIELD_NONE, maskIndex -1 and an empty
 *                     message when the site is good; else the first bad field in the
 *                     order of the structure, the mask point concerned (or -1) and a
 *                     sentence such as "latitude 91: expected -90 to 90 degrees".
 * Returns:  0 when the site is good; -1 otherwise.
 * Notes:    the name and zone must end (NUL) within their arrays, the name holds no
 *           control characters, the numbers are finite and within the ranges above;
 *           utcOffset may be NAN only with a zone. A zone must pass the name check of
 *           the tz reader (letters, digits, '_', '+', '-' and '/'; no leading, trailing
 *           or doubled '/', hence no "..") and be a readable TZif file of the database
 *           without leap seconds: the file is opened and read, about 5 microseconds.
 *           The mask's azimuths must rise strictly from one point to the next (the
 *           mask wraps from the last point back to the first through north).
 */
TOLVAR_API STATUS siteValidate(const TOLVAR_SITE* pSite, SITE_PROBLEM* pProblem);

/* siteMaskAltitude -- the altitude of a site's horizon mask at an azimuth.
 *
 * Given:    pSite    a site whose mask is valid (as siteValidate holds it).
 *           azimuth  degrees from north through east, any finite value (taken modulo
 *                    360).
 * Returns:  degrees: linear in azimuth between neighbouring points, and between the last
 *           point and the first across north; a single point's altitude everywhere;
 *           -90 (nothing hidden) with no mask. NAN for a null site, an azimuth that is
 *           not finite, or a mask siteValidate would refuse.
 */
TOLVAR_API double siteMaskAltitude(const TOLVAR_SITE* pSite, double azimuth);

/* siteEngineLongLat -- a site's place in the engine's terms.
 *
 * Given:    pSite       the site (only longitude and latitude are read).
 * Returned: pLongitude  radians, positive west, as coordSysLong gives it after
 *                       coordSysInit(-longitude, latitude);
 *           pLatitude   radians, positive north.
 * Returns:  0; -1 (nothing written) for a null pointer or a longitude or latitude out
 *           of range or not finite.
 * Notes:    the conversion is coordSysInit's own, so for the default site both give the
 *           same bits as the command's site.
 */
TOLVAR_API STATUS siteEngineLongLat(const TOLVAR_SITE* pSite, RADIANS* pLongitude,
                                    RADIANS* pLatitude);

/* siteUtcOffsetOfDate -- the offset of a night's civil time at a site.
 *
 * Given:    pSite            the site (only utcOffset and zone are read).
 *           year, month, day the evening's local date, Gregorian, years 1 to 9999.
 * Returned: pSeconds         seconds east of UTC: utcOffset when it is given; with
 *                            utcOffset NAN, the zone's standard (not daylight) offset
 *                            in force at the date's local noon.
 * Returns:  0; -1 (nothing written) for a null pointer, a date that does not exist or
 *           lies outside those years, a utcOffset siteValidate would refuse, or, with
 *           utcOffset NAN, a zone that is empty or cannot be read.
 * Notes:    the standard offset of a zone in daylight time is that of its rule for
 *           dates past its last listed transition, else that of its latest standard
 *           period before the date. It may be any number of seconds for dates before a
 *           zone adopted standard time (local mean time, e.g. -26898 seconds for
 *           America/Phoenix up to 18 November 1883). Reads the zone's file each call.
 */
TOLVAR_API STATUS siteUtcOffsetOfDate(const TOLVAR_SITE* pSite, int year, int month, int day,
                                      int* pSeconds);

/* siteLocalTime -- civil time at a site at an instant, as shown to people.
 *
 * Given:    pSite   the site (only utcOffset and zone are read).
 *           secs    seconds since 1970-01-01 UTC, years 1 to 9999.
 * Returned: pLocal  with a zone, the zone's offset, daylight flag and abbreviation at
 *                   secs; without one, utcOffset, isDst 0 and "UTC-7", "UTC+5:30" and
 *                   the like (plain "UTC" for 0).
 * Returns:  0; -1 (nothing written) for a null pointer, an instant outside those years,
 *           a zone that cannot be read, or no zone and a utcOffset siteValidate would
 *           refuse.
 * Notes:    reads the zone's file each call.
 */
TOLVAR_API STATUS siteLocalTime(const TOLVAR_SITE* pSite, long long secs, SITE_LOCAL_TIME* pLocal);

/* ---- The table of named sites ------------------------------------------------- */

/* siteCount -- the number of named sites, 31 or more; index 0 is "default". */
TOLVAR_API int siteCount(void);

/* siteGet -- a named site by index.
 *
 * Given:    index  0 to siteCount() - 1.
 * Returned: pSite  the site, which validates; extinction and darkSky are the defaults,
 *                  and there is no mask.
 * Returns:  0; -1 (nothing written) for a null pointer or an index out of range.
 * Notes:    utcOffset is the site's standard offset (its zone's standard offset today);
 *           set it to NAN to follow the zone's history instead.
 */
TOLVAR_API STATUS siteGet(int index, TOLVAR_SITE* pSite);

/* siteFind -- the index of a named site.
 *
 * Given:    name  a site's name or one of its aliases, letters in any case
 *                 ("paranal", "VLT", "Cerro Paranal").
 * Returns:  its index; -1 for NULL or a name no site has.
 */
TOLVAR_API int siteFind(const char* name);

/* siteAlias -- the aliases of a named site, one at a time.
 *
 * Given:    index  0 to siteCount() - 1; which  0 upwards.
 * Returns:  the alias (lower case, static text), or NULL past the last or for an index
 *           out of range.
 */
TOLVAR_API const char* siteAlias(int index, int which);

/* siteSource -- where a named site's coordinates come from.
 *
 * Given:    index  0 to siteCount() - 1.
 * Returns:  the address (URL) of the published page the longitude, latitude and
 *           elevation were taken from (several, separated by spaces, when the figures
 *           come from more than one; "the library's fixed site" for "default"), static
 *           text; NULL for an index out of range.
 */
TOLVAR_API const char* siteSource(int index);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_SITE_H */
