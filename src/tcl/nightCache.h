// nightCache.h -- the nights an interpreter's commands have made, kept for its later
// calls.
//
// A night's almanac (its NIGHT and the states of its events) and the observability
// search's context of a night for one set of constraints (observeInternal::ObserveNight)
// take a third to a half of a millisecond to make; what a call about one target adds is a
// few microseconds. So each interpreter keeps the last nightCapacity of each, and a
// command asked about a night it has seen takes it from here: tolvar::night and
// tolvar::events the almanac, tolvar::observable the search's context.
//
// A night is keyed by the site's values (not its name: a site defined again under the
// same name is another key), the window's start and the offset of its civil time, and for
// a context the constraints too, each number by its bits. The fixed site's nights (a
// command without -site or -horizon) are made by the fixed site's own routines and kept
// apart from those of a site given by -site, even the default one: each call takes one
// route whether its night was kept or not, and the two routes agree to the bit.
//
// Internal to the library; not installed. State: per interpreter, in its associated
// data under "tolvar::nights", freed with the interpreter.
#ifndef TOLVAR_NIGHTCACHE_H
#define TOLVAR_NIGHTCACHE_H

#include <tcl.h>

#include "night.h"
#include "observe.h"
#include "observeNight.h"
#include "options.h"
#include "site.h"
#include "sunTrack.h"

namespace planTcl {

// The nights and the contexts an interpreter keeps, each.
inline constexpr int nightCapacity = 16;

// A night's almanac and why each of its events is where it is.
struct NightAlmanac {
    NIGHT night;
    NIGHT_STATES states;
};

// cachedNight -- the almanac of a night, kept or made now (and kept).
//
// Given:    interp  the interpreter whose nights are kept.
//           site    the site (valid, as siteValidate holds it), or null for the fixed site.
//           window  the night's window at that site (chooseSiteNight).
// Returns:  a copy of the almanac.
NightAlmanac cachedNight(Tcl_Interp* interp, const TOLVAR_SITE* site, const NightWindow& window);

struct ContextEntry;
struct NightCache;

// HeldObserveNight -- the observability search's context of a night for constraints
// (valid), with the summary's Moon and Sun tracked: kept or made now (and kept), and held
// by the call that asked for it. A held context is not replaced, even should a script
// that the call runs meanwhile (an asynchronous handler of a long search) ask for other
// nights: the cache then holds more than nightCapacity for a while.
class HeldObserveNight {
public:
    // interp, site, window as for cachedNight; warmSun: a Sun track whose nodes a new
    // context takes over, given the context's nodes in return.
    HeldObserveNight(Tcl_Interp* interp, const TOLVAR_SITE* site, const NightWindow& window,
                     const OBSERVE_CONSTRAINTS& constraints, SunTrack* warmSun);
    ~HeldObserveNight();
    HeldObserveNight(const HeldObserveNight&) = delete;
    HeldObserveNight& operator=(const HeldObserveNight&) = delete;

    const observeInternal::ObserveNight& night() const;

private:
    NightCache* cache;
    ContextEntry* entry;
};

}  // namespace planTcl

#endif  // TOLVAR_NIGHTCACHE_H
