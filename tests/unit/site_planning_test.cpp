// site_planning_test.cpp -- the planning at any site: the site-explicit engine gives the
// bits of the configured one for the same site; the default site through the new entry
// points gives the fixed site's routines' bits over a year of nights and a grid of
// targets; no planning routine writes the engine's site; the nights' windows follow the
// site's civil time; its sidereal time (against ERFA's Greenwich mean sidereal time) and
// its sky; and the hard places: polar day and night, twilight that never ends, a Moon up
// or down all night, at 78.2 N, 66.5 N and the South Pole, with the states of NIGHT_STATES
// expected from PyEphem 4.1.4's altitudes of the Sun and the Moon through each window.
#include <cmath>
#include <cstring>
#include <vector>

#include <erfa.h>

#include "angleUnits.h"
#include "coord.h"
#include "engineSite.h"
#include "events.h"
#include "moon.h"
#include "night.h"
#include "nightRecords.h"
#include "nightSky.h"
#include "observe.h"
#include "planSite.h"
#include "prediction.h"
#include "site.h"
#include "testSite.h"

#include <gtest/gtest.h>

namespace {

using angleUnits::degreesToRadians;
using angleUnits::hoursToRadians;
using angleUnits::radiansToDegrees;

const long long day = 86400;

using nightRecords::sameBits;
using nightRecords::sameNight;

bool sameEvents(const TARGET_EVENTS& a, const TARGET_EVENTS& b)
{
    return sameBits(a.rise, b.rise) && sameBits(a.transit, b.transit) && sameBits(a.set, b.set) &&
           sameBits(a.maxAltitude, b.maxAltitude) && sameBits(a.limit, b.limit) &&
           sameBits(a.hours, b.hours) && a.circumpolar == b.circumpolar && a.neverUp == b.neverUp;
}

bool sameSummary(const OBSERVE_SUMMARY& a, const OBSERVE_SUMMARY& b)
{
    return sameBits(a.hours, b.hours) && sameBits(a.best, b.best) &&
           sameBits(a.bestAirmass, b.bestAirmass) && sameBits(a.moonSeparation, b.moonSeparation) &&
           sameBits(a.sky, b.sky);
}

bool sameRecord(const COORD& a, const COORD& b)
{
    return a.flag == b.flag && sameBits(a.stime, b.stime) && sameBits(a.a, b.a) &&
           sameBits(a.b, b.b) && sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

TOLVAR_SITE defaultSite()
{
    TOLVAR_SITE site;
    siteInit(&site);
    return site;
}

TOLVAR_SITE namedSite(const char* name)
{
    TOLVAR_SITE site;
    EXPECT_EQ(siteGet(siteFind(name), &site), 0) << name;
    return site;
}

// A site of the default's sky at a place and a fixed civil time, with no zone.
TOLVAR_SITE placeSite(double longitude, double latitude, double elevation, double utcOffset)
{
    TOLVAR_SITE site = defaultSite();
    site.longitude = longitude;
    site.latitude = latitude;
    site.elevation = elevation;
    site.utcOffset = utcOffset;
    site.zone[0] = '\0';
    return site;
}

// The fixed site's engine, as the command sets it.
void configureFixedSite()
{
    coordSysInit(siteWestLongitude_deg, siteLatitude_deg);
}

}  // namespace

// The default site in the planning's terms is the engine's site of the command, to the
// bit: the same latitude, sine and cosine, a radius of exactly 1, no sidereal offset, the
// command's sky.
TEST(PlanSite, TheDefaultIsTheFixedSiteToTheBit)
{
    configureFixedSite();
    const engineSite::EngineSite engine = engineSite::globalSite();
    const PlanSite plan = fixedPlanSite();
    EXPECT_TRUE(sameBits(plan.engine.longitude, engine.longitude));
    EXPECT_TRUE(sameBits(plan.engine.latitude, engine.latitude));
    EXPECT_TRUE(sameBits(plan.engine.sinLat, engine.sinLat));
    EXPECT_TRUE(sameBits(plan.engine.cosLat, engine.cosLat));
    EXPECT_TRUE(sameBits(plan.engine.radius, 1.0));
    EXPECT_TRUE(sameBits(plan.siderealOffset, 0.0));
    const tolvarInternal::SkyModel command = tolvarInternal::commandSky();
    EXPECT_TRUE(sameBits(plan.sky.extinction, command.extinction));
    EXPECT_TRUE(sameBits(plan.sky.darkSkyZenith, command.darkSkyZenith));
    EXPECT_EQ(command.extinction, 0.132);
    EXPECT_EQ(command.darkSkyZenith, 54.0079);

    // A site's numbers out of range are refused.
    PlanSite refused;
    for (auto change :
         {+[](TOLVAR_SITE* s) { s->latitude = 90.5; }, +[](TOLVAR_SITE* s) { s->longitude = NAN; },
          +[](TOLVAR_SITE* s) { s->elevation = 9001; },
          +[](TOLVAR_SITE* s) { s->extinction = -0.1; }, +[](TOLVAR_SITE* s) { s->darkSky = 9; }}) {
        TOLVAR_SITE site = defaultSite();
        change(&site);
        EXPECT_FALSE(planSiteOf(&site, &refused));
    }
    EXPECT_FALSE(planSiteOf(nullptr, &refused));
}

// The site-explicit conversions, airmass, topocentric Moon and step are the configured
// engine's for the same site, bit for bit, over many instants, targets and frames.
TEST(EngineSite, TheSameBitsAsTheConfiguredSite)
{
    configureFixedSite();
    const engineSite::EngineSite site = fixedPlanSite().engine;
    const int frames[] = {COORD_AZ_ALT, COORD_HOURANGLE, COORD_RIGHTA};
    const int forms[] = {COORD_POLAR, COORD_CARTESIAN, COORD_NORMALIZED,
                         COORD_POLAR | COORD_CARTESIAN};
    int compared = 0;
    for (double stime = 0.05; stime < twoPi; stime += 0.61) {
        for (double a = 0; a < twoPi; a += 0.37) {
            for (double b = -1.5; b <= 1.5; b += 0.25) {
                for (int from : frames) {
                    for (int to : frames) {
                        for (int form : forms) {
                            COORD one;
                            coordSetRaDec(&one, a, b, stime);
                            one.flag = from | COORD_POLAR;
                            COORD two = one;
                            coordConv(&one, to | form);
                            engineSite::coordConvAt(site, &two, to | form);
                            ASSERT_TRUE(sameRecord(one, two)) << from << " " << to << " " << a;
                            ++compared;
                        }
                    }
                    COORD one;
                    coordSetRaDec(&one, a, b, stime);
                    one.flag = from | COORD_POLAR;
                    COORD two = one;
                    ASSERT_TRUE(
                        sameBits(coordAirmass(&one), engineSite::coordAirmassAt(site, &two)));
                    ASSERT_TRUE(sameBits(coordAlt(&one), engineSite::coordAltAt(site, &two)));
                    ASSERT_TRUE(sameBits(coordAz(&one), engineSite::coordAzAt(site, &two)));
                    ASSERT_TRUE(sameBits(coordHa(&one), engineSite::coordHaAt(site, &two)));
                    ASSERT_TRUE(sameBits(coordDec(&one), engineSite::coordDecAt(site, &two)));
                }
            }
        }
    }
    EXPECT_GT(compared, 80000);
    for (double mjd = 15020; mjd < 88069; mjd += 97.31) {
        for (double stime : {0.0, 1.7, 4.4, twoPi}) {
            COORD one, two;
            moonTopoCoord(mjd, stime, &one);
            engineSite::moonTopoCoordAt(site, mjd, stime, &two);
            ASSERT_TRUE(sameRecord(one, two)) << mjd;
        }
    }
    // A step of the command and a step at the site, from the same reading.
    for (long long secs = -2208988800LL; secs < 4102444800LL; secs += 86400LL * 311 + 4567) {
        for (double ra = 0.2; ra < twoPi; ra += 1.3) {
            COORD one, two;
            coordSetRaDec(&one, ra, 0.4, 0);
            coordSetRaDec(&two, ra, 0.4, 0);
            const tolvarInternal::ClockReading now = tolvarInternal::clockReadingAt(secs);
            const tolvarInternal::ClockReading there = tolvarInternal::clockReadingAt(secs, 0.0);
            tolvarInternal::PredictionStep s1, s2;
            for (double ahead : {0.0, 3.5, 7.25}) {
                tolvarInternal::computeStep(&one, now, ahead, &s1);
                tolvarInternal::computeStepAt(site, tolvarInternal::commandSky(), &two, there,
                                              ahead, &s2);
                ASSERT_TRUE(sameBits(s1.ha, s2.ha) && sameBits(s1.airmass, s2.airmass) &&
                            sameBits(s1.azimuth, s2.azimuth) && sameBits(s1.zenDist, s2.zenDist) &&
                            sameBits(s1.moonElev, s2.moonElev) &&
                            sameBits(s1.skyBright, s2.skyBright) && sameRecord(s1.moon, s2.moon))
                    << secs << " " << ra << " " << ahead;
            }
        }
    }
}

// The default site through the new entry points: the fixed site's routines' bits for
// every night of a year, a grid of targets and limits, windows with and without the Moon
// and sky constraints, and a season.
TEST(DefaultSite, TheFixedSiteRoutinesToTheBit)
{
    const TOLVAR_SITE site = defaultSite();
    OBSERVE_CONSTRAINTS plain, moonAndSky;
    observeConstraintsDefault(&plain);
    moonAndSky = plain;
    moonAndSky.moonSeparation = 30;
    moonAndSky.sky = 20.5;
    moonAndSky.step = 600;
    long long first;
    ASSERT_TRUE(NightSky::windowStartOfDate(2026, 1, 1, &first));
    for (int k = 0; k < 365; ++k) {
        NIGHT fixed, atSite;
        OBSERVE_NIGHT* context1 = nullptr;
        OBSERVE_NIGHT* context2 = nullptr;
        NIGHT_STATES states;
        ASSERT_EQ(nightAt(first + k * day + 1234, &fixed), 0);
        ASSERT_EQ(nightAtSite(&site, first + k * day + 1234, &atSite, &states), 0);
        ASSERT_TRUE(sameNight(fixed, atSite)) << k;
        ASSERT_EQ(nightOfDateAtSite(&site, fixed.year, fixed.month, fixed.day, &atSite, nullptr),
                  0);
        ASSERT_TRUE(sameNight(fixed, atSite)) << k;
        const OBSERVE_CONSTRAINTS& c = k % 18 == 0 ? moonAndSky : plain;
        if (k % 9 == 0) {
            context1 = observeNightNew(&fixed, &c);
            context2 = observeNightNewAtSite(&site, &fixed, &c);
            ASSERT_TRUE(context1 != nullptr && context2 != nullptr);
        }
        for (double raHours = 0.5; raHours < 24; raHours += 2.75) {
            for (double decDegrees = -85; decDegrees <= 89; decDegrees += 14.5) {
                const RADIANS ra = hoursToRadians(raHours), dec = degreesToRadians(decDegrees);
                for (double limit : {0.0, 29.9, -10.0}) {
                    TARGET_EVENTS one, two;
                    ASSERT_EQ(eventsOfTarget(&fixed, ra, dec, limit, &one), 0);
                    ASSERT_EQ(eventsOfTargetAtSite(&site, &fixed, ra, dec, limit, &two), 0);
                    ASSERT_TRUE(sameEvents(one, two)) << k << " " << raHours << " " << decDegrees;
                }
                if (context1 == nullptr)
                    continue;
                OBSERVE_WINDOW w1[6], w2[6];
                OBSERVE_SUMMARY s1, s2;
                const int n1 = observeNightWindows(context1, ra, dec, w1, 6, &s1);
                const int n2 = observeNightWindows(context2, ra, dec, w2, 6, &s2);
                ASSERT_EQ(n1, n2);
                ASSERT_TRUE(sameSummary(s1, s2)) << k << " " << raHours << " " << decDegrees;
                for (int i = 0; i < n1 && i < 6; ++i)
                    ASSERT_TRUE(sameBits(w1[i].start, w2[i].start) &&
                                sameBits(w1[i].end, w2[i].end));
            }
        }
        if (context1 != nullptr) {
            // The one-call forms too.
            OBSERVE_SUMMARY s1, s2;
            ASSERT_EQ(observeWindows(&fixed, 1.5, 0.3, &c, nullptr, 0, &s1),
                      observeWindowsAtSite(&site, &fixed, 1.5, 0.3, &c, nullptr, 0, &s2));
            ASSERT_TRUE(sameSummary(s1, s2)) << k;
        }
        observeNightFree(context1);
        observeNightFree(context2);
    }
    std::vector<RADIANS> ra, dec;
    for (int i = 0; i < 24; ++i) {
        ra.push_back(i * 0.26);
        dec.push_back(-1.2 + i * 0.1);
    }
    std::vector<double> h1(24 * OBSERVE_MONTHS), h2(24 * OBSERVE_MONTHS);
    std::vector<int> b1(24), b2(24);
    ASSERT_EQ(observeSeason(24, ra.data(), dec.data(), 2000.0, 2026, &plain, h1.data(), b1.data(),
                            nullptr, nullptr),
              0);
    ASSERT_EQ(observeSeasonAtSite(&site, 24, ra.data(), dec.data(), 2000.0, 2026, &plain, h2.data(),
                                  b2.data(), nullptr, nullptr),
              0);
    for (size_t i = 0; i < h1.size(); ++i)
        ASSERT_TRUE(sameBits(h1[i], h2[i])) << i;
    EXPECT_EQ(b1, b2);
}

// No planning routine writes the engine's site: with the engine set elsewhere, every one
// leaves it so and gives what it gives with the engine at the fixed site.
TEST(PlanningRoutines, LeaveTheEnginesSiteAlone)
{
    const TOLVAR_SITE paranal = namedSite("Paranal");
    OBSERVE_CONSTRAINTS c;
    observeConstraintsDefault(&c);
    c.moonSeparation = 20;
    c.sky = 20;
    const RADIANS ra = hoursToRadians(5.6), dec = degreesToRadians(-5.4);
    struct Results {
        NIGHT night, paranalNight;
        TARGET_EVENTS events;
        OBSERVE_SUMMARY summary;
        double hours[OBSERVE_MONTHS];
    };
    auto plan = [&](Results* r) {
        EXPECT_EQ(nightOfDate(2026, 1, 10, &r->night), 0);
        EXPECT_EQ(nightOfDateAtSite(&paranal, 2026, 1, 10, &r->paranalNight, nullptr), 0);
        EXPECT_EQ(eventsOfTarget(&r->night, ra, dec, 0, &r->events), 0);
        OBSERVE_NIGHT* context = observeNightNewAtSite(&paranal, &r->paranalNight, &c);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(observeNightWindows(context, ra, dec, nullptr, 0, &r->summary), 1);
        observeNightFree(context);
        EXPECT_EQ(observeSeason(1, &ra, &dec, NAN, 2026, &c, r->hours, nullptr, nullptr, nullptr),
                  0);
        eventsAltitudeOfAirmass(2);
    };
    configureFixedSite();
    Results atFixed;
    plan(&atFixed);
    coordSysInit(-20.5, -45.25);
    const COORD before = coordLongLat;
    Results elsewhere;
    plan(&elsewhere);
    EXPECT_TRUE(sameRecord(coordLongLat, before));
    EXPECT_TRUE(sameBits(coordSysLat(), degreesToRadians(-45.25)));
    EXPECT_TRUE(sameNight(atFixed.night, elsewhere.night));
    EXPECT_TRUE(sameNight(atFixed.paranalNight, elsewhere.paranalNight));
    EXPECT_TRUE(sameEvents(atFixed.events, elsewhere.events));
    EXPECT_TRUE(sameSummary(atFixed.summary, elsewhere.summary));
    for (int m = 0; m < OBSERVE_MONTHS; ++m)
        EXPECT_TRUE(sameBits(atFixed.hours[m], elsewhere.hours[m]));
    configureFixedSite();
}

// A night's window runs from local noon to local noon in the site's civil time: its own
// offset, or the zone's standard offset of the date; its date is the site's.
TEST(SiteNight, TheWindowOpensAtTheSitesLocalNoon)
{
    struct Case {
        const char* name;  // a named site, or NULL for the place below
        double longitude, latitude, utcOffset;
        const char* zone;  // with utcOffset NAN
        double hoursEast;  // the offset expected
    };
    const Case cases[] = {
        {"Paranal", 0, 0, 0, nullptr, -4},
        {"Siding Spring", 0, 0, 0, nullptr, 10},
        {"Hanle", 0, 0, 0, nullptr, 5.5},
        {"Roque de los Muchachos", 0, 0, 0, nullptr, 0},
        {nullptr, 179.9, -16, 14, nullptr, 14},
        {nullptr, -179.9, 52, -12, nullptr, -12},
        {nullptr, 85.3, 27.7, NAN, "Asia/Kathmandu", 5.75},
        {nullptr, -70.4, -24.6, NAN, "America/Santiago", -4},  // its standard time
    };
    const int dates[][3] = {{2026, 1, 1}, {2026, 7, 15}, {1900, 1, 1}, {2099, 12, 31}};
    for (const Case& c : cases) {
        TOLVAR_SITE site =
            c.name ? namedSite(c.name) : placeSite(c.longitude, c.latitude, 0, c.utcOffset);
        if (c.zone != nullptr)
            snprintf(site.zone, sizeof site.zone, "%s", c.zone);
        for (const auto& d : dates) {
            if (c.zone != nullptr && d[0] != 2026)
                continue;  // a zone's standard time is of its own years
            NIGHT n;
            ASSERT_EQ(nightOfDateAtSite(&site, d[0], d[1], d[2], &n, nullptr), 0) << site.name;
            // days from 1970-01-01 by the count of the civil calendar (ERFA's)
            double djm0, djm;
            ASSERT_EQ(eraCal2jd(d[0], d[1], d[2], &djm0, &djm), 0);
            const long long days = static_cast<long long>(djm) - 40587;
            EXPECT_EQ(n.start, days * day + day / 2 - llround(c.hoursEast * 3600)) << site.name;
            EXPECT_EQ(n.end, n.start + day);
            EXPECT_EQ(n.year * 10000 + n.month * 100 + n.day, d[0] * 10000 + d[1] * 100 + d[2]);
            // The night at any instant of the window is this one.
            for (long long t : {n.start, n.start + 40000, n.end - 1}) {
                if (t < NightSky::firstInstant || t >= NightSky::endInstant)
                    continue;  // the instants served
                NIGHT m;
                ASSERT_EQ(nightAtSite(&site, t, &m, nullptr), 0) << site.name << " " << t;
                EXPECT_TRUE(sameNight(n, m)) << site.name << " " << t;
            }
        }
    }
    // A bad date, site or instant: -1, nothing written.
    const TOLVAR_SITE site = defaultSite();
    TOLVAR_SITE noOffset = site;
    noOffset.utcOffset = NAN;
    noOffset.zone[0] = '\0';
    NIGHT n;
    memset(&n, 0x5a, sizeof n);
    const NIGHT blank = n;
    EXPECT_EQ(nightOfDateAtSite(&site, 2026, 2, 29, &n, nullptr), -1);
    EXPECT_EQ(nightOfDateAtSite(&site, 1899, 12, 31, &n, nullptr), -1);
    EXPECT_EQ(nightOfDateAtSite(&site, 2100, 1, 1, &n, nullptr), -1);
    EXPECT_EQ(nightOfDateAtSite(nullptr, 2026, 1, 1, &n, nullptr), -1);
    EXPECT_EQ(nightOfDateAtSite(&noOffset, 2026, 1, 1, &n, nullptr), -1);
    EXPECT_EQ(nightOfDateAtSite(&site, 2026, 1, 1, nullptr, nullptr), -1);
    EXPECT_EQ(nightAtSite(&site, NightSky::endInstant, &n, nullptr), -1);
    EXPECT_EQ(nightAtSite(&site, NightSky::firstInstant - 1, &n, nullptr), -1);
    EXPECT_EQ(memcmp(&n, &blank, sizeof n), 0);
    // The first instant served is in the night of the evening before, as nightAt has it.
    NIGHT fixed;
    ASSERT_EQ(nightAt(NightSky::firstInstant, &fixed), 0);
    ASSERT_EQ(nightAtSite(&site, NightSky::firstInstant, &n, nullptr), 0);
    EXPECT_TRUE(sameNight(fixed, n));
}

// Where the zone's standard offset changes between two dates, the windows of the two
// nights leave a gap (Caracas from UTC-4 to UTC-4:30 on 2007-12-09) or overlap (back to
// UTC-4 on 2016-05-01); an instant in the gap belongs to the night after it, one in the
// overlap to a night that holds it.
TEST(SiteNight, AChangeOfStandardOffsetBetweenTwoNights)
{
    TOLVAR_SITE caracas = placeSite(-66.9, 10.5, 900, NAN);
    snprintf(caracas.zone, sizeof caracas.zone, "America/Caracas");
    NIGHT before, after, n;
    ASSERT_EQ(nightOfDateAtSite(&caracas, 2007, 12, 8, &before, nullptr), 0);
    ASSERT_EQ(nightOfDateAtSite(&caracas, 2007, 12, 9, &after, nullptr), 0);
    EXPECT_EQ(before.start, 1197072000 + 16 * 3600);        // 2007-12-08 16:00 UTC
    EXPECT_EQ(after.start, 1197158400 + 16 * 3600 + 1800);  // 2007-12-09 16:30 UTC
    ASSERT_EQ(nightAtSite(&caracas, before.end - 1, &n, nullptr), 0);
    EXPECT_EQ(n.start, before.start);
    for (long long t : {before.end, before.end + 1799LL, after.start}) {
        ASSERT_EQ(nightAtSite(&caracas, t, &n, nullptr), 0);
        EXPECT_EQ(n.start, after.start) << t;
    }
    ASSERT_EQ(nightOfDateAtSite(&caracas, 2016, 4, 30, &before, nullptr), 0);
    ASSERT_EQ(nightOfDateAtSite(&caracas, 2016, 5, 1, &after, nullptr), 0);
    EXPECT_EQ(after.start - before.start, day - 1800);
    for (long long t = before.start; t < after.end; t += 600) {
        ASSERT_EQ(nightAtSite(&caracas, t, &n, nullptr), 0);
        EXPECT_TRUE(n.start <= t && t < n.end) << t;
    }
}

// The local sidereal time of a site's night: the Greenwich mean sidereal time (ERFA's
// gmst06, UT1 taken as UTC) plus the east longitude, within the 0.33 s by which the
// library's sidereal formula runs ahead of the IAU's, and its 0.01 s steps.
TEST(SiteNight, TheSiderealTimeOfTheSitesLongitude)
{
    const double longitudes[] = {-179.95, -111.5960278, -70.4, 0, 17.9, 78.96, 149.07, 179.95};
    double worst = 0;
    for (double longitude : longitudes) {
        const TOLVAR_SITE site = placeSite(longitude, 10, 0, 0);
        PlanSite plan;
        ASSERT_TRUE(planSiteOf(&site, &plan));
        for (long long start = 1767268800; start < 1767268800 + 400 * day; start += 37 * day) {
            const NightSky sky(plan, SiteWindow{start, 0}, NightSky::Samples::sunOnly);
            for (double t : {0.0, 21600.0, 86400.0}) {
                const double secs = static_cast<double>(start) + t;
                const double jd = 2440587.5 + secs / day;
                double tai1, tai2, tt1, tt2;
                eraUtctai(2440587.5, secs / day, &tai1, &tai2);
                eraTaitt(tai1, tai2, &tt1, &tt2);
                const double want =
                    eraAnp(eraGmst06(jd, 0, tt1, tt2) + degreesToRadians(longitude));
                const double difference =
                    remainder(sky.lst(secs) - want, twoPi) / twoPi * day / meanSiderealRate;
                worst = std::max(worst, fabs(difference));
                EXPECT_NEAR(difference, 0.33, 0.05) << longitude << " " << secs;
            }
        }
    }
    EXPECT_GT(worst, 0.28);
}

// The site's sky: its dark sky is the moonless zenith's V magnitude, its extinction the
// model's; the defaults give the command's numbers.
TEST(SiteSky, TheSitesDarkSkyAndExtinction)
{
    const tolvarInternal::SkyModel command = tolvarInternal::skyModelOf(0.132, 22.0);
    EXPECT_TRUE(sameBits(command.darkSkyZenith, 54.0079));
    for (double darkSky : {18.0, 20.5, 21.3, 23.0}) {
        const tolvarInternal::SkyModel model = tolvarInternal::skyModelOf(0.2, darkSky);
        // Krisciunas & Schaefer's relation at the zenith, and the magnitude back from it.
        EXPECT_NEAR(model.darkSkyZenith / (34.08 * exp(20.7233 - 0.92104 * darkSky)), 1, 2e-5)
            << darkSky;
        EXPECT_NEAR(tolvarInternal::skyMagnitude(tolvarInternal::darkSkyLevelAt(model, 0), 0),
                    darkSky, 1e-4);
        // Each magnitude is 10^0.4 in light, at every zenith distance.
        for (double zd : {0.0, 30.0, 60.0})
            EXPECT_NEAR(tolvarInternal::darkSkyLevelAt(model, zd) /
                            tolvarInternal::darkSkyLevelAt(tolvarInternal::skyModelOf(0.2, 22), zd),
                        pow(10, 0.4 * (22 - darkSky)), 1e-4 * pow(10, 0.4 * (22 - darkSky)));
    }
    // More extinction, a fainter sky low down (the extinction term outweighs the airmass).
    EXPECT_LT(tolvarInternal::darkSkyLevelAt(tolvarInternal::skyModelOf(0.3, 22), 60),
              tolvarInternal::darkSkyLevelAt(tolvarInternal::skyModelOf(0.1, 22), 60));

    // Through the search: a target at the zenith at transit on a night with the Moon down
    // and the Sun far below has the site's dark sky at its best moment.
    for (double darkSky : {20.5, 22.0, 23.0}) {
        TOLVAR_SITE site = namedSite("Paranal");
        site.darkSky = darkSky;
        NIGHT n;
        ASSERT_EQ(nightOfDateAtSite(&site, 2026, 6, 14, &n, nullptr), 0);  // new Moon 06-15
        OBSERVE_CONSTRAINTS c;
        observeConstraintsDefault(&c);
        OBSERVE_SUMMARY s;
        const RADIANS dec = degreesToRadians(site.latitude);
        // Right ascension transiting at local midnight.
        PlanSite plan;
        ASSERT_TRUE(planSiteOf(&site, &plan));
        const NightSky sky(plan, SiteWindow{n.start, -4 * 3600}, NightSky::Samples::sunOnly);
        const RADIANS ra = sky.lst(static_cast<double>(n.start + day / 2));
        ASSERT_GE(observeWindowsAtSite(&site, &n, ra, dec, &c, nullptr, 0, &s), 1);
        EXPECT_NEAR(s.bestAirmass, 1, 1e-6);
        EXPECT_NEAR(s.sky, darkSky, 0.01) << darkSky;
    }
}

// The engine at a pole: every conversion gives finite numbers, and a direction comes back
// from the horizon frame where it went in.
TEST(EngineSite, ConversionsAtAPoleAreFinite)
{
    for (double latitude : {90.0, -90.0}) {
        const engineSite::EngineSite site =
            engineSite::makeSite(0, degreesToRadians(latitude), 2835);
        for (double ra = 0; ra < twoPi; ra += 0.5) {
            for (double dec : {-piOverTwo, -1.0, 0.0, 0.3, piOverTwo}) {
                COORD c;
                coordSetRaDec(&c, ra, dec, 1.1);
                const double alt = engineSite::coordAltAt(site, &c);
                const double az = engineSite::coordAzAt(site, &c);
                const double airmass = engineSite::coordAirmassAt(site, &c);
                ASSERT_TRUE(std::isfinite(alt) && std::isfinite(az) && std::isfinite(airmass));
                // At a pole the altitude is the declination (in sign).
                EXPECT_NEAR(alt, latitude > 0 ? dec : -dec, 1e-12);
                engineSite::coordConvAt(site, &c, COORD_RIGHTA | COORD_POLAR);
                EXPECT_NEAR(c.b, dec, 1e-12);
                if (fabs(dec) < 1.5) {
                    EXPECT_NEAR(remainder(c.a - ra, twoPi), 0, 1e-12);
                }
            }
        }
        COORD moon;
        ASSERT_EQ(engineSite::moonTopoCoordAt(site, 61000, 2.0, &moon), 0);
        ASSERT_TRUE(std::isfinite(moon.a) && std::isfinite(moon.b) &&
                    std::isfinite(engineSite::coordAltAt(site, &moon)));
    }
}

// The hard places: the states of each event, expected from PyEphem's altitudes of the Sun
// (its centre) and the Moon (its upper limb) every 10 minutes through the window, and no
// number reported that is not one.
TEST(SiteNight, PolarDayPolarNightAndAMoonUpOrDownAllNight)
{
    const int F = NIGHT_EVENT_FOUND, A = NIGHT_EVENT_ALWAYS_ABOVE, B = NIGHT_EVENT_ALWAYS_BELOW;
    const int any = -1;  // a Moon that crosses its level: found or outside the window
    struct Case {
        double longitude, latitude, elevation, utcOffset;
        int year, month, day;
        int sun[4];  // sunset, civil, nautical, astronomical: the same for dusk and dawn
        int moon;    // moonrise and moonset alike
    };
    const Case cases[] = {
        // 78.2 N: the Sun 11.7 to 35.2 degrees up; -35.2 to -11.7, the Moon 13.5 to 35.8 up.
        {15.6469, 78.2233, 500, 1, 2026, 6, 21, {A, A, A, A}, any},
        {15.6469, 78.2233, 500, 1, 2026, 12, 21, {B, B, F, F}, A},
        // 66.5 N: the Sun -0.06 to 46.9; -46.9 to 0.06, the Moon 1.7 to 47.6 up.
        {25, 66.5, 0, 2, 2026, 6, 21, {A, A, A, A}, any},
        {25, 66.5, 0, 2, 2026, 12, 21, {F, F, F, F}, A},
        // The South Pole: the Sun at -23.4 in June, the Moon -4.1 to 2.0 (crossing);
        // +23.4 in December, the Moon -26 to -22.5; at the equinoxes the Sun within 0.4
        // degree of the horizon (above its sunset level), the Moon -14.6 to -8.2 in March
        // and 11.3 to 16.5 in September; in January the Sun 22, the Moon 6.5 to 11.9.
        {0, -90, 2835, 12, 2026, 6, 21, {B, B, B, B}, any},
        {0, -90, 2835, 12, 2026, 12, 21, {A, A, A, A}, B},
        {0, -90, 2835, 12, 2026, 3, 20, {A, A, A, A}, B},
        {0, -90, 2835, 12, 2026, 9, 23, {A, A, A, A}, A},
        {0, -90, 2835, 12, 2026, 1, 10, {A, A, A, A}, A},
    };
    for (const Case& c : cases) {
        const TOLVAR_SITE site = placeSite(c.longitude, c.latitude, c.elevation, c.utcOffset);
        NIGHT n;
        NIGHT_STATES s;
        ASSERT_EQ(nightOfDateAtSite(&site, c.year, c.month, c.day, &n, &s), 0);
        const std::string where = std::to_string(c.latitude) + " " + std::to_string(c.month);
        const int sunStates[8] = {s.sunset,           s.sunrise,         s.civilDusk,
                                  s.civilDawn,        s.nauticalDusk,    s.nauticalDawn,
                                  s.astronomicalDusk, s.astronomicalDawn};
        const double sunTimes[8] = {n.sunset,           n.sunrise,         n.civilDusk,
                                    n.civilDawn,        n.nauticalDusk,    n.nauticalDawn,
                                    n.astronomicalDusk, n.astronomicalDawn};
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(sunStates[k], c.sun[k / 2]) << where << " event " << k;
            EXPECT_EQ(sunStates[k] == F, !std::isnan(sunTimes[k])) << where << " event " << k;
            if (!std::isnan(sunTimes[k])) {
                EXPECT_TRUE(sunTimes[k] >= n.start && sunTimes[k] < n.end);
            }
        }
        for (auto [state, time] : {std::pair{s.moonrise, n.moonrise}, {s.moonset, n.moonset}}) {
            if (c.moon != any)
                EXPECT_EQ(state, c.moon) << where;
            else
                EXPECT_TRUE(state == F || state == NIGHT_EVENT_OUTSIDE) << where;
            EXPECT_EQ(state == F, !std::isnan(time)) << where;
        }
        EXPECT_TRUE(std::isfinite(n.moonIllumination) && n.moonIllumination >= 0 &&
                    n.moonIllumination <= 1);
        EXPECT_TRUE(n.darkHours >= 0 && n.darkHours <= 24) << where;
        if (c.sun[3] == A) {
            EXPECT_EQ(n.darkHours, 0) << where;  // never astronomically dark
        }
        if (c.sun[3] == B && c.moon == B) {
            EXPECT_EQ(n.darkHours, 24) << where;
        }

        // A target's events and windows there: numbers or NAN, never a wrong kind.
        for (double decDegrees : {-89.0, -40.0, 0.0, 40.0, 89.0}) {
            TARGET_EVENTS e;
            const RADIANS dec = degreesToRadians(decDegrees);
            ASSERT_EQ(eventsOfTargetAtSite(&site, &n, 1.0, dec, 10, &e), 0);
            EXPECT_TRUE(std::isfinite(e.transit) && std::isfinite(e.maxAltitude) &&
                        std::isfinite(e.hours));
            if (fabs(c.latitude) == 90) {
                // At a pole nothing rises or sets: the altitude is the declination.
                EXPECT_EQ(e.circumpolar + e.neverUp, 1) << where << " " << decDegrees;
                EXPECT_NEAR(e.maxAltitude, c.latitude > 0 ? decDegrees : -decDegrees, 0.01);
            }
            OBSERVE_CONSTRAINTS oc;
            observeConstraintsDefault(&oc);
            oc.sunBelow = -6;
            oc.moonSeparation = 15;
            oc.sky = 18;
            OBSERVE_WINDOW w[8];
            OBSERVE_SUMMARY sum;
            const int count = observeWindowsAtSite(&site, &n, 1.0, dec, &oc, w, 8, &sum);
            ASSERT_GE(count, 0);
            EXPECT_TRUE(std::isfinite(sum.hours) && sum.hours >= 0 && sum.hours <= 24);
            EXPECT_EQ(count == 0, std::isnan(sum.best));
            if (count > 0) {
                EXPECT_TRUE(std::isfinite(sum.bestAirmass) && std::isfinite(sum.moonSeparation));
            }
        }
    }
}

// A target's dark hours where the night has no astronomical dusk or dawn, or has its dawn
// first: polar night (the Sun at -23.4 degrees at the South Pole in June: all 24 hours),
// a night never dark (the South Pole in December: none), and at 80 N, 80 E on UTC+14 in
// December a window that opens 8.7 hours before the Sun's culmination, with the Sun at
// -29.6 degrees: dark until it climbs past -18 (dawn), light around its highest
// (-13.4), dark again from dusk to the window's end.
TEST(SiteEvents, DarkHoursWithoutADuskOrWithTheDawnFirst)
{
    struct Case {
        double longitude, latitude, utcOffset;
        int month, day;
        double hours;  // expected, or NAN for the two ends of the window around the light
    };
    const Case cases[] = {
        {0, -90, 12, 6, 21, 24},
        {0, -90, 12, 12, 21, 0},
        {80, 80, 14, 12, 21, NAN},
    };
    for (const Case& c : cases) {
        const TOLVAR_SITE site = placeSite(c.longitude, c.latitude, 0, c.utcOffset);
        NIGHT n;
        NIGHT_STATES s;
        ASSERT_EQ(nightOfDateAtSite(&site, 2026, c.month, c.day, &n, &s), 0);
        // A target far above the limit all day there: circumpolar.
        TARGET_EVENTS e;
        const RADIANS dec = degreesToRadians(c.latitude > 0 ? 85 : -85);
        ASSERT_EQ(eventsOfTargetAtSite(&site, &n, 2.0, dec, 10, &e), 0);
        ASSERT_TRUE(e.circumpolar);
        if (std::isnan(c.hours)) {
            ASSERT_EQ(s.astronomicalDusk, NIGHT_EVENT_FOUND);
            ASSERT_EQ(s.astronomicalDawn, NIGHT_EVENT_FOUND);
            ASSERT_LT(n.astronomicalDawn, n.astronomicalDusk);
            const double expected = ((n.astronomicalDawn - static_cast<double>(n.start)) +
                                     (static_cast<double>(n.end) - n.astronomicalDusk)) /
                                    3600;
            EXPECT_GT(expected, 12);
            EXPECT_NEAR(e.hours, expected, 1e-9);
        } else {
            EXPECT_EQ(e.hours, c.hours) << c.latitude << " " << c.month;
        }
    }
}
