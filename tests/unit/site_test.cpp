// site_test.cpp -- the site value (site.h): its defaults, what validation refuses and
// says, the horizon mask, the engine's terms, the nights' UTC offset and local time,
// and the table of named sites.
#include <math.h>
#include <string.h>

#include <functional>
#include <set>
#include <string>

#include "bmoon.h"
#include "coord.h"
#include "prediction.h"
#include "site.h"

#include <gtest/gtest.h>

namespace {

TOLVAR_SITE defaultSite()
{
    TOLVAR_SITE site;
    EXPECT_EQ(siteInit(&site), 0);
    return site;
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// The default is the library's fixed site, to the bit.
TEST(Site, DefaultIsTheFixedSite)
{
    const TOLVAR_SITE site = defaultSite();
    EXPECT_STREQ(site.name, "default");
    EXPECT_EQ(site.longitude, -111.5960278);
    EXPECT_EQ(site.latitude, 31.9566389);
    EXPECT_EQ(site.longitude, -tolvarInternal::siteLongitude);
    EXPECT_EQ(site.latitude, tolvarInternal::siteLatitude);
    EXPECT_EQ(site.utcOffset, -7.0);
    EXPECT_STREQ(site.zone, "America/Phoenix");
    EXPECT_EQ(site.extinction, 0.132);
    EXPECT_EQ(site.darkSky, 22.0);
    EXPECT_EQ(site.elevation, 0.0);
    EXPECT_EQ(site.maskCount, 0);
    EXPECT_EQ(siteValidate(&site, nullptr), 0);
    EXPECT_EQ(siteInit(nullptr), -1);
}

// The defaults of the sky are the command's own: its moonless sky falls off with
// extinction 0.132 (from the ratio of the zenith to 60 degrees, where the airmass is
// 1.997...) and is 22.0 V magnitudes per square arc second at the zenith.
TEST(Site, SkyDefaultsAreTheCommandsModel)
{
    const double zenith = tolvarInternal::darkSkyLevel(0);
    for (double zd : {30.0, 60.0, 75.0}) {
        const double ratio = tolvarInternal::darkSkyLevel(zd) / zenith;
        // bmoonSky: level = zenith 10^(-0.4 k (X - 1)) X, so k = -2.5 log10(ratio / X) / (X - 1).
        const double x = bmoonSky(1.0, 0.0, zd);  // the airmass itself, with no extinction
        const double k = -2.5 * log10(ratio / x) / (x - 1);
        EXPECT_NEAR(k, SITE_DEFAULT_EXTINCTION, 1e-12) << zd;
    }
    EXPECT_NEAR(tolvarInternal::skyMagnitude(zenith, 0), SITE_DEFAULT_DARK_SKY, 1e-4);
}

// Each field's refusal, with the field and the message.
TEST(Site, ValidationRefusesEachBadField)
{
    struct Case {
        const char* what;
        std::function<void(TOLVAR_SITE&)> spoil;
        SITE_FIELD field;
        int maskIndex;
        const char* message;
    };
    auto mask = [](TOLVAR_SITE& s, std::initializer_list<SITE_MASK_POINT> points) {
        s.maskCount = 0;
        for (const SITE_MASK_POINT& p : points)
            s.mask[s.maskCount++] = p;
    };
    const Case cases[] = {
        {"name unterminated", [](TOLVAR_SITE& s) { memset(s.name, 'x', sizeof s.name); },
         SITE_FIELD_NAME, -1, "name: longer than 63 bytes"},
        {"name control", [](TOLVAR_SITE& s) { strcpy(s.name, "a\tb"); }, SITE_FIELD_NAME, -1,
         "name: holds a control character"},
        {"longitude 200", [](TOLVAR_SITE& s) { s.longitude = 200; }, SITE_FIELD_LONGITUDE, -1,
         "longitude 200: expected -180 to 180 degrees (east positive)"},
        {"longitude -180.5", [](TOLVAR_SITE& s) { s.longitude = -180.5; }, SITE_FIELD_LONGITUDE, -1,
         "longitude -180.5: expected -180 to 180 degrees (east positive)"},
        {"longitude NaN", [](TOLVAR_SITE& s) { s.longitude = NAN; }, SITE_FIELD_LONGITUDE, -1,
         "longitude: not a finite number, expected -180 to 180 degrees (east positive)"},
        {"latitude 91", [](TOLVAR_SITE& s) { s.latitude = 91; }, SITE_FIELD_LATITUDE, -1,
         "latitude 91: expected -90 to 90 degrees"},
        {"latitude -inf", [](TOLVAR_SITE& s) { s.latitude = -INFINITY; }, SITE_FIELD_LATITUDE, -1,
         "latitude: not a finite number, expected -90 to 90 degrees"},
        {"elevation 9001", [](TOLVAR_SITE& s) { s.elevation = 9001; }, SITE_FIELD_ELEVATION, -1,
         "elevation 9001: expected -500 to 9000 metres"},
        {"elevation -501", [](TOLVAR_SITE& s) { s.elevation = -501; }, SITE_FIELD_ELEVATION, -1,
         "elevation -501: expected -500 to 9000 metres"},
        {"offset 14.25", [](TOLVAR_SITE& s) { s.utcOffset = 14.25; }, SITE_FIELD_UTC_OFFSET, -1,
         "UTC offset 14.25: expected -12 to 14 hours"},
        {"offset -12.5", [](TOLVAR_SITE& s) { s.utcOffset = -12.5; }, SITE_FIELD_UTC_OFFSET, -1,
         "UTC offset -12.5: expected -12 to 14 hours"},
        {"offset 5.1", [](TOLVAR_SITE& s) { s.utcOffset = 5.1; }, SITE_FIELD_UTC_OFFSET, -1,
         "UTC offset 5.1: expected a whole number of quarter hours"},
        {"offset 7 minutes", [](TOLVAR_SITE& s) { s.utcOffset = 7.0 / 60; }, SITE_FIELD_UTC_OFFSET,
         -1, "UTC offset 0.1166666667: expected a whole number of quarter hours"},
        {"offset inf", [](TOLVAR_SITE& s) { s.utcOffset = INFINITY; }, SITE_FIELD_UTC_OFFSET, -1,
         "UTC offset: not a finite number, expected -12 to 14 hours"},
        {"offset NaN, no zone",
         [](TOLVAR_SITE& s) {
             s.utcOffset = NAN;
             s.zone[0] = '\0';
         },
         SITE_FIELD_UTC_OFFSET, -1, "UTC offset: none given and no zone to take it from"},
        {"zone missing", [](TOLVAR_SITE& s) { strcpy(s.zone, "Mars/Olympus_Mons"); },
         SITE_FIELD_ZONE, -1,
         "zone \"Mars/Olympus_Mons\": not in the time zone database (/usr/share/zoneinfo)"},
        {"zone a directory", [](TOLVAR_SITE& s) { strcpy(s.zone, "Europe"); }, SITE_FIELD_ZONE, -1,
         "zone \"Europe\": not in the time zone database (/usr/share/zoneinfo)"},
        {"zone climbing out", [](TOLVAR_SITE& s) { strcpy(s.zone, "../../etc/passwd"); },
         SITE_FIELD_ZONE, -1,
         "zone \"../../etc/passwd\": not a time zone name (letters, digits, _ + - and /, no / "
         "first, last or twice in a row)"},
        {"zone absolute", [](TOLVAR_SITE& s) { strcpy(s.zone, "/etc/passwd"); }, SITE_FIELD_ZONE,
         -1,
         "zone \"/etc/passwd\": not a time zone name (letters, digits, _ + - and /, no / "
         "first, last or twice in a row)"},
        {"zone with a newline", [](TOLVAR_SITE& s) { strcpy(s.zone, "Europe/Berlin\n"); },
         SITE_FIELD_ZONE, -1,
         "zone: not a time zone name (letters, digits, _ + - and /, no / first, last or twice in "
         "a row)"},
        {"zone unterminated", [](TOLVAR_SITE& s) { memset(s.zone, 'A', sizeof s.zone); },
         SITE_FIELD_ZONE, -1, "zone: longer than 63 bytes"},
        {"extinction -0.1", [](TOLVAR_SITE& s) { s.extinction = -0.1; }, SITE_FIELD_EXTINCTION, -1,
         "extinction -0.1: expected 0 to 5 magnitudes per airmass"},
        {"dark sky 9", [](TOLVAR_SITE& s) { s.darkSky = 9; }, SITE_FIELD_DARK_SKY, -1,
         "dark sky 9: expected 10 to 30 magnitudes per square arc second"},
        {"mask count 73", [](TOLVAR_SITE& s) { s.maskCount = 73; }, SITE_FIELD_MASK, -1,
         "mask: 73 points, expected 0 to 72"},
        {"mask count -1", [](TOLVAR_SITE& s) { s.maskCount = -1; }, SITE_FIELD_MASK, -1,
         "mask: -1 points, expected 0 to 72"},
        {"mask azimuth 360",
         [&](TOLVAR_SITE& s) {
             mask(s, {{0, 5}, {360, 5}});
         },
         SITE_FIELD_MASK, 1, "mask point 1: azimuth 360, expected 0 to less than 360 degrees"},
        {"mask azimuth -1",
         [&](TOLVAR_SITE& s) {
             mask(s, {{-1, 5}});
         },
         SITE_FIELD_MASK, 0, "mask point 0: azimuth -1, expected 0 to less than 360 degrees"},
        {"mask azimuth NaN",
         [&](TOLVAR_SITE& s) {
             mask(s, {{NAN, 5}});
         },
         SITE_FIELD_MASK, 0,
         "mask point 0: azimuth not a finite number, expected 0 to less than 360 degrees"},
        {"mask altitude 91",
         [&](TOLVAR_SITE& s) {
             mask(s, {{0, 0}, {90, 91}});
         },
         SITE_FIELD_MASK, 1, "mask point 1: altitude 91, expected -90 to 90 degrees"},
        {"mask unsorted",
         [&](TOLVAR_SITE& s) {
             mask(s, {{0, 0}, {90, 10}, {45, 5}});
         },
         SITE_FIELD_MASK, 2,
         "mask point 2: azimuth 45, expected more than the previous point's 90 (points in "
         "increasing azimuth)"},
        {"mask repeated azimuth",
         [&](TOLVAR_SITE& s) {
             mask(s, {{90, 0}, {90, 10}});
         },
         SITE_FIELD_MASK, 1,
         "mask point 1: azimuth 90, expected more than the previous point's 90 (points in "
         "increasing azimuth)"},
    };
    for (const Case& c : cases) {
        TOLVAR_SITE site = defaultSite();
        c.spoil(site);
        SITE_PROBLEM problem;
        EXPECT_EQ(siteValidate(&site, &problem), -1) << c.what;
        EXPECT_EQ(problem.field, c.field) << c.what;
        EXPECT_EQ(problem.maskIndex, c.maskIndex) << c.what;
        EXPECT_STREQ(problem.message, c.message) << c.what;
        EXPECT_EQ(siteValidate(&site, nullptr), -1) << c.what;
    }
    SITE_PROBLEM problem;
    EXPECT_EQ(siteValidate(nullptr, &problem), -1);
    EXPECT_EQ(problem.field, SITE_FIELD_SITE);
}

// A zone that counts leap seconds is refused, where the database has such zones.
TEST(Site, ValidationRefusesLeapSecondZones)
{
    TOLVAR_SITE site = defaultSite();
    strcpy(site.zone, "right/UTC");
    SITE_PROBLEM problem;
    FILE* f = fopen("/usr/share/zoneinfo/right/UTC", "rb");
    if (f == nullptr)
        GTEST_SKIP() << "no right/ zones in this database";
    fclose(f);
    EXPECT_EQ(siteValidate(&site, &problem), -1);
    EXPECT_STREQ(problem.message,
                 "zone \"right/UTC\": counts leap seconds; name the zone without \"right/\"");
}

// What validation accepts: each limit itself and the usual variations.
TEST(Site, ValidationAcceptsLimits)
{
    struct Case {
        const char* what;
        std::function<void(TOLVAR_SITE&)> change;
    };
    const Case cases[] = {
        {"longitude 180", [](TOLVAR_SITE& s) { s.longitude = 180; }},
        {"longitude -180", [](TOLVAR_SITE& s) { s.longitude = -180; }},
        {"latitude 90", [](TOLVAR_SITE& s) { s.latitude = 90; }},
        {"latitude -90", [](TOLVAR_SITE& s) { s.latitude = -90; }},
        {"elevation -500", [](TOLVAR_SITE& s) { s.elevation = -500; }},
        {"elevation 9000", [](TOLVAR_SITE& s) { s.elevation = 9000; }},
        {"offset 14", [](TOLVAR_SITE& s) { s.utcOffset = 14; }},
        {"offset -12", [](TOLVAR_SITE& s) { s.utcOffset = -12; }},
        {"offset 5.75", [](TOLVAR_SITE& s) { s.utcOffset = 5.75; }},
        {"offset 12.75", [](TOLVAR_SITE& s) { s.utcOffset = 12.75; }},
        {"offset from the zone", [](TOLVAR_SITE& s) { s.utcOffset = NAN; }},
        {"no zone", [](TOLVAR_SITE& s) { s.zone[0] = '\0'; }},
        {"a zone with a sign", [](TOLVAR_SITE& s) { strcpy(s.zone, "Etc/GMT-8"); }},
        {"a link", [](TOLVAR_SITE& s) { strcpy(s.zone, "Antarctica/South_Pole"); }},
        {"empty name", [](TOLVAR_SITE& s) { s.name[0] = '\0'; }},
        {"UTF-8 name", [](TOLVAR_SITE& s) { strcpy(s.name, "San Pedro M\xc3\xa1rtir"); }},
        {"extinction 0", [](TOLVAR_SITE& s) { s.extinction = 0; }},
        {"dark sky 30", [](TOLVAR_SITE& s) { s.darkSky = 30; }},
        {"one mask point",
         [](TOLVAR_SITE& s) {
             s.maskCount = 1;
             s.mask[0] = {359.5, -90};
         }},
        {"a full mask",
         [](TOLVAR_SITE& s) {
             s.maskCount = SITE_MASK_CAPACITY;
             for (int i = 0; i < SITE_MASK_CAPACITY; ++i)
                 s.mask[i] = {5.0 * i, 90.0 - i};
         }},
    };
    for (const Case& c : cases) {
        TOLVAR_SITE site = defaultSite();
        c.change(site);
        SITE_PROBLEM problem;
        EXPECT_EQ(siteValidate(&site, &problem), 0) << c.what << ": " << problem.message;
        EXPECT_EQ(problem.field, SITE_FIELD_NONE) << c.what;
        EXPECT_STREQ(problem.message, "") << c.what;
    }
}

// The mask: linear between points, across north from the last point to the first, one
// point everywhere, nothing hidden without a mask.
TEST(Site, MaskAltitude)
{
    TOLVAR_SITE site = defaultSite();
    site.maskCount = 3;
    site.mask[0] = {10, 5};
    site.mask[1] = {100, 15};
    site.mask[2] = {350, 0};
    struct Case {
        double azimuth, altitude;
    };
    // Worked by hand: 10 -> 100 rises 10 degrees over 90, 100 -> 350 falls 15 over 250,
    // 350 -> 370 (10) rises 5 over 20.
    const Case cases[] = {
        {10, 5},
        {55, 10},
        {100, 15},
        {225, 7.5},
        {350, 0},
        {355, 1.25},
        {0, 2.5},
        {5, 3.75},
        {360, 2.5},
        {-5, 1.25},
        {725, 3.75},
        {-715, 3.75},
        {9.999999, 4.99999975},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(siteMaskAltitude(&site, c.azimuth), c.altitude, 1e-12) << c.azimuth;
    // A tiny negative azimuth is north, not a whole turn.
    EXPECT_NEAR(siteMaskAltitude(&site, -1e-300), 2.5, 1e-12);

    site.maskCount = 1;
    site.mask[0] = {200, 12};
    for (double az : {0.0, 199.0, 200.0, 359.9, -30.0})
        EXPECT_EQ(siteMaskAltitude(&site, az), 12) << az;

    site.maskCount = 0;
    EXPECT_EQ(siteMaskAltitude(&site, 45), -90);

    EXPECT_TRUE(isnan(siteMaskAltitude(&site, NAN)));
    EXPECT_TRUE(isnan(siteMaskAltitude(&site, INFINITY)));
    EXPECT_TRUE(isnan(siteMaskAltitude(nullptr, 0)));
    site.maskCount = 2;
    site.mask[0] = {90, 0};
    site.mask[1] = {90, 10};  // not increasing: refused, not divided by zero
    EXPECT_TRUE(isnan(siteMaskAltitude(&site, 90)));
    site.maskCount = SITE_MASK_CAPACITY + 1;
    EXPECT_TRUE(isnan(siteMaskAltitude(&site, 90)));
}

// The engine's terms for the default site are the command's site, to the bit.
TEST(Site, EngineLongLatIsTheCommandsSite)
{
    const TOLVAR_SITE site = defaultSite();
    RADIANS longitude = 0, latitude = 0;
    ASSERT_EQ(siteEngineLongLat(&site, &longitude, &latitude), 0);
    coordSysInit(tolvarInternal::siteLongitude, tolvarInternal::siteLatitude);
    EXPECT_EQ(longitude, coordSysLong());
    EXPECT_EQ(latitude, coordSysLat());
    EXPECT_GT(longitude, 0);  // positive west

    TOLVAR_SITE east = site;
    east.longitude = 20.8107;
    ASSERT_EQ(siteEngineLongLat(&east, &longitude, &latitude), 0);
    EXPECT_NEAR(longitude, -20.8107 * M_PI / 180, 1e-15);

    TOLVAR_SITE bad = site;
    bad.latitude = 91;
    longitude = 7;
    EXPECT_EQ(siteEngineLongLat(&bad, &longitude, &latitude), -1);
    EXPECT_EQ(longitude, 7);
    EXPECT_EQ(siteEngineLongLat(nullptr, &longitude, &latitude), -1);
    EXPECT_EQ(siteEngineLongLat(&site, nullptr, &latitude), -1);
}

// The nights' offset: the given one, or the zone's standard offset on the date.
TEST(Site, UtcOffsetOfDate)
{
    struct Case {
        double utcOffset;
        const char* zone;
        int year, month, day;
        int seconds;
    };
    const Case cases[] = {
        {-7, "America/Phoenix", 2026, 6, 21, -25200},
        {-7, "America/Phoenix", 1900, 1, 1, -25200},
        {5.75, "", 2026, 1, 1, 20700},
        {NAN, "America/Phoenix", 2026, 6, 21, -25200},
        {NAN, "America/Phoenix", 1880, 1, 1, -26898},  // local mean time
        {NAN, "Europe/Berlin", 2026, 1, 15, 3600},
        {NAN, "Europe/Berlin", 2026, 7, 15, 3600},       // summer time: still +1
        {NAN, "America/Santiago", 2026, 1, 15, -14400},  // southern summer time
        {NAN, "America/Santiago", 2096, 1, 15, -14400},  // from the footer's rule
        {NAN, "Australia/Lord_Howe", 2026, 1, 15, 37800},
        {NAN, "Pacific/Chatham", 2096, 1, 15, 45900},
        {NAN, "America/Nuuk", 2020, 1, 15, -10800},
        {NAN, "America/Nuuk", 2026, 7, 15, -7200},  // -2 since 2023
        {NAN, "Asia/Kolkata", 1943, 7, 31, 19800},  // under the +6:30 of the war
        // The database counts Irish summer time as standard and winter time as a
        // negative daylight saving: the standard offset is +1 all year.
        {NAN, "Europe/Dublin", 2026, 1, 15, 3600},
    };
    for (const Case& c : cases) {
        TOLVAR_SITE site = defaultSite();
        site.utcOffset = c.utcOffset;
        strcpy(site.zone, c.zone);
        int seconds = 0;
        ASSERT_EQ(siteUtcOffsetOfDate(&site, c.year, c.month, c.day, &seconds), 0)
            << c.zone << " " << c.year;
        EXPECT_EQ(seconds, c.seconds) << c.zone << " " << c.year << "-" << c.month;
    }

    struct Bad {
        const char* what;
        double utcOffset;
        const char* zone;
        int year, month, day;
    };
    const Bad bad[] = {
        {"29 February 2026", -7, "America/Phoenix", 2026, 2, 29},
        {"month 13", -7, "America/Phoenix", 2026, 13, 1},
        {"year 0", -7, "America/Phoenix", 0, 1, 1},
        {"year 10000", -7, "America/Phoenix", 10000, 1, 1},
        {"no offset, no zone", NAN, "", 2026, 1, 1},
        {"no such zone", NAN, "Mars/Olympus_Mons", 2026, 1, 1},
        {"unsafe zone", NAN, "../../etc/passwd", 2026, 1, 1},
        {"offset 5.1", 5.1, "", 2026, 1, 1},
        {"offset 15", 15, "", 2026, 1, 1},
    };
    for (const Bad& b : bad) {
        TOLVAR_SITE site = defaultSite();
        site.utcOffset = b.utcOffset;
        strcpy(site.zone, b.zone);
        int seconds = 12345;
        EXPECT_EQ(siteUtcOffsetOfDate(&site, b.year, b.month, b.day, &seconds), -1) << b.what;
        EXPECT_EQ(seconds, 12345) << b.what;
    }
    const TOLVAR_SITE site = defaultSite();
    EXPECT_EQ(siteUtcOffsetOfDate(&site, 2026, 1, 1, nullptr), -1);
    int seconds = 0;
    EXPECT_EQ(siteUtcOffsetOfDate(nullptr, 2026, 1, 1, &seconds), -1);
}

// Local time as shown to people: the zone's, daylight time included; without a zone,
// the fixed offset.
TEST(Site, LocalTime)
{
    struct Case {
        double utcOffset;
        const char* zone;
        long long secs;
        int offset;
        int isDst;
        const char* abbreviation;
    };
    const Case cases[] = {
        {-7, "America/Phoenix", 1782907200, -25200, 0, "MST"},  // 2026-07-01 12:00 UTC
        {NAN, "Europe/Berlin", 1782907200, 7200, 1, "CEST"},
        {NAN, "Europe/Berlin", 1768478400, 3600, 0, "CET"},  // 2026-01-15
        {1, "Europe/Berlin", 1782907200, 7200, 1, "CEST"},   // the zone, not the offset
        {5.5, "", 1782907200, 19800, 0, "UTC+5:30"},
        {-7, "", 1782907200, -25200, 0, "UTC-7"},
        {0, "", 1782907200, 0, 0, "UTC"},
        {12.75, "", 1782907200, 45900, 0, "UTC+12:45"},
        {-9.5, "", 1782907200, -34200, 0, "UTC-9:30"},
    };
    for (const Case& c : cases) {
        TOLVAR_SITE site = defaultSite();
        site.utcOffset = c.utcOffset;
        strcpy(site.zone, c.zone);
        SITE_LOCAL_TIME local;
        ASSERT_EQ(siteLocalTime(&site, c.secs, &local), 0) << c.zone << " " << c.utcOffset;
        EXPECT_EQ(local.utcOffset, c.offset) << c.zone << " " << c.utcOffset;
        EXPECT_EQ(local.isDst, c.isDst) << c.zone << " " << c.utcOffset;
        EXPECT_STREQ(local.abbreviation, c.abbreviation) << c.zone << " " << c.utcOffset;
    }
    TOLVAR_SITE site = defaultSite();
    SITE_LOCAL_TIME local;
    local.utcOffset = 99;
    EXPECT_EQ(siteLocalTime(&site, 253402300800LL, &local), -1);  // 10000-01-01
    EXPECT_EQ(siteLocalTime(&site, -62135596801LL, &local), -1);  // before year 1
    EXPECT_EQ(local.utcOffset, 99);
    EXPECT_EQ(siteLocalTime(&site, 253402300799LL, &local), 0);  // 9999-12-31 23:59:59
    strcpy(site.zone, "Mars/Olympus_Mons");
    EXPECT_EQ(siteLocalTime(&site, 0, &local), -1);
    site.zone[0] = '\0';
    site.utcOffset = NAN;
    EXPECT_EQ(siteLocalTime(&site, 0, &local), -1);
    EXPECT_EQ(siteLocalTime(nullptr, 0, &local), -1);
    EXPECT_EQ(siteLocalTime(&site, 0, nullptr), -1);
}

// Every named site validates, keeps its zone's standard offset, and answers to its
// names; the fixed site is the first and no other repeats it.
TEST(SiteTable, EveryEntryIsUsable)
{
    const int count = siteCount();
    ASSERT_GE(count, 31);
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        TOLVAR_SITE site;
        ASSERT_EQ(siteGet(i, &site), 0) << i;
        SITE_PROBLEM problem;
        EXPECT_EQ(siteValidate(&site, &problem), 0) << site.name << ": " << problem.message;
        EXPECT_EQ(site.extinction, SITE_DEFAULT_EXTINCTION) << site.name;
        EXPECT_EQ(site.darkSky, SITE_DEFAULT_DARK_SKY) << site.name;
        EXPECT_EQ(site.maskCount, 0) << site.name;

        // The table's offset is its zone's standard offset in both halves of 2026.
        TOLVAR_SITE fromZone = site;
        fromZone.utcOffset = NAN;
        for (int month : {1, 7}) {
            int seconds = 0;
            ASSERT_EQ(siteUtcOffsetOfDate(&fromZone, 2026, month, 15, &seconds), 0) << site.name;
            EXPECT_EQ(seconds, site.utcOffset * 3600) << site.name << " month " << month;
        }

        // Names and aliases: unique in any case, each finds its own entry.
        EXPECT_TRUE(names.insert(lower(site.name)).second) << site.name;
        EXPECT_EQ(siteFind(site.name), i) << site.name;
        EXPECT_EQ(siteFind(upper(site.name).c_str()), i) << site.name;
        for (int k = 0; siteAlias(i, k) != nullptr; ++k) {
            const std::string alias = siteAlias(i, k);
            EXPECT_EQ(alias, lower(alias)) << alias;
            EXPECT_TRUE(names.insert(alias).second) << alias;
            EXPECT_EQ(siteFind(upper(alias).c_str()), i) << alias;
        }
        ASSERT_NE(siteSource(i), nullptr) << site.name;
        if (i > 0) {
            EXPECT_EQ(strncmp(siteSource(i), "http", 4), 0) << site.name;
        }
    }
    EXPECT_EQ(siteFind("nowhere"), -1);
    EXPECT_EQ(siteFind(""), -1);
    EXPECT_EQ(siteFind(nullptr), -1);
    TOLVAR_SITE untouched;
    untouched.latitude = 1234;
    EXPECT_EQ(siteGet(count, &untouched), -1);
    EXPECT_EQ(siteGet(-1, &untouched), -1);
    EXPECT_EQ(untouched.latitude, 1234);
    EXPECT_EQ(siteGet(0, nullptr), -1);
    EXPECT_EQ(siteAlias(count, 0), nullptr);
    EXPECT_EQ(siteAlias(0, -1), nullptr);
    EXPECT_EQ(siteSource(count), nullptr);
}

TEST(SiteTable, DefaultEntryAndNoRepeat)
{
    TOLVAR_SITE first, init;
    ASSERT_EQ(siteGet(0, &first), 0);
    ASSERT_EQ(siteInit(&init), 0);
    EXPECT_EQ(memcmp(&first, &init, sizeof first), 0);
    EXPECT_EQ(siteFind("Default"), 0);
    EXPECT_EQ(first.longitude, -111.5960278);
    EXPECT_EQ(first.latitude, 31.9566389);
    EXPECT_EQ(first.utcOffset, -7.0);
    EXPECT_EQ(first.extinction, 0.132);
    EXPECT_EQ(first.darkSky, 22.0);
    // No other entry is within 10 km of the fixed site (the angle between the two
    // places on a sphere of 6371 km).
    const double toRadians = M_PI / 180;
    for (int i = 1; i < siteCount(); ++i) {
        TOLVAR_SITE site;
        ASSERT_EQ(siteGet(i, &site), 0);
        const double cosAngle = sin(first.latitude * toRadians) * sin(site.latitude * toRadians) +
                                cos(first.latitude * toRadians) * cos(site.latitude * toRadians) *
                                    cos((site.longitude - first.longitude) * toRadians);
        EXPECT_GT(acos(fmin(1.0, cosAngle)) * 6371, 10) << site.name;
    }
}

// Every continent, Hawaii and Antarctica among them.
TEST(SiteTable, EveryContinent)
{
    int africa = 0, asia = 0, europe = 0, oceania = 0, north = 0, south = 0, hawaii = 0,
        antarctica = 0;
    for (int i = 0; i < siteCount(); ++i) {
        TOLVAR_SITE site;
        ASSERT_EQ(siteGet(i, &site), 0);
        const std::string zone = site.zone;
        africa += zone.rfind("Africa/", 0) == 0;
        asia += zone.rfind("Asia/", 0) == 0;
        europe += zone.rfind("Europe/", 0) == 0 || zone.rfind("Atlantic/Canary", 0) == 0;
        oceania += zone.rfind("Australia/", 0) == 0;
        hawaii += zone == "Pacific/Honolulu";
        north += zone.rfind("America/", 0) == 0 && site.latitude > 0;
        south += zone.rfind("America/", 0) == 0 && site.latitude < 0;
        antarctica += site.latitude < -60;
    }
    EXPECT_GE(africa, 1);
    EXPECT_GE(asia, 5);
    EXPECT_GE(europe, 5);
    EXPECT_GE(oceania, 1);
    EXPECT_GE(hawaii, 1);
    EXPECT_GE(north, 5);
    EXPECT_GE(south, 5);
    EXPECT_GE(antarctica, 2);
}
