// horizon_mask_test.cpp -- targets against a site's horizon mask: the windows of
// eventsWindowsAtSite against a brute-force scan every 10 seconds of the engine's own
// altitude and azimuth (coordAltAt, coordAzAt) and siteMaskAltitude, at a northern and a
// southern site, for a level mask (the same as raising the limit), a peak a target
// sets behind and rises from again, masks across north and above a target's
// culmination and a typical 12-point horizon; rise and set as the first and last edge
// of the pass; the capacity rule; a mask below the limit changing nothing; the
// observable windows and the season with a mask; gentle masks at latitudes from 60 N to
// 45 S; and bad masks refused.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "angleUnits.h"
#include "coord.h"
#include "engineSite.h"
#include "events.h"
#include "night.h"
#include "nightSky.h"
#include "observe.h"
#include "planSite.h"
#include "siderealClock.h"
#include "site.h"

#include <gtest/gtest.h>

namespace {

using angleUnits::degreesToRadians;
using angleUnits::radiansToDegrees;

struct Point {
    double azimuth, altitude;
};

// The masks of the tests, degrees.
const std::vector<Point> level15 = {{0, 15}};
const std::vector<Point> peakEast = {{0, 3}, {90, 3}, {100, 35}, {110, 3}};
const std::vector<Point> peakNorthEast = {{0, 3}, {70, 3}, {80, 35}, {90, 3}};
const std::vector<Point> acrossNorth = {{20, 28}, {60, 4}, {300, 4}, {340, 28}};
const std::vector<Point> southWall = {{0, 5}, {120, 5}, {150, 45}, {210, 45}, {240, 5}};
const std::vector<Point> northWall = {{30, 45}, {60, 5}, {300, 5}, {330, 45}};
// Across north the segment from the last point to the first crosses a limit of 10
// degrees after north (at 17.8 degrees) or before it (at 314.5).
const std::vector<Point> crossingAfterNorth = {{40, 2}, {200, 2}, {330, 2}, {350, 20}};
const std::vector<Point> crossingBeforeNorth = {{100, 20}, {200, 2}, {300, 9}};
const std::vector<Point> typical = {{0, 4},   {30, 6},  {60, 9},  {90, 12}, {120, 8}, {150, 5},
                                    {180, 3}, {210, 2}, {240, 3}, {270, 5}, {300, 7}, {330, 5}};

// The northern site (the default, 32 N) or the southern one (Paranal, 25 S), with a mask.
TOLVAR_SITE siteWith(bool south, const std::vector<Point>& mask)
{
    TOLVAR_SITE site;
    if (south)
        EXPECT_EQ(siteGet(siteFind("paranal"), &site), 0);
    else
        siteInit(&site);
    site.maskCount = static_cast<int>(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        site.mask[i] = {mask[i].azimuth, mask[i].altitude};
    EXPECT_EQ(siteValidate(&site, nullptr), 0);
    return site;
}

NIGHT nightAt(const TOLVAR_SITE& site, int year = 2024, int month = 3, int day = 20)
{
    NIGHT n;
    EXPECT_EQ(nightOfDateAtSite(&site, year, month, day, &n, nullptr), 0);
    return n;
}

std::vector<OBSERVE_WINDOW> windowsOf(const TOLVAR_SITE& site, const NIGHT& n, double ra,
                                      double dec, double limit)
{
    const int count = eventsWindowsAtSite(&site, &n, ra, dec, limit, nullptr, 0);
    EXPECT_GE(count, 0);
    std::vector<OBSERVE_WINDOW> w(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) {
        EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, limit, w.data(), count), count);
    }
    return w;
}

// Whether the target is up at an instant as the engine sees it: its altitude at least the
// limit and the mask's altitude at its azimuth, at the site's sidereal time.
class Truth {
public:
    Truth(const TOLVAR_SITE& site, const NIGHT& n, double ra, double dec, double limit)
        : site(site), ra(ra), dec(dec), limit(limit)
    {
        EXPECT_TRUE(planSiteOf(&site, &plan));
        clock = SiderealClock(n.start, plan.siderealOffset);
    }
    bool up(double t) const
    {
        COORD c;
        coordSetRaDec(&c, ra, dec, clock.at(t));
        const double alt = radiansToDegrees(engineSite::coordAltAt(plan.engine, &c));
        const double az = radiansToDegrees(engineSite::coordAzAt(plan.engine, &c));
        return alt >= std::max(limit, siteMaskAltitude(&site, az));
    }
    // The instant between a and b (up differs) where up changes, to a microsecond.
    double edge(double a, double b) const
    {
        const bool atA = up(a);
        while (b - a > 1e-6) {
            const double m = a + (b - a) / 2;
            (up(m) == atA ? a : b) = m;
        }
        return a + (b - a) / 2;
    }

private:
    TOLVAR_SITE site;
    PlanSite plan;
    SiderealClock clock{0};
    double ra, dec, limit;
};

struct Window {
    double start, end;            // the scan's: the first sample up, the first down after
    double exactStart, exactEnd;  // bisected on the engine's test
};

// The scan every 10 seconds over the night's window, its edges bisected too.
std::vector<Window> scan(const Truth& truth, const NIGHT& n)
{
    const double step = 10, start = static_cast<double>(n.start), end = static_cast<double>(n.end);
    std::vector<Window> found;
    bool wasUp = false;
    for (double t = start; t <= end; t += step) {
        const bool isUp = truth.up(t);
        if (isUp && !wasUp) {
            const double exact = t > start ? truth.edge(t - step, t) : t;
            found.push_back({t, end, exact, end});
        } else if (!isUp && wasUp) {
            found.back().end = t;
            found.back().exactEnd = truth.edge(t - step, t);
        }
        wasUp = isUp;
    }
    return found;
}

// The errors of the edges found against the scan (none at the ends of the night's window),
// over every comparison of a test.
struct EdgeErrors {
    std::vector<double> scanned, exact;

    void report(const char* what) const
    {
        std::vector<double> s = scanned, e = exact;
        std::sort(s.begin(), s.end());
        std::sort(e.begin(), e.end());
        if (e.empty())
            return;
        printf(
            "%s: %zu edges; against the 10 s scan max %.2f s median %.2f s; against the "
            "bisected edges max %.2g s median %.2g s\n",
            what, e.size(), s.back(), s[s.size() / 2], e.back(), e[e.size() / 2]);
    }
};

// Compares the windows found with the scan's, windows shorter than 20 s aside (a 10 s scan
// can miss them or split one).
void compare(const TOLVAR_SITE& site, const NIGHT& n, double ra, double dec, double limit,
             EdgeErrors* pErrors, const char* what)
{
    const std::vector<OBSERVE_WINDOW> got = windowsOf(site, n, ra, dec, limit);
    const std::vector<Window> all = scan(Truth(site, n, ra, dec, limit), n);
    std::vector<OBSERVE_WINDOW> mine;
    for (const OBSERVE_WINDOW& w : got)
        if (w.end - w.start >= 20)
            mine.push_back(w);
    std::vector<Window> theirs;
    for (const Window& w : all)
        if (w.exactEnd - w.exactStart >= 20)
            theirs.push_back(w);
    const double start = static_cast<double>(n.start), end = static_cast<double>(n.end);
    ASSERT_EQ(mine.size(), theirs.size())
        << what << " ra " << ra << " dec " << radiansToDegrees(dec) << " limit " << limit;
    for (size_t i = 0; i < mine.size(); ++i) {
        const SCOPED_TRACE(::testing::Message() << what << " window " << i << " dec "
                                                << radiansToDegrees(dec) << " limit " << limit);
        if (theirs[i].exactStart > start) {
            EXPECT_NEAR(mine[i].start, theirs[i].start, 20);
            EXPECT_NEAR(mine[i].start, theirs[i].exactStart, 0.05);
            pErrors->scanned.push_back(fabs(mine[i].start - theirs[i].start));
            pErrors->exact.push_back(fabs(mine[i].start - theirs[i].exactStart));
        } else {
            EXPECT_EQ(mine[i].start, start);
        }
        if (theirs[i].exactEnd < end) {
            EXPECT_NEAR(mine[i].end, theirs[i].end, 20);
            EXPECT_NEAR(mine[i].end, theirs[i].exactEnd, 0.05);
            pErrors->scanned.push_back(fabs(mine[i].end - theirs[i].end));
            pErrors->exact.push_back(fabs(mine[i].end - theirs[i].exactEnd));
        } else {
            EXPECT_EQ(mine[i].end, end);
        }
    }
}

}  // namespace

// Every mask of the tests at both sites, on chosen targets and a spread of the sky.
TEST(HorizonMask, WindowsFollowTheEnginesAltitudeAndTheMask)
{
    struct Case {
        const char* what;
        bool south;
        const std::vector<Point>* mask;
        double ra, decDegrees, limit;  // radians, degrees, degrees
        int windows;                   // expected (windows of 20 s or more), -1: not checked
    };
    const Case cases[] = {
        {"level, north", false, &level15, 3, 20, 0, 1},
        {"level, south", true, &level15, 3, -40, 5, 1},
        {"peak, north", false, &peakEast, 3, 5, 0, 2},
        {"peak, north", false, &peakEast, 3, 10, 0, 2},
        {"peak, north", false, &peakNorthEast, 3, 20, 0, 2},
        {"peak, south", true, &peakEast, 3, -20, 0, 2},
        {"peak, south", true, &peakNorthEast, 3, -5, 0, 2},
        {"across north, north", false, &acrossNorth, 3, 70, 0, 1},
        {"across north, north", false, &acrossNorth, 3, 80, 0, 1},
        {"across north, south", true, &acrossNorth, 3, 35, 0, 3},
        {"across north, south", true, &acrossNorth, 3, 25, -2, -1},
        {"wall over the culmination, north", false, &southWall, 3, -40, 0, 0},
        {"wall over the culmination, south", true, &northWall, 3, 45, 0, 0},
    };
    EdgeErrors errors;
    for (const Case& c : cases) {
        const TOLVAR_SITE site = siteWith(c.south, *c.mask);
        const NIGHT n = nightAt(site);
        const double ra = c.ra, dec = degreesToRadians(c.decDegrees);
        compare(site, n, ra, dec, c.limit, &errors, c.what);
        if (c.windows >= 0) {
            int long_ = 0;
            for (const OBSERVE_WINDOW& w : windowsOf(site, n, ra, dec, c.limit))
                long_ += w.end - w.start >= 20;
            EXPECT_EQ(long_, c.windows) << c.what << " dec " << c.decDegrees;
        }
    }
    // The typical mask and every mask above, on targets spread over the sky, at limits
    // below, at and above its points.
    unsigned long long state = 99;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    const std::vector<Point>* masks[] = {&typical,   &peakEast,           &acrossNorth,
                                         &southWall, &crossingAfterNorth, &crossingBeforeNorth};
    for (const bool south : {false, true}) {
        for (const std::vector<Point>* mask : masks) {
            const TOLVAR_SITE site = siteWith(south, *mask);
            const NIGHT n = nightAt(site, 2024, 11, 2);
            for (int k = 0; k < 24; ++k) {
                const double ra = 2 * M_PI * uniform(), dec = asin(2 * uniform() - 1);
                const double limits[] = {0, 6, -3, 10};
                compare(site, n, ra, dec, limits[k % 4], &errors, "spread");
            }
            // Targets low in the north, which meet the segment across north.
            for (int d = 40; d <= 85; d += 5) {
                const double dec = degreesToRadians(south ? d - 40 : d);
                compare(site, n, 2 * M_PI * uniform(), dec, 10, &errors, "north");
            }
        }
    }
    errors.report("windows against the scan");
}

// Gentle masks, which most targets meet once as they rise and once as they set (the
// crossings then solved directly, without the grid), at latitudes from 60 N to 45 S,
// against the scan: targets spread over the sky, limits below and among the points.
TEST(HorizonMask, GentleMasksAtAnyLatitudeFollowTheScan)
{
    const std::vector<Point> rolling = {{10, 3},  {70, 7},  {130, 2}, {160, 6},
                                        {220, 9}, {250, 4}, {310, 1}};
    const std::vector<Point>* masks[] = {&typical, &rolling};
    unsigned long long state = 2024;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    EdgeErrors errors;
    for (const double latitude : {60.0, 0.0, -45.0}) {
        for (const std::vector<Point>* mask : masks) {
            TOLVAR_SITE site = siteWith(false, *mask);
            site.latitude = latitude;
            ASSERT_EQ(siteValidate(&site, nullptr), 0);
            const NIGHT n = nightAt(site, 2024, 8, 15);
            for (int k = 0; k < 30; ++k) {
                const double ra = 2 * M_PI * uniform(), dec = asin(2 * uniform() - 1);
                const double limits[] = {0, 2, 5};
                compare(site, n, ra, dec, limits[k % 3], &errors, "gentle");
            }
        }
    }
    errors.report("gentle masks against the scan");
}

// A mask of one point is a level horizon: the same as raising the limit to it.
TEST(HorizonMask, ALevelMaskRaisesTheLimit)
{
    for (const bool south : {false, true}) {
        const TOLVAR_SITE masked = siteWith(south, level15);
        const TOLVAR_SITE open = siteWith(south, {});
        const NIGHT n = nightAt(open);
        for (int d = -85; d <= 85; d += 10) {
            for (const double limit : {-5.0, 0.0, 14.0, 20.0}) {
                const double ra = 1.3, dec = degreesToRadians(d);
                const double raised = std::max(limit, 15.0);
                const std::vector<OBSERVE_WINDOW> a = windowsOf(masked, n, ra, dec, limit);
                const std::vector<OBSERVE_WINDOW> b = windowsOf(open, n, ra, dec, raised);
                ASSERT_EQ(a.size(), b.size()) << d << " " << limit;
                for (size_t i = 0; i < a.size(); ++i) {
                    EXPECT_NEAR(a[i].start, b[i].start, 1) << d << " " << limit;
                    EXPECT_NEAR(a[i].end, b[i].end, 1) << d << " " << limit;
                }
                TARGET_EVENTS e, f;
                ASSERT_EQ(eventsOfTargetAtSite(&masked, &n, ra, dec, limit, &e), 0);
                ASSERT_EQ(eventsOfTargetAtSite(&open, &n, ra, dec, raised, &f), 0);
                EXPECT_EQ(isnan(e.rise), isnan(f.rise)) << d << " " << limit;
                EXPECT_EQ(isnan(e.set), isnan(f.set)) << d << " " << limit;
                if (!isnan(e.rise)) {
                    EXPECT_NEAR(e.rise, f.rise, 1) << d << " " << limit;
                }
                if (!isnan(e.set)) {
                    EXPECT_NEAR(e.set, f.set, 1) << d << " " << limit;
                }
                EXPECT_EQ(e.circumpolar, f.circumpolar) << d << " " << limit;
                EXPECT_EQ(e.neverUp, f.neverUp) << d << " " << limit;
                EXPECT_NEAR(e.hours, f.hours, 2.0 / 3600) << d << " " << limit;
            }
        }
    }
}

// Behind a peak the target sets and rises again in one pass: rise is the pass's first
// rise, set its last set, and the hours count only the time above the mask.
TEST(HorizonMask, BehindAPeakATargetSetsAndRisesAgain)
{
    struct Case {
        bool south;
        const std::vector<Point>* mask;
        double decDegrees;
    };
    const Case cases[] = {{false, &peakEast, 5},
                          {false, &peakEast, 10},
                          {false, &peakNorthEast, 20},
                          {true, &peakEast, -20},
                          {true, &peakNorthEast, -5}};
    for (const Case& c : cases) {
        const TOLVAR_SITE site = siteWith(c.south, *c.mask);
        const NIGHT n = nightAt(site);
        const double ra = 3, dec = degreesToRadians(c.decDegrees);
        const std::vector<OBSERVE_WINDOW> w = windowsOf(site, n, ra, dec, 0);
        TARGET_EVENTS e;
        ASSERT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), 0);
        ASSERT_EQ(w.size(), 2u) << c.decDegrees;
        // The pass lies inside the night's window: both windows are the transit's pass.
        EXPECT_GT(w[0].start, static_cast<double>(n.start));
        EXPECT_LT(w[1].end, static_cast<double>(n.end));
        EXPECT_EQ(e.rise, w[0].start) << c.decDegrees;
        EXPECT_EQ(e.set, w[1].end) << c.decDegrees;
        EXPECT_GT(w[1].start - w[0].end, 60) << c.decDegrees;  // hidden for minutes
        EXPECT_EQ(e.circumpolar, 0);
        EXPECT_EQ(e.neverUp, 0);
        // Hidden behind the peak between the windows, up on either side.
        const Truth truth(site, n, ra, dec, 0);
        EXPECT_FALSE(truth.up((w[0].end + w[1].start) / 2));
        EXPECT_TRUE(truth.up(w[0].end - 30));
        EXPECT_TRUE(truth.up(w[1].start + 30));
        // The hours: the windows within astronomical darkness.
        double hours = 0;
        for (const OBSERVE_WINDOW& x : w) {
            const double a = std::max(x.start, n.astronomicalDusk);
            const double b = std::min(x.end, n.astronomicalDawn);
            hours += std::max(0.0, b - a) / 3600;
        }
        EXPECT_NEAR(e.hours, hours, 1e-9) << c.decDegrees;
    }
}

// A mask high across north hides a circumpolar target at its lower culmination: it is
// no longer circumpolar, and rises before its transit and sets after.
TEST(HorizonMask, AcrossNorthAMaskHidesALowerCulmination)
{
    const TOLVAR_SITE site = siteWith(false, acrossNorth);
    const TOLVAR_SITE open = siteWith(false, {});
    const NIGHT n = nightAt(site);
    for (const double d : {65.0, 70.0, 80.0}) {
        // 12 hours of right ascension: the transit near local midnight in March.
        const double ra = M_PI, dec = degreesToRadians(d);
        TARGET_EVENTS flat, e;
        ASSERT_EQ(eventsOfTargetAtSite(&open, &n, ra, dec, 0, &flat), 0);
        ASSERT_EQ(flat.circumpolar, 1);
        ASSERT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), 0);
        EXPECT_EQ(e.circumpolar, 0) << d;
        EXPECT_EQ(e.neverUp, 0) << d;
        EXPECT_EQ(e.transit, flat.transit);
        EXPECT_LT(e.rise, e.transit) << d;
        EXPECT_GT(e.set, e.transit) << d;
        // Hidden at the lower culminations, half a sidereal day from the transit.
        const Truth truth(site, n, ra, dec, 0);
        const double half = SiderealClock::siderealDay() / 2;
        for (const double t : {e.transit - half, e.transit + half})
            if (t > static_cast<double>(n.start) && t < static_cast<double>(n.end)) {
                EXPECT_FALSE(truth.up(t)) << d;
            }
        EXPECT_TRUE(truth.up(e.rise + 30)) << d;
        EXPECT_FALSE(truth.up(e.rise - 30)) << d;
        EXPECT_TRUE(truth.up(e.set - 30)) << d;
        EXPECT_FALSE(truth.up(e.set + 30)) << d;
    }
}

// A mask above the target's culmination: never up, no window, no hours.
TEST(HorizonMask, AMaskAboveTheCulminationLeavesNoWindow)
{
    struct Case {
        bool south;
        const std::vector<Point>* mask;
        double decDegrees;  // culminating at about 18 (north) or 20 (south) degrees
    };
    const Case cases[] = {{false, &southWall, -40}, {true, &northWall, 45}};
    for (const Case& c : cases) {
        const TOLVAR_SITE site = siteWith(c.south, *c.mask);
        const NIGHT n = nightAt(site);
        for (const double ra : {0.0, 2.0, 4.0}) {
            const double dec = degreesToRadians(c.decDegrees);
            TARGET_EVENTS e;
            ASSERT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), 0);
            EXPECT_EQ(e.neverUp, 1);
            EXPECT_EQ(e.circumpolar, 0);
            EXPECT_TRUE(isnan(e.rise) && isnan(e.set));
            EXPECT_EQ(e.hours, 0);
            EXPECT_GT(e.maxAltitude, 0);  // it does rise above the limit
            EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, 0, nullptr, 0), 0);
            OBSERVE_CONSTRAINTS oc;
            observeConstraintsDefault(&oc);
            oc.altitude = 0;
            OBSERVE_SUMMARY s;
            EXPECT_EQ(observeWindowsAtSite(&site, &n, ra, dec, &oc, nullptr, 0, &s), 0);
            EXPECT_TRUE(isnan(s.best));
        }
    }
}

// eventsWindowsAtSite returns the count needed and writes no more than its room.
TEST(HorizonMask, TheWindowsTakeTheRoomGivenAndSayHowMuchIsNeeded)
{
    const TOLVAR_SITE site = siteWith(true, acrossNorth);
    const NIGHT n = nightAt(site);
    const double ra = 3, dec = degreesToRadians(35);
    const int count = eventsWindowsAtSite(&site, &n, ra, dec, 0, nullptr, 0);
    ASSERT_EQ(count, 3);
    OBSERVE_WINDOW all[3];
    ASSERT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, 0, all, 3), 3);
    for (int room = 0; room <= 4; ++room) {
        OBSERVE_WINDOW w[5];
        for (OBSERVE_WINDOW& x : w)
            x = {-1, -1};
        EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, 0, w, room), 3) << room;
        for (int i = 0; i < 5; ++i) {
            if (i < std::min(room, 3)) {
                EXPECT_EQ(w[i].start, all[i].start);
                EXPECT_EQ(w[i].end, all[i].end);
            } else {
                EXPECT_EQ(w[i].start, -1) << room << " " << i;  // nothing beyond the room
                EXPECT_EQ(w[i].end, -1) << room << " " << i;
            }
        }
    }
    OBSERVE_WINDOW w[1];
    EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, 0, w, -1), -1);
    EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, 0, nullptr, 1), -1);
    EXPECT_EQ(eventsWindowsAtSite(nullptr, &n, ra, dec, 0, w, 1), -1);
    EXPECT_EQ(eventsWindowsAtSite(&site, nullptr, ra, dec, 0, w, 1), -1);
    EXPECT_EQ(eventsWindowsAtSite(&site, &n, NAN, dec, 0, w, 1), -1);
    EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, 2.0, 0, w, 1), -1);
    // Without a mask: the passes above the limit, the whole window when circumpolar.
    const TOLVAR_SITE open = siteWith(false, {});
    const NIGHT m = nightAt(open);
    OBSERVE_WINDOW whole[2];
    ASSERT_EQ(eventsWindowsAtSite(&open, &m, 0, degreesToRadians(80), 0, whole, 2), 1);
    EXPECT_EQ(whole[0].start, static_cast<double>(m.start));
    EXPECT_EQ(whole[0].end, static_cast<double>(m.end));
    EXPECT_EQ(eventsWindowsAtSite(&open, &m, 0, degreesToRadians(-80), 0, whole, 2), 0);
}

// A mask at or below the limit everywhere, or one a target always stands above, gives
// the results without a mask to the bit.
TEST(HorizonMask, AMaskBelowTheLimitChangesNothing)
{
    for (const bool south : {false, true}) {
        const TOLVAR_SITE masked = siteWith(south, typical);  // at most 12 degrees
        const TOLVAR_SITE open = siteWith(south, {});
        const NIGHT n = nightAt(open);
        OBSERVE_CONSTRAINTS oc;
        observeConstraintsDefault(&oc);  // airmass 2: about 30 degrees
        for (int d = -85; d <= 85; d += 5) {
            for (const double ra : {0.5, 3.0}) {
                const double dec = degreesToRadians(d);
                for (const double limit : {12.0, 20.0}) {
                    TARGET_EVENTS a, b;
                    ASSERT_EQ(eventsOfTargetAtSite(&masked, &n, ra, dec, limit, &a), 0);
                    ASSERT_EQ(eventsOfTargetAtSite(&open, &n, ra, dec, limit, &b), 0);
                    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0) << d << " " << limit;
                }
                OBSERVE_WINDOW wa[4], wb[4];
                OBSERVE_SUMMARY sa, sb;
                const int ca = observeWindowsAtSite(&masked, &n, ra, dec, &oc, wa, 4, &sa);
                const int cb = observeWindowsAtSite(&open, &n, ra, dec, &oc, wb, 4, &sb);
                ASSERT_EQ(ca, cb);
                EXPECT_EQ(memcmp(wa, wb, sizeof wa[0] * static_cast<size_t>(ca)), 0) << d;
                EXPECT_EQ(memcmp(&sa, &sb, sizeof sa), 0) << d;
            }
        }
        // Targets culminating well above the mask's highest point at a limit under it
        // (never below 12 degrees: circumpolar at dec 85 in the north, -85 in the south).
        const double dec = degreesToRadians(south ? -85 : 85);
        TARGET_EVENTS a, b;
        ASSERT_EQ(eventsOfTargetAtSite(&masked, &n, 1, dec, 0, &a), 0);
        ASSERT_EQ(eventsOfTargetAtSite(&open, &n, 1, dec, 0, &b), 0);
        EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    }
}

// With a mask, the observable windows are the dark ones above the limit, cut where the
// mask hides the target, and the best moment lies in them.
TEST(HorizonMask, ObservableWindowsAreTheDarkStretchesAboveTheMask)
{
    for (const bool south : {false, true}) {
        const TOLVAR_SITE masked = siteWith(south, typical);
        const TOLVAR_SITE open = siteWith(south, {});
        const NIGHT n = nightAt(open, 2024, 11, 2);
        OBSERVE_CONSTRAINTS oc;
        observeConstraintsDefault(&oc);
        oc.altitude = 2;
        OBSERVE_NIGHT* context = observeNightNewAtSite(&masked, &n, &oc);
        ASSERT_NE(context, nullptr);
        for (int k = 0; k < 48; ++k) {
            const double ra = k * M_PI / 24, dec = degreesToRadians(-80 + 160 * (k % 7) / 6.0);
            OBSERVE_WINDOW dark[8], got[8];
            OBSERVE_SUMMARY s;
            const int darkCount = observeWindowsAtSite(&open, &n, ra, dec, &oc, dark, 8, nullptr);
            const int count = observeNightWindows(context, ra, dec, got, 8, &s);
            ASSERT_GE(darkCount, 0);
            ASSERT_GE(count, 0);
            // The expected: the dark windows against the mask's windows (a second or more).
            const std::vector<OBSERVE_WINDOW> up = windowsOf(masked, n, ra, dec, oc.altitude);
            std::vector<OBSERVE_WINDOW> expected;
            for (int i = 0; i < darkCount; ++i)
                for (const OBSERVE_WINDOW& u : up) {
                    const double a = std::max(dark[i].start, u.start);
                    const double b = std::min(dark[i].end, u.end);
                    if (b - a >= 1)
                        expected.push_back({a, b});
                }
            ASSERT_EQ(count, static_cast<int>(expected.size())) << k;
            double hours = 0;
            for (int i = 0; i < count; ++i) {
                EXPECT_NEAR(got[i].start, expected[i].start, 1e-6) << k;
                EXPECT_NEAR(got[i].end, expected[i].end, 1e-6) << k;
                hours += (got[i].end - got[i].start) / 3600;
            }
            EXPECT_NEAR(s.hours, hours, 1e-9);
            if (count > 0) {
                bool inside = false;
                for (int i = 0; i < count; ++i)
                    inside =
                        inside || (s.best >= floor(got[i].start) && s.best <= ceil(got[i].end));
                EXPECT_TRUE(inside) << k;
            }
        }
        observeNightFree(context);
    }
}

// The season's hours at a site with a mask are its nights' hours above the mask.
TEST(HorizonMask, TheSeasonCountsOnlyTheHoursAboveTheMask)
{
    const TOLVAR_SITE masked = siteWith(false, acrossNorth);
    OBSERVE_CONSTRAINTS oc;
    observeConstraintsDefault(&oc);
    oc.altitude = 0;
    const double ra[] = {0.3, 4.0}, dec[] = {degreesToRadians(75), degreesToRadians(10)};
    double hours[2 * OBSERVE_MONTHS];
    ASSERT_EQ(
        observeSeasonAtSite(&masked, 2, ra, dec, NAN, 2025, &oc, hours, nullptr, nullptr, nullptr),
        0);
    for (int i = 0; i < 2; ++i) {
        double february = 0;
        for (int day = 1; day <= 28; ++day) {
            const NIGHT n = nightAt(masked, 2025, 2, day);
            OBSERVE_SUMMARY s;
            ASSERT_GE(observeWindowsAtSite(&masked, &n, ra[i], dec[i], &oc, nullptr, 0, &s), 0);
            february += isnan(s.hours) ? 0 : s.hours;
        }
        EXPECT_NEAR(hours[i * OBSERVE_MONTHS + 1], february, 1e-9) << i;
    }
}

// A mask siteValidate refuses is refused by every routine that reads it.
TEST(HorizonMask, BadMasksAreRefused)
{
    TOLVAR_SITE site = siteWith(false, typical);
    const NIGHT n = nightAt(site);
    site.mask[3].azimuth = site.mask[2].azimuth;  // azimuths no longer rising
    ASSERT_NE(siteValidate(&site, nullptr), 0);
    TARGET_EVENTS e;
    OBSERVE_WINDOW w[2];
    OBSERVE_CONSTRAINTS oc;
    observeConstraintsDefault(&oc);
    const double ra = 1, dec = 0.2, hoursRa[] = {ra}, hoursDec[] = {dec};
    double hours[OBSERVE_MONTHS];
    EXPECT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), -1);
    EXPECT_EQ(eventsWindowsAtSite(&site, &n, ra, dec, 0, w, 2), -1);
    EXPECT_EQ(observeNightNewAtSite(&site, &n, &oc), nullptr);
    EXPECT_EQ(observeWindowsAtSite(&site, &n, ra, dec, &oc, w, 2, nullptr), -1);
    EXPECT_EQ(observeSeasonAtSite(&site, 1, hoursRa, hoursDec, NAN, 2025, &oc, hours, nullptr,
                                  nullptr, nullptr),
              -1);
    site.maskCount = SITE_MASK_CAPACITY + 1;
    EXPECT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), -1);
    site.maskCount = -1;
    EXPECT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), -1);
    site.maskCount = 0;  // none: the rest of the mask is not read
    EXPECT_EQ(eventsOfTargetAtSite(&site, &n, ra, dec, 0, &e), 0);
}
