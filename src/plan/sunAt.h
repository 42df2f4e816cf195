// sunAt.h -- the Sun's place and height at one instant at a site: what tolvar::sun and the
// Python package's sun() report, computed once for both.
//
// Planning layer: uses the engine and the ephemerides' Sun. Internal to the library; not
// installed. State: none.
#ifndef TOLVAR_SUNAT_H
#define TOLVAR_SUNAT_H

#include "coord.h"
#include "planSite.h"
#include "angleUnits.h"
#include "radians.h"
#include "sunTrack.h"

// The Sun's right ascension (hours) and declination (degrees) of date, its geometric
// altitude and its azimuth (degrees, as the table's).
struct SunAt {
    double raHours;
    double decDegrees;
    double altitude;
    double azimuth;
};

// sunAt -- the Sun at secs (seconds since 1970 UTC) at site, its sidereal time the site's.
// Changes nothing.
inline SunAt sunAt(const PlanSite& site, long long secs)
{
    const tolvarInternal::ClockReading now =
        tolvarInternal::clockReadingAt(secs, site.siderealOffset);
    const RADIANS lst = now.stRads;
    SunTrack track;
    RADIANS ra, dec;
    track.place(now.mjd, &ra, &dec);
    COORD place;
    coordSetRaDec(&place, ra, dec, lst);
    return {angleUnits::radiansToHours(ra), angleUnits::radiansToDegrees(dec),
            track.altitude(site.engine, now.mjd, lst),
            angleUnits::radiansToDegrees(engineSite::coordAzAt(site.engine, &place))};
}

#endif  // TOLVAR_SUNAT_H
