// chart_layout_test.cpp -- the placing of the chart's labels (chartLayout.h): the boxes
// of text as the chart estimates them, worked by hand from the advance widths of
// chartText.cpp; the placer's choice among candidates with obstacles and curves in the
// way; and, over nights of the four seasons at the smallest and the default size with one
// and ten targets on both axes, drawing lists whose text boxes meet neither each other
// nor the transit dots, and whose labels no curve crosses without a halo behind them.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chartDrawing.h"
#include "chartLayout.h"
#include "night.h"
#include "planSite.h"
#include "site.h"

#include <gtest/gtest.h>

namespace {

using chart::Anchor;
using chart::Box;
using chart::Item;
using chart::Placer;
using chart::Shape;

Item textAt(double x, double y, const std::string& text, Anchor anchor, bool upward)
{
    Item item;
    item.shape = Shape::text;
    item.coords = {x, y};
    item.text = text;
    item.fontSize = 10;
    item.anchor = anchor;
    item.upward = upward;
    return item;
}

// "ab1": 0.64 + 0.64 + 0.64 ems, 19.2 pixels at 10 pixels; ascent 9.3, descent 2.4.
TEST(ChartLayout, TextBoxesFromTheAnchorAlongTheBaselineAndTurned)
{
    struct Case {
        Anchor anchor;
        bool upward;
        Box expected;
    } cases[] = {
        {Anchor::start, false, {100, 40.7, 119.2, 52.4}},
        {Anchor::middle, false, {90.4, 40.7, 109.6, 52.4}},
        {Anchor::end, false, {80.8, 40.7, 100, 52.4}},
        // Read upwards: the text runs up from its start, its ascent to the left.
        {Anchor::start, true, {90.7, 30.8, 102.4, 50}},
        {Anchor::middle, true, {90.7, 40.4, 102.4, 59.6}},
        {Anchor::end, true, {90.7, 50, 102.4, 69.2}},
    };
    for (const Case& c : cases) {
        const Box box = chart::textBox(textAt(100, 50, "ab1", c.anchor, c.upward));
        EXPECT_NEAR(box.left, c.expected.left, 1e-9);
        EXPECT_NEAR(box.top, c.expected.top, 1e-9);
        EXPECT_NEAR(box.right, c.expected.right, 1e-9);
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1e-9);
    }
}

TEST(ChartLayout, ThePlacerTakesTheFirstFreeCandidateElseAHaloElseNone)
{
    const Box first = {0, 0, 10, 10}, second = {20, 0, 30, 10}, third = {40, 0, 50, 10};
    struct Case {
        const char* what;
        std::vector<Box> obstacles;
        std::vector<std::vector<double>> curves;  // half width 1
        bool haloAllowed;
        std::vector<bool> even;
        int index;
        bool halo;
    } cases[] = {
        {"nothing in the way", {}, {}, true, {}, 0, false},
        {"an obstacle on the first", {{5, 5, 8, 8}}, {}, true, {}, 1, false},
        {"an obstacle a pixel off the first: the gap", {{10.5, 0, 12, 10}}, {}, true, {}, 1, false},
        {"an obstacle two pixels off", {{12, 0, 14, 10}}, {}, true, {}, 0, false},
        // A diagonal through the first two boxes, its ends outside both.
        {"a curve through the first two", {}, {{-5, 15, 35, -5}}, true, {}, 2, false},
        {"curves through all three: a halo on the first", {}, {{-5, 5, 55, 5}}, true, {}, 0, true},
        {"and the first uneven: the halo on the second",
         {},
         {{-5, 5, 55, 5}},
         true,
         {false, true, true},
         1,
         true},
        {"all uneven: the first", {}, {{-5, 5, 55, 5}}, true, {false, false, false}, 0, true},
        {"no halo allowed", {}, {{-5, 5, 55, 5}}, false, {}, -1, false},
        // The stroke's half width and the gap reach 2 pixels beyond the centre line.
        {"a curve 1.9 pixels below", {}, {{-5, 11.9, 55, 11.9}}, false, {}, -1, false},
        {"a curve 2.1 pixels below", {}, {{-5, 12.1, 55, 12.1}}, false, {}, 0, false},
        {"obstacles on all three", {{0, 0, 50, 10}}, {}, true, {}, -1, false},
    };
    for (const Case& c : cases) {
        Placer placer;
        for (const Box& o : c.obstacles)
            placer.obstacle(o);
        for (const std::vector<double>& points : c.curves)
            placer.curve(points, 1);
        const Placer::Choice choice = placer.choose({first, second, third}, c.haloAllowed, c.even);
        EXPECT_EQ(choice.index, c.index) << c.what;
        EXPECT_EQ(choice.halo, c.halo) << c.what;
    }
}

bool boxesOverlap(const Box& a, const Box& b)
{
    return std::min(a.right, b.right) - std::max(a.left, b.left) > 0 &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 0;
}

bool holds(const Box& outer, const Box& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Whether a polyline comes within a distance of a box: sampled every tenth of a pixel.
bool polylineNear(const std::vector<double>& p, double reach, const Box& box)
{
    for (size_t i = 0; i + 3 < p.size(); i += 2) {
        if (std::max(p[i], p[i + 2]) < box.left - reach ||
            std::min(p[i], p[i + 2]) > box.right + reach ||
            std::max(p[i + 1], p[i + 3]) < box.top - reach ||
            std::min(p[i + 1], p[i + 3]) > box.bottom + reach)
            continue;
        const double length = hypot(p[i + 2] - p[i], p[i + 3] - p[i + 1]);
        const int steps = static_cast<int>(ceil(length * 10)) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double x = p[i] + (p[i + 2] - p[i]) * k / steps;
            const double y = p[i + 1] + (p[i + 3] - p[i + 1]) * k / steps;
            if (x > box.left - reach && x < box.right + reach && y > box.top - reach &&
                y < box.bottom + reach)
                return true;
        }
    }
    return false;
}

// Every text box of a drawing meets no other and no transit dot, and no curve comes
// near a label among the curves that has no halo holding it.
void expectHidesNothing(const chart::Drawing& d, const std::string& what)
{
    std::vector<Box> texts, dots, halos;
    std::vector<size_t> textAt;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const Item& item = d.items[i];
        if (item.shape == Shape::text) {
            texts.push_back(chart::textBox(item));
            textAt.push_back(i);
        } else if (item.shape == Shape::circle) {
            dots.push_back(chart::shapeBox(item));
        } else if (item.shape == Shape::rect && item.classes == "halo") {
            halos.push_back(chart::shapeBox(item));
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(boxesOverlap(texts[i], texts[j]))
                << what << ": " << d.items[textAt[i]].text << " / " << d.items[textAt[j]].text;
        for (const Box& dot : dots)
            EXPECT_FALSE(boxesOverlap(texts[i], dot)) << what << ": " << d.items[textAt[i]].text;
        const Item& text = d.items[textAt[i]];
        if (text.layer != chart::layerLabels)
            continue;
        bool haloed = false;
        for (const Box& halo : halos)
            haloed = haloed || holds(halo, texts[i]);
        if (haloed)
            continue;
        for (const Item& item : d.items) {
            const bool curve =
                item.shape == Shape::line &&
                (item.layer == chart::layerTargets || item.layer == chart::layerMoon ||
                 item.layer == chart::layerSky || item.layer == chart::layerLimits);
            if (curve) {
                EXPECT_FALSE(polylineNear(item.coords, item.strokeWidth / 2, texts[i]))
                    << what << ": " << item.classes << " / " << text.text;
            }
        }
    }
}

// Ten targets over the whole year's nights, north and south, long and short names (J2000
// places, near enough to those of date for a layout).
std::vector<chart::Target> tenTargets()
{
    struct Place {
        const char* name;
        double raHours, decDegrees;
    } places[] = {
        {"Vega", 18.6156, 38.7836},
        {"Antares", 16.4901, -26.4320},
        {"M13", 16.6948, 36.4603},
        {"Altair", 19.8464, 8.8683},
        {"Deneb", 20.6905, 45.2803},
        {"Arcturus", 14.2611, 19.1825},
        {"Spica", 13.4199, -11.1614},
        {"NGC 6543", 17.9760, 66.6331},
        {"M57 Ring Nebula", 18.8931, 33.0292},
        {"Albireo", 19.5120, 27.9597},
    };
    std::vector<chart::Target> targets;
    for (const Place& p : places)
        targets.push_back({p.name, p.raHours * M_PI / 12, p.decDegrees * M_PI / 180});
    return targets;
}

// The request of a night's chart at a site: the fixed site's chart, or a chosen site's.
chart::Request requestOf(const TOLVAR_SITE& site, bool chosen, const int date[3], int width,
                         int height, size_t targets, chart::YAxis axis)
{
    chart::Request request;
    request.site = site;
    request.siteChosen = chosen;
    SiteWindow window{};
    EXPECT_TRUE(siteWindowOfDate(site, date[0], date[1], date[2], &window));
    request.windowStart = window.start;
    request.utcOffset = window.utcOffset;
    const std::vector<chart::Target> ten = tenTargets();
    request.targets.assign(ten.begin(), ten.begin() + static_cast<long>(targets));
    request.width = width;
    request.height = height;
    request.yAxis = axis;
    return request;
}

const int seasons[][3] = {{2024, 3, 20}, {2024, 6, 10}, {2024, 9, 22}, {2024, 12, 21}};

TEST(ChartLayout, NoTextMeetsTextOrADotAndNoCurveCrossesABareLabel)
{
    struct Size {
        int width, height;
    } sizes[] = {{chart::defaultWidth, chart::defaultHeight}, {chart::minWidth, chart::minHeight}};
    int drawings = 0;
    for (const auto& date : seasons)
        for (const Size& size : sizes)
            for (size_t count : {size_t{1}, size_t{10}})
                for (chart::YAxis axis : {chart::YAxis::altitude, chart::YAxis::airmass}) {
                    chart::Drawing d;
                    chart::drawNight(requestOf(chart::defaultSite(), false, date, size.width,
                                               size.height, count, axis),
                                     &d);
                    ++drawings;
                    expectHidesNothing(d, std::to_string(date[1]) + "/" +
                                              std::to_string(size.width) + "/" +
                                              std::to_string(count) + "/" +
                                              std::to_string(static_cast<int>(axis)));
                }
    EXPECT_EQ(drawings, 32);
}

// The crowded case at every named site, north and south, their zones' local times on
// the top axis: the smallest chart with ten targets.
TEST(ChartLayout, AtEveryNamedSiteTheSmallestChartWithTenTargetsHidesNothing)
{
    int drawings = 0;
    for (int index = 0; index < siteCount(); ++index) {
        TOLVAR_SITE site;
        ASSERT_EQ(siteGet(index, &site), 0);
        for (const auto& date : seasons)
            for (chart::YAxis axis : {chart::YAxis::altitude, chart::YAxis::airmass}) {
                chart::Drawing d;
                chart::drawNight(
                    requestOf(site, true, date, chart::minWidth, chart::minHeight, 10, axis), &d);
                ++drawings;
                expectHidesNothing(d, std::string(site.name) + "/" + std::to_string(date[1]) + "/" +
                                          std::to_string(static_cast<int>(axis)));
            }
    }
    EXPECT_GE(drawings, 31 * 8);
}

}  // namespace
