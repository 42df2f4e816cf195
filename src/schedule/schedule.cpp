// schedule.cpp -- the scheduling layer: a night's observations of blocks, by dispatch or
// by a search with a proved bound (schedule.h).
//
// Each block's windows come from the observability search of tolvar::observable
// (observeNight.h), one night's context for each distinct set of constraints; from them
// and the block's duration, earliest and latest, the instants at which its observation
// may start: a few intervals. Everything after works on those intervals and the slews
// between the blocks' places.
//
// Scheduling layer: uses the planning layer and the engine, never Tcl. State: none.

#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "angleUnits.h"
#include "coord.h"
#include "engineSite.h"
#include "horizonMask.h"
#include "nightSky.h"
#include "observeNight.h"
#include "planSite.h"
#include "prediction.h"
#include "schedule.h"
#include "siderealClock.h"
#include "tolvarAssert.h"

namespace {

using observeInternal::ObserveNight;
using observeInternal::SkyState;
using observeInternal::TargetPlace;

const int maxBlocks = 100000;
// The relaxation's work, in operations of its dynamic programme: about a second at most.
const double relaxationBudget = 2e8;
// Most iterations of the subgradient steps.
const int maxIterations = 400;
// The most blocks whose slews between every pair the relaxation takes; beyond, it leaves
// the slews out (a weaker bound, at a cost linear in the blocks).
const int maxPairedBlocks = 2000;
// The slots of the schedules the search repairs, seconds at most.
const double guideResolution = 60;
// Iterations of the relaxation for one of the slotted problem.
const int guideEvery = 4;

// A block as the scheduler reads it.
struct Block {
    int index;                  // into the caller's blocks
    const ObserveNight* night;  // the context of its constraints
    TargetPlace place;
    double duration, weight;       // seconds; priority x hours
    double bestSine;               // the largest sine of its altitude at a middle of an
                                   // observation it may make
    std::vector<Interval> starts;  // where its observation may start, [start, end] each
};

// The schedule's frame: its span, the slew model and the sidereal time.
struct Frame {
    double start, end;
    double rate, settle;
    PlanSite plan;
    SiderealClock clock;
};

struct Observation {
    int block;  // into the scheduler's blocks
    double start;
};
using Schedule = std::vector<Observation>;

// Whether block i's name sorts before block j's: byte order, a null name first, then the
// caller's order.
bool nameBefore(const SCHEDULE_BLOCK* blocks, int i, int j)
{
    const char* a = blocks[i].name;
    const char* b = blocks[j].name;
    if (a == nullptr || b == nullptr) {
        if ((a == nullptr) != (b == nullptr))
            return a == nullptr;
        return i < j;
    }
    const int order = strcmp(a, b);
    return order != 0 ? order < 0 : i < j;
}

double sineOfAltitude(const Frame& f, const TargetPlace& p, double t)
{
    const double lst = f.clock.at(t);
    const engineSite::EngineSite& e = f.plan.engine;
    return e.sinLat * p.unit[2] + e.cosLat * (p.unit[0] * cos(lst) + p.unit[1] * sin(lst));
}

// The library's airmass at an altitude whose sine is given, as the summary of
// observeNightWindows takes it.
double airmassOfSine(const Frame& f, double sine)
{
    COORD place;
    coordSetAzAlt(&place, 0, asin(std::max(-1.0, std::min(1.0, sine))), 0);
    return engineSite::coordAirmassAt(f.plan.engine, &place);
}

// Seconds of slewing and settling from one block's place to another's.
double slewSeconds(const Frame& f, const Block& from, const Block& to)
{
    return tolvarInternal::separationDegrees(from.place.unit, to.place.unit) / f.rate + f.settle;
}

// The first instant at or after t at which block b may start, or NAN: a whole second,
// as the starts of its intervals are.
double earliestStart(const Block& b, double t)
{
    t = ceil(t);
    for (const Interval& s : b.starts)
        if (s.end >= t)
            return std::max(s.start, t);
    return NAN;
}

// Seconds of start instants block b has left from t on: how much choice is left.
double startsLeft(const Block& b, double t)
{
    double left = 0;
    for (const Interval& s : b.starts)
        if (s.end >= t)
            left += s.end - std::max(s.start, t);
    return left;
}

double bestSineOf(const Frame& f, const Block& b)
{
    double best = -1;
    const double day = SiderealClock::siderealDay();
    const double half = b.duration / 2;
    for (const Interval& s : b.starts) {
        best = std::max(best, sineOfAltitude(f, b.place, s.start + half));
        best = std::max(best, sineOfAltitude(f, b.place, s.end + half));
        // Transits of the middle inside the interval.
        double transit = f.clock.firstTransit(b.place.ra) - 2 * day;
        for (int k = 0; k < 6; ++k, transit += day)
            if (transit >= s.start + half && transit <= s.end + half)
                best = std::max(best, sineOfAltitude(f, b.place, transit));
    }
    return best;
}

// The schedule's state for the passes below.
struct Scheduler {
    const SCHEDULE_BLOCK* caller;
    Frame frame;
    std::vector<Block> blocks;

    double slew(int from, int to) const
    {
        return slewSeconds(frame, blocks[static_cast<size_t>(from)],
                           blocks[static_cast<size_t>(to)]);
    }
    const Block& block(int i) const { return blocks[static_cast<size_t>(i)]; }
    bool before(int i, int j) const { return nameBefore(caller, block(i).index, block(j).index); }
    double end(const Observation& o) const { return o.start + block(o.block).duration; }
    double value(const Schedule& s) const
    {
        double v = 0;
        for (const Observation& o : s)
            v += block(o.block).weight;
        return v;
    }
    // Whether block b fits between observation g - 1 and g of s (either may be missing);
    // its start there, or NAN. skip: an observation taken out (its place is free).
    double fitIn(const Schedule& s, size_t g, int b, size_t skip) const
    {
        size_t prev = g, next = g;
        bool havePrev = false, haveNext = false;
        while (prev > 0) {
            --prev;
            if (prev != skip) {
                havePrev = true;
                break;
            }
        }
        while (next < s.size() && next == skip)
            ++next;
        haveNext = next < s.size();
        const double lo = havePrev ? end(s[prev]) + slew(s[prev].block, b) : frame.start;
        const double t = earliestStart(block(b), lo);
        if (isnan(t))
            return NAN;
        if (haveNext && t + block(b).duration + slew(b, s[next].block) > s[next].start)
            return NAN;
        return t;
    }

    // The blocks' indices, the heaviest first, equal weights in the order of before.
    std::vector<int> heaviestFirst() const
    {
        std::vector<int> order;
        for (size_t i = 0; i < blocks.size(); ++i)
            order.push_back(static_cast<int>(i));
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return block(a).weight > block(b).weight ||
                   (block(a).weight == block(b).weight && before(a, b));
        });
        return order;
    }

    Schedule dispatch() const;
    void improve(Schedule* pSchedule) const;
    Schedule rebuild(const std::vector<int>& order) const;
    bool reorder(Schedule* pSchedule, int reach) const;
};

// dispatch -- the blocks one after another, each the best of merit at the instant the one
// before it ends.
Schedule Scheduler::dispatch() const
{
    Schedule s;
    std::vector<int> open;
    for (size_t i = 0; i < blocks.size(); ++i)
        open.push_back(static_cast<int>(i));
    double t = frame.start;
    int prev = -1;
    while (!open.empty()) {
        int best = -1;
        double bestMerit = -1, bestStart = NAN;
        size_t kept = 0;
        for (int b : open) {
            const Block& k = block(b);
            const double at = earliestStart(k, prev < 0 ? t : t + slew(prev, b));
            if (isnan(at))
                continue;  // its chances are over: it cannot come back later
            open[kept++] = b;
            const double ratio =
                std::max(0.0, sineOfAltitude(frame, k.place, at + k.duration / 2)) / k.bestSine;
            const double left = startsLeft(k, at);
            const double urgency = 1 + k.duration / (left + k.duration);
            const double used = k.duration / (k.duration + (at - t));
            // The weight counts most: cubed, a block of weight 3 goes before one of
            // weight 1 unless it is far worse off; a block whose chances are running out
            // is up to eight times as urgent (urgency 1 to 2, cubed); and the time
            // spent slewing and waiting weighs heavily (a wait of a quarter of the
            // duration halves the merit).
            const double merit = k.weight * k.weight * k.weight * ratio * urgency * urgency *
                                 urgency * (used * used) * (used * used);
            if (merit > bestMerit || (merit == bestMerit && before(b, best))) {
                best = b;
                bestMerit = merit;
                bestStart = at;
            }
        }
        open.resize(kept);
        if (best < 0)
            break;
        s.push_back({best, bestStart});
        t = bestStart + block(best).duration;
        prev = best;
        open.erase(std::find(open.begin(), open.end(), best));
    }
    return s;
}

// improve -- blocks left out put into the gaps (heaviest first), and a block replaced by a
// heavier one that fits in its place, until neither finds anything.
void Scheduler::improve(Schedule* pSchedule) const
{
    Schedule& s = *pSchedule;
    std::vector<char> placed(blocks.size(), 0);
    for (const Observation& o : s)
        placed[static_cast<size_t>(o.block)] = 1;
    const std::vector<int> byWeight = heaviestFirst();
    const size_t none = static_cast<size_t>(-1);
    for (int round = 0; round < 20; ++round) {
        bool changed = false;
        for (int b : byWeight) {
            if (placed[static_cast<size_t>(b)])
                continue;
            for (size_t g = 0; g <= s.size(); ++g) {
                const double t = fitIn(s, g, b, none);
                if (isnan(t))
                    continue;
                s.insert(s.begin() + static_cast<long>(g), Observation{b, t});
                placed[static_cast<size_t>(b)] = 1;
                changed = true;
                break;
            }
        }
        for (size_t i = 0; i < s.size(); ++i) {
            const double w = block(s[i].block).weight;
            for (int b : byWeight) {
                if (block(b).weight <= w)
                    break;
                if (placed[static_cast<size_t>(b)])
                    continue;
                const double t = fitIn(s, i, b, i);
                if (isnan(t))
                    continue;
                placed[static_cast<size_t>(s[i].block)] = 0;
                placed[static_cast<size_t>(b)] = 1;
                s[i] = Observation{b, t};
                changed = true;
                break;
            }
        }
        if (!changed)
            break;
    }
}

// rebuild -- blocks in the given order, each at the first instant it may start after the
// one before (a block that has no such instant left out, one given twice taken once).
Schedule Scheduler::rebuild(const std::vector<int>& order) const
{
    Schedule s;
    std::vector<char> taken(blocks.size(), 0);
    for (int b : order) {
        if (taken[static_cast<size_t>(b)])
            continue;
        const double lo = s.empty() ? frame.start : end(s.back()) + slew(s.back().block, b);
        const double t = earliestStart(block(b), lo);
        if (isnan(t))
            continue;
        s.push_back({b, t});
        taken[static_cast<size_t>(b)] = 1;
    }
    return s;
}

// reorder -- a block left out put in at some place of the order, the blocks after it
// moved later as their windows allow, with, where reach is above 0, a lighter block
// within reach places of it taken out; the first such change that keeps every other
// block is made, again and again until none is found. Whether anything changed.
bool Scheduler::reorder(Schedule* pSchedule, int reach) const
{
    Schedule& s = *pSchedule;
    bool any = false;
    const std::vector<int> byWeight = heaviestFirst();
    std::vector<char> placed(blocks.size(), 0);
    std::vector<int> order;
    for (int round = 0; round < 50; ++round) {
        std::fill(placed.begin(), placed.end(), 0);
        for (const Observation& o : s)
            placed[static_cast<size_t>(o.block)] = 1;
        bool changed = false;
        for (int u : byWeight) {
            if (placed[static_cast<size_t>(u)])
                continue;
            const long m = static_cast<long>(s.size());
            for (long g = 0; g <= m && !changed; ++g) {
                for (long out = g - reach - 1; out <= g + reach && !changed; ++out) {
                    // out == g - reach - 1 stands for none taken out.
                    const bool takeOut = out != g - reach - 1;
                    if (takeOut &&
                        (out < 0 || out >= m ||
                         block(s[static_cast<size_t>(out)].block).weight >= block(u).weight))
                        continue;
                    order.clear();
                    for (long i = 0; i <= m; ++i) {
                        if (i == g)
                            order.push_back(u);
                        if (i < m && !(takeOut && i == out))
                            order.push_back(s[static_cast<size_t>(i)].block);
                    }
                    Schedule t = rebuild(order);
                    if (t.size() == order.size()) {
                        s = t;
                        changed = true;
                    }
                }
            }
            if (changed)
                break;
        }
        if (!changed)
            break;
        any = true;
    }
    return any;
}

// The slotted relaxation of the problem: slot k starts at (first + k) x resolution; a
// block may start in slot k where one of its start instants lies in the slot; after
// block b starts in slot k, block c may start in slot k + floor((duration of b + slew from
// b to c) / resolution) or later. Every schedule in continuous time, its observations
// moved back to their slots' starts, is a path of it, so the longest path with at most
// one use of each block bounds the weighted total; the at-most-once constraints are
// relaxed with multipliers (Lagrange), the rest solved exactly by dynamic programming.
class Relaxation {
public:
    // exact false: the relaxation above; true: the slotted problem itself, its
    // observations starting on slot edges, each duration and slew rounded up to whole
    // slots (its paths, each block taken once, are schedules; its values no bound).
    Relaxation(const Scheduler& s, double resolution, bool exact) : s(s)
    {
        const size_t n = s.blocks.size();
        r = resolution;
        if (!exact)
            for (const Block& b : s.blocks)
                r = std::min(r, b.duration);  // so that a block takes at least one slot
        first = floor(s.frame.start / r);
        slots = static_cast<int>(floor(s.frame.end / r) - first) + 1;
        starters.assign(static_cast<size_t>(slots), {});
        for (size_t i = 0; i < n; ++i) {
            int last = -1;  // the last slot taken: start intervals are in time order
            for (const Interval& st : s.blocks[i].starts) {
                const int a =
                    std::max(last + 1, exact ? edgeAtOrAfter(st.start) : slotOf(st.start));
                const int z = std::min(slots - 1, slotOf(st.end));
                for (int k = a; k <= z; ++k)
                    starters[static_cast<size_t>(k)].push_back(static_cast<int>(i));
                last = std::max(last, z);
            }
        }
        double pairs = 0;
        for (const std::vector<int>& st : starters)
            pairs += static_cast<double>(st.size());
        paired = n <= static_cast<size_t>(maxPairedBlocks) &&
                 pairs * static_cast<double>(n) <= relaxationBudget;
        work = paired ? pairs * static_cast<double>(n) : pairs + slots;
        if (paired) {
            length.assign(n * n, 0);
            for (size_t b = 0; b < n; ++b)
                for (size_t c = 0; c < n; ++c) {
                    const double t =
                        s.blocks[b].duration + s.slew(static_cast<int>(b), static_cast<int>(c));
                    length[b * n + c] =
                        exact ? std::max(1, static_cast<int>(ceil(t / r))) : slotsOf(t);
                }
        }
    }

    // Whether the programme takes the slews (else it leaves them out).
    bool withSlews() const { return paired; }

    // One solution with the multipliers: the bound it proves, and its path's blocks in
    // time order.
    double solve(const std::vector<double>& lambda, std::vector<int>* pPath)
    {
        return paired ? solvePaired(lambda, pPath) : solveAlone(lambda, pPath);
    }
    double cost() const { return work; }

private:
    const Scheduler& s;
    double r;
    double first;
    int slots;
    std::vector<std::vector<int>> starters;  // the blocks that may start in each slot
    bool paired;
    double work;
    std::vector<int> length;  // slots from b's start to c's, b x n + c

    int slotOf(double t) const { return static_cast<int>(floor(t / r) - first); }
    // The first slot whose start is at or after t.
    int edgeAtOrAfter(double t) const { return std::max(0, static_cast<int>(ceil(t / r) - first)); }
    // Whole slots in a time, rounded down (a quotient a hair below a whole number, from
    // rounding, counts as that number).
    int slotsOf(double seconds) const
    {
        return std::max(0, static_cast<int>(floor(seconds / r + 1e-9)));
    }

    double solvePaired(const std::vector<double>& lambda, std::vector<int>* pPath);
    double solveAlone(const std::vector<double>& lambda, std::vector<int>* pPath);
};

// With the slews: the best path whose last block is c starting in slot k is c's reduced
// weight plus the best, over the blocks b before it, of the best path ending with b in a
// slot early enough (a running maximum over the slots).
double Relaxation::solvePaired(const std::vector<double>& lambda, std::vector<int>* pPath)
{
    const size_t n = s.blocks.size();
    const size_t K = static_cast<size_t>(slots);
    const double none = -1e300;
    std::vector<double> best(K * n, none);  // running maximum of paths ending by slot k
    std::vector<int> bestAt(K * n, -1);     // the slot of that path's last start
    std::vector<int> pred(K * n, -1);       // the block before c in the path ending (k, c)
    double top = 0;
    int topBlock = -1, topSlot = -1;
    for (size_t k = 0; k < K; ++k) {
        if (k > 0)
            for (size_t b = 0; b < n; ++b) {
                best[k * n + b] = best[(k - 1) * n + b];
                bestAt[k * n + b] = bestAt[(k - 1) * n + b];
            }
        for (int c : starters[k]) {
            double v = 0;
            int p = -1;
            for (size_t b = 0; b < n; ++b) {
                const long j = static_cast<long>(k) - length[b * n + static_cast<size_t>(c)];
                // A block never follows itself: it is observed once, so two observations
                // in a row are of two blocks (which keeps the bound, and the path from
                // taking one block again and again for want of a slew).
                if (j < 0 || b == static_cast<size_t>(c))
                    continue;
                const double w = best[static_cast<size_t>(j) * n + b];
                if (w > v) {
                    v = w;
                    p = static_cast<int>(b);
                }
            }
            v += s.blocks[static_cast<size_t>(c)].weight - lambda[static_cast<size_t>(c)];
            pred[k * n + static_cast<size_t>(c)] = p;
            if (v > best[k * n + static_cast<size_t>(c)]) {
                best[k * n + static_cast<size_t>(c)] = v;
                bestAt[k * n + static_cast<size_t>(c)] = static_cast<int>(k);
            }
            if (v > top) {
                top = v;
                topBlock = c;
                topSlot = static_cast<int>(k);
            }
        }
    }
    pPath->clear();
    for (int c = topBlock, k = topSlot; c >= 0;) {
        pPath->push_back(c);
        const int b = pred[static_cast<size_t>(k) * n + static_cast<size_t>(c)];
        if (b < 0)
            break;
        const long j = k - length[static_cast<size_t>(b) * n + static_cast<size_t>(c)];
        k = bestAt[static_cast<size_t>(j) * n + static_cast<size_t>(b)];
        c = b;
    }
    std::reverse(pPath->begin(), pPath->end());
    double total = top;
    for (double l : lambda)
        total += l;
    return total;
}

// Without the slews (many blocks): the best path over the first k slots is the better of
// that over k - 1 and, for each block that may start in a slot j with j + its slots = k,
// the best over j plus the block's reduced weight.
double Relaxation::solveAlone(const std::vector<double>& lambda, std::vector<int>* pPath)
{
    const size_t K = static_cast<size_t>(slots) + 1;
    std::vector<double> best(K + 1, 0);
    std::vector<int> lastBlock(K + 1, -1), lastStart(K + 1, -1);
    std::vector<std::vector<std::pair<int, int>>> ending(K + 1);  // (block, start slot)
    for (size_t j = 0; j < static_cast<size_t>(slots); ++j)
        for (int c : starters[j]) {
            const size_t k =
                std::min(K, j + static_cast<size_t>(std::max(
                                    1, slotsOf(s.blocks[static_cast<size_t>(c)].duration))));
            ending[k].push_back({c, static_cast<int>(j)});
        }
    for (size_t k = 1; k <= K; ++k) {
        best[k] = best[k - 1];
        lastBlock[k] = -1;
        lastStart[k] = static_cast<int>(k) - 1;
        for (const std::pair<int, int>& e : ending[k]) {
            const double v = best[static_cast<size_t>(e.second)] +
                             s.blocks[static_cast<size_t>(e.first)].weight -
                             lambda[static_cast<size_t>(e.first)];
            if (v > best[k]) {
                best[k] = v;
                lastBlock[k] = e.first;
                lastStart[k] = e.second;
            }
        }
    }
    pPath->clear();
    for (long k = static_cast<long>(K); k > 0;) {
        if (lastBlock[static_cast<size_t>(k)] >= 0)
            pPath->push_back(lastBlock[static_cast<size_t>(k)]);
        k = lastStart[static_cast<size_t>(k)];
    }
    std::reverse(pPath->begin(), pPath->end());
    double total = best[K];
    for (double l : lambda)
        total += l;
    return total;
}

// subgradientStep -- the multipliers moved along the subgradient of a path (each block's
// uses less one), by theta x gap over its squared length, none below 0. False when the
// subgradient is nothing (the path takes each block once at most).
bool subgradientStep(const std::vector<int>& path, double gap, double theta,
                     std::vector<double>* pLambda)
{
    std::vector<double>& lambda = *pLambda;
    std::vector<double> g(lambda.size(), -1.0);
    for (int b : path)
        g[static_cast<size_t>(b)] += 1;
    double norm = 0;
    for (size_t b = 0; b < lambda.size(); ++b) {
        if (lambda[b] <= 0 && g[b] < 0)
            g[b] = 0;
        norm += g[b] * g[b];
    }
    if (norm == 0)
        return false;
    const double step = theta * gap / norm;
    for (size_t b = 0; b < lambda.size(); ++b)
        lambda[b] = std::max(0.0, lambda[b] + step * g[b]);
    return true;
}

// The step size of a subgradient search: theta, halved after 8 steps in a row that
// do not lower the least value seen (best).
struct StepSize {
    double best = INFINITY;
    double theta = 2;
    int stale = 0;
    // A step's value z: the least kept, or the step halved after 8 in a row above it.
    void note(double z)
    {
        if (z < best) {
            best = z;
            stale = 0;
        } else if (++stale >= 8) {
            theta /= 2;
            stale = 0;
        }
    }
};

// optimise -- the best of the schedule given and those repaired from the relaxation's
// paths, with the least bound the relaxation proved.
Schedule optimise(const Scheduler& sch, double resolution, Schedule incumbent, double* pBound,
                  int* pIterations)
{
    const size_t n = sch.blocks.size();
    double found = sch.value(incumbent);
    *pIterations = 0;
    if (n == 0) {
        *pBound = 0;
        return incumbent;
    }
    Relaxation relax(sch, resolution, false);
    // The slotted problem at a minute at most, solved with the same multipliers: its
    // paths are the schedules to repair (a block taken twice is taken once), those of the
    // relaxation being often too full once their slews are paid in full.
    Relaxation guide(sch, std::min(resolution, guideResolution), true);
    const bool guided = guide.withSlews();
    const double cost = relax.cost() + (guided ? guide.cost() / guideEvery : 0);
    const int iterations = std::max(
        1, std::min(maxIterations, static_cast<int>(relaxationBudget / std::max(1.0, cost))));
    // The multipliers start at what a block's weight has above the schedule's own worth
    // per hour of its time: the rent of time at the schedule given.
    std::vector<double> lambda(n, 0);
    double hours = 0;
    for (const Observation& o : incumbent)
        hours += sch.block(o.block).duration / 3600;
    const double perHour = hours > 0 ? found / hours : 0;
    for (size_t b = 0; b < n; ++b)
        lambda[b] = std::max(0.0, sch.blocks[b].weight - perHour * sch.blocks[b].duration / 3600);
    std::vector<int> path, guidePath;
    std::vector<double> guideLambda = lambda;
    // The relaxation's least value is the bound it proves.
    StepSize relaxStep, guideStep;
    double guideZ = 0;
    for (int it = 0; it < iterations; ++it) {
        ++*pIterations;
        const double z = relax.solve(lambda, &path);
        relaxStep.note(z);
        auto consider = [&](const std::vector<int>& order) {
            Schedule repaired = sch.rebuild(order);
            sch.improve(&repaired);
            const double v = sch.value(repaired);
            if (v > found) {
                found = v;
                incumbent = repaired;
            }
        };
        consider(path);
        const bool guiding = guided && it % guideEvery == 0;
        if (guiding) {
            guideZ = guide.solve(guideLambda, &guidePath);
            consider(guidePath);
        }
        const double bound = relaxStep.best;
        if (bound - found <= 1e-9 * bound || relaxStep.theta < 1e-3)
            break;
        if (!subgradientStep(path, z - found, relaxStep.theta, &lambda))
            break;  // the path uses each block once at most: the bound is the relaxation's
        if (guiding) {
            // The slotted problem's own multipliers, stepped towards the schedule found
            // (a tenth of its value at least, as its optimum may lie below what was
            // found in continuous time).
            guideStep.note(guideZ);
            subgradientStep(guidePath, std::max(guideZ - found, 0.1 * found / n), guideStep.theta,
                            &guideLambda);
        }
    }
    if (sch.reorder(&incumbent, 2))
        sch.improve(&incumbent);
    found = sch.value(incumbent);
    TOLVAR_ASSERT(found <= relaxStep.best * (1 + 1e-9) + 1e-9);
    *pBound = std::max(relaxStep.best, found);
    return incumbent;
}

// Whether two sets of constraints are the same (a sky of NAN equal to NAN).
bool sameConstraints(const OBSERVE_CONSTRAINTS& a, const OBSERVE_CONSTRAINTS& b)
{
    return a.altitude == b.altitude && a.sunBelow == b.sunBelow &&
           a.moonSeparation == b.moonSeparation && a.step == b.step &&
           (a.sky == b.sky || (isnan(a.sky) && isnan(b.sky)));
}

bool finiteOrNan(double v)
{
    return isfinite(v) || isnan(v);
}

bool validBlock(const SCHEDULE_BLOCK& b)
{
    return isfinite(b.ra) && isfinite(b.dec) && fabs(b.dec) <= piOverTwo && isfinite(b.duration) &&
           b.duration > 0 && b.duration <= 86400 && isfinite(b.priority) && b.priority > 0 &&
           finiteOrNan(b.earliest) && finiteOrNan(b.latest) && !(b.earliest > b.latest) &&
           observeInternal::validConstraints(b.constraints);
}

bool validOptions(const SCHEDULE_OPTIONS& o)
{
    return (o.method == SCHEDULE_DISPATCH || o.method == SCHEDULE_OPTIMAL) &&
           isfinite(o.slewRate) && o.slewRate > 0 && isfinite(o.settle) && o.settle >= 0 &&
           o.settle <= 3600 && finiteOrNan(o.start) && finiteOrNan(o.end) && !(o.start > o.end) &&
           isfinite(o.resolution) && o.resolution >= 10 && o.resolution <= 3600 &&
           isfinite(o.sunBelow) && o.sunBelow >= -90 && o.sunBelow <= 0;
}

// The nights' contexts of a call, one for each distinct set of constraints.
class Contexts {
public:
    Contexts(const TOLVAR_SITE* site, const PlanSite& plan, const SiteWindow& window)
        : site(site), plan(plan), window(window)
    {
    }
    const ObserveNight* of(const OBSERVE_CONSTRAINTS& c)
    {
        for (size_t i = 0; i < kept.size(); ++i)
            if (sameConstraints(constraints[i], c))
                return kept[i].get();
        ObserveNight* night =
            site == nullptr ? new (std::nothrow) ObserveNight(window.start, c, true)
                            : new (std::nothrow) ObserveNight(plan, window, c, true, nullptr, site);
        if (night == nullptr)
            return nullptr;
        kept.emplace_back(night);
        constraints.push_back(c);
        return night;
    }

private:
    const TOLVAR_SITE* site;
    PlanSite plan;
    SiteWindow window;
    std::vector<std::unique_ptr<ObserveNight>> kept;
    std::vector<OBSERVE_CONSTRAINTS> constraints;
};

}  // namespace

extern "C" TOLVAR_API STATUS scheduleOptionsDefault(SCHEDULE_OPTIONS* pOptions)
{
    if (pOptions == nullptr)
        return -1;
    pOptions->method = SCHEDULE_DISPATCH;
    pOptions->slewRate = 0.8;
    pOptions->settle = 0;
    pOptions->start = NAN;
    pOptions->end = NAN;
    pOptions->resolution = 300;
    pOptions->sunBelow = NIGHT_ASTRONOMICAL_ALTITUDE;
    return 0;
}

extern "C" TOLVAR_API int scheduleNightAtSite(const TOLVAR_SITE* pSite, const NIGHT* pNight,
                                              const SCHEDULE_BLOCK* blocks, int count,
                                              const SCHEDULE_OPTIONS* pOptions,
                                              SCHEDULE_OBSERVATION* pObservations, int capacity,
                                              int* pReasons, SCHEDULE_INTERVAL* pIdle,
                                              int idleCapacity, SCHEDULE_SUMMARY* pSummary)
{
    if (pNight == nullptr || pOptions == nullptr || !validOptions(*pOptions) || count < 0 ||
        count > maxBlocks || (count > 0 && blocks == nullptr) || capacity < 0 ||
        (capacity > 0 && pObservations == nullptr) || idleCapacity < 0 ||
        (idleCapacity > 0 && pIdle == nullptr))
        return -1;
    for (int i = 0; i < count; ++i)
        if (!validBlock(blocks[i]))
            return -1;

    // The night's window at the site, as observeNightNewAtSite checks it.
    PlanSite plan;
    SiteWindow window;
    if (pSite == nullptr) {
        long long first, last;
        NightSky::windowStartOfDate(NIGHT_FIRST_YEAR, 1, 1, &first);
        NightSky::windowStartOfDate(NIGHT_LAST_YEAR, 12, 31, &last);
        if (pNight->start < first || pNight->start > last ||
            NightSky::windowStartAt(pNight->start) != pNight->start)
            return -1;
        plan = fixedPlanSite();
        window.start = pNight->start;
        window.utcOffset = NIGHT_LOCAL_UTC_OFFSET * 3600;
    } else if (!planSiteOf(pSite, &plan) || !horizonMask::usableMask(*pSite) ||
               !siteWindowOfDate(*pSite, pNight->year, pNight->month, pNight->day, &window) ||
               window.start != pNight->start) {
        return -1;
    }
    const SCHEDULE_OPTIONS& o = *pOptions;
    const double windowStart = static_cast<double>(window.start);
    const double windowEnd = windowStart + 86400;
    Scheduler sch{blocks,
                  Frame{isnan(o.start) ? windowStart : std::max(o.start, windowStart),
                        isnan(o.end) ? windowEnd : std::min(o.end, windowEnd), o.slewRate, o.settle,
                        plan, SiderealClock(window.start, plan.siderealOffset)},
                  {}};
    Contexts contexts(pSite, plan, window);
    OBSERVE_CONSTRAINTS darkOnly;
    observeConstraintsDefault(&darkOnly);
    darkOnly.sunBelow = o.sunBelow;
    const ObserveNight* darkNight = contexts.of(darkOnly);
    if (darkNight == nullptr)
        return -2;

    std::vector<int> reasons(static_cast<size_t>(count), SCHEDULE_LOST_TO_PRIORITY);
    std::vector<Interval> windows;
    for (int i = 0; i < count; ++i) {
        const SCHEDULE_BLOCK& in = blocks[i];
        if (in.done) {
            reasons[static_cast<size_t>(i)] = SCHEDULE_DONE;
            continue;
        }
        const ObserveNight* night = contexts.of(in.constraints);
        if (night == nullptr)
            return -2;
        Block b;
        b.index = i;
        b.night = night;
        b.place = night->placer().place(in.ra, in.dec);
        b.duration = in.duration;
        b.weight = in.priority * in.duration / 3600;
        night->windows(b.place, &windows);
        bool longEnough = false;
        const double from =
            isnan(in.earliest) ? sch.frame.start : std::max(in.earliest, sch.frame.start);
        const double to = isnan(in.latest) ? sch.frame.end : std::min(in.latest, sch.frame.end);
        for (const Interval& w : windows) {
            longEnough = longEnough || w.end - w.start >= in.duration;
            // Whole seconds inside the window, so that the schedule's instants need no
            // rounding.
            const double a = ceil(std::max(w.start, from));
            const double z = floor(std::min(w.end, to) - in.duration);
            if (z >= a)
                b.starts.push_back({a, z});
        }
        if (windows.empty())
            reasons[static_cast<size_t>(i)] = SCHEDULE_NO_WINDOW;
        else if (!longEnough)
            reasons[static_cast<size_t>(i)] = SCHEDULE_WINDOW_TOO_SHORT;
        else if (b.starts.empty())
            reasons[static_cast<size_t>(i)] = SCHEDULE_OUTSIDE_RANGE;
        if (b.starts.empty())
            continue;
        b.bestSine = bestSineOf(sch.frame, b);
        if (!(b.bestSine > 0))
            b.bestSine = 1;
        sch.blocks.push_back(std::move(b));
    }

    // In the order of the names, so that every pass, and the relaxation's choice among
    // equal paths, is the same whatever the caller's order.
    std::sort(sch.blocks.begin(), sch.blocks.end(),
              [&](const Block& a, const Block& b) { return nameBefore(blocks, a.index, b.index); });
    Schedule schedule = sch.dispatch();
    sch.improve(&schedule);
    if (sch.reorder(&schedule, 0))
        sch.improve(&schedule);
    double bound = NAN;
    int iterations = 0;
    if (o.method == SCHEDULE_OPTIMAL)
        schedule = optimise(sch, o.resolution, schedule, &bound, &iterations);

    // The results.
    double observed = 0, weighted = 0;
    std::vector<Interval> busy;
    for (size_t k = 0; k < schedule.size(); ++k) {
        const Observation& ob = schedule[k];
        const Block& b = sch.block(ob.block);
        const double slew = k == 0 ? 0 : sch.slew(schedule[k - 1].block, ob.block);
        reasons[static_cast<size_t>(b.index)] = SCHEDULE_PLACED;
        observed += b.duration / 3600;
        weighted += b.weight;
        busy.push_back({ob.start - slew, ob.start + b.duration});
        if (k < static_cast<size_t>(capacity)) {
            SCHEDULE_OBSERVATION& out = pObservations[k];
            const double middle = ob.start + b.duration / 2;
            out.block = b.index;
            out.start = ob.start;
            out.end = ob.start + b.duration;
            out.slew = slew;
            out.airmassStart =
                airmassOfSine(sch.frame, sineOfAltitude(sch.frame, b.place, ob.start));
            out.airmassMiddle =
                airmassOfSine(sch.frame, sineOfAltitude(sch.frame, b.place, middle));
            out.airmassEnd = airmassOfSine(sch.frame, sineOfAltitude(sch.frame, b.place, out.end));
            const SkyState state = b.night->stateAt(middle);
            out.moonSeparation = b.night->moonSeparation(b.place, state);
            out.sky = b.night->skyTotal(b.place, state);
        }
    }
    // The dark time of the span, and what of it is neither observed nor slewed through.
    double darkSeconds = 0;
    int idleCount = 0;
    for (const Interval& d : darkNight->darkness()) {
        const double a = std::max(d.start, sch.frame.start);
        const double z = std::min(d.end, sch.frame.end);
        if (z <= a)
            continue;
        darkSeconds += z - a;
        double t = a;
        for (size_t k = 0; k <= busy.size(); ++k) {
            const double next = k < busy.size() ? std::max(a, std::min(z, busy[k].start)) : z;
            if (next - t >= 1) {
                if (idleCount < idleCapacity)
                    pIdle[idleCount] = {t, next};
                ++idleCount;
            }
            if (k < busy.size())
                t = std::max(t, std::min(z, busy[k].end));
        }
    }
    if (pReasons != nullptr)
        for (int i = 0; i < count; ++i)
            pReasons[i] = reasons[static_cast<size_t>(i)];
    if (pSummary != nullptr) {
        SCHEDULE_SUMMARY& s = *pSummary;
        s.placed = static_cast<int>(schedule.size());
        s.darkTime = darkSeconds / 3600;
        s.observed = observed;
        s.filled = darkSeconds > 0 ? observed / s.darkTime : 0;
        s.weighted = weighted;
        s.bound = bound;
        s.gap = o.method == SCHEDULE_OPTIMAL ? (bound > 0 ? (bound - weighted) / bound : 0) : NAN;
        s.idleCount = idleCount;
        s.iterations = iterations;
    }
    return static_cast<int>(schedule.size());
}
