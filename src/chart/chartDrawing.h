// chartDrawing.h -- the visibility chart of a night as a drawing list: every shape of
// the picture in chart pixels, with the layer it belongs to, computed once.
//
// The chart shows, from a little before sunset to a little after sunrise, each
// target's altitude (or airmass) over the twilight and night bands, the Moon's
// altitude, the airmass limits, and in a lower panel the sky brightness towards each
// target with twilight and moonlight (the table's sky_total), the instants the Moon
// crosses -6 degrees (where its light stops counting) and a key of the targets beside
// it. Two back-ends draw the list: the SVG writer (chartSvg.h) and the Tk canvas script
// of the chart commands, so that both pictures have one geometry.
//
// With a schedule (tolvar::schedule's observations), a band between the two panels holds
// each observation as a box from its start to its end, and the curves are those of the
// observations of most weight, each drawn thicker while it is observed.
//
// The labels among the curves (the transits' numbers, the events', the limits') are
// placed last, each where it hides no other text, mark or curve (chartLayout.h); a new
// part of the picture drawn before them is kept clear of as its shapes are told to the
// placer (Builder::marker, Builder::curve; every text is an obstacle).
//
// The numbers are the table's: each target's samples are steps of the prediction
// (computeStep) for a clock reading at the night's window start, one every five minutes,
// and the twilight bands are the night's own crossings (NightSky).
//
// Internal to the library; not installed. State: none.
#ifndef TOLVAR_CHARTDRAWING_H
#define TOLVAR_CHARTDRAWING_H

#include <string>
#include <vector>

#include "night.h"
#include "radians.h"
#include "site.h"

namespace chart {

// The layers, in drawing order; their names are the SVG group ids and Tk canvas tags.
enum Layer {
    layerBackground,
    layerTwilight,
    layerLimits,
    layerMoon,
    layerTargets,
    layerSky,
    layerSchedule,  // the schedule's band: its boxes and their names (only with a schedule)
    layerLabels,    // the labels among the curves, each behind its halo if it has one
    layerAxes,
    layerLegend,
    layerCount
};
extern const char* const layerNames[layerCount];

enum class Shape {
    rect,    // coords x0 y0 x1 y1
    line,    // coords x y x y ... (two points or more, open)
    circle,  // coords cx cy r
    text,    // coords x y: the start, middle or end of the baseline
};

enum class Anchor { start, middle, end };

// One shape. Coordinates are chart pixels from the top left corner, rounded to
// hundredths so that every back-end receives the same numbers.
struct Item {
    Shape shape = Shape::rect;
    Layer layer = layerBackground;
    std::string classes;  // class names separated by blanks; may be empty
    std::vector<double> coords;
    std::string fill;        // "#rrggbb", or empty for none
    std::string stroke;      // "#rrggbb", or empty for none
    double strokeWidth = 0;  // pixels
    std::vector<int> dash;   // dash and gap lengths, pixels; empty: solid
    double fillOpacity = 1;  // 0 to 1
    std::string text;        // valid UTF-8 with no character XML forbids
    Anchor anchor = Anchor::start;
    double fontSize = 0;  // pixels
    bool bold = false;
    bool upward = false;  // text turned a quarter anticlockwise, read upwards
    std::string value;    // what a tick or band stands for, for scripts reading
                          // the chart (seconds, degrees, airmass, magnitudes, or
                          // a band's name); may be empty
};

struct Drawing {
    int width = 0;
    int height = 0;
    std::string title;  // the chart's title line and the targets
    std::vector<Item> items;
    bool withSchedule = false;  // whether the chart has a schedule (and its layer)
};

// A target to draw: its name (valid UTF-8, cleanText) and place of date, radians.
struct Target {
    std::string name;
    RADIANS ra;
    RADIANS dec;
};

// One observation of a night's schedule (schedule.h): its block's name (valid UTF-8,
// cleanText), when it is observed, seconds since 1970 UTC, start < end, its weight
// (priority x hours observed, more than 0) and its block's place of date, radians.
struct Observation {
    std::string name;
    double start = 0;
    double end = 0;
    double weight = 0;
    RADIANS ra = 0;
    RADIANS dec = 0;
};

enum class YAxis { altitude, airmass };

// The default site of site.h (siteInit), for a Request's initial value.
inline TOLVAR_SITE defaultSite()
{
    TOLVAR_SITE site;
    siteInit(&site);
    return site;
}

inline constexpr size_t maxTargets = 10;
inline constexpr size_t maxObservations = 100000;
inline constexpr int defaultWidth = 960;
inline constexpr int defaultHeight = 640;
inline constexpr int minWidth = 480;
inline constexpr int maxWidth = 4000;
inline constexpr int minHeight = 360;
inline constexpr int maxHeight = 3000;

struct Request {
    long long windowStart = 0;  // the night's window (NightSky): its local noon
    // The site (valid, as siteValidate holds it) and the offset of its civil time that
    // night, seconds east of UTC (siteWindowOfDate); by default the fixed site and its
    // UTC - 7.
    TOLVAR_SITE site = defaultSite();
    int utcOffset = NIGHT_LOCAL_UTC_OFFSET * 3600;
    // Whether the caller chose the site (tolvar::chart -site or -horizon). Then the title
    // names the site, and the local times (the top axis, the events' labels) are its
    // civil time at each instant: its zone's, daylight saving included, ticked at whole
    // local hours and titled with the zone's abbreviations (or, for a site without a
    // zone, its utcOffset). Otherwise the fixed site's chart as it always was: local time
    // is utcOffset all night, ticked at whole UT hours and titled "UTC−7" and the like.
    bool siteChosen = false;
    std::vector<Target> targets;  // 1 to maxTargets; none with a schedule
    // A schedule to draw: its observations in time order, none overlapping another, each
    // inside the night's window (windowStart and the day after), 0 to maxObservations.
    // Then the curves are those of the maxTargets observations of most weight (the
    // greater weight first, equal weights by name in byte order, then by start), numbered
    // in time order; the others are numbered after them, in time order, and listed in
    // the legend.
    bool withSchedule = false;
    std::vector<Observation> schedule;
    YAxis yAxis = YAxis::altitude;
    int width = defaultWidth;    // minWidth to maxWidth
    int height = defaultHeight;  // minHeight to maxHeight
};

// drawNight -- the drawing list of a night's chart.
//
// Given:    request  as above; sizes and counts within their limits (the caller checks).
// Returned: pDrawing  its size, title and items, layer by layer in drawing order.
// Notes:    without a schedule the chart is as it always was, to the bit; its layer
//           schedule is empty. The same request gives the same items, to the bit. Never reads or writes
//           the engine's site. Costs about half a millisecond plus 0.2 per target; a
//           chosen site's zone is read once (a few microseconds).
void drawNight(const Request& request, Drawing* pDrawing);

}  // namespace chart

#endif  // TOLVAR_CHARTDRAWING_H
