// tz_zone_test.cpp -- the reader of the tz database (src/plan/tzZone.h): local time
// against Python's zoneinfo over many instants of real zones and POSIX rules, zone
// names that must not reach the file system, files that are not TZif, and rules that
// are not rules.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tzZone.h"

#include <gtest/gtest.h>

namespace {

// One line of tests/unit/zone_reference.py.
struct Reference {
    std::string kind, name;  // "zone" or "rule"; the zone's name or the rule's text
    long long secs;
    int offset;
    int isDst;
    std::string abbreviation;
};

std::vector<Reference> readReference()
{
    std::vector<Reference> lines;
    const std::string command = std::string(TOLVAR_TEST_PYTHON) + " " + TOLVAR_ZONE_REFERENCE;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::istringstream in(buffer);
        Reference r;
        if (in >> r.kind >> r.name >> r.secs >> r.offset >> r.isDst >> r.abbreviation)
            lines.push_back(r);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return lines;
}

// The local time of a reference line by the library's reader.
tzZone::LocalType libraryLocal(const Reference& r, std::map<std::string, tzZone::Zone>& zones,
                               std::map<std::string, tzZone::Rule>& rules)
{
    if (r.kind == "zone") {
        auto it = zones.find(r.name);
        if (it == zones.end()) {
            tzZone::Zone zone;
            EXPECT_EQ(tzZone::load(r.name.c_str(), &zone), tzZone::Status::ok) << r.name;
            it = zones.emplace(r.name, zone).first;
        }
        return tzZone::localAt(it->second, r.secs);
    }
    auto it = rules.find(r.name);
    if (it == rules.end()) {
        tzZone::Rule rule;
        EXPECT_TRUE(tzZone::parseRule(r.name.c_str(), &rule)) << r.name;
        it = rules.emplace(r.name, rule).first;
    }
    return tzZone::ruleAt(it->second, r.secs);
}

}  // namespace

// Every instant of the reference: 1890 to 2100 every week at varying times of day, a
// second either side of every change, and years up to 9998 (from the footer rules).
TEST(TzZone, LocalTimeAgreesWithZoneinfo)
{
    const std::vector<Reference> reference = readReference();
    std::map<std::string, tzZone::Zone> zones;
    std::map<std::string, tzZone::Rule> rules;
    std::map<std::string, int> linesOf;
    int wrong = 0;
    for (const Reference& r : reference) {
        ++linesOf[r.name];
        const tzZone::LocalType got = libraryLocal(r, zones, rules);
        if (got.utcOffset != r.offset || int(got.isDst) != r.isDst ||
            r.abbreviation != got.abbreviation) {
            if (++wrong <= 20)
                ADD_FAILURE() << r.kind << " " << r.name << " at " << r.secs << ": "
                              << got.utcOffset << " " << got.isDst << " " << got.abbreviation
                              << ", zoneinfo " << r.offset << " " << r.isDst << " "
                              << r.abbreviation;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << reference.size() << " instants";
    // Each zone and rule of the script was compared at many instants.
    const char* const named[] = {"Europe/Berlin",
                                 "America/Santiago",
                                 "Australia/Lord_Howe",
                                 "Asia/Kolkata",
                                 "Pacific/Chatham",
                                 "America/Phoenix",
                                 "UTC",
                                 "CET-1CEST,M3.5.0,M10.5.0/3",
                                 "EST5EDT,0/0,J365/25"};
    for (const char* name : named)
        EXPECT_GT(linesOf[name], 5000) << name;
}

// A few instants worked out by hand from the zones' published rules, in case both the
// library and the reference were wrong alike.
TEST(TzZone, HandWorkedInstants)
{
    struct Case {
        const char* zone;
        long long secs;
        int offset;
        bool isDst;
        const char* abbreviation;
    };
    const Case cases[] = {
        // Berlin: summer time from 2026-03-29 01:00 UTC to 2026-10-25 01:00 UTC.
        {"Europe/Berlin", 1774746000 - 1, 3600, false, "CET"},
        {"Europe/Berlin", 1774746000, 7200, true, "CEST"},
        {"Europe/Berlin", 1792890000 - 1, 7200, true, "CEST"},
        {"Europe/Berlin", 1792890000, 3600, false, "CET"},
        // Phoenix: UTC-7, 2026-07-01 12:00 UTC.
        {"America/Phoenix", 1782907200, -25200, false, "MST"},
        // Kolkata: +5:30.
        {"Asia/Kolkata", 1782907200, 19800, false, "IST"},
        // Chatham: +13:45 on 2096-01-01 0 h UTC (the footer's rule), +12:45 in July.
        {"Pacific/Chatham", 3976214400, 49500, true, "+1345"},
        {"Pacific/Chatham", 3991939200, 45900, false, "+1245"},
        // UTC.
        {"UTC", 0, 0, false, "UTC"},
    };
    for (const Case& c : cases) {
        tzZone::Zone zone;
        ASSERT_EQ(tzZone::load(c.zone, &zone), tzZone::Status::ok) << c.zone;
        const tzZone::LocalType local = tzZone::localAt(zone, c.secs);
        EXPECT_EQ(local.utcOffset, c.offset) << c.zone << " " << c.secs;
        EXPECT_EQ(local.isDst, c.isDst) << c.zone << " " << c.secs;
        EXPECT_STREQ(local.abbreviation, c.abbreviation) << c.zone << " " << c.secs;
    }
}

// The standard offset: the zone's own when in standard time, else that of its standard
// time (its rule's, or its latest standard period's).
TEST(TzZone, StandardOffset)
{
    struct Case {
        const char* zone;
        long long secs;
        int standard;
    };
    const Case cases[] = {
        {"Europe/Berlin", 1782907200, 3600},         // 2026-07-01, in summer time
        {"Europe/Berlin", 1768478400, 3600},         // 2026-01-15
        {"America/Santiago", 1768478400, -14400},    // 2026-01-15, in summer time
        {"Australia/Lord_Howe", 1768478400, 37800},  // +10:30 under +11 in summer
        {"America/Nuuk", 1768478400, -7200},         // -2 since 2023
        {"America/Nuuk", 1579089600, -10800},        // 2020-01-15, -3 then
        {"Asia/Kolkata", -833846400, 19800},         // 1943-07-31, +6:30 war time
        {"America/Phoenix", -2840140800, -26898},    // 1880-01-01, local mean time
    };
    for (const Case& c : cases) {
        tzZone::Zone zone;
        ASSERT_EQ(tzZone::load(c.zone, &zone), tzZone::Status::ok) << c.zone;
        EXPECT_EQ(tzZone::standardOffsetAt(zone, c.secs), c.standard) << c.zone << " " << c.secs;
    }
}

// Names from outside never choose a path: only the database's own names pass.
TEST(TzZone, SafeNames)
{
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"Europe/Berlin", true},
        {"America/Argentina/San_Juan", true},
        {"America/Port-au-Prince", true},
        {"Etc/GMT-8", true},
        {"Etc/GMT+12", true},
        {"UTC", true},
        {"", false},
        {"/etc/passwd", false},
        {"../../etc/passwd", false},
        {"Europe/../../etc/passwd", false},
        {"Europe/.", false},
        {"Europe//Berlin", false},
        {"Europe/", false},
        {"zone.tab", false},
        {"Europe/Berlin\n", false},
        {"Europe/Berlin ", false},
        {"Europe\\Berlin", false},
        {"Europe/Berlin\x01", false},
        {"A234567890123456789012345678901234567890123456789012345678901234", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tzZone::isSafeName(c.name), c.safe) << c.name;
    EXPECT_FALSE(tzZone::isSafeName(nullptr));
}

TEST(TzZone, LoadStatus)
{
    struct Case {
        const char* name;
        tzZone::Status status;
    };
    std::vector<Case> cases = {
        {"Europe/Berlin", tzZone::Status::ok},
        {"Antarctica/South_Pole", tzZone::Status::ok},  // a link in the database
        {"Mars/Olympus_Mons", tzZone::Status::notFound},
        {"Europe", tzZone::Status::notFound},  // a directory
        {"../../etc/passwd", tzZone::Status::unsafeName},
        {"/etc/passwd", tzZone::Status::unsafeName},
    };
    struct stat info;
    if (stat("/usr/share/zoneinfo/right/UTC", &info) == 0)
        cases.push_back({"right/UTC", tzZone::Status::leapSeconds});
    if (stat("/usr/share/zoneinfo/leapseconds", &info) == 0)
        cases.push_back({"leapseconds", tzZone::Status::malformed});  // a text file
    for (const Case& c : cases) {
        tzZone::Zone zone;
        EXPECT_EQ(tzZone::load(c.name, &zone), c.status) << c.name;
    }
}

namespace {

// A TZif file of a version with the given transitions (type index each) and types,
// version 2 and later with both blocks and a footer.
struct Type {
    int offset;
    int isDst;
    const char* name;
};

void put32(std::string* out, long long v)
{
    for (int i = 3; i >= 0; --i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put64(std::string* out, long long v)
{
    for (int i = 7; i >= 0; --i)
        out->push_back(static_cast<char>((static_cast<unsigned long long>(v) >> (8 * i)) & 0xff));
}

std::string block(const std::vector<long long>& times, const std::vector<int>& indices,
                  const std::vector<Type>& types, int timeBytes)
{
    std::string names;
    std::vector<int> at;
    for (const Type& t : types) {
        at.push_back(static_cast<int>(names.size()));
        names += t.name;
        names.push_back('\0');
    }
    std::string out = "TZif";
    out.push_back(timeBytes == 4 ? '\0' : '2');
    out.append(15, '\0');
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, 0);
    put32(&out, static_cast<long long>(times.size()));
    put32(&out, static_cast<long long>(types.size()));
    put32(&out, static_cast<long long>(names.size()));
    for (long long t : times)
        timeBytes == 4 ? put32(&out, t) : put64(&out, t);
    for (int i : indices)
        out.push_back(static_cast<char>(i));
    for (size_t i = 0; i < types.size(); ++i) {
        put32(&out, types[i].offset);
        out.push_back(static_cast<char>(types[i].isDst));
        out.push_back(static_cast<char>(at[i]));
    }
    return out + names;
}

std::string tzif(int version, const std::vector<long long>& times, const std::vector<int>& indices,
                 const std::vector<Type>& types, const std::string& footer)
{
    if (version == 1)
        return block(times, indices, types, 4);
    std::string first = block(times, indices, types, 4);
    first[4] = static_cast<char>('0' + version);
    std::string second = block(times, indices, types, 8);
    second[4] = static_cast<char>('0' + version);
    return first + second + "\n" + footer + "\n";
}

tzZone::Status parseText(const std::string& bytes, tzZone::Zone* pZone)
{
    return tzZone::parse(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pZone);
}

}  // namespace

// Files of versions 1 to 4 read alike; a version 1 file has no footer.
TEST(TzZone, ParsesEveryVersion)
{
    const std::vector<Type> types = {{-3600, 0, "AAA"}, {0, 1, "BBB"}};
    for (int version = 1; version <= 4; ++version) {
        const std::string bytes = tzif(version, {1000, 2000}, {1, 0}, types, "AAA1");
        tzZone::Zone zone;
        ASSERT_EQ(parseText(bytes, &zone), tzZone::Status::ok) << version;
        EXPECT_EQ(tzZone::localAt(zone, 999).utcOffset, -3600) << version;  // type 0
        EXPECT_EQ(tzZone::localAt(zone, 1000).utcOffset, 0) << version;
        EXPECT_TRUE(tzZone::localAt(zone, 1999).isDst) << version;
        EXPECT_STREQ(tzZone::localAt(zone, 2000).abbreviation, "AAA") << version;
        EXPECT_EQ(zone.hasRule, version > 1) << version;
    }
    // An empty footer: the last type lasts for ever.
    tzZone::Zone zone;
    ASSERT_EQ(parseText(tzif(2, {1000}, {1}, types, ""), &zone), tzZone::Status::ok);
    EXPECT_FALSE(zone.hasRule);
    EXPECT_EQ(tzZone::localAt(zone, 4000000000LL).utcOffset, 0);
}

// Bytes that are not a TZif file are refused, whatever is wrong with them.
TEST(TzZone, RefusesMalformedFiles)
{
    const std::vector<Type> types = {{-3600, 0, "AAA"}, {0, 1, "BBB"}};
    const std::string good = tzif(2, {1000, 2000}, {1, 0}, types, "AAA1");
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"magic only", "TZif"},
        {"wrong magic", "TZiF" + good.substr(4)},
        {"unknown version", good.substr(0, 4) + "5" + good.substr(5)},
        {"cut short", good.substr(0, good.size() / 2)},
        {"no footer", good.substr(0, good.size() - 6)},
        {"footer not closed", good.substr(0, good.size() - 1)},
        {"footer not a rule", tzif(2, {1000, 2000}, {1, 0}, types, "AAA1BBB,M13.1.0,M1.1.0")},
        {"transitions out of order", tzif(2, {2000, 1000}, {1, 0}, types, "AAA1")},
        {"equal transitions", tzif(2, {1000, 1000}, {1, 0}, types, "AAA1")},
        {"type index out of range", tzif(2, {1000}, {2}, types, "AAA1")},
        {"no types", tzif(2, {}, {}, {}, "AAA1")},
        {"offset beyond a day", tzif(2, {1000}, {0}, {{100000, 0, "AAA"}}, "AAA1")},
        {"daylight flag not 0 or 1", tzif(2, {1000}, {0}, {{0, 2, "AAA"}}, "AAA1")},
    };
    // A name that runs off the end of the names: the last NUL of the 64-bit block's
    // names replaced.
    std::string unterminated = tzif(2, {1000}, {0}, {{0, 0, "AAA"}}, "AAA0");
    unterminated[unterminated.size() - 7] = 'X';
    cases.push_back({"name without NUL", unterminated});
    for (const Case& c : cases) {
        tzZone::Zone zone;
        zone.types.push_back({123, false, "OLD"});
        EXPECT_EQ(parseText(c.bytes, &zone), tzZone::Status::malformed) << c.what;
        ASSERT_EQ(zone.types.size(), 1u) << c.what;  // untouched
        EXPECT_EQ(zone.types[0].utcOffset, 123) << c.what;
    }
}

// Leap second records mark a zone of the "right/" tree: refused.
TEST(TzZone, RefusesLeapSeconds)
{
    std::string bytes = tzif(1, {}, {}, {{0, 0, "UTC"}}, "");
    bytes[20 + 11] = 1;     // leapcnt 1
    bytes.append(8, '\0');  // its record
    tzZone::Zone zone;
    EXPECT_EQ(parseText(bytes, &zone), tzZone::Status::leapSeconds);
}

// POSIX rules: what parses, with the defaults of the standard, and what does not.
TEST(TzZone, RuleGrammar)
{
    tzZone::Rule rule;
    ASSERT_TRUE(tzZone::parseRule("EST5EDT", &rule));
    EXPECT_EQ(rule.standard.utcOffset, -18000);
    EXPECT_EQ(rule.daylight.utcOffset, -14400);  // an hour ahead by default
    // The default dates, the second Sunday of March and the first of November at 2:00:
    // 2021-03-14 07:00 UTC and 2021-11-07 06:00 UTC.
    EXPECT_FALSE(tzZone::ruleAt(rule, 1615705200 - 1).isDst);
    EXPECT_TRUE(tzZone::ruleAt(rule, 1615705200).isDst);
    EXPECT_TRUE(tzZone::ruleAt(rule, 1636264800 - 1).isDst);
    EXPECT_FALSE(tzZone::ruleAt(rule, 1636264800).isDst);

    ASSERT_TRUE(tzZone::parseRule("<+0530>-5:30", &rule));
    EXPECT_FALSE(rule.hasDst);
    EXPECT_EQ(rule.standard.utcOffset, 19800);
    EXPECT_STREQ(rule.standard.abbreviation, "+0530");

    const char* const refused[] = {
        "",                            // no name
        "EST",                         // no offset
        "ES5",                         // a name of two letters
        "<AB>5",                       // a quoted name of two characters
        "<+05",                        // an unclosed quoted name
        "EST25",                       // an offset beyond 24 hours
        "EST5:60",                     // minutes beyond 59
        "EST5 ",                       // text after the rule
        "EST5EDT,M3.2.0",              // a start without an end
        "EST5EDT,M13.1.0,M11.1.0",     // month 13
        "EST5EDT,M3.6.0,M11.1.0",      // week 6
        "EST5EDT,M3.2.7,M11.1.0",      // weekday 7
        "EST5EDT,J0,J365",             // Julian day 0
        "EST5EDT,366,0",               // day 366
        "EST5EDT,M3.2.0/168,M11.1.0",  // a rule time beyond 167 hours
        "EST5EDT,M3.2.0,M11.1.0x",     // text after the rule
        "EST5EDT;M3.2.0,M11.1.0",      // not a comma
    };
    for (const char* text : refused) {
        tzZone::Rule untouched;
        untouched.standard.utcOffset = 123;
        EXPECT_FALSE(tzZone::parseRule(text, &untouched)) << text;
        EXPECT_EQ(untouched.standard.utcOffset, 123) << text;
    }
    EXPECT_FALSE(tzZone::parseRule(nullptr, &rule));
}
