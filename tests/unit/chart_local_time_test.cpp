// chart_local_time_test.cpp -- the chart's local time at a chosen site (chartDrawing.h,
// Request::siteChosen): the top axis ticked at whole local hours, its labels, the
// events' labels and the axis title through the nights of daylight saving changes,
// against Python's zoneinfo (tests/unit/local_time_reference.py); and the fixed site's
// chart unchanged when the site is not chosen.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chartDrawing.h"
#include "night.h"
#include "planSite.h"
#include "site.h"

#include <gtest/gtest.h>

namespace {

// What local_time_reference.py says of a zone over a span and at some instants.
struct ZoneReference {
    std::vector<long long> wholeHours;                       // instants of whole local hours
    std::vector<std::pair<long long, std::string>> changes;  // first second, abbreviation
    std::map<long long, std::string> clock;                  // instant: "HH:MM"
    std::map<long long, int> offset;                         // instant: seconds east of UTC
};

ZoneReference askZoneinfo(const std::string& zone, long long from, long long to,
                          const std::vector<long long>& instants)
{
    std::string script = TOLVAR_ZONE_REFERENCE;
    script = script.substr(0, script.rfind('/') + 1) + "local_time_reference.py";
    std::string command = std::string(TOLVAR_TEST_PYTHON) + " " + script + " " + zone + " " +
                          std::to_string(from) + " " + std::to_string(to);
    for (long long t : instants)
        command += " " + std::to_string(t);
    ZoneReference r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << command;
        return r;
    }
    std::string line;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (line.empty() || line.back() != '\n')
            continue;
        std::istringstream in(line);
        line.clear();
        std::string kind;
        in >> kind;
        if (kind == "hours") {
            for (long long t; in >> t;)
                r.wholeHours.push_back(t);
        } else if (kind == "change") {
            long long t;
            int offset;
            std::string name;
            in >> t >> offset >> name;
            r.changes.emplace_back(t, name);
        } else if (kind == "at") {
            long long t;
            std::string hhmm, name;
            int offset;
            in >> t >> hhmm >> offset >> name;
            r.clock[t] = hhmm;
            r.offset[t] = offset;
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return r;
}

TOLVAR_SITE site(const char* name, double longitude, double latitude, double utcOffset,
                 const char* zone)
{
    TOLVAR_SITE s;
    siteInit(&s);
    snprintf(s.name, sizeof s.name, "%s", name);
    s.longitude = longitude;
    s.latitude = latitude;
    s.utcOffset = utcOffset;
    snprintf(s.zone, sizeof s.zone, "%s", zone);
    return s;
}

chart::Request requestAt(const TOLVAR_SITE& where, int year, int month, int day, bool chosen = true)
{
    chart::Request r;
    r.site = where;
    SiteWindow window{};
    EXPECT_TRUE(siteWindowOfDate(where, year, month, day, &window));
    r.windowStart = window.start;
    r.utcOffset = window.utcOffset;
    r.siteChosen = chosen;
    r.targets.push_back({"Sirius", 1.7677, -0.2917});
    return r;
}

std::vector<const chart::Item*> itemsOf(const chart::Drawing& d, const std::string& classes)
{
    std::vector<const chart::Item*> found;
    for (const chart::Item& item : d.items)
        if (item.classes == classes)
            found.push_back(&item);
    return found;
}

std::string topAxisTitle(const chart::Drawing& d)
{
    for (const chart::Item* item : itemsOf(d, "axis-title"))
        if (item->text.rfind("local time", 0) == 0)
            return item->text;
    return "";
}

// One night of the table below.
struct NightCase {
    const char* what;
    TOLVAR_SITE where;
    const char* reference;  // the zone for zoneinfo, or fixed:SECONDS
    int year, month, day;
    std::string title;  // the top axis's title
};

const std::string minus = "\xE2\x88\x92";

std::vector<NightCase> nightCases()
{
    const TOLVAR_SITE berlin = site("Berlin", 13.4, 52.5, 1, "Europe/Berlin");
    TOLVAR_SITE paranal;
    siteGet(siteFind("paranal"), &paranal);
    return {
        // The last Sunday of March: 02:00 CET becomes 03:00 CEST at 01:00 UT, a civil
        // day of 23 hours.
        {"Berlin, spring", berlin, "Europe/Berlin", 2026, 3, 28,
         "local time (CET, CEST from 01:00 UT)"},
        // The last Sunday of October: 03:00 CEST becomes 02:00 CET at 01:00 UT, a civil
        // day of 25 hours in which 02:00 comes twice.
        {"Berlin, autumn", berlin, "Europe/Berlin", 2026, 10, 24,
         "local time (CEST, CET from 01:00 UT)"},
        {"Berlin, winter", berlin, "Europe/Berlin", 2026, 1, 10, "local time (CET)"},
        // Chile: the first Saturday of April, midnight UTC-3 becomes 23:00 UTC-4 at 03:00
        // UT; the first Saturday of September, midnight UTC-4 becomes 01:00 UTC-3 at
        // 04:00 UT, so the local midnight never comes. The database's abbreviations are
        // numbers: the chart names the offsets.
        {"Paranal, April", paranal, "America/Santiago", 2026, 4, 4,
         "local time (UTC" + minus + "3, UTC" + minus + "4 from 03:00 UT)"},
        {"Paranal, September", paranal, "America/Santiago", 2026, 9, 5,
         "local time (UTC" + minus + "4, UTC" + minus + "3 from 04:00 UT)"},
        // No zone: the site's offset, here of half an hour past the whole, ticked at its
        // own whole hours.
        {"fixed UTC+5:30", site("Half", 78.96, 32.78, 5.5, ""), "fixed:19800", 2026, 3, 28,
         "local time (UTC+5:30)"},
        // The default site chosen by name: its zone's abbreviation.
        {"default chosen", site("default", -111.5960278, 31.9566389, -7, "America/Phoenix"),
         "America/Phoenix", 2026, 3, 28, "local time (MST)"},
    };
}

TEST(ChartLocalTime, TopAxisFollowsTheZoneThroughDaylightSavingChanges)
{
    for (const NightCase& c : nightCases()) {
        SCOPED_TRACE(c.what);
        chart::Drawing d;
        chart::drawNight(requestAt(c.where, c.year, c.month, c.day), &d);
        const auto ticks = itemsOf(d, "tick local");
        const auto labels = itemsOf(d, "label local");
        const auto utTicks = itemsOf(d, "tick ut");
        ASSERT_GE(ticks.size(), 10u);
        ASSERT_GE(labels.size(), 5u);
        std::vector<long long> instants;
        for (const chart::Item* tick : ticks)
            instants.push_back(atoll(tick->value.c_str()));
        // The chart's span: from the first to the last UT tick, and the part hours
        // before and after them, which the whole hours of zoneinfo must lie outside.
        const long long firstUt = atoll(utTicks.front()->value.c_str()),
                        lastUt = atoll(utTicks.back()->value.c_str());
        std::vector<long long> asked = instants;
        NIGHT night;
        ASSERT_EQ(nightOfDateAtSite(&c.where, c.year, c.month, c.day, &night, nullptr), 0);
        const double events[] = {night.sunset, night.astronomicalDusk, night.astronomicalDawn,
                                 night.sunrise};
        for (double t : events)
            asked.push_back(static_cast<long long>(floor(t + 30)));
        const ZoneReference z = askZoneinfo(c.reference, firstUt - 3599, lastUt + 3599, asked);
        // Every whole local hour between the first and the last tick is ticked, and
        // nothing else; the ticks reach to within an hour of the span's ends.
        std::vector<long long> inside;
        for (long long t : z.wholeHours)
            if (t >= instants.front() && t <= instants.back())
                inside.push_back(t);
        EXPECT_EQ(instants, inside);
        EXPECT_LT(instants.front(), firstUt + 3600);
        EXPECT_GT(instants.back(), lastUt - 3600);
        // Each label reads zoneinfo's clock at the tick under it.
        std::map<double, long long> tickAt;
        for (size_t k = 0; k < ticks.size(); ++k)
            tickAt[ticks[k]->coords[0]] = instants[k];
        for (const chart::Item* label : labels) {
            ASSERT_EQ(tickAt.count(label->coords[0]), 1u) << label->text;
            EXPECT_EQ(label->text, z.clock.at(tickAt[label->coords[0]]));
        }
        // The sunset, sunrise and -18 degree labels too, to the minute.
        std::vector<std::string> eventTexts;
        for (const chart::Item* item : itemsOf(d, "event"))
            eventTexts.push_back(item->text.substr(item->text.size() - 5));
        std::vector<std::string> expectedEvents;
        for (double t : events)
            expectedEvents.push_back(z.clock.at(static_cast<long long>(floor(t + 30))));
        EXPECT_EQ(eventTexts, expectedEvents);
        EXPECT_EQ(topAxisTitle(d), c.title);
        // The title names the site.
        EXPECT_EQ(d.title.rfind(std::string("Night of ") + std::to_string(c.year) + "-" +
                                    (c.month < 10 ? "0" : "") + std::to_string(c.month) + "-" +
                                    (c.day < 10 ? "0" : "") + std::to_string(c.day) + " at " +
                                    c.where.name + ", ",
                                0),
                  0u)
            << d.title;
    }
}

TEST(ChartLocalTime, TheChangesAreWhereZoneinfoHasThem)
{
    // The civil day of the spring change has 23 local hours, that of the autumn change
    // 25: the ticks' local hours skip 02:00 and repeat it.
    const TOLVAR_SITE berlin = site("Berlin", 13.4, 52.5, 1, "Europe/Berlin");
    const struct {
        int month, day;
        long long change;                 // zoneinfo's first second of the new time (2026)
        std::vector<std::string> around;  // the labels of the UT hours 00 to 02
    } cases[] = {
        {3, 28, 1774746000, {"01:00", "03:00", "04:00"}},
        {10, 24, 1792890000, {"02:00", "02:00", "03:00"}},
    };
    for (const auto& c : cases) {
        chart::Request request = requestAt(berlin, 2026, c.month, c.day);
        request.width = 2000;  // every hour labelled
        chart::Drawing d;
        chart::drawNight(request, &d);
        const auto ticks = itemsOf(d, "tick local");
        const auto labels = itemsOf(d, "label local");
        ASSERT_EQ(ticks.size(), labels.size());
        std::vector<std::string> around;
        for (size_t k = 0; k < ticks.size(); ++k) {
            const long long t = atoll(ticks[k]->value.c_str());
            if (t >= c.change - 3600 && t <= c.change + 3600)
                around.push_back(labels[k]->text);
        }
        EXPECT_EQ(around, c.around);
        const ZoneReference z = askZoneinfo("Europe/Berlin", c.change - 7200, c.change + 7200, {});
        ASSERT_EQ(z.changes.size(), 1u);
        EXPECT_EQ(z.changes[0].first, c.change);
    }
}

TEST(ChartLocalTime, TheFixedSiteUnchosenKeepsItsChart)
{
    // Not chosen, the default site's chart is the fixed site's: UT-aligned ticks, UTC-7
    // named as an offset, no site name in the title; chosen, the same ticks (MST is
    // UTC-7 all year) under the zone's abbreviation, and the name.
    TOLVAR_SITE fixedSite;
    siteInit(&fixedSite);
    chart::Request plain;
    SiteWindow window{};
    ASSERT_TRUE(siteWindowOfDate(fixedSite, 2024, 6, 10, &window));
    plain.windowStart = window.start;
    plain.targets.push_back({"Vega", 4.8736, 0.6769});
    chart::Request chosen = plain;
    chosen.siteChosen = true;
    chart::Drawing a, b;
    chart::drawNight(plain, &a);
    chart::drawNight(chosen, &b);
    EXPECT_EQ(topAxisTitle(a), "local time (UTC" + minus + "7)");
    EXPECT_EQ(topAxisTitle(b), "local time (MST)");
    EXPECT_EQ(a.title.rfind("Night of 2024-06-10 at 31.9566\xC2\xB0 N, 111.5960\xC2\xB0 W", 0), 0u)
        << a.title;
    EXPECT_EQ(b.title.rfind("Night of 2024-06-10 at default, 31.9566", 0), 0u) << b.title;
    ASSERT_EQ(a.items.size(), b.items.size());
    size_t differ = 0;
    for (size_t k = 0; k < a.items.size(); ++k)
        if (a.items[k].text != b.items[k].text || a.items[k].coords != b.items[k].coords ||
            a.items[k].value != b.items[k].value)
            ++differ;
    EXPECT_EQ(differ, 2u);  // the title and the top axis's title
}

}  // namespace
