// prediction_erfa_test.cpp -- one step of the command against ERFA, the IAU's standard
// routines, over dates from 2000 to 2035 and look-aheads across a day: the local
// sidereal time (eraGmst06 less the site's west longitude), the target's altitude and
// azimuth for coordinates of date (eraHd2ae at the step's hour angle and the site's
// latitude), the Moon's geocentric place and topocentric elevation (eraMoon98, brought
// to the equator of date, the parallax of the site applied here) and the illuminated
// fraction, linear in the phase angle (the Sun from eraEpv00).
//
// The tolerances are what the models achieve with margin; they guard against a changed
// constant or formula, not against the models' own simplifications. UT1 is taken as UTC
// (the models know no other), TT from UTC through ERFA's leap seconds.
#include <algorithm>
#include <cmath>

#include <erfa.h>
#include <erfam.h>

#include "coord.h"
#include "moon.h"
#include "otimeInternal.h"
#include "radians.h"
#include "testSite.h"
#include "tolvarInternal.h"

#include <gtest/gtest.h>

using namespace tolvarInternal;

namespace {

constexpr double secondsPerDay = 86400;
constexpr double degreesPerRadian = 180 / M_PI;

// Instants from 2000-01-01 on, 397 days and 7.3 hours apart: every season, every
// phase of the Moon and every hour of the day come round over the 33 of them.
constexpr long long firstInstant = 946684800;
constexpr long long instantSpacing = 397 * 86400 + 26280;
constexpr int instantCount = 33;
const double lookAheads[] = {0, 5.5, 17.25};

// Targets in right ascension (hours) and declination (degrees) of date.
struct Target {
    double raHours, decDegrees;
};
const Target targets[] = {{18.6, 38.8}, {5.59, -5.39}, {0.71, 41.27}, {12, -60}, {21.3, 10}};

// An instant as ERFA takes it: UTC and TT, each as two-part Julian dates.
struct ErfaTime {
    double utc1, utc2, tt1, tt2;
};

ErfaTime erfaTime(double unixSeconds)
{
    ErfaTime t;
    const double days = unixSeconds / secondsPerDay;
    t.utc1 = 2440587.5;
    t.utc2 = days;
    double tai1, tai2;
    eraUtctai(t.utc1, t.utc2, &tai1, &tai2);
    eraTaitt(tai1, tai2, &t.tt1, &t.tt2);
    return t;
}

// The difference of two angles folded to the nearest equivalent, in the same unit as
// the turn given.
double angleGap(double one, double two, double turn)
{
    const double gap = std::fmod(std::fabs(one - two), turn);
    return std::min(gap, turn - gap);
}

// ERFA's local mean sidereal time at the site, radians: Greenwich mean sidereal time
// (IAU 2006) plus the east longitude.
double erfaLocalSidereal(const ErfaTime& t)
{
    const double gmst = eraGmst06(t.utc1, t.utc2, t.tt1, t.tt2);
    return eraAnp(gmst - siteWestLongitude_deg / degreesPerRadian);
}

// The Moon's geocentric position, metres, on the mean equator and equinox of date.
void erfaMoonOfDate(const ErfaTime& t, double ofDate[3])
{
    double pv[2][3], rnpb[3][3];
    eraMoon98(t.tt1, t.tt2, pv);
    eraPnm06a(t.tt1, t.tt2, rnpb);
    eraRxp(rnpb, pv[0], ofDate);
    eraSxp(ERFA_DAU, ofDate, ofDate);
}

// The step of the command at unixSeconds plus lookAhead hours.
PredictionStep commandStep(long long unixSeconds, double lookAhead, const Target& target,
                           COORD* pTarget)
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
    coordSetRaDec(pTarget, target.raHours / 24 * twoPi, target.decDegrees / degreesPerRadian, 0);
    const ClockReading now = {utRadsAt(unixSeconds), stRadsAt(unixSeconds), mjdAt(unixSeconds)};
    PredictionStep step;
    computeStep(pTarget, now, lookAhead, &step);
    return step;
}

}  // namespace

TEST(PredictionAgainstErfa, LocalSiderealTimeWithinOneSecond)
{
    for (int i = 0; i < instantCount; ++i) {
        const long long secs = firstInstant + i * instantSpacing;
        for (double lookAhead : lookAheads) {
            COORD target;
            const PredictionStep step = commandStep(secs, lookAhead, targets[0], &target);
            const ErfaTime t = erfaTime(secs + lookAhead * 3600);
            const double referenceHours = erfaLocalSidereal(t) * 12 / M_PI;
            EXPECT_LT(angleGap(step.stime, referenceHours, 24) * 3600, 1.0)
                << secs << " + " << lookAhead << " h";
        }
    }
}

TEST(PredictionAgainstErfa, TargetAltitudeAndAzimuthWithinAHundredthOfADegree)
{
    const double latitude = siteLatitude_deg / degreesPerRadian;
    for (int i = 0; i < instantCount; ++i) {
        const long long secs = firstInstant + i * instantSpacing;
        for (double lookAhead : lookAheads) {
            for (const Target& target : targets) {
                COORD record;
                const PredictionStep step = commandStep(secs, lookAhead, target, &record);
                double azimuth, elevation;
                eraHd2ae(step.ha * M_PI / 12, target.decDegrees / degreesPerRadian, latitude,
                         &azimuth, &elevation);
                EXPECT_NEAR(step.zenDist, 90 - elevation * degreesPerRadian, 0.01)
                    << secs << " + " << lookAhead << " h, " << target.raHours;
                EXPECT_LT(angleGap(step.azimuth, azimuth * degreesPerRadian, 360), 0.01)
                    << secs << " + " << lookAhead << " h, " << target.raHours;
            }
        }
    }
}

TEST(PredictionAgainstErfa, MoonWithinHalfADegree)
{
    double site[3];
    eraGd2gc(ERFA_WGS84, -siteWestLongitude_deg / degreesPerRadian,
             siteLatitude_deg / degreesPerRadian, 0, site);
    for (int i = 0; i < instantCount; ++i) {
        const long long secs = firstInstant + i * instantSpacing;
        for (double lookAhead : lookAheads) {
            COORD target;
            const PredictionStep step = commandStep(secs, lookAhead, targets[0], &target);
            const ErfaTime t = erfaTime(secs + lookAhead * 3600);
            const double lst = erfaLocalSidereal(t);

            // Geocentric place.
            double moon[3];
            erfaMoonOfDate(t, moon);
            double ra, dec;
            eraC2s(moon, &ra, &dec);
            COORD geo;
            moonGeoCoord(step.mjd, step.stime / 12 * pi, &geo);
            const double separation =
                eraSeps(coordRa(&geo), coordDec(&geo), ra, dec) * degreesPerRadian;
            EXPECT_LT(separation, 0.5) << secs << " + " << lookAhead << " h";

            // Topocentric elevation: the site turned with the Earth to the sidereal time,
            // then the Moon seen from there.
            const double greenwich = lst + siteWestLongitude_deg / degreesPerRadian;
            double rotation[3][3], siteOfDate[3], topocentric[3];
            eraIr(rotation);
            eraRz(-greenwich, rotation);
            eraRxp(rotation, site, siteOfDate);
            eraPmp(moon, siteOfDate, topocentric);
            double topoRa, topoDec, azimuth, elevation;
            eraC2s(topocentric, &topoRa, &topoDec);
            eraHd2ae(lst - topoRa, topoDec, siteLatitude_deg / degreesPerRadian, &azimuth,
                     &elevation);
            EXPECT_NEAR(step.moonElev, elevation * degreesPerRadian, 0.5)
                << secs << " + " << lookAhead << " h";
        }
    }
}

TEST(PredictionAgainstErfa, IlluminatedFractionLinearInThePhaseAngle)
{
    for (int i = 0; i < instantCount; ++i) {
        const long long secs = firstInstant + i * instantSpacing;
        COORD target;
        const PredictionStep step = commandStep(secs, 0, targets[0], &target);
        const ErfaTime t = erfaTime(secs);
        double moon[2][3], heliocentric[2][3], barycentric[2][3];
        eraMoon98(t.tt1, t.tt2, moon);
        eraEpv00(t.tt1, t.tt2, heliocentric, barycentric);
        // At the Moon: the directions to the Sun and to the Earth.
        double toSun[3], toEarth[3];
        eraSxp(-1, heliocentric[0], toSun);
        eraPmp(toSun, moon[0], toSun);
        eraSxp(-1, moon[0], toEarth);
        const double phaseAngle = eraSepp(toSun, toEarth) * degreesPerRadian;
        // The command takes the phase angle as 180 degrees less the Moon's mean
        // elongation, which strays from the true one by up to the two equations of
        // centre, about 6.3 and 1.9 degrees: 0.05 of the fraction.
        EXPECT_NEAR(step.moonPhasePrcnt, 1 - phaseAngle / 180, 0.06) << secs;
    }
}
