// siteCommands.h -- the observing site of the ::tolvar commands: the command
// ::tolvar::site (the named sites, and an interpreter's sites of its own) and the
// options -site and -horizon that every command about a night or its targets reads.
//
// A site is named (a site of the library's table, siteFind's name or alias in any case,
// or one the interpreter defined with tolvar::site define) or given as a dict of its
// values. Its text is read in full double precision, so that the dict tolvar::site get
// gives for a site names that site to the bit.
//
// Internal to the library; not installed.
#ifndef TOLVAR_SITECOMMANDS_H
#define TOLVAR_SITECOMMANDS_H

#include <tcl.h>

#include "planSite.h"
#include "site.h"

namespace planTcl {

// What -site and -horizon ask of a command, read in either order: the site (the fixed
// site of siteInit until -site names another) with -horizon's mask in place of its own.
class SiteChoice {
public:
    SiteChoice();

    // -site NAME|DICT. False, with the error in interp's result and nothing changed, for
    // an unknown name or a dict that is not a usable site.
    bool readSite(Tcl_Interp* interp, Tcl_Obj* value);
    // -horizon {az alt ?az alt ...?}. False, with the error naming the pair, for a list
    // that is not a mask (nothing changed).
    bool readHorizon(Tcl_Interp* interp, Tcl_Obj* value);

    // Whether -site or -horizon was given: the command then works at site() through the
    // site-explicit routines, and says which site it worked at.
    bool given() const { return haveSite || haveHorizon; }
    // Whether -site was given.
    bool siteGiven() const { return haveSite; }
    // Whether the site has a horizon mask (its own or -horizon's).
    bool masked() const { return chosen.maskCount > 0; }
    // The site, valid as siteValidate holds it.
    const TOLVAR_SITE& site() const { return chosen; }
    // The site when -site or -horizon was given, else null (the fixed site's routines).
    const TOLVAR_SITE* explicitSite() const { return given() ? &chosen : nullptr; }
    // The site's planning values: the fixed site's without -site or -horizon.
    PlanSite plan() const;
    // Whether the site has the fixed site's values (siteInit's), name and mask aside:
    // -site default, or a dict of its values.
    bool fixedValues() const;

private:
    TOLVAR_SITE chosen;
    bool haveSite = false;
    bool haveHorizon = false;
    int horizonCount = 0;
    SITE_MASK_POINT horizon[SITE_MASK_CAPACITY];
};

// Registers the ensemble ::tolvar::site (names, get, define) with interp; the
// interpreter's own sites live in its associated data and go with it.
void registerSiteCommands(Tcl_Interp* interp);

}  // namespace planTcl

#endif  // TOLVAR_SITECOMMANDS_H
