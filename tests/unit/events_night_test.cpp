// events_night_test.cpp -- a night's events search made ready once for many targets
// (eventsNight.h) gives every target the bits of the per-target routines:
// eventsOfTargetAtSite's events and eventsWindowsAtSite's stretches, target after target
// through one search and one reused scratch, at sites north and south, near the Arctic
// circle in summer (a night without astronomical darkness) and on the equator, for masks
// of every kind (level, a peak, across north, walls, a typical horizon, one below the
// limit, random ones) and none, at limits below, within and above the masks; the fixed
// site's against eventsOfTarget; and batchEvents at masked sites, on one thread and on
// four, against eventsOfTargetAtSite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "batch.h"
#include "events.h"
#include "eventsNight.h"
#include "night.h"
#include "planSite.h"
#include "site.h"

#include <gtest/gtest.h>

namespace {

struct Point {
    double azimuth, altitude;
};

// The same bits (NAN equal to itself).
bool sameBits(double a, double b)
{
    uint64_t x, y;
    memcpy(&x, &a, sizeof x);
    memcpy(&y, &b, sizeof y);
    return x == y;
}

bool sameEvents(const TARGET_EVENTS& a, const TARGET_EVENTS& b)
{
    return sameBits(a.rise, b.rise) && sameBits(a.transit, b.transit) && sameBits(a.set, b.set) &&
           sameBits(a.maxAltitude, b.maxAltitude) && sameBits(a.limit, b.limit) &&
           sameBits(a.hours, b.hours) && a.circumpolar == b.circumpolar && a.neverUp == b.neverUp;
}

// A linear congruential generator, the same numbers every run: uniform in [0, 1).
class Uniform {
public:
    double operator()()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }

private:
    unsigned long long state = 2718281828ULL;
};

// The masks, degrees: the named ones, then random ones of 2 to 21 points, low and high.
std::vector<std::vector<Point>> masks(Uniform& uniform)
{
    std::vector<std::vector<Point>> all = {
        {},                                                  // none
        {{0, 15}},                                           // level
        {{0, 3}, {90, 3}, {100, 35}, {110, 3}},              // a peak in the east
        {{20, 28}, {60, 4}, {300, 4}, {340, 28}},            // across north
        {{0, 5}, {120, 5}, {150, 45}, {210, 45}, {240, 5}},  // a southern wall
        {{30, 45}, {60, 5}, {300, 5}, {330, 45}},            // a northern wall
        {{0, 4},
         {30, 6},
         {60, 9},
         {90, 12},
         {120, 8},
         {150, 5},
         {180, 3},
         {210, 2},
         {240, 3},
         {270, 5},
         {300, 7},
         {330, 5}},            // typical
        {{0, -2}, {180, -1}},  // below every limit
    };
    for (int m = 0; m < 8; ++m) {
        std::vector<Point> mask;
        const int n = 2 + static_cast<int>(uniform() * 20);
        const double high = m % 2 == 0 ? 40 : 12;
        double azimuth = uniform() * 15;
        for (int i = 0; i < n && azimuth < 360; ++i) {
            mask.push_back({azimuth, uniform() * high - 2});
            azimuth += 0.5 + uniform() * 35;
        }
        all.push_back(mask);
    }
    return all;
}

// The targets: uniform on the sky, then the poles, the equator and the zenith, radians.
void targets(Uniform& uniform, double latitude, std::vector<double>* pRa, std::vector<double>* pDec)
{
    for (int i = 0; i < 120; ++i) {
        pRa->push_back(2 * M_PI * uniform());
        pDec->push_back(asin(2 * uniform() - 1));
    }
    for (const double dec : {M_PI / 2, -M_PI / 2, 0.0, latitude * M_PI / 180}) {
        pRa->push_back(2 * M_PI * uniform());
        pDec->push_back(dec);
    }
}

struct Place {
    const char* name;
    double latitude, longitude;  // degrees, longitude east
    int year, month, day;
};

TEST(EventsNight, OneSearchForManyTargetsGivesThePerTargetBits)
{
    const Place places[] = {
        {"32 N", 31.9583, -111.6, 2024, 6, 10},  {"25 S", -24.6272, -70.4, 2024, 6, 10},
        {"65 N, June", 65.0, 25.0, 2024, 6, 21}, {"65 N, December", 65.0, 25.0, 2024, 12, 21},
        {"the equator", 0.3, 36.8, 2025, 3, 20},
    };
    const double limits[] = {-5, 0, 8, 30};
    Uniform uniform;
    const std::vector<std::vector<Point>> all = masks(uniform);
    int compared = 0, maskedCompared = 0;
    for (const Place& place : places) {
        std::vector<double> ra, dec;
        targets(uniform, place.latitude, &ra, &dec);
        for (size_t m = 0; m < all.size(); ++m) {
            TOLVAR_SITE site;
            siteInit(&site);
            site.latitude = place.latitude;
            site.longitude = place.longitude;
            site.maskCount = static_cast<int>(all[m].size());
            for (size_t i = 0; i < all[m].size(); ++i)
                site.mask[i] = {all[m][i].azimuth, all[m][i].altitude};
            ASSERT_EQ(siteValidate(&site, nullptr), 0) << place.name << ", mask " << m;
            NIGHT night;
            ASSERT_EQ(nightOfDateAtSite(&site, place.year, place.month, place.day, &night, nullptr),
                      0);
            PlanSite plan;
            ASSERT_TRUE(planSiteOf(&site, &plan));
            for (const double limit : limits) {
                const eventsNight::EventsNight search(plan, &site, night, limit, true);
                eventsNight::Scratch scratch;  // reused by every target in turn
                for (size_t i = 0; i < ra.size(); ++i) {
                    TARGET_EVENTS alone, prepared;
                    ASSERT_EQ(eventsOfTargetAtSite(&site, &night, ra[i], dec[i], limit, &alone), 0);
                    std::vector<Interval> windows;
                    search.events(ra[i], dec[i], &scratch, &prepared, &windows);
                    EXPECT_TRUE(sameEvents(alone, prepared))
                        << place.name << ", mask " << m << ", limit " << limit << ", target " << i;
                    OBSERVE_WINDOW listed[64];
                    const int count =
                        eventsWindowsAtSite(&site, &night, ra[i], dec[i], limit, listed, 64);
                    ASSERT_EQ(count, static_cast<int>(windows.size()))
                        << place.name << ", mask " << m << ", limit " << limit << ", target " << i;
                    for (int k = 0; k < count && k < 64; ++k)
                        EXPECT_TRUE(sameBits(listed[k].start, windows[k].start) &&
                                    sameBits(listed[k].end, windows[k].end))
                            << place.name << ", mask " << m << ", target " << i << ", window " << k;
                    ++compared;
                    if (!all[m].empty())
                        ++maskedCompared;
                }
            }
        }
    }
    EXPECT_GT(maskedCompared, 0);
    EXPECT_GT(compared, maskedCompared);
}

TEST(EventsNight, TheFixedSitesSearchGivesEventsOfTarget)
{
    NIGHT night;
    ASSERT_EQ(nightOfDate(2026, 3, 14, &night), 0);
    Uniform uniform;
    std::vector<double> ra, dec;
    targets(uniform, 31.9583, &ra, &dec);
    for (const double limit : {0.0, 30.0}) {
        const eventsNight::EventsNight search(fixedPlanSite(), nullptr, night, limit, true);
        eventsNight::Scratch scratch;
        for (size_t i = 0; i < ra.size(); ++i) {
            TARGET_EVENTS alone, prepared;
            ASSERT_EQ(eventsOfTarget(&night, ra[i], dec[i], limit, &alone), 0);
            search.events(ra[i], dec[i], &scratch, &prepared, nullptr);
            EXPECT_TRUE(sameEvents(alone, prepared)) << "limit " << limit << ", target " << i;
        }
    }
}

TEST(EventsNight, BatchedEventsAtAMaskedSiteAreThePerTargetOnes)
{
    Uniform uniform;
    const std::vector<std::vector<Point>> all = masks(uniform);
    std::vector<double> ra, dec;
    targets(uniform, -24.6272, &ra, &dec);
    const int count = static_cast<int>(ra.size());
    BATCH_TARGETS t;
    memset(&t, 0, sizeof t);
    t.ra = ra.data();
    t.dec = dec.data();
    t.epoch = NAN;  // places of date, as the per-target routine takes them
    for (size_t m = 1; m < all.size(); ++m) {
        TOLVAR_SITE site;
        ASSERT_EQ(siteGet(siteFind("paranal"), &site), 0);
        site.maskCount = static_cast<int>(all[m].size());
        for (size_t i = 0; i < all[m].size(); ++i)
            site.mask[i] = {all[m][i].azimuth, all[m][i].altitude};
        NIGHT night;
        ASSERT_EQ(nightOfDateAtSite(&site, 2024, 12, 1, &night, nullptr), 0);
        for (const int threads : {1, 4}) {
            std::vector<TARGET_EVENTS> batched(static_cast<size_t>(count));
            ASSERT_EQ(
                batchEvents(&site, &night, 0, count, &t, threads, batched.data(), count, nullptr),
                count);
            for (int i = 0; i < count; ++i) {
                TARGET_EVENTS alone;
                ASSERT_EQ(eventsOfTargetAtSite(&site, &night, ra[i], dec[i], 0, &alone), 0);
                EXPECT_TRUE(sameEvents(alone, batched[static_cast<size_t>(i)]))
                    << "mask " << m << ", " << threads << " threads, target " << i;
            }
        }
    }
}

}  // namespace
