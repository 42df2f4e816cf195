// chartDrawing.cpp -- the night chart's drawing list: the frame of the two panels and
// their axes, the twilight bands from the night's crossings, the airmass limits, the
// Moon, each target's altitude and sky brightness from steps of the prediction, the
// transit markers, the title and the legend.
//
// State: none; every call builds its own list.

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "angleUnits.h"
#include "chartDrawing.h"
#include "chartLayout.h"
#include "chartText.h"
#include "coord.h"
#include "crossing.h"
#include "events.h"
#include "fixedText.h"
#include "night.h"
#include "nightSky.h"
#include "planSite.h"
#include "prediction.h"
#include "timeUnits.h"
#include "twilight.h"
#include "tzZone.h"

namespace chart {

const char* const layerNames[layerCount] = {"background", "twilight", "limits", "moon", "targets",
                                            "sky",        "schedule", "labels", "axes", "legend"};

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;
using timeUnits::floorDiv;
using timeUnits::minutesPerDay;
using timeUnits::secondsPerMinute;

const long long secondsPerHour = timeUnits::secondsPerHour;

// --- What the chart shows ----------------------------------------------------------

const double marginSeconds = 1800;  // drawn before sunset and after sunrise
const double sampleStep = 300;      // seconds between the points of every curve
const double highestAltitude = 90;
const double lowestAirmass = 1;
const double highestAirmass = 3;                         // the bottom of the airmass axis
const double limitAirmass = 2;                           // the line
const double markAirmass = tolvarInternal::markAirmass;  // the table's "yes": the shade
const double skyBrightest = 14;   // V mag/arcsec^2 at the top of the sky panel
const double skyFaintest = 22.5;  // and at its bottom
const double airmassTicks[] = {1.0, 1.2, 1.5, 2, 3};
const char* const airmassTickLabels[] = {"1.0", "1.2", "1.5", "2", "3"};
const double altitudeTicksOnAirmass[] = {90, 60, 45, 30, 20};

// Each target's colour: the palette of Okabe & Ito (2008) for readers with any form of
// colour blindness, without its black, which the night would hide, and with blue last
// of the seven, as the least visible on the night; then white, and pink and pear from
// Tol's light scheme. Each target's number also stands at its transit and in the legend.
const char* const targetColours[maxTargets] = {"#e69f00", "#56b4e9", "#009e73", "#f0e442",
                                               "#d55e00", "#cc79a7", "#0072b2", "#ffffff",
                                               "#ffaabb", "#bbcc33"};

// The sky from day to night. Each band covers the parts of the window with the Sun below
// its level (the levels of night.h), drawn over the one before, so the darkest is on top.
struct Band {
    const char* name;
    double sunBelow;  // degrees; NAN for the day, drawn under everything
    const char* colour;
};
const Band bands[] = {
    {"day", NAN, "#c9d2e0"},
    {"civil", NIGHT_SUNSET_ALTITUDE, "#9babc4"},
    {"nautical", NIGHT_CIVIL_ALTITUDE, "#6b7fa5"},
    {"astronomical", NIGHT_NAUTICAL_ALTITUDE, "#42547c"},
    {"night", NIGHT_ASTRONOMICAL_ALTITUDE, "#1b2442"},
};
const double darkBandBelow = NIGHT_CIVIL_ALTITUDE;  // labels from nautical on are light

const char* const background = "#ffffff";
const char* const ink = "#222222";       // text and frames on the white background
const char* const darkInk = "#1a1a1a";   // text on the light bands
const char* const lightInk = "#eeeeee";  // text on the dark bands and the legend
const char* const moonColour = "#d8d8d8";
const char* const limitColour = "#dddddd";
const char* const shadeColour = "#ffffff";
const double shadeOpacity = 0.2;
const char* const legendColour = "#20294a";
const char* const markerOutline = "#111111";
const std::vector<int> moonDash = {6, 4};
const std::vector<int> darkSkyDash = {5, 4};
const std::vector<int> moonCutoffDash = {2, 3};
// Degrees: the Moon's altitude below which the prediction counts no moonlight
// (prediction.h, moonlightLevel).
const double moonlightCountsAbove = -6;

const double titleSize = 15, subtitleSize = 12, labelSize = 11, smallSize = 10;
const double curveWidth = 2.2, skyCurveWidth = 1.6, moonWidth = 1.6, tickLength = 5;

// The schedule's band, between the panels: its height and the gap above it, pixels; the
// width of a curve while its observation lasts; the fill of the boxes of observations
// without a curve.
const double scheduleBandHeight = 20, scheduleBandGap = 8;
const double observedWidth = 5;
const char* const unchartedColour = "#9a9a9a";

// --- Coordinates --------------------------------------------------------------------

// --- Civil time ---------------------------------------------------------------------

// A stretch of the plotted span under one civil time: from an instant on, up to the next
// period's start; its offset, seconds east of UTC, and the name the chart gives it.
struct CivilPeriod {
    double from;  // seconds since 1970 UTC; minus infinity for the first period
    long long offset;
    std::string name;
};

// The local time of a chart over its span, and where its top axis is ticked.
struct CivilTime {
    std::vector<CivilPeriod> periods;  // one or more, in time order
    bool wholeLocalHours = false;      // ticks at whole local hours, else at whole UT hours

    const CivilPeriod& at(double secs) const
    {
        size_t k = 0;
        while (k + 1 < periods.size() && periods[k + 1].from <= secs)
            ++k;
        return periods[k];
    }
};

// The name of a civil time: "UTC", "UTC−7", "UTC+5:30" (minus sign U+2212).
std::string offsetName(long long offset)
{
    if (offset == 0)
        return "UTC";
    const long long minutes = (offset < 0 ? -offset : offset) / secondsPerMinute;
    std::string name = offset < 0 ? "UTC\xE2\x88\x92" : "UTC+";
    name += std::to_string(minutes / 60);
    if (minutes % 60 != 0) {
        const long long rest = minutes % 60;
        name += ":" + std::string(rest < 10 ? "0" : "") + std::to_string(rest);
    }
    return name;
}

// The name of a zone's local time: its abbreviation ("CEST", "MST"), or, where the
// database has only numbers for it ("-04", "+0530"), the offset's name.
std::string zoneTimeName(const tzZone::LocalType& type)
{
    const char first = type.abbreviation[0];
    if (first == '\0' || first == '+' || first == '-' || (first >= '0' && first <= '9'))
        return offsetName(type.utcOffset);
    return type.abbreviation;
}

bool sameLocalType(const tzZone::LocalType& a, const tzZone::LocalType& b)
{
    return a.utcOffset == b.utcOffset && strcmp(a.abbreviation, b.abbreviation) == 0;
}

// civilTimeOf -- the chart's local time from t0 to t1. For a chosen site with a zone,
// the zone's periods (tzZone::localAt, the reading of siteLocalTime), each change found
// to the second by probing every quarter hour and halving; else the night's offset
// throughout, named as offsetName names it.
CivilTime civilTimeOf(const Request& request, double t0, double t1)
{
    CivilTime civil;
    civil.wholeLocalHours = request.siteChosen;
    tzZone::Zone zone;
    if (!request.siteChosen || request.site.zone[0] == '\0' ||
        tzZone::load(request.site.zone, &zone) != tzZone::Status::ok) {
        civil.periods.push_back({-INFINITY, request.utcOffset, offsetName(request.utcOffset)});
        return civil;
    }
    const long long probe = 15 * secondsPerMinute;
    const long long first = static_cast<long long>(floor(t0)),
                    last = static_cast<long long>(ceil(t1));
    tzZone::LocalType current = tzZone::localAt(zone, first);
    civil.periods.push_back({-INFINITY, current.utcOffset, zoneTimeName(current)});
    for (long long t = first; t < last;) {
        const long long next = std::min(t + probe, last);
        if (sameLocalType(tzZone::localAt(zone, next), current)) {
            t = next;
            continue;
        }
        long long same = t, changed = next;  // the change's first second is in (same, changed]
        while (changed - same > 1) {
            const long long middle = same + (changed - same) / 2;
            if (sameLocalType(tzZone::localAt(zone, middle), current))
                same = middle;
            else
                changed = middle;
        }
        current = tzZone::localAt(zone, changed);
        civil.periods.push_back(
            {static_cast<double>(changed), current.utcOffset, zoneTimeName(current)});
        t = changed;
    }
    return civil;
}

// The instants of whole local hours from t0 to t1, in time order.
std::vector<long long> wholeLocalHours(const CivilTime& civil, double t0, double t1)
{
    std::vector<long long> ticks;
    const long long hour = timeUnits::secondsPerHour;
    for (size_t k = 0; k < civil.periods.size(); ++k) {
        const CivilPeriod& period = civil.periods[k];
        const double end = k + 1 < civil.periods.size() ? civil.periods[k + 1].from : INFINITY;
        const long long from = static_cast<long long>(ceil(std::max(period.from, t0)));
        const long long firstLocal = floorDiv(from + period.offset + hour - 1, hour) * hour;
        for (long long local = firstLocal;; local += hour) {
            const long long t = local - period.offset;
            if (!(static_cast<double>(t) < end && static_cast<double>(t) <= t1))
                break;
            ticks.push_back(t);
        }
    }
    return ticks;
}

// Hundredths of a pixel: every back-end receives the same numbers.
double px(double value)
{
    return round(value * 100) / 100;
}

// Where things go: the plot area of both panels and the mapping of time, altitude,
// airmass and sky brightness to pixels.
struct Frame {
    double left, right;
    double mainTop, mainBottom;
    double skyTop, skyBottom;
    bool withBand;  // the schedule's band between the panels, from bandTop to bandBottom
    double bandTop, bandBottom;
    double legendLeft, legendRight;
    double t0, t1;  // seconds at the left and right edges
    YAxis yAxis;
    double lowestAltitude;  // degrees at the main panel's bottom
    CivilTime civil;        // the local time shown
    double darkSky;         // the site's moonless zenith sky, V mag/arcsec^2

    double x(double t) const { return left + (t - t0) / (t1 - t0) * (right - left); }
    double yOfAltitude(double alt) const
    {
        return mainBottom - alt / highestAltitude * (mainBottom - mainTop);
    }
    double yOfAirmass(double airmass) const
    {
        return mainTop + (airmass - lowestAirmass) / (highestAirmass - lowestAirmass) *
                             (mainBottom - mainTop);
    }
    // The main panel's y of a direction, from its altitude or airmass as the axis asks.
    double yMain(double alt, double airmass) const
    {
        return yAxis == YAxis::altitude ? yOfAltitude(alt) : yOfAirmass(airmass);
    }
    double ySky(double magnitude) const
    {
        return skyTop +
               (magnitude - skyBrightest) / (skyFaintest - skyBrightest) * (skyBottom - skyTop);
    }
};

Frame makeFrame(const Request& request, double t0, double t1)
{
    const double width = request.width, height = request.height;
    Frame f;
    const double legendWidth = std::clamp(round(width * 0.22), 160.0, 280.0);
    f.legendRight = width - 8;
    f.legendLeft = f.legendRight - legendWidth;
    f.left = 58;
    f.right = f.legendLeft - 54;
    f.mainTop = 78;
    f.skyBottom = height - 44;
    const double gap = 12;
    const double both = f.skyBottom - f.mainTop - gap;
    const double skyHeight = round(both * 0.3);
    f.mainBottom = f.mainTop + (both - skyHeight);
    f.skyTop = f.mainBottom + gap;
    // The schedule's band takes its room from the main panel.
    f.withBand = request.withSchedule;
    f.bandTop = f.bandBottom = f.mainBottom;
    if (f.withBand) {
        f.mainBottom -= scheduleBandHeight + scheduleBandGap;
        f.bandTop = f.mainBottom + scheduleBandGap;
        f.bandBottom = f.bandTop + scheduleBandHeight;
    }
    f.t0 = t0;
    f.t1 = t1;
    f.yAxis = request.yAxis;
    f.civil = civilTimeOf(request, t0, t1);
    f.darkSky = request.site.darkSky;
    f.lowestAltitude =
        request.yAxis == YAxis::altitude ? 0 : eventsAltitudeOfAirmass(highestAirmass);
    return f;
}

// --- Text ---------------------------------------------------------------------------

std::string fixed(double value, int decimals)
{
    char text[tolvarInternal::fixedTextSize];
    return std::string(text, tolvarInternal::formatFixed(text, sizeof text, value, 0, decimals));
}

// "HH:MM" of an instant shifted by offset seconds, to the nearest minute.
std::string clockText(double secs, long long offset)
{
    const long long minutes =
        floorDiv(static_cast<long long>(floor(secs + 30)) + offset, secondsPerMinute);
    const long long ofDay = timeUnits::floorMod(minutes, minutesPerDay);
    char text[8];
    text[0] = static_cast<char>('0' + ofDay / 600);
    text[1] = static_cast<char>('0' + ofDay / 60 % 10);
    text[2] = ':';
    text[3] = static_cast<char>('0' + ofDay % 60 / 10);
    text[4] = static_cast<char>('0' + ofDay % 10);
    text[5] = '\0';
    return text;
}

// "HH:MM" of an instant in the chart's local time, to the nearest minute: the civil time
// of the minute it rounds to.
std::string localClock(const Frame& f, double secs)
{
    return clockText(secs, f.civil.at(floor(secs + 30)).offset);
}

// --- The list -----------------------------------------------------------------------

// Items collected layer by layer, in any order, and handed over in drawing order. Every
// text is an obstacle to the labels placed after it; the parts of the picture that labels
// must also keep clear of are told to the placer as they are drawn.
class Builder {
public:
    Placer placer;

    Item& rect(Layer layer, double x0, double y0, double x1, double y1, const char* fill,
               const std::string& classes)
    {
        Item& item = add(Shape::rect, layer, classes);
        item.coords = {px(x0), px(y0), px(x1), px(y1)};
        item.fill = fill;
        return item;
    }
    Item& line(Layer layer, const std::vector<double>& points, const char* stroke, double width,
               const std::string& classes)
    {
        Item& item = add(Shape::line, layer, classes);
        item.coords.reserve(points.size());
        for (double p : points)
            item.coords.push_back(px(p));
        item.stroke = stroke;
        item.strokeWidth = width;
        return item;
    }
    Item& circle(Layer layer, double cx, double cy, double r, const char* fill,
                 const std::string& classes)
    {
        Item& item = add(Shape::circle, layer, classes);
        item.coords = {px(cx), px(cy), px(r)};
        item.fill = fill;
        return item;
    }
    Item& text(Layer layer, double x, double y, const std::string& text, double size, Anchor anchor,
               const char* fill, const std::string& classes)
    {
        Item& item = add(Shape::text, layer, classes);
        item.coords = {px(x), px(y)};
        item.text = text;
        item.fontSize = size;
        item.anchor = anchor;
        item.fill = fill;
        placer.obstacle(textBox(item));
        return item;
    }
    // A text item made elsewhere (placed by the placer): added, and an obstacle from now on.
    Item& put(const Item& text)
    {
        Item& item = add(Shape::text, text.layer, text.classes);
        item = text;
        placer.obstacle(textBox(item));
        return item;
    }
    // A shape that labels may not overlap (a marker or a tick), or a curve they may cross
    // only with a halo.
    Item& marker(Item& item)
    {
        placer.obstacle(shapeBox(item));
        return item;
    }
    Item& curve(Item& item)
    {
        placer.curve(item.coords, item.strokeWidth / 2);
        return item;
    }
    void handOver(std::vector<Item>* pItems)
    {
        pItems->clear();
        for (std::vector<Item>& layer : layers)
            for (Item& item : layer)
                pItems->push_back(std::move(item));
    }

private:
    std::vector<Item> layers[layerCount];

    Item& add(Shape shape, Layer layer, const std::string& classes)
    {
        layers[layer].emplace_back();
        Item& item = layers[layer].back();
        item.shape = shape;
        item.layer = layer;
        item.classes = classes;
        return item;
    }
};

// --- The numbers --------------------------------------------------------------------

// The library's airmass of a direction at an altitude, degrees.
double airmassOfAltitude(double alt)
{
    COORD c;
    coordSetAzAlt(&c, 0, degreesToRadians(alt), 0);
    return coordAirmass(&c);
}

// A point of a curve: when, the value the panel's edges bound (altitude or magnitude),
// its y, and whether the quantity exists there.
struct Sample {
    double t;
    double value;
    double y;
    bool defined;
};

// One target through the night, at the samples of the plotted span.
struct TargetTrack {
    std::vector<Sample> altitude;  // value: altitude; y on the main panel
    std::vector<Sample> sky;       // value: sky_total; y on the sky panel
    double leastMoonSeparation;    // degrees, between sunset and sunrise
    TARGET_EVENTS events;
    double transitAirmass;
};

// The instants every curve is drawn through, with the Sun's altitude at each.
struct Samples {
    std::vector<double> times;
    std::vector<double> sunAltitudes;  // degrees
};

// trackTarget -- a target's samples: steps of the prediction for a clock reading at the
// window's start, so that every point is the table's row at that instant.
void trackTarget(const Target& target, const TOLVAR_SITE& site, NightSky& sky, const NIGHT& night,
                 const Frame& f, const Samples& samples, TargetTrack* pTrack)
{
    const long long start = sky.start();
    const PlanSite& where = sky.site();
    const tolvarInternal::ClockReading now =
        tolvarInternal::clockReadingAt(start, where.siderealOffset);
    COORD place;
    coordSetRaDec(&place, target.ra, target.dec, now.stRads);
    const double sunset = isnan(night.sunset) ? f.t0 : night.sunset;
    const double sunrise = isnan(night.sunrise) ? f.t1 : night.sunrise;
    TargetTrack& track = *pTrack;
    track.leastMoonSeparation = NAN;
    for (size_t k = 0; k < samples.times.size(); ++k) {
        const double t = samples.times[k];
        tolvarInternal::PredictionStep s;
        tolvarInternal::computeStepAt(
            where.engine, where.sky, &place, now,
            (t - static_cast<double>(start)) / static_cast<double>(secondsPerHour), &s);
        const double alt = 90 - s.zenDist;
        track.altitude.push_back({t, alt, f.yMain(alt, s.airmass), true});
        double magnitude = NAN;
        const bool haveSky = alt > 0 && twilightSkyTotal(s.skyLevel, s.moonLevel,
                                                         samples.sunAltitudes[k], &magnitude);
        track.sky.push_back({t, magnitude, haveSky ? f.ySky(magnitude) : 0, haveSky});
        if (t >= sunset && t <= sunrise) {
            const double separation =
                tolvarInternal::separationDegreesAt(where.engine, place, s.moon);
            if (!(separation >= track.leastMoonSeparation))
                track.leastMoonSeparation = separation;
        }
    }
    eventsOfTargetAtSite(&site, &night, target.ra, target.dec, 0, &track.events);
    COORD atTransit;
    coordSetRaDec(&atTransit, target.ra, target.dec, sky.lst(track.events.transit));
    track.transitAirmass = engineSite::coordAirmassAt(where.engine, &atTransit);
}

// clippedRuns -- the polylines of a sampled curve inside a panel: the samples whose value
// lies in [low, high], broken where the curve leaves the panel (ending on the edge, at
// the linearly interpolated crossing) and where the quantity does not exist.
std::vector<std::vector<double>> clippedRuns(const std::vector<Sample>& samples, double low,
                                             double high, double yLow, double yHigh, const Frame& f)
{
    std::vector<std::vector<double>> runs;
    std::vector<double> run;
    auto inside = [&](const Sample& s) { return s.defined && s.value >= low && s.value <= high; };
    auto edge = [&](const Sample& in, const Sample& out) {
        const bool below = out.value < low;
        const double level = below ? low : high;
        const double fraction = (level - in.value) / (out.value - in.value);
        run.push_back(f.x(in.t + fraction * (out.t - in.t)));
        run.push_back(below ? yLow : yHigh);
    };
    auto flush = [&]() {
        if (run.size() >= 4)
            runs.push_back(run);
        run.clear();
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (inside(s)) {
            if (run.empty() && i > 0 && samples[i - 1].defined)
                edge(s, samples[i - 1]);
            run.push_back(f.x(s.t));
            run.push_back(s.y);
        } else if (!run.empty()) {
            if (s.defined)
                edge(samples[i - 1], s);
            flush();
        }
    }
    flush();
    return runs;
}

// --- Labels -------------------------------------------------------------------------

// "#rrggbb" of a mixture: the fraction given of the colour over, the rest of the colour
// under (both "#rrggbb").
std::string mixed(const char* under, const char* over, double fraction)
{
    unsigned a[3], c[3];
    sscanf(under, "#%2x%2x%2x", &a[0], &a[1], &a[2]);
    sscanf(over, "#%2x%2x%2x", &c[0], &c[1], &c[2]);
    char text[8];
    unsigned m[3];
    for (int i = 0; i < 3; ++i)
        m[i] = static_cast<unsigned>(lround(a[i] + fraction * (static_cast<double>(c[i]) - a[i])));
    snprintf(text, sizeof text, "#%02x%02x%02x", m[0], m[1], m[2]);
    return text;
}

// What lies under a label in a panel: the band of the instant at its middle (the darkest
// band whose level the Sun is below), lightened where the main panel is shaded beyond the
// 2.15 mark.
class Ground {
public:
    Ground(NightSky& sky, const Frame& f) : sky(sky), f(f)
    {
        markY = f.yMain(eventsAltitudeOfAirmass(markAirmass), markAirmass);
    }
    // The band's index in bands[] under a point of a panel.
    size_t bandAt(double x) const
    {
        const double t = f.t0 + (x - f.left) / (f.right - f.left) * (f.t1 - f.t0);
        const double sun = sky.sunAltitude(t);
        size_t band = 0;
        for (size_t i = 1; i < std::size(bands); ++i)
            if (sun < bands[i].sunBelow)
                band = i;
        return band;
    }
    // The colour a reader sees at a point of a panel.
    std::string colourAt(double x, double y) const
    {
        const char* colour = bands[bandAt(x)].colour;
        if (y > markY && y <= f.mainBottom)
            return mixed(colour, shadeColour, shadeOpacity);
        return colour;
    }
    // Whether a box stands on one colour: one band, shaded or not throughout.
    bool evenUnder(const Box& box) const
    {
        return bandAt(box.left) == bandAt(box.right) && (box.top > markY) == (box.bottom > markY);
    }
    // Light ink on nautical twilight and darker, dark ink on lighter bands.
    const char* inkAt(double x) const
    {
        return bands[bandAt(x)].sunBelow <= darkBandBelow ? lightInk : darkInk;
    }

private:
    NightSky& sky;
    const Frame& f;
    double markY;
};

// A place a label may take: its anchor on the baseline and how the text stands on it.
struct Spot {
    double x, y;
    Anchor anchor;
};

// placeLabel -- a label at the first of its spots that hides nothing (Placer::choose),
// its ink light or dark for the band under it, behind it a halo of the colour under it
// where it must cross a curve.
//
// Given:    label   the text item but for its place and ink (layer, text, size, weight,
//                   turn, classes); spots  in order of preference; within  the box the
//                   label must keep inside (its panel); haloAllowed  whether it may cross a
//                   curve behind a halo (a halo on one band's colour preferred).
// Returns:  the label's item as placed; null, with nothing drawn, where no spot is free.
Item* placeLabel(Builder& b, const Ground& ground, Item label, const std::vector<Spot>& spots,
                 const Box& within, bool haloAllowed)
{
    std::vector<Box> boxes;
    std::vector<Spot> kept;
    std::vector<bool> even;
    for (const Spot& spot : spots) {
        label.coords = {px(spot.x), px(spot.y)};
        label.anchor = spot.anchor;
        const Box box = textBox(label);
        if (box.left >= within.left && box.right <= within.right && box.top >= within.top &&
            box.bottom <= within.bottom) {
            boxes.push_back(box);
            kept.push_back(spot);
            even.push_back(ground.evenUnder(box));
        }
    }
    const Placer::Choice choice = b.placer.choose(boxes, haloAllowed, even);
    if (choice.index < 0)
        return nullptr;
    const Spot& spot = kept[static_cast<size_t>(choice.index)];
    const Box& box = boxes[static_cast<size_t>(choice.index)];
    const double middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
    label.coords = {px(spot.x), px(spot.y)};
    label.anchor = spot.anchor;
    label.fill = ground.inkAt(middleX);
    if (choice.halo) {
        const std::string colour = ground.colourAt(middleX, middleY);
        Item& halo = b.rect(layerLabels, box.left - 1, box.top - 1, box.right + 1, box.bottom + 1,
                            "", "halo");
        halo.fill = colour;
    }
    return &b.put(label);
}

// A label's item before it is placed.
Item labelItem(const std::string& text, double size, bool bold, bool upward,
               const std::string& classes)
{
    Item item;
    item.shape = Shape::text;
    item.layer = layerLabels;
    item.classes = classes;
    item.text = text;
    item.fontSize = size;
    item.bold = bold;
    item.upward = upward;
    return item;
}

// The main panel's box, less a pixel all round.
Box mainPanel(const Frame& f)
{
    return {f.left + 1, f.mainTop + 1, f.right - 1, f.mainBottom - 1};
}

// Whether the main panel is wide enough for its long labels (the events', the limits') to
// stand behind halos over the curves; in a narrower one a label that cannot stand clear
// is left out, since its halo would hide too much of the little there is.
bool roomForHalos(const Frame& f)
{
    return f.right - f.left >= 400;
}

// --- The parts of the picture ---------------------------------------------------------

void drawBands(Builder& b, NightSky& sky, const Frame& f)
{
    std::vector<std::pair<double, double>> panels = {{f.mainTop, f.mainBottom},
                                                     {f.skyTop, f.skyBottom}};
    if (f.withBand)
        panels.push_back({f.bandTop, f.bandBottom});
    for (const Band& band : bands) {
        std::vector<Interval> spans;
        if (isnan(band.sunBelow))
            spans.push_back({f.t0, f.t1});
        else
            spans = sky.sunBelow(band.sunBelow);
        for (const auto& panel : panels)
            for (const Interval& span : spans) {
                const double from = std::max(span.start, f.t0), to = std::min(span.end, f.t1);
                if (from < to)
                    b.rect(layerTwilight, f.x(from), panel.first, f.x(to), panel.second,
                           band.colour, std::string("band ") + band.name)
                        .value = band.name;
            }
    }
}

// An event's label, turned to run along its edge, beside it: on the side given, as high
// as it can stand, else lower, else on the other side; where none of these is free, its
// clock time alone, placed alike.
void eventLabel(Builder& b, const Ground& ground, const Frame& f, double t, const std::string& name)
{
    if (isnan(t) || t <= f.t0 || t >= f.t1)
        return;
    const bool onTheRight = name != "sunset" && name != "dawn";
    const std::string clock = localClock(f, t);
    const std::string minus18 =
        "\xE2\x88\x92"
        "18\xC2\xB0 ";  // "−18° "
    const std::string text = (name == "sunset" || name == "sunrise" ? name + " " : minus18) + clock;
    const double gap = 3;
    const double ascent = ascentEms * smallSize, descent = descentEms * smallSize;
    for (const std::string& words : {text, clock}) {
        const Item label = labelItem(words, smallSize, false, true, "event");
        const double length = textWidth(words, smallSize);
        std::vector<Spot> spots;
        for (bool right : {onTheRight, !onTheRight}) {
            // Turned text stands to the left of its baseline.
            const double x = right ? f.x(t) + gap + ascent : f.x(t) - gap - descent;
            for (double top = f.mainTop + 6; top + length <= f.mainBottom - 2; top += 6)
                spots.push_back({x, top, Anchor::end});
        }
        if (placeLabel(b, ground, label, spots, mainPanel(f), roomForHalos(f)))
            return;
    }
}

// Sunset, sunrise and the Sun at -18 degrees, in the chart's local time.
void drawEventLabels(Builder& b, const Ground& ground, const NIGHT& night, const Frame& f)
{
    eventLabel(b, ground, f, night.sunset, "sunset");
    eventLabel(b, ground, f, night.astronomicalDusk, "dusk");
    eventLabel(b, ground, f, night.astronomicalDawn, "dawn");
    eventLabel(b, ground, f, night.sunrise, "sunrise");
}

void drawLimits(Builder& b, const Frame& f)
{
    const double limitY = f.yMain(eventsAltitudeOfAirmass(limitAirmass), limitAirmass);
    const double markY = f.yMain(eventsAltitudeOfAirmass(markAirmass), markAirmass);
    Item& shade =
        b.rect(layerLimits, f.left, markY, f.right, f.mainBottom, shadeColour, "beyond-mark");
    shade.fillOpacity = shadeOpacity;
    shade.value = "2.15";
    Item& limit =
        b.line(layerLimits, {f.left, limitY, f.right, limitY}, limitColour, 1, "airmass-limit");
    limit.value = "2";
    b.curve(limit);
}

// The limits' labels, along their lines: at the right end, else the left, else between;
// left out where none of these is free (the legend names the limits too).
void drawLimitLabels(Builder& b, const Ground& ground, const Frame& f)
{
    const double limitY = f.yMain(eventsAltitudeOfAirmass(limitAirmass), limitAirmass);
    const double markY = f.yMain(eventsAltitudeOfAirmass(markAirmass), markAirmass);
    auto along = [&](std::vector<Spot>& spots, double y) {
        spots.push_back({f.right - 4, y, Anchor::end});
        spots.push_back({f.left + 4, y, Anchor::start});
        for (int k = 7; k >= 1; --k)
            spots.push_back({f.left + (f.right - f.left) * k / 8, y, Anchor::middle});
    };
    std::vector<Spot> above, below;
    along(above, limitY - 4.5);
    along(below, markY + smallSize + 2);
    along(below, markY + 2 * smallSize + 6);
    placeLabel(b, ground, labelItem("airmass 2", smallSize, false, false, "limit-label"), above,
               mainPanel(f), roomForHalos(f));
    placeLabel(b, ground,
               labelItem("airmass \xE2\x89\xA5 2.15", smallSize, false, false, "limit-label"),
               below, mainPanel(f), roomForHalos(f));
}

void drawMoon(Builder& b, NightSky& sky, const Frame& f, const std::vector<double>& times)
{
    std::vector<Sample> samples;
    for (double t : times) {
        COORD moon;
        sky.moonPlace(t, &moon);
        const double alt = radiansToDegrees(engineSite::coordAltAt(sky.site().engine, &moon));
        samples.push_back(
            {t, alt, f.yMain(alt, engineSite::coordAirmassAt(sky.site().engine, &moon)), true});
    }
    for (const std::vector<double>& run :
         clippedRuns(samples, f.lowestAltitude, highestAltitude, f.mainBottom, f.mainTop, f))
        b.curve(b.line(layerMoon, run, moonColour, moonWidth, "moon-altitude")).dash = moonDash;
}

// The instants the Moon crosses the altitude below which the prediction counts no
// moonlight (prediction.h: moonlightLevel): there the sky towards every target steps by
// the Moon's share. A dashed line across the sky panel at each.
std::vector<double> drawMoonCutoff(Builder& b, NightSky& sky, const Frame& f)
{
    CROSSING crossings[8];
    const CROSSING_CURVE altitude = [](double t, void* data) {
        return static_cast<NightSky*>(data)->moonAltitude(t);
    };
    const int found = crossingSearch(altitude, &sky, f.t0, f.t1, 600, moonlightCountsAbove,
                                     crossings, static_cast<int>(std::size(crossings)));
    std::vector<double> instants;
    for (int i = 0; i < std::min(found, static_cast<int>(std::size(crossings))); ++i) {
        const double t = crossings[i].time, x = f.x(t);
        Item& line = b.line(layerSky, {x, f.skyTop, x, f.skyBottom}, moonColour, 1, "moon-cutoff");
        line.dash = moonCutoffDash;
        line.value = std::to_string(static_cast<long long>(floor(t + 0.5)));
        b.marker(line);
        instants.push_back(t);
    }
    return instants;
}

// Whether a target's transit is drawn: within the chart and above the main panel's bottom.
bool transitShown(const TargetTrack& track, const Frame& f)
{
    const TARGET_EVENTS& e = track.events;
    return e.transit >= f.t0 && e.transit <= f.t1 && e.maxAltitude >= f.lowestAltitude;
}

// The part of a polyline (x increasing) from x0 to x1, its ends linearly interpolated;
// empty where it has less than a segment there.
std::vector<double> stretchOf(const std::vector<double>& run, double x0, double x1)
{
    std::vector<double> part;
    auto at = [&](size_t k, double x) {
        const double xa = run[k], ya = run[k + 1], xb = run[k + 2], yb = run[k + 3];
        part.push_back(x);
        part.push_back(xb == xa ? ya : ya + (x - xa) / (xb - xa) * (yb - ya));
    };
    for (size_t k = 0; k + 3 < run.size(); k += 2) {
        const double xa = run[k], xb = run[k + 2];
        if (xb < x0 || xa > x1)
            continue;
        if (part.empty())
            at(k, std::max(xa, x0));
        if (xb <= x1)
            part.insert(part.end(), {xb, run[k + 3]});
        else
            at(k, x1);
    }
    if (part.size() < 4)
        part.clear();
    return part;
}

// A target's curves and transit dot; with its observation (observed, may be null) the
// altitude curve drawn thicker from its start to its end.
void drawTarget(Builder& b, const TargetTrack& track, const Frame& f, size_t index,
                const std::string& token, const Observation* observed)
{
    const char* colour = targetColours[index];
    for (const std::vector<double>& run :
         clippedRuns(track.altitude, f.lowestAltitude, highestAltitude, f.mainBottom, f.mainTop, f))
        b.curve(b.line(layerTargets, run, colour, curveWidth, "curve " + token));
    if (observed != nullptr)
        for (const std::vector<double>& run : clippedRuns(
                 track.altitude, f.lowestAltitude, highestAltitude, f.mainBottom, f.mainTop, f)) {
            const std::vector<double> part =
                stretchOf(run, f.x(observed->start), f.x(observed->end));
            if (!part.empty())
                b.curve(b.line(layerTargets, part, colour, observedWidth, "observed " + token))
                    .value = std::to_string(static_cast<long long>(floor(observed->start + 0.5))) +
                             " " +
                             std::to_string(static_cast<long long>(floor(observed->end + 0.5)));
        }
    for (const std::vector<double>& run :
         clippedRuns(track.sky, skyBrightest, skyFaintest, f.skyTop, f.skyBottom, f))
        b.curve(b.line(layerSky, run, colour, skyCurveWidth, "sky-curve " + token));

    const TARGET_EVENTS& e = track.events;
    if (!transitShown(track, f))
        return;
    const double cx = f.x(e.transit), cy = f.yMain(e.maxAltitude, track.transitAirmass);
    Item& marker = b.circle(layerTargets, cx, cy, 4.5, colour, "transit " + token);
    marker.stroke = markerOutline;
    marker.strokeWidth = 1;
    marker.value = std::to_string(static_cast<long long>(floor(e.transit + 0.5)));
    b.marker(marker);
}

// The number at a target's transit dot: above it, else below, beside, at a corner, a
// little farther out; in the target's colour, behind a halo where it must cross a curve;
// left out where the dot is hemmed in (the legend names the colour).
void drawTransitLabel(Builder& b, const Ground& ground, const TargetTrack& track, const Frame& f,
                      size_t index, const std::string& token)
{
    if (!transitShown(track, f))
        return;
    const TARGET_EVENTS& e = track.events;
    const double cx = f.x(e.transit), cy = f.yMain(e.maxAltitude, track.transitAirmass);
    Item label =
        labelItem(std::to_string(index + 1), smallSize, true, false, "transit-label " + token);
    const std::vector<Spot> spots = {
        {cx, cy - 9, Anchor::middle},       {cx, cy + 16, Anchor::middle},
        {cx + 7, cy + 3.5, Anchor::start},  {cx - 7, cy + 3.5, Anchor::end},
        {cx + 6, cy - 7, Anchor::start},    {cx - 6, cy - 7, Anchor::end},
        {cx + 6, cy + 14, Anchor::start},   {cx - 6, cy + 14, Anchor::end},
        {cx, cy - 20, Anchor::middle},      {cx, cy + 27, Anchor::middle},
        {cx + 17, cy + 3.5, Anchor::start}, {cx - 17, cy + 3.5, Anchor::end},
    };
    // In the target's colour, not the band's ink.
    if (Item* placed = placeLabel(b, ground, label, spots, mainPanel(f), true))
        placed->fill = targetColours[index];
}

// The contrast of two colours ("#rrggbb"): the ratio of their relative luminances, each
// plus 0.05, the lighter over the darker (WCAG 2.1, the sRGB components made linear).
double contrast(const char* a, const char* c)
{
    auto luminance = [](const char* colour) {
        unsigned rgb[3];
        sscanf(colour, "#%2x%2x%2x", &rgb[0], &rgb[1], &rgb[2]);
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        double y = 0;
        for (int i = 0; i < 3; ++i) {
            const double v = rgb[i] / 255.0;
            y += weights[i] * (v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4));
        }
        return y + 0.05;
    };
    const double la = luminance(a), lc = luminance(c);
    return la > lc ? la / lc : lc / la;
}

// An observation of the schedule as drawn: its index in the request's schedule, its
// number (from 1), its class name and whether it has a curve (its target's index).
struct Scheduled {
    size_t observation;
    size_t number;
    std::string token;
    bool charted;
};

// The schedule's band between the panels: a box from each observation's start to its
// end (clipped to the chart), in its curve's colour or grey, over the twilight bands, so
// that the slews and idle stretches between the boxes show as gaps; in each box its
// name where it fits, else its number where that fits (the legend keys the numbers).
void drawScheduleBand(Builder& b, const Request& request, const std::vector<Scheduled>& drawn,
                      const Frame& f)
{
    const double ascent = ascentEms * smallSize, descent = descentEms * smallSize;
    const double middle = (f.bandTop + f.bandBottom) / 2;
    const double baseline = middle + (ascent - descent) / 2;
    // In time order.
    std::vector<const Scheduled*> byTime(drawn.size());
    for (const Scheduled& s : drawn)
        byTime[s.observation] = &s;
    for (const Scheduled* scheduled : byTime) {
        const Scheduled& s = *scheduled;
        const Observation& o = request.schedule[s.observation];
        const double from = std::max(o.start, f.t0), to = std::min(o.end, f.t1);
        if (!(from < to))
            continue;
        const double x0 = f.x(from), x1 = f.x(to);
        const char* fill = s.charted ? targetColours[s.number - 1] : unchartedColour;
        Item& box = b.rect(layerSchedule, x0, f.bandTop + 2, x1, f.bandBottom - 2, fill,
                           "schedule-box " + s.token);
        box.stroke = markerOutline;
        box.strokeWidth = 1;
        box.value = std::to_string(static_cast<long long>(floor(o.start + 0.5))) + " " +
                    std::to_string(static_cast<long long>(floor(o.end + 0.5)));
        const char* textInk =
            contrast(fill, darkInk) >= contrast(fill, lightInk) ? darkInk : lightInk;
        const double room = x1 - x0 - 4;
        for (const std::string& words : {o.name, std::to_string(s.number)}) {
            if (textWidth(words, smallSize) > room)
                continue;
            Item label = labelItem(words, smallSize, false, false, "schedule-label " + s.token);
            label.layer = layerSchedule;
            label.coords = {px((x0 + x1) / 2), px(baseline)};
            label.anchor = Anchor::middle;
            label.fill = textInk;
            if (!b.placer.meetsObstacle(textBox(label)))
                b.put(label);
            break;
        }
    }
    Item& frame =
        b.rect(layerAxes, f.left, f.bandTop, f.right, f.bandBottom, "", "frame schedule-frame");
    frame.stroke = ink;
    frame.strokeWidth = 1;
    // The band's name in the margin to its left, where it fits.
    Item name = labelItem("schedule", smallSize, false, false, "axis-title");
    name.layer = layerAxes;
    name.coords = {px(f.left - 4), px(baseline)};
    name.anchor = Anchor::end;
    name.fill = ink;
    if (textBox(name).left >= 2 && !b.placer.meetsObstacle(textBox(name)))
        b.put(name);
}

void drawSkyReference(Builder& b, const Frame& f)
{
    const double y = f.ySky(f.darkSky);
    b.curve(b.line(layerSky, {f.left, y, f.right, y}, limitColour, 1, "dark-sky")).dash =
        darkSkyDash;
}

// A tick on a vertical axis with its label; outward from the panel.
void yTick(Builder& b, const Frame& f, bool onTheRight, double y, const std::string& label,
           const std::string& kind, const std::string& value)
{
    const double x = onTheRight ? f.right : f.left;
    const double out = onTheRight ? tickLength : -tickLength;
    b.marker(b.line(layerAxes, {x, y, x + out, y}, ink, 1, "tick " + kind)).value = value;
    if (label.empty())
        return;
    // Left out where it would meet a label already drawn (the sky's 14 under the main
    // panel's lowest label, altitudes 90 and 60 on a short airmass axis).
    Item item = labelItem(label, labelSize, false, false, "label " + kind);
    item.layer = layerAxes;
    item.coords = {px(x + out * 1.6), px(y + 4)};
    item.anchor = onTheRight ? Anchor::start : Anchor::end;
    item.fill = ink;
    if (!b.placer.meetsObstacle(textBox(item)))
        b.put(item);
}

void axisTitle(Builder& b, double x, double top, double bottom, const std::string& text)
{
    Item& item =
        b.text(layerAxes, x, (top + bottom) / 2, fitText(text, labelSize, false, bottom - top),
               labelSize, Anchor::middle, ink, "axis-title");
    item.upward = true;
}

void drawTimeAxes(Builder& b, const Frame& f)
{
    const double pixelsPerHour =
        (f.right - f.left) / ((f.t1 - f.t0) / static_cast<double>(secondsPerHour));
    const int steps[] = {1, 2, 3, 4, 6, 12};
    int labelEvery = 24;
    for (int step : steps)
        if (step * pixelsPerHour >= 40) {
            labelEvery = step;
            break;
        }
    // UT is ticked at its whole hours; local time at the same instants, or at its own
    // whole hours (which a change of offset or an offset of part of an hour moves off
    // UT's). A local label stands at each local tick of an hour whose UT is labelled.
    const long long firstHour =
        floorDiv(static_cast<long long>(ceil(f.t0)) + secondsPerHour - 1, secondsPerHour);
    const std::vector<long long> localTicks =
        f.civil.wholeLocalHours ? wholeLocalHours(f.civil, f.t0, f.t1) : std::vector<long long>();
    size_t nextLocal = 0;
    for (long long hour = firstHour - 1; static_cast<double>(hour * secondsPerHour) <= f.t1;
         ++hour) {
        const long long from = hour * secondsPerHour;
        std::vector<long long> local;  // the local ticks from this UT hour to the next
        if (f.civil.wholeLocalHours)
            while (nextLocal < localTicks.size() && localTicks[nextLocal] < from + secondsPerHour)
                local.push_back(localTicks[nextLocal++]);
        else if (hour >= firstHour)
            local.push_back(from);
        const bool utTick = hour >= firstHour;
        const double x = f.x(static_cast<double>(from));
        if (utTick)
            b.marker(b.line(layerAxes, {x, f.skyBottom, x, f.skyBottom + tickLength}, ink, 1,
                            "tick ut"))
                .value = std::to_string(from);
        for (long long t : local) {
            const double xLocal = f.x(static_cast<double>(t));
            b.marker(b.line(layerAxes, {xLocal, f.mainTop, xLocal, f.mainTop - tickLength}, ink, 1,
                            "tick local"))
                .value = std::to_string(t);
        }
        if (timeUnits::floorMod(hour, labelEvery) != 0)
            continue;
        if (utTick)
            b.text(layerAxes, x, f.skyBottom + tickLength + labelSize + 2,
                   clockText(static_cast<double>(from), 0), labelSize, Anchor::middle, ink,
                   "label ut");
        for (long long t : local)
            b.text(layerAxes, f.x(static_cast<double>(t)), f.mainTop - tickLength - 4,
                   localClock(f, static_cast<double>(t)), labelSize, Anchor::middle, ink,
                   "label local");
    }
    const double middle = (f.left + f.right) / 2;
    b.text(layerAxes, middle, f.skyBottom + tickLength + 2 * labelSize + 8, "universal time (UT)",
           labelSize, Anchor::middle, ink, "axis-title");
    // The local time's name, and each change of it within the chart: "local time (CEST,
    // CET from 01:00 UT)".
    std::string title = "local time (" + f.civil.at(f.t0).name;
    for (const CivilPeriod& period : f.civil.periods)
        if (period.from > f.t0 && period.from <= f.t1)
            title += ", " + period.name + " from " + clockText(period.from, 0) + " UT";
    title += ")";
    if (f.civil.wholeLocalHours)
        title = fitText(title, labelSize, false, f.right - f.left);
    b.text(layerAxes, middle, f.mainTop - tickLength - labelSize - 8, title, labelSize,
           Anchor::middle, ink, "axis-title");
}

void drawMainAxes(Builder& b, const Frame& f)
{
    if (f.yAxis == YAxis::altitude) {
        for (int alt = 0; alt <= 90; alt += 10)
            yTick(b, f, false, f.yOfAltitude(alt), alt % 30 == 0 ? std::to_string(alt) : "",
                  "altitude", std::to_string(alt));
        for (size_t i = 0; i < std::size(airmassTicks); ++i)
            yTick(b, f, true, f.yOfAltitude(eventsAltitudeOfAirmass(airmassTicks[i])),
                  airmassTickLabels[i], "airmass", fixed(airmassTicks[i], 2));
        axisTitle(b, f.left - 34, f.mainTop, f.mainBottom, "altitude (degrees)");
        axisTitle(b, f.right + 44, f.mainTop, f.mainBottom, "airmass");
    } else {
        for (int tenths = 10; tenths <= 30; tenths += 2) {
            const double airmass = tenths / 10.0;
            yTick(b, f, false, f.yOfAirmass(airmass), tenths % 5 == 0 ? fixed(airmass, 1) : "",
                  "airmass", fixed(airmass, 2));
        }
        for (double alt : altitudeTicksOnAirmass)
            yTick(b, f, true, f.yOfAirmass(airmassOfAltitude(alt)), fixed(alt, 0), "altitude",
                  fixed(alt, 0));
        axisTitle(b, f.left - 34, f.mainTop, f.mainBottom, "airmass");
        axisTitle(b, f.right + 44, f.mainTop, f.mainBottom, "altitude (degrees)");
    }
    for (int magnitude = 14; magnitude <= 22; ++magnitude)
        yTick(b, f, false, f.ySky(magnitude), magnitude % 2 == 0 ? std::to_string(magnitude) : "",
              "sky", std::to_string(magnitude));
    axisTitle(b, f.left - 34, f.skyTop, f.skyBottom, "sky (V mag/arcsec\xC2\xB2)");

    for (const auto& panel :
         {std::pair{f.mainTop, f.mainBottom}, std::pair{f.skyTop, f.skyBottom}}) {
        Item& frame = b.rect(layerAxes, f.left, panel.first, f.right, panel.second, "", "frame");
        frame.stroke = ink;
        frame.strokeWidth = 1;
    }
}

// The sky panel's key, in the margin to its right: each target's number with a swatch of
// its colour, stacked in the order its sky curve lies at the end of the darkest part of
// the night (astronomical dawn; the middle of the night where the Sun stays above -18
// degrees, or of the chart where it does not set), the brighter sky on top, each as near
// its curve's height as the others leave room for, in two columns where one would not
// hold them. A target without a sky curve has no entry.
void drawSkyKey(Builder& b, const std::vector<TargetTrack>& tracks,
                const std::vector<std::string>& tokens, const NIGHT& night, const Frame& f)
{
    double when = (f.t0 + f.t1) / 2;
    if (!isnan(night.astronomicalDawn) && night.astronomicalDawn > f.t0 &&
        night.astronomicalDawn < f.t1)
        when = night.astronomicalDawn;
    else if (!isnan(night.sunset) && !isnan(night.sunrise))
        when = (night.sunset + night.sunrise) / 2;
    struct Entry {
        size_t target;
        double y;  // the middle of its text, pixels
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Sample* nearest = nullptr;
        for (const Sample& s : tracks[i].sky)
            if (s.defined && s.value >= skyBrightest && s.value <= skyFaintest &&
                (nearest == nullptr || fabs(s.t - when) < fabs(nearest->t - when)))
                nearest = &s;
        if (nearest != nullptr)
            entries.push_back({i, nearest->y});
    }
    if (entries.empty())
        return;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& c) { return a.y < c.y; });

    const double ascent = ascentEms * smallSize, descent = descentEms * smallSize;
    const double pitch = ascent + descent + 2 * Placer::gap;  // from one entry to the next
    const double top = f.skyTop - 4, bottom = f.skyBottom + 6;
    const size_t columns = static_cast<double>(entries.size()) * pitch <= bottom - top ? 1 : 2;
    const double columnWidth = 23, keyLeft = f.right + 3;
    // Each column's entries as near their curves as the pitch allows, inside the key.
    for (size_t column = 0; column < columns; ++column) {
        std::vector<Entry*> mine;
        for (size_t k = column; k < entries.size(); k += columns)
            mine.push_back(&entries[k]);
        const double low = top + pitch / 2, high = bottom - pitch / 2;
        for (size_t k = 0; k < mine.size(); ++k)
            mine[k]->y = std::max(k == 0 ? low : mine[k - 1]->y + pitch, mine[k]->y);
        for (size_t k = mine.size(); k-- > 0;)
            mine[k]->y = std::min(k + 1 == mine.size() ? high : mine[k + 1]->y - pitch, mine[k]->y);
    }
    double keyTop = bottom, keyBottom = top;
    for (const Entry& e : entries) {
        keyTop = std::min(keyTop, e.y - pitch / 2);
        keyBottom = std::max(keyBottom, e.y + pitch / 2);
    }
    b.rect(layerLegend, keyLeft, keyTop - 1, keyLeft + 2 + columnWidth * columns, keyBottom + 1,
           legendColour, "sky-key-box");
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& e = entries[k];
        const double x = keyLeft + 3 + columnWidth * static_cast<double>(k % columns);
        const double baseline = e.y + (ascent - descent) / 2;
        Item label = labelItem(std::to_string(e.target + 1), smallSize, true, false,
                               "sky-key " + tokens[e.target]);
        label.layer = layerLegend;
        label.coords = {px(x + 8), px(baseline)};
        label.fill = lightInk;
        if (b.placer.meetsObstacle(textBox(label)))
            continue;
        b.line(layerLegend, {x, e.y, x + 6, e.y}, targetColours[e.target], skyCurveWidth + 1,
               "swatch sky-key-swatch " + tokens[e.target]);
        b.put(label);
    }
}

// The title and the subtitle naming the targets; the whole title for the document.
void drawTitle(Builder& b, const Request& request, const NIGHT& night, Drawing& d)
{
    char date[16];
    snprintf(date, sizeof date, "%04d-%02d-%02d", night.year, night.month, night.day);
    const std::string degree = "\xC2\xB0";
    // The site's place as the engine holds it, latitude north or south, longitude west or
    // east.
    RADIANS west, latitude;
    siteEngineLongLat(&request.site, &west, &latitude);
    const double latDegrees = radiansToDegrees(latitude), westDegrees = radiansToDegrees(west);
    const std::string siteName =
        request.siteChosen && request.site.name[0] != '\0'
            ? cleanText(request.site.name, strlen(request.site.name)) + ", "
            : std::string();
    const std::string title = std::string("Night of ") + date + " at " + siteName +
                              fixed(fabs(latDegrees), 4) + degree +
                              (latDegrees < 0 ? " S, " : " N, ") + fixed(fabs(westDegrees), 4) +
                              degree + (westDegrees < 0 ? " E" : " W");
    std::string names;
    for (const Target& t : request.targets) {
        if (!names.empty())
            names += ", ";
        names += t.name;
    }
    if (request.withSchedule) {
        // The observations, their time to the minute and their names in time order.
        const size_t count = request.schedule.size();
        double seconds = 0;
        names.clear();
        for (const Observation& o : request.schedule) {
            seconds += o.end - o.start;
            names += (names.empty() ? ": " : ", ") + o.name;
        }
        const long long minutes = llround(seconds / static_cast<double>(secondsPerMinute));
        names = count == 0
                    ? "no observations scheduled"
                    : std::to_string(count) + (count == 1 ? " observation, " : " observations, ") +
                          std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) +
                          " min" + names;
    }
    const double room = request.width - 24;
    b.text(layerLegend, request.width / 2.0, 22, fitText(title, titleSize, true, room), titleSize,
           Anchor::middle, ink, "title")
        .bold = true;
    b.text(layerLegend, request.width / 2.0, 40, fitText(names, subtitleSize, false, room),
           subtitleSize, Anchor::middle, ink, "subtitle");
    d.title = title + ": " + names;
}

// The legend: the targets with their least Moon separation, the Moon, the limits and,
// when there is room, the bands.
// The words of the observations without curves in lines of a width, as the legend gives
// them: "also scheduled:" and the first n entries, a comma after each but the last, then
// the tail (may be empty); a word wider than a line is cut to fit.
std::vector<std::string> packAlso(const std::vector<std::string>& entries, size_t n,
                                  const std::string& tail, double width)
{
    std::vector<std::string> out;
    std::string line = "also scheduled:";
    auto add = [&](const std::string& word) {
        if (textWidth(line + " " + word, smallSize) <= width) {
            line += " " + word;
            return;
        }
        out.push_back(line);
        line = fitText(word, smallSize, false, width);
    };
    for (size_t k = 0; k < n; ++k)
        add(entries[k] + (k + 1 < n || !tail.empty() ? "," : ""));
    if (!tail.empty())
        add(tail);
    out.push_back(line);
    return out;
}

// alsoLines -- the legend's lines of the observations without curves ("also scheduled:
// 11 M31, 12 M33"), in lines of a width, at most lines of them (0 or more). Where they
// would not all fit, as many as fit with how many are left out ("+5 more").
std::vector<std::string> alsoLines(const std::vector<std::string>& entries, double width,
                                   size_t lines)
{
    if (entries.empty() || lines == 0)
        return {};
    std::vector<std::string> all = packAlso(entries, entries.size(), "", width);
    if (all.size() <= lines)
        return all;
    // The most entries that fit in the lines, each with its comma, then fewer until the
    // tail fits too.
    size_t n = 0;
    std::string line = "also scheduled:";
    for (size_t used = 1; n < entries.size(); ++n) {
        const std::string word = entries[n] + ",";
        if (textWidth(line + " " + word, smallSize) <= width) {
            line += " " + word;
            continue;
        }
        if (used == lines)
            break;
        ++used;
        line = fitText(word, smallSize, false, width);
    }
    std::vector<std::string> some;
    for (;; --n) {
        some = packAlso(entries, n, "+" + std::to_string(entries.size() - n) + " more", width);
        if (some.size() <= lines || n == 0)
            break;
    }
    if (some.size() > lines)
        some.resize(lines);
    return some;
}

void drawLegend(Builder& b, const Request& request, const std::vector<TargetTrack>& tracks,
                const NIGHT& night, const Frame& f, bool moonCutoff,
                const std::vector<std::string>& alsoScheduled)
{
    const size_t targets = request.targets.size();
    size_t fixedLines = 1 + targets + 4 + (moonCutoff ? 2 : 0);
    const size_t bandLines = 1 + std::size(bands);
    // With a schedule the legend may reach down beside the time axis's labels.
    const double room = (request.withSchedule ? request.height - 8.0
                                              : std::min(f.skyBottom, request.height - 8.0)) -
                        f.mainTop - 10;
    std::vector<std::string> also;
    if (request.withSchedule) {
        ++fixedLines;  // the thick curve
        const double lineRoom = floor(room / 13);
        also = alsoLines(alsoScheduled, f.legendRight - 6 - (f.legendLeft + 10),
                         lineRoom > static_cast<double>(fixedLines)
                             ? static_cast<size_t>(lineRoom) - fixedLines
                             : 0);
        fixedLines += also.size();
    }
    bool showBands = room / static_cast<double>(fixedLines + bandLines) >= 13;
    const size_t lines = fixedLines + (showBands ? bandLines : 0);
    const double step = std::min(18.0, room / static_cast<double>(lines));

    const double left = f.legendLeft, right = f.legendRight;
    Item& box = b.rect(layerLegend, left, f.mainTop, right, f.mainTop + 10 + step * lines,
                       legendColour, "legend-box");
    box.stroke = ink;
    box.strokeWidth = 1;

    const double swatchLeft = left + 10, swatchRight = left + 32, textLeft = left + 38;
    double y = f.mainTop + 5 + step * 0.75;
    auto swatchLine = [&](const char* colour, double width, const std::vector<int>& dash,
                          const std::string& classes) {
        b.line(layerLegend, {swatchLeft, y - 4, swatchRight, y - 4}, colour, width, classes).dash =
            dash;
    };
    auto entry = [&](const std::string& text, const std::string& classes) {
        b.text(layerLegend, textLeft, y, fitText(text, labelSize, false, right - 6 - textLeft),
               labelSize, Anchor::start, lightInk, classes);
    };

    b.text(layerLegend, swatchLeft, y, "targets", labelSize, Anchor::start, lightInk,
           "legend-heading")
        .bold = true;
    b.text(layerLegend, right - 8, y, "least Moon sep.", smallSize, Anchor::end, lightInk,
           "legend-heading");
    for (size_t i = 0; i < targets; ++i) {
        y += step;
        swatchLine(targetColours[i], curveWidth + 0.8, {}, "swatch");
        const std::string separation = isnan(tracks[i].leastMoonSeparation)
                                           ? "\xE2\x80\x93"
                                           : fixed(tracks[i].leastMoonSeparation, 0) + "\xC2\xB0";
        const double separationWidth = 36;
        const std::string label = std::to_string(i + 1) + " " + request.targets[i].name;
        b.text(layerLegend, textLeft, y,
               fitText(label, labelSize, false, right - 8 - separationWidth - textLeft), labelSize,
               Anchor::start, lightInk, "legend-target");
        b.text(layerLegend, right - 8, y, separation, labelSize, Anchor::end, lightInk,
               "legend-separation");
    }
    if (request.withSchedule) {
        for (const std::string& line : also) {
            y += step;
            b.text(layerLegend, swatchLeft, y, line, smallSize, Anchor::start, lightInk,
                   "legend-schedule");
        }
        y += step;
        swatchLine(lightInk, observedWidth, {}, "swatch");
        entry("while observed", "legend-observed");
    }
    y += step;
    swatchLine(moonColour, moonWidth, moonDash, "swatch");
    entry("Moon, " + fixed(night.moonIllumination * 100, 0) + "% illuminated", "legend-moon");
    y += step;
    swatchLine(limitColour, 1, {}, "swatch");
    entry("airmass 2", "legend-limit");
    y += step;
    Item& shade = b.rect(layerLegend, swatchLeft, y - 9, swatchRight, y + 1, shadeColour, "swatch");
    shade.fillOpacity = shadeOpacity;
    entry("airmass \xE2\x89\xA5 2.15", "legend-limit");
    y += step;
    swatchLine(limitColour, 1, darkSkyDash, "swatch");
    entry("dark sky, " + fixed(f.darkSky, 1) + " mag", "legend-limit");
    if (moonCutoff) {
        // The sky panel's dashed lines where the Moon crosses the moonlight's cut-off.
        y += step;
        const double middle = (swatchLeft + swatchRight) / 2;
        b.line(layerLegend, {middle, y - 9, middle, y + 1 + step}, moonColour, 1, "swatch").dash =
            moonCutoffDash;
        // In full where it fits, else in short and smaller.
        const double textRoom = right - 6 - textLeft;
        const std::string minus6 =
            "\xE2\x88\x92"
            "6\xC2\xB0";
        std::string lines[2] = {"moonlight counted while", "the Moon is above " + minus6};
        double size = labelSize;
        if (textWidth(lines[0], size) > textRoom || textWidth(lines[1], size) > textRoom) {
            lines[0] = "moonlight counted";
            lines[1] = "if Moon above " + minus6;
            size = smallSize;
        }
        for (int k = 0; k < 2; ++k) {
            if (k > 0)
                y += step;
            b.text(layerLegend, textLeft, y, fitText(lines[k], size, false, textRoom), size,
                   Anchor::start, lightInk, "legend-moon-cutoff");
        }
    }
    if (!showBands)
        return;
    y += step;
    b.text(layerLegend, swatchLeft, y, "twilight", labelSize, Anchor::start, lightInk,
           "legend-heading")
        .bold = true;
    for (auto it = std::rbegin(bands); it != std::rend(bands); ++it) {
        y += step;
        Item& swatch =
            b.rect(layerLegend, swatchLeft, y - 9, swatchRight, y + 1, it->colour, "swatch");
        swatch.stroke = "#888888";
        swatch.strokeWidth = 1;
        entry(it->name, "legend-band");
    }
}

// The instants drawn: every sampleStep, on the marks of the window's start, from a little
// before sunset to a little after sunrise, or the whole window when the Sun does not set
// or rise.
Samples sampleNight(NightSky& sky, const NIGHT& night)
{
    const double start = static_cast<double>(sky.start());
    const int lastMark =
        static_cast<int>(static_cast<double>(timeUnits::secondsPerDay) / sampleStep);
    int first = 0, last = lastMark;
    if (!isnan(night.sunset))
        first = std::max(
            0, static_cast<int>(floor((night.sunset - marginSeconds - start) / sampleStep)));
    if (!isnan(night.sunrise))
        last = std::min(
            lastMark, static_cast<int>(ceil((night.sunrise + marginSeconds - start) / sampleStep)));
    if (last - first < 12) {
        first = 0;
        last = lastMark;
    }
    Samples samples;
    for (int k = first; k <= last; ++k) {
        const double t = start + k * sampleStep;
        samples.times.push_back(t);
        samples.sunAltitudes.push_back(sky.sunAltitude(t));
    }
    return samples;
}

// Class names of the targets (or the observations, in the order of their numbers), one
// each even when two names read alike.
std::vector<std::string> targetTokens(const std::vector<std::string>& names)
{
    std::vector<std::string> tokens;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string base = classToken(names[i], std::to_string(i + 1));
        std::string token = base;
        for (int n = 2; std::find(tokens.begin(), tokens.end(), token) != tokens.end(); ++n)
            token = base + "-" + std::to_string(n);
        tokens.push_back(token);
    }
    return tokens;
}

// The observations of a schedule as the chart numbers them: first the maxTargets of most
// weight (equal weights by name in byte order, then by start), in time order, which have
// curves; then the others, in time order.
std::vector<Scheduled> numberSchedule(const std::vector<Observation>& schedule)
{
    std::vector<size_t> byWeight(schedule.size());
    for (size_t k = 0; k < byWeight.size(); ++k)
        byWeight[k] = k;
    std::stable_sort(byWeight.begin(), byWeight.end(), [&](size_t a, size_t c) {
        const Observation &oa = schedule[a], &oc = schedule[c];
        if (oa.weight != oc.weight)
            return oa.weight > oc.weight;
        const int names = strcmp(oa.name.c_str(), oc.name.c_str());
        return names != 0 ? names < 0 : oa.start < oc.start;
    });
    std::vector<bool> charted(schedule.size(), false);
    for (size_t k = 0; k < std::min(maxTargets, byWeight.size()); ++k)
        charted[byWeight[k]] = true;
    std::vector<Scheduled> drawn;
    for (bool first : {true, false})
        for (size_t k = 0; k < schedule.size(); ++k)
            if (charted[k] == first)
                drawn.push_back({k, drawn.size() + 1, "", first});
    std::vector<std::string> names;
    for (const Scheduled& s : drawn)
        names.push_back(schedule[s.observation].name);
    const std::vector<std::string> tokens = targetTokens(names);
    for (size_t k = 0; k < drawn.size(); ++k)
        drawn[k].token = tokens[k];
    return drawn;
}

}  // namespace

void drawNight(const Request& given, Drawing* pDrawing)
{
    // With a schedule, the targets are the observations with curves.
    std::vector<Scheduled> drawn;
    Request withCurves;
    if (given.withSchedule) {
        drawn = numberSchedule(given.schedule);
        withCurves = given;
        withCurves.targets.clear();
        for (const Scheduled& s : drawn)
            if (s.charted) {
                const Observation& o = given.schedule[s.observation];
                withCurves.targets.push_back({o.name, o.ra, o.dec});
            }
    }
    const Request& request = given.withSchedule ? withCurves : given;
    PlanSite site;
    if (!planSiteOf(&request.site, &site))
        site = fixedPlanSite();  // the caller checks the site: not reached
    NightSky sky(site, SiteWindow{request.windowStart, request.utcOffset});
    NIGHT night;
    sky.summary(&night);
    const Samples samples = sampleNight(sky, night);
    const Frame f = makeFrame(request, samples.times.front(), samples.times.back());

    std::vector<TargetTrack> tracks(request.targets.size());
    for (size_t i = 0; i < request.targets.size(); ++i)
        trackTarget(request.targets[i], request.site, sky, night, f, samples, &tracks[i]);

    Drawing& d = *pDrawing;
    d.width = request.width;
    d.height = request.height;
    d.withSchedule = request.withSchedule;
    // First all that labels keep clear of, then the labels, the most hemmed in first.
    Builder b;
    b.rect(layerBackground, 0, 0, request.width, request.height, background, "background");
    drawBands(b, sky, f);
    drawLimits(b, f);
    drawMoon(b, sky, f, samples.times);
    std::vector<std::string> names;
    for (const Target& t : request.targets)
        names.push_back(t.name);
    const std::vector<std::string> tokens = targetTokens(names);
    for (size_t i = 0; i < tracks.size(); ++i)
        drawTarget(b, tracks[i], f, i, tokens[i],
                   request.withSchedule ? &request.schedule[drawn[i].observation] : nullptr);
    drawSkyReference(b, f);
    if (request.withSchedule)
        drawScheduleBand(b, request, drawn, f);
    const bool moonCutoff = !drawMoonCutoff(b, sky, f).empty();
    drawTimeAxes(b, f);
    drawMainAxes(b, f);
    drawTitle(b, request, night, d);
    std::vector<std::string> alsoScheduled;  // the observations without curves
    for (const Scheduled& s : drawn)
        if (!s.charted)
            alsoScheduled.push_back(std::to_string(s.number) + " " +
                                    request.schedule[s.observation].name);
    drawLegend(b, request, tracks, night, f, moonCutoff, alsoScheduled);
    const Ground ground(sky, f);
    for (size_t i = 0; i < tracks.size(); ++i)
        drawTransitLabel(b, ground, tracks[i], f, i, tokens[i]);
    drawEventLabels(b, ground, night, f);
    drawLimitLabels(b, ground, f);
    drawSkyKey(b, tracks, tokens, night, f);
    b.handOver(&d.items);
}

}  // namespace chart
