// siteCommands.cpp -- ::tolvar::site and the -site and -horizon options of the planning
// commands (siteCommands.h). Thin: the library's table of sites and siteValidate
// (site.h) under Tcl's words.
//
// State: an interpreter's sites of its own, in its associated data under
// "tolvar::sites", freed with the interpreter.

#include "siteCommands.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "options.h"
#include "siteNames.h"
#include "tolvarAssert.h"

namespace planTcl {

namespace {

// The most sites of its own an interpreter keeps (some 1.3 KB each): a script that
// defines sites in a loop gets an error, not the whole memory.
const size_t maxOwnSites = 1000;

const char* const ownSitesKey = "tolvar::sites";

// An interpreter's sites of its own, in the order they were first defined.
struct OwnSites {
    std::vector<TOLVAR_SITE> sites;
};

OwnSites* ownSites(Tcl_Interp* interp)
{
    auto* own = static_cast<OwnSites*>(Tcl_GetAssocData(interp, ownSitesKey, nullptr));
    if (own == nullptr) {
        own = new OwnSites();
        Tcl_SetAssocData(
            interp, ownSitesKey,
            [](ClientData data, Tcl_Interp*) { delete static_cast<OwnSites*>(data); }, own);
    }
    return own;
}

// The index of an interpreter's own site of a name, or -1.
int findOwn(const OwnSites& own, const char* name)
{
    for (size_t i = 0; i < own.sites.size(); ++i)
        if (siteNames::sameName(own.sites[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// namedSite -- the site of a name: the library's (siteFind) or the interpreter's own.
// False, with nothing written, for a name no site has.
bool namedSite(Tcl_Interp* interp, const char* name, TOLVAR_SITE* pSite)
{
    const int index = siteFind(name);
    if (index >= 0)
        return siteGet(index, pSite) == OK;
    const OwnSites* own = static_cast<OwnSites*>(Tcl_GetAssocData(interp, ownSitesKey, nullptr));
    const int mine = own == nullptr ? -1 : findOwn(*own, name);
    if (mine < 0)
        return false;
    *pSite = own->sites[static_cast<size_t>(mine)];
    return true;
}

// --- Numbers of a site's text ----------------------------------------------------------

// Whether [begin, end) is a plain decimal: digits with at most one point, a digit at
// least; with wholeOnly, digits alone.
bool isDecimal(const char* begin, const char* end, bool wholeOnly)
{
    bool digit = false, point = false;
    for (const char* p = begin; p < end; ++p) {
        if (*p >= '0' && *p <= '9')
            digit = true;
        else if (*p == '.' && !point && !wholeOnly)
            point = true;
        else
            return false;
    }
    return digit;
}

// A plain decimal of [begin, end) as Tcl reads it (no locale).
// Leading zeros are dropped first: Tcl reads "08" as a malformed octal integer, and a
// degree field such as "09" is decimal here.
double decimalValue(const char* begin, const char* end)
{
    while (end - begin > 1 && begin[0] == '0' && begin[1] >= '0' && begin[1] <= '9')
        ++begin;
    const std::string text(begin, end);
    double value = 0;
    const int read = Tcl_GetDouble(nullptr, text.c_str(), &value);
    TOLVAR_ASSERT(read == TCL_OK);  // isDecimal holds, and no leading zero is left
    static_cast<void>(read);
    return value;
}

// readAngleText -- degrees (or hours) in double precision: "D", "D:M" or "D:M:S" (D and M
// whole when a field follows, M and S below 60), value D + (M + S / 60) / 60, with a sign
// in front or, where positive and negative name them, a hemisphere letter after it in
// either case ("111:35:45.7W", "17.88e"); blanks around. False for anything else.
bool readAngleText(const char* text, char positive, char negative, double* pValue)
{
    const char* begin = text;
    while (*begin == ' ')
        ++begin;
    const char* end = begin + strlen(begin);
    while (end > begin && end[-1] == ' ')
        --end;
    bool negate = false, signed_ = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negate = *begin == '-';
        signed_ = true;
        ++begin;
    }
    if (positive != '\0' && end > begin) {
        const char last =
            static_cast<char>(end[-1] >= 'a' && end[-1] <= 'z' ? end[-1] - 'a' + 'A' : end[-1]);
        if (last == positive || last == negative) {
            if (signed_)
                return false;  // a sign and a hemisphere: which one is meant?
            negate = last == negative;
            --end;
            while (end > begin && end[-1] == ' ')
                --end;
        }
    }
    double fields[3] = {0, 0, 0};
    int count = 0;
    for (const char* field = begin;; ++count) {
        const char* stop =
            static_cast<const char*>(memchr(field, ':', static_cast<size_t>(end - field)));
        const bool last = stop == nullptr;
        if (last)
            stop = end;
        if (count == 3 || !isDecimal(field, stop, !last))
            return false;
        fields[count] = decimalValue(field, stop);
        if (count > 0 && !(fields[count] < 60))
            return false;
        if (last)
            break;
        field = stop + 1;
    }
    const double value = fields[0] + (fields[1] + fields[2] / 60) / 60;
    *pValue = negate ? -value : value;
    return true;
}

// readAngle -- a value of Tcl (a number in any form Tcl reads, kept to the bit) or the
// text of readAngleText.
bool readAngle(Tcl_Obj* value, char positive, char negative, double* pValue)
{
    double number;
    if (Tcl_GetDoubleFromObj(nullptr, value, &number) == TCL_OK) {
        *pValue = number;
        return true;
    }
    return readAngleText(Tcl_GetString(value), positive, negative, pValue);
}

// Whether a longitude's text says which way it counts: a number, which is east positive
// as every longitude of tolvar::site get, or sexagesimal with a sign or a hemisphere.
// "111:35:45.7" alone is refused, since longitudes west are so often written unsigned.
bool hemisphereGiven(Tcl_Obj* value)
{
    const char* text = Tcl_GetString(value);
    if (strchr(text, ':') == nullptr)
        return true;
    while (*text == ' ')
        ++text;
    const char* end = text + strlen(text);
    while (end > text && end[-1] == ' ')
        --end;
    return *text == '+' || *text == '-' || (end > text && strchr("EeWw", end[-1]) != nullptr);
}

// readText -- a text field of at most size - 1 bytes into a site's array.
bool readText(Tcl_Interp* interp, const char* what, Tcl_Obj* value, char* field, size_t size)
{
    int length;
    const char* text = Tcl_GetStringFromObj(value, &length);
    if (static_cast<size_t>(length) >= size) {
        char expected[64];
        snprintf(expected, sizeof expected, "expected at most %d bytes",
                 static_cast<int>(size - 1));
        return badValue(interp, what, value, expected);
    }
    memcpy(field, text, static_cast<size_t>(length));
    field[length] = '\0';
    return true;
}

// readMask -- a horizon mask from a flat list of azimuth and altitude pairs, degrees,
// azimuths rising from 0 to less than 360; what names the option or key in errors. An
// empty list is no mask.
bool readMask(Tcl_Interp* interp, const char* what, Tcl_Obj* value, int* pCount,
              SITE_MASK_POINT points[SITE_MASK_CAPACITY])
{
    int count;
    Tcl_Obj** items;
    if (Tcl_ListObjGetElements(nullptr, value, &count, &items) != TCL_OK || count % 2 != 0)
        return badValue(interp, what, value, "expected a list of azimuth altitude pairs, degrees");
    if (count / 2 > SITE_MASK_CAPACITY) {
        return failWith(
            interp,
            Tcl_ObjPrintf("bad %s: %d pairs, at most %d", what, count / 2, SITE_MASK_CAPACITY),
            "LIMIT", "HORIZON");
    }
    SITE_MASK_POINT read[SITE_MASK_CAPACITY];
    for (int k = 0; k < count / 2; ++k) {
        double azimuth, altitude;
        const char* problem = nullptr;
        char expected[96];
        if (!readAngle(items[2 * k], '\0', '\0', &azimuth) ||
            !readAngle(items[2 * k + 1], '\0', '\0', &altitude))
            problem = "expected two numbers, degrees";
        else if (!(azimuth >= 0 && azimuth < 360))
            problem = "azimuth must be from 0 to 360";
        else if (!(altitude >= -90 && altitude <= 90))
            problem = "altitude must be from -90 to 90";
        else if (k > 0 && !(azimuth > read[k - 1].azimuth)) {
            snprintf(expected, sizeof expected,
                     "azimuth must be more than the previous pair's %.10g", read[k - 1].azimuth);
            problem = expected;
        }
        if (problem != nullptr) {
            return failWith(interp,
                            Tcl_ObjPrintf("bad %s pair %d \"%s %s\": %s", what, k + 1,
                                          Tcl_GetString(items[2 * k]),
                                          Tcl_GetString(items[2 * k + 1]), problem),
                            "VALUE", what);
        }
        read[k] = {azimuth, altitude};
    }
    *pCount = count / 2;
    memcpy(points, read, sizeof(SITE_MASK_POINT) * static_cast<size_t>(*pCount));
    return true;
}

// --- A site as a dict ---------------------------------------------------------------------

const char* const siteKeys[] = {"aliases", "dark_sky",   "elevation", "extinction",
                                "horizon", "latitude",   "longitude", "name",
                                "source",  "utc_offset", "zone",      nullptr};
enum SiteKey {
    keyAliases,
    keyDarkSky,
    keyElevation,
    keyExtinction,
    keyHorizon,
    keyLatitude,
    keyLongitude,
    keyName,
    keySource,
    keyUtcOffset,
    keyZone
};

// Whether a value's first word is a key of a site's dict: the value is then read as a
// dict, not taken for an unknown name.
bool looksLikeSiteDict(Tcl_Obj* value)
{
    int count;
    Tcl_Obj** items;
    int index;
    return Tcl_ListObjGetElements(nullptr, value, &count, &items) == TCL_OK && count >= 2 &&
           count % 2 == 0 &&
           Tcl_GetIndexFromObj(nullptr, items[0], siteKeys, "site key", TCL_EXACT, &index) ==
               TCL_OK;
}

// readSiteDict -- a site from a dict of its values: longitude and latitude required, the
// rest siteInit's (with zone and no utc_offset the nights follow the zone, with utc_offset
// and no zone there is none); aliases and source, which only the library's sites have,
// are left aside. name, when not null, is the site's name in place of the dict's (else the
// dict's, or ""). context names the site in siteValidate's message ("bad CONTEXT: ...").
bool readSiteDict(Tcl_Interp* interp, Tcl_Obj* dict, const char* name, const char* context,
                  TOLVAR_SITE* pSite)
{
    int count;
    Tcl_Obj** items;
    if (Tcl_ListObjGetElements(nullptr, dict, &count, &items) != TCL_OK || count % 2 != 0) {
        return failWith(interp,
                        Tcl_ObjPrintf("bad %s: expected a dict of longitude, latitude and the "
                                      "like",
                                      context),
                        "SITE", "DICT");
    }
    TOLVAR_SITE site;
    siteInit(&site);
    site.name[0] = '\0';
    bool haveLongitude = false, haveLatitude = false, haveZone = false, haveOffset = false;
    for (int i = 0; i < count; i += 2) {
        int key;
        if (Tcl_GetIndexFromObj(interp, items[i], siteKeys, "site key", TCL_EXACT, &key) != TCL_OK)
            return false;
        Tcl_Obj* value = items[i + 1];
        switch (static_cast<SiteKey>(key)) {
        case keyAliases:
        case keySource:
            break;
        case keyName:
            if (!readText(interp, "name", value, site.name, sizeof site.name))
                return false;
            break;
        case keyLongitude:
            if (!readAngle(value, 'E', 'W', &site.longitude))
                return badValue(interp, "longitude", value,
                                "expected degrees such as -111.596, 111:35:45.7W or 17.88E");
            if (!hemisphereGiven(value))
                return badValue(interp, "longitude", value,
                                "give its hemisphere (E or W) or a sign (east positive)");
            haveLongitude = true;
            break;
        case keyLatitude:
            if (!readAngle(value, 'N', 'S', &site.latitude))
                return badValue(interp, "latitude", value,
                                "expected degrees such as -24.627, 24:37:38S or 31.96N");
            haveLatitude = true;
            break;
        case keyElevation:
            if (Tcl_GetDoubleFromObj(nullptr, value, &site.elevation) != TCL_OK)
                return badValue(interp, "elevation", value, "expected metres above sea level");
            break;
        case keyUtcOffset:
            haveOffset = true;
            if (Tcl_GetCharLength(value) == 0)
                site.utcOffset = NAN;
            else if (!readAngle(value, '\0', '\0', &site.utcOffset))
                return badValue(interp, "utc_offset", value,
                                "expected hours east of UTC such as -7 or 5:30, or \"\" to "
                                "follow the zone");
            break;
        case keyZone:
            if (!readText(interp, "zone", value, site.zone, sizeof site.zone))
                return false;
            haveZone = true;
            break;
        case keyExtinction:
            if (Tcl_GetDoubleFromObj(nullptr, value, &site.extinction) != TCL_OK)
                return badValue(interp, "extinction", value, "expected magnitudes per airmass");
            break;
        case keyDarkSky:
            if (Tcl_GetDoubleFromObj(nullptr, value, &site.darkSky) != TCL_OK)
                return badValue(interp, "dark_sky", value,
                                "expected V magnitudes per square arc second");
            break;
        case keyHorizon:
            if (!readMask(interp, "horizon", value, &site.maskCount, site.mask))
                return false;
            break;
        }
    }
    if (!haveLongitude || !haveLatitude) {
        const char* missing = haveLongitude ? "latitude" : "longitude";
        return failWith(interp,
                        Tcl_ObjPrintf("bad %s: no %s (a site's dict gives its longitude and "
                                      "latitude at least)",
                                      context, missing),
                        "SITE", "MISSING", missing);
    }
    if (haveZone && !haveOffset)
        site.utcOffset = NAN;
    else if (haveOffset && !haveZone)
        site.zone[0] = '\0';
    if (name != nullptr)
        snprintf(site.name, sizeof site.name, "%s", name);
    SITE_PROBLEM problem;
    if (siteValidate(&site, &problem) != OK) {
        return failWith(interp, Tcl_ObjPrintf("bad %s: %s", context, problem.message), "SITE",
                        "INVALID");
    }
    *pSite = site;
    return true;
}

// The dict of a site: index is its place in the library's table, or -1 for a site of
// the interpreter's own (no aliases, no source).
Tcl_Obj* siteDict(const TOLVAR_SITE& site, int index)
{
    Tcl_Obj* dict = Tcl_NewDictObj();
    put(dict, "name", Tcl_NewStringObj(site.name, -1));
    Tcl_Obj* aliases = Tcl_NewListObj(0, nullptr);
    for (int k = 0; index >= 0 && siteAlias(index, k) != nullptr; ++k)
        Tcl_ListObjAppendElement(nullptr, aliases, Tcl_NewStringObj(siteAlias(index, k), -1));
    put(dict, "aliases", aliases);
    put(dict, "longitude", Tcl_NewDoubleObj(site.longitude));
    put(dict, "latitude", Tcl_NewDoubleObj(site.latitude));
    put(dict, "elevation", Tcl_NewDoubleObj(site.elevation));
    put(dict, "utc_offset",
        isnan(site.utcOffset) ? Tcl_NewObj() : Tcl_NewDoubleObj(site.utcOffset));
    put(dict, "zone", Tcl_NewStringObj(site.zone, -1));
    put(dict, "extinction", Tcl_NewDoubleObj(site.extinction));
    put(dict, "dark_sky", Tcl_NewDoubleObj(site.darkSky));
    Tcl_Obj* horizon = Tcl_NewListObj(0, nullptr);
    for (int k = 0; k < site.maskCount; ++k) {
        Tcl_ListObjAppendElement(nullptr, horizon, Tcl_NewDoubleObj(site.mask[k].azimuth));
        Tcl_ListObjAppendElement(nullptr, horizon, Tcl_NewDoubleObj(site.mask[k].altitude));
    }
    put(dict, "horizon", horizon);
    if (index >= 0)
        put(dict, "source", Tcl_NewStringObj(siteSource(index), -1));
    return dict;
}

// --- tolvar::site names | get | define ---------------------------------------------------

int namesCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 1) {
        Tcl_WrongNumArgs(interp, 1, objv, nullptr);
        return TCL_ERROR;
    }
    Tcl_Obj* names = Tcl_NewListObj(0, nullptr);
    for (int i = 0; i < siteCount(); ++i) {
        TOLVAR_SITE site;
        siteGet(i, &site);
        Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(site.name, -1));
    }
    if (const auto* own = static_cast<OwnSites*>(Tcl_GetAssocData(interp, ownSitesKey, nullptr)))
        for (const TOLVAR_SITE& site : own->sites)
            Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(site.name, -1));
    Tcl_SetObjResult(interp, names);
    return TCL_OK;
}

int getCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "name");
        return TCL_ERROR;
    }
    const char* name = Tcl_GetString(objv[1]);
    TOLVAR_SITE site;
    if (!namedSite(interp, name, &site)) {
        failWith(interp,
                 Tcl_ObjPrintf("unknown site \"%s\": expected one of tolvar::site names", name),
                 "SITE", "UNKNOWN", name);
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, siteDict(site, siteFind(name)));
    return TCL_OK;
}

int defineCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "name dict");
        return TCL_ERROR;
    }
    int length;
    const char* name = Tcl_GetStringFromObj(objv[1], &length);
    if (length == 0 || length >= SITE_NAME_SIZE) {
        char expected[64];
        snprintf(expected, sizeof expected, "expected 1 to %d bytes", SITE_NAME_SIZE - 1);
        badValue(interp, "site name", objv[1], expected);
        return TCL_ERROR;
    }
    const int taken = siteFind(name);
    if (taken >= 0) {
        TOLVAR_SITE library;
        siteGet(taken, &library);
        failWith(interp,
                 Tcl_ObjPrintf("cannot define site \"%s\": a name of the library's site \"%s\"",
                               name, library.name),
                 "SITE", "RESERVED", name);
        return TCL_ERROR;
    }
    OwnSites* own = ownSites(interp);
    const int mine = findOwn(*own, name);
    if (mine < 0 && own->sites.size() >= maxOwnSites) {
        failWith(interp,
                 Tcl_ObjPrintf("too many sites: at most %ld of an interpreter's own",
                               static_cast<long>(maxOwnSites)),
                 "LIMIT", "SITES");
        return TCL_ERROR;
    }
    const std::string context = std::string("site \"") + name + "\"";
    TOLVAR_SITE site;
    if (!readSiteDict(interp, objv[2], name, context.c_str(), &site))
        return TCL_ERROR;
    if (mine < 0)
        own->sites.push_back(site);
    else
        own->sites[static_cast<size_t>(mine)] = site;
    Tcl_SetObjResult(interp, objv[1]);
    return TCL_OK;
}

// registerEnsemble -- the subcommands of ::tolvar::site in their namespace, and the
// ensemble over them.
void registerEnsemble(Tcl_Interp* interp)
{
    Tcl_Namespace* ns = Tcl_FindNamespace(interp, "::tolvar::site", nullptr, 0);
    if (ns == nullptr)
        ns = Tcl_CreateNamespace(interp, "::tolvar::site", nullptr, nullptr);
    if (ns == nullptr)
        return;
    Tcl_CreateObjCommand(interp, "::tolvar::site::names", namesCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::site::get", getCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::site::define", defineCommand, nullptr, nullptr);
    Tcl_Export(interp, ns, "[a-z]*", 0);
    Tcl_CreateEnsemble(interp, "::tolvar::site", ns, TCL_ENSEMBLE_PREFIX);
}

}  // namespace

SiteChoice::SiteChoice()
{
    siteInit(&chosen);
}

bool SiteChoice::readSite(Tcl_Interp* interp, Tcl_Obj* value)
{
    TOLVAR_SITE site;
    const char* name = Tcl_GetString(value);
    if (!namedSite(interp, name, &site)) {
        if (!looksLikeSiteDict(value)) {
            return failWith(interp,
                            Tcl_ObjPrintf("unknown site \"%s\": expected one of tolvar::site "
                                          "names or a dict of longitude, latitude and the like",
                                          name),
                            "SITE", "UNKNOWN", name);
        }
        if (!readSiteDict(interp, value, nullptr, "-site", &site))
            return false;
    }
    chosen = site;
    if (haveHorizon) {
        chosen.maskCount = horizonCount;
        memcpy(chosen.mask, horizon, sizeof horizon);
    }
    haveSite = true;
    return true;
}

bool SiteChoice::readHorizon(Tcl_Interp* interp, Tcl_Obj* value)
{
    int count;
    SITE_MASK_POINT points[SITE_MASK_CAPACITY];
    if (!readMask(interp, "-horizon", value, &count, points))
        return false;
    horizonCount = count;
    memset(horizon, 0, sizeof horizon);
    memcpy(horizon, points, sizeof(SITE_MASK_POINT) * static_cast<size_t>(count));
    chosen.maskCount = horizonCount;
    memcpy(chosen.mask, horizon, sizeof horizon);
    haveHorizon = true;
    return true;
}

PlanSite SiteChoice::plan() const
{
    PlanSite values;
    if (!given() || !planSiteOf(&chosen, &values))
        values = fixedPlanSite();  // a site read here always has its values
    return values;
}

bool SiteChoice::fixedValues() const
{
    TOLVAR_SITE fixed;
    siteInit(&fixed);
    auto same = [](double a, double b) { return memcmp(&a, &b, sizeof a) == 0; };
    return same(chosen.longitude, fixed.longitude) && same(chosen.latitude, fixed.latitude) &&
           same(chosen.elevation, fixed.elevation) && same(chosen.utcOffset, fixed.utcOffset) &&
           strcmp(chosen.zone, fixed.zone) == 0 && same(chosen.extinction, fixed.extinction) &&
           same(chosen.darkSky, fixed.darkSky);
}

void registerSiteCommands(Tcl_Interp* interp)
{
    // The interpreter's result is kept: registration reports nothing.
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(result);
    registerEnsemble(interp);
    Tcl_SetObjResult(interp, result);
    Tcl_DecrRefCount(result);
}

}  // namespace planTcl
