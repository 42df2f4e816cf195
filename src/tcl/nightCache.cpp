// nightCache.cpp -- the nights an interpreter keeps for its later calls (nightCache.h):
// two small lists, each entry stamped with its last use, the least recently used one
// replaced when a list is full.
//
// State: per interpreter, a NightCache in its associated data under "tolvar::nights",
// freed with the interpreter.

#include "nightCache.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "nightSky.h"
#include "planSite.h"

namespace planTcl {

namespace {

using observeInternal::ObserveNight;

const char* const cacheKey = "tolvar::nights";

// Whether two numbers have the same bits: a NAN offset is the same as itself.
bool sameBits(double a, double b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// Whether two sites have the same values, their names aside.
bool sameSite(const TOLVAR_SITE& a, const TOLVAR_SITE& b)
{
    if (!sameBits(a.longitude, b.longitude) || !sameBits(a.latitude, b.latitude) ||
        !sameBits(a.elevation, b.elevation) || !sameBits(a.utcOffset, b.utcOffset) ||
        strcmp(a.zone, b.zone) != 0 || !sameBits(a.extinction, b.extinction) ||
        !sameBits(a.darkSky, b.darkSky) || a.maskCount != b.maskCount)
        return false;
    for (int i = 0; i < a.maskCount; ++i)
        if (!sameBits(a.mask[i].azimuth, b.mask[i].azimuth) ||
            !sameBits(a.mask[i].altitude, b.mask[i].altitude))
            return false;
    return true;
}

bool sameConstraints(const OBSERVE_CONSTRAINTS& a, const OBSERVE_CONSTRAINTS& b)
{
    return sameBits(a.altitude, b.altitude) && sameBits(a.sunBelow, b.sunBelow) &&
           sameBits(a.moonSeparation, b.moonSeparation) && sameBits(a.sky, b.sky) &&
           sameBits(a.step, b.step);
}

}  // namespace

// What a night is made of: the fixed site, or a site's values; and its window.
struct NightKey {
    bool fixed = true;
    TOLVAR_SITE site{};  // read only when not fixed; its name never
    long long start = 0;
    int utcOffset = 0;
};

namespace {

NightKey keyOf(const TOLVAR_SITE* site, const NightWindow& window)
{
    NightKey key;
    key.fixed = site == nullptr;
    if (site != nullptr)
        key.site = *site;
    key.start = window.start;
    key.utcOffset = window.utcOffset;
    return key;
}

bool sameKey(const NightKey& a, const NightKey& b)
{
    return a.fixed == b.fixed && a.start == b.start && a.utcOffset == b.utcOffset &&
           (a.fixed || sameSite(a.site, b.site));
}

}  // namespace

struct AlmanacEntry {
    NightKey key;
    NightAlmanac almanac;
    unsigned long long used = 0;
};

// A context and what it was made of. Entries are held by pointer, so that one stays where
// it is however the list changes.
struct ContextEntry {
    NightKey key;
    OBSERVE_CONSTRAINTS constraints;
    std::unique_ptr<ObserveNight> context;
    unsigned long long used = 0;
    int holds = 0;  // calls holding it (HeldObserveNight)
};

struct NightCache {
    NightCache() { almanacs.reserve(nightCapacity); }
    std::vector<AlmanacEntry> almanacs;
    std::vector<std::unique_ptr<ContextEntry>> contexts;
    unsigned long long uses = 0;  // the stamp of the latest use
};

namespace {

NightCache& cacheOf(Tcl_Interp* interp)
{
    auto* cache = static_cast<NightCache*>(Tcl_GetAssocData(interp, cacheKey, nullptr));
    if (cache == nullptr) {
        cache = new NightCache();
        Tcl_SetAssocData(
            interp, cacheKey,
            [](ClientData data, Tcl_Interp*) { delete static_cast<NightCache*>(data); }, cache);
    }
    return *cache;
}

// The entry a new night goes into: a new one while there is room, else the least
// recently used.
template <typename Entry>
Entry& slotFor(std::vector<Entry>& entries)
{
    if (entries.size() < static_cast<size_t>(nightCapacity)) {
        entries.emplace_back();  // within the room reserved: no entry moves
        return entries.back();
    }
    return *std::min_element(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
}

// A site's planning values; the site is valid, so they are always made.
PlanSite planOf(const TOLVAR_SITE& site)
{
    PlanSite plan;
    if (!planSiteOf(&site, &plan))
        plan = fixedPlanSite();  // not reached: the commands hold valid sites only
    return plan;
}

}  // namespace

NightAlmanac cachedNight(Tcl_Interp* interp, const TOLVAR_SITE* site, const NightWindow& window)
{
    NightCache& cache = cacheOf(interp);
    const NightKey key = keyOf(site, window);
    ++cache.uses;
    for (AlmanacEntry& entry : cache.almanacs)
        if (sameKey(entry.key, key)) {
            entry.used = cache.uses;
            return entry.almanac;
        }
    AlmanacEntry& entry = slotFor(cache.almanacs);
    entry.key = key;
    entry.used = cache.uses;
    if (site == nullptr) {
        NightSky sky(window.start);
        sky.summary(&entry.almanac.night, &entry.almanac.states);
    } else {
        NightSky sky(planOf(*site), SiteWindow{window.start, window.utcOffset});
        sky.summary(&entry.almanac.night, &entry.almanac.states);
    }
    return entry.almanac;
}

HeldObserveNight::HeldObserveNight(Tcl_Interp* interp, const TOLVAR_SITE* site,
                                   const NightWindow& window,
                                   const OBSERVE_CONSTRAINTS& constraints, SunTrack* warmSun)
    : cache(&cacheOf(interp)), entry(nullptr)
{
    const NightKey key = keyOf(site, window);
    ++cache->uses;
    std::vector<std::unique_ptr<ContextEntry>>& contexts = cache->contexts;
    for (const std::unique_ptr<ContextEntry>& kept : contexts)
        if (sameKey(kept->key, key) && sameConstraints(kept->constraints, constraints)) {
            entry = kept.get();
            break;
        }
    if (entry == nullptr) {
        // A new entry while there is room (or every one is held), else the least
        // recently used of those not held.
        ContextEntry* oldest = nullptr;
        if (contexts.size() >= static_cast<size_t>(nightCapacity))
            for (const std::unique_ptr<ContextEntry>& kept : contexts)
                if (kept->holds == 0 && (oldest == nullptr || kept->used < oldest->used))
                    oldest = kept.get();
        if (oldest == nullptr) {
            contexts.push_back(std::make_unique<ContextEntry>());
            oldest = contexts.back().get();
        }
        entry = oldest;
        entry->key = key;
        entry->constraints = constraints;
        entry->context.reset();  // the old context's memory goes before the new one's comes
        if (site == nullptr)
            entry->context =
                std::make_unique<ObserveNight>(window.start, constraints, true, warmSun);
        else
            entry->context = std::make_unique<ObserveNight>(
                planOf(*site), SiteWindow{window.start, window.utcOffset}, constraints, true,
                warmSun, site);
        *warmSun = entry->context->sunTrack();
    }
    entry->used = cache->uses;
    ++entry->holds;
}

HeldObserveNight::~HeldObserveNight()
{
    --entry->holds;
    // Back within the capacity once no call holds the entries beyond it: the least
    // recently used go.
    std::vector<std::unique_ptr<ContextEntry>>& contexts = cache->contexts;
    while (contexts.size() > static_cast<size_t>(nightCapacity)) {
        auto oldest = contexts.end();
        for (auto it = contexts.begin(); it != contexts.end(); ++it)
            if ((*it)->holds == 0 && (oldest == contexts.end() || (*it)->used < (*oldest)->used))
                oldest = it;
        if (oldest == contexts.end())
            break;
        contexts.erase(oldest);
    }
}

const ObserveNight& HeldObserveNight::night() const
{
    return *entry->context;
}

}  // namespace planTcl
