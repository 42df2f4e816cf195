// targets.cpp -- right ascensions, declinations, target lists and their motion, read
// for the planning commands (targets.h), and catalogue places brought to the date.
//
// State: none but what Tcl keeps for a value: the reading of a right ascension in
// degrees, kept in its object (as options.cpp keeps a sexagesimal number).

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "angleUnits.h"
#include "options.h"
#include "precess.h"
#include "spaceMotion.h"
#include "targets.h"
#include "tolvarInternal.h"

namespace planTcl {

namespace {

// The most bytes of names getTargets copies for one call. A chart writes each name into
// its legend and the classes of its curves: ten names of this many bytes in all take it
// some 0.05 second and 25 MB (ten times as many, 3.4 seconds and 1.8 GB).
const size_t maxNameBytes = 1000000;
const double maxDeclination = 90;
const double hoursPerTurn = 24, degreesPerTurn = 360;
const double degreesPerHour = degreesPerTurn / hoursPerTurn;

// The bounds of the motion fields: ten times the fastest star's proper motion (Barnard's,
// 10.4 arcseconds a year), parallaxes of stars nearer than a thousandth of a parsec and
// radial velocities beyond a third of light's are not a star's, and the epochs are those
// -epoch takes.
const double maxProperMotion = 100000;    // mas/yr
const double maxParallax = 1000000;       // mas
const double maxRadialVelocity = 100000;  // km/s
const double firstEpoch = 1000, lastEpoch = 3000;

// A right ascension in degrees already read (getRightAscension), kept in hours as the
// object's internal representation, as a sexagesimal number is kept (options.cpp); a
// type of its own, since its text is no sexagesimal number to any other reader.
void dupRaDegrees(Tcl_Obj* from, Tcl_Obj* to)
{
    to->internalRep.doubleValue = from->internalRep.doubleValue;
    to->typePtr = from->typePtr;
}

const Tcl_ObjType raDegreesType = {"tolvar-ra-degrees", nullptr, dupRaDegrees, nullptr, nullptr};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text of a value without the white space around it, for a hint.
std::string trimmed(Tcl_Obj* value)
{
    int length;
    const char* text = Tcl_GetStringFromObj(value, &length);
    int first = 0, end = length;
    while (first < end && isBlank(text[first]))
        ++first;
    while (end > first && isBlank(text[end - 1]))
        --end;
    return std::string(text + first, static_cast<size_t>(end - first));
}

// An error index as text.
std::string indexText(long index)
{
    char number[24];
    snprintf(number, sizeof number, "%ld", index);
    return number;
}

// readRaDegrees -- a right ascension with the d suffix: the sexagesimal number before it,
// degrees from 0 up to 360, into hours.
bool readRaDegrees(Tcl_Interp* interp, Tcl_Obj* value, const char* text, int length, double* pHours)
{
    const std::string number(text, static_cast<size_t>(length - 1));
    double degrees;
    switch (tolvarInternal::readArgument(number.c_str(), &degrees)) {
    case tolvarInternal::ArgumentCheck::ok:
        break;
    case tolvarInternal::ArgumentCheck::malformed:
        return badValue(interp, "ra", value,
                        "expected hours such as 13:22:30 or degrees such as 200.5d");
    case tolvarInternal::ArgumentCheck::notFinite:
        return badValue(interp, "ra", value, "not a finite number");
    }
    if (!(degrees >= 0 && degrees < degreesPerTurn))
        return badValue(interp, "ra", value, "right ascension in degrees is 0 to 360");
    *pHours = degrees / degreesPerHour;
    if (value->typePtr != nullptr && value->typePtr->freeIntRepProc != nullptr)
        value->typePtr->freeIntRepProc(value);
    value->internalRep.doubleValue = *pHours;
    value->typePtr = &raDegreesType;
    return true;
}

// readField -- a motion field: a Tcl number from -bound to bound.
bool readField(Tcl_Interp* interp, const char* what, Tcl_Obj* value, double bound, const char* unit,
               double* pValue)
{
    double number;
    if (Tcl_GetDoubleFromObj(nullptr, value, &number) != TCL_OK || !(number >= -bound) ||
        !(number <= bound)) {
        char expected[96];
        snprintf(expected, sizeof expected, "expected %s, a number from %g to %g", unit, -bound,
                 bound);
        return badValue(interp, what, value, expected);
    }
    *pValue = number;
    return true;
}

// readPositionEpoch -- the epoch of a position: a Julian year, "2016.0" or "J2016.0";
// empty for the equinox's (NAN).
bool readPositionEpoch(Tcl_Interp* interp, Tcl_Obj* value, double* pEpoch)
{
    const char* text = Tcl_GetString(value);
    if (text[0] == '\0') {
        *pEpoch = NAN;
        return true;
    }
    const char* digits = text[0] == 'J' ? text + 1 : text;
    const size_t whole = strspn(digits, "0123456789");
    const char* rest = digits + whole;
    const bool plain =
        whole > 0 && (rest[0] == '\0' || (rest[0] == '.' && rest[1] != '\0' &&
                                          strspn(rest + 1, "0123456789") == strlen(rest + 1)));
    double epoch;
    if (!plain || Tcl_GetDouble(nullptr, digits, &epoch) != TCL_OK ||
        !(epoch >= firstEpoch && epoch <= lastEpoch))
        return badValue(interp, "epoch", value,
                        "expected the epoch of the position, a Julian year such as 2016.0 or "
                        "J2016.0, from 1000 to 3000");
    *pEpoch = epoch;
    return true;
}

// The elements of a target list, at most maxCount of them.
bool targetElements(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, int* pCount,
                    Tcl_Obj*** pItems)
{
    if (Tcl_ListObjGetElements(interp, list, pCount, pItems) != TCL_OK)
        return false;
    if (static_cast<size_t>(*pCount) > maxCount) {
        return failWith(interp,
                        Tcl_ObjPrintf("too many targets: %ld, at most %ld",
                                      static_cast<long>(*pCount), static_cast<long>(maxCount)),
                        "LIMIT", "TARGETS");
    }
    return true;
}

// One {name ra dec ?pmra pmdec ?epoch? ?parallax? ?rv??} element, index of its list;
// the name not copied.
bool readTarget(Tcl_Interp* interp, Tcl_Obj* item, int index, TargetItem* pTarget)
{
    int fields;
    Tcl_Obj** field;
    if (Tcl_ListObjGetElements(nullptr, item, &fields, &field) != TCL_OK ||
        (fields != 3 && (fields < 5 || fields > 8))) {
        return failWith(interp,
                        Tcl_ObjPrintf("bad target %ld \"%s\": expected {name ra dec} or {name "
                                      "ra dec pmra pmdec ?epoch? ?parallax? ?rv?}",
                                      static_cast<long>(index), Tcl_GetString(item)),
                        "TARGET", indexText(index).c_str());
    }
    pTarget->motion = TargetMotion();
    if (!getRaDec(interp, field[1], field[2], &pTarget->raHours, &pTarget->decDegrees) ||
        (fields > 3 && !getMotion(interp, fields - 3, field + 3, &pTarget->motion))) {
        Tcl_Obj* message =
            Tcl_ObjPrintf("bad target %ld \"%s\": ", static_cast<long>(index), Tcl_GetString(item));
        Tcl_AppendObjToObj(message, Tcl_GetObjResult(interp));
        return failWith(interp, message, "TARGET", indexText(index).c_str());
    }
    pTarget->name = field[0];
    return true;
}

}  // namespace

bool getRightAscension(Tcl_Interp* interp, Tcl_Obj* value, double* pHours)
{
    if (value->typePtr == &raDegreesType) {
        *pHours = value->internalRep.doubleValue;
        return true;
    }
    int length;
    const char* text = Tcl_GetStringFromObj(value, &length);
    if (length > 0 && text[length - 1] == 'd')
        return readRaDegrees(interp, value, text, length, pHours);
    double hours;
    if (!getSexagesimal(interp, "ra", value, &hours))
        return false;
    if (!(hours >= 0 && hours < hoursPerTurn)) {
        if (hours >= hoursPerTurn && hours < degreesPerTurn) {
            const std::string hint =
                "right ascension is in hours, 0 to 24; write " + trimmed(value) + "d for degrees";
            return badValue(interp, "ra", value, hint.c_str());
        }
        return badValue(interp, "ra", value,
                        "right ascension is in hours, 0 to 24, or in degrees, 0 to 360, with a "
                        "d suffix such as 200.5d");
    }
    *pHours = hours;
    return true;
}

bool getRaDec(Tcl_Interp* interp, Tcl_Obj* ra, Tcl_Obj* dec, double* pRaHours, double* pDecDegrees)
{
    return getRightAscension(interp, ra, pRaHours) &&
           getAngle(interp, "dec", dec, -maxDeclination, maxDeclination, pDecDegrees);
}

bool getMotion(Tcl_Interp* interp, int count, Tcl_Obj* const fields[], TargetMotion* pMotion)
{
    TargetMotion m;
    m.given = true;
    if (count < 2 || count > 5) {
        return failWith(
            interp, Tcl_NewStringObj("expected the motion pmra pmdec ?epoch? ?parallax? ?rv?", -1),
            "VALUE", "pm");
    }
    if (!readField(interp, "pmra", fields[0], maxProperMotion, "milliarcseconds a year", &m.pmRa) ||
        !readField(interp, "pmdec", fields[1], maxProperMotion, "milliarcseconds a year",
                   &m.pmDec) ||
        (count > 2 && !readPositionEpoch(interp, fields[2], &m.epoch)) ||
        (count > 3 &&
         !readField(interp, "parallax", fields[3], maxParallax, "milliarcseconds", &m.parallax)) ||
        (count > 4 && !readField(interp, "rv", fields[4], maxRadialVelocity, "km/s", &m.rv)))
        return false;
    // A place without proper motion stays where it is, to the bit: a radial velocity alone
    // does not turn its direction.
    m.moving = m.pmRa != 0 || m.pmDec != 0;
    *pMotion = m;
    return true;
}

bool getMotionOption(Tcl_Interp* interp, const char* option, Tcl_Obj* value, TargetMotion* pMotion)
{
    int count;
    Tcl_Obj** fields;
    if (Tcl_ListObjGetElements(nullptr, value, &count, &fields) != TCL_OK || count < 2 || count > 5)
        return badValue(interp, option, value,
                        "expected a list pmra pmdec ?epoch? ?parallax? ?rv?");
    return getMotion(interp, count, fields, pMotion);
}

bool motionNeedsEquinox(Tcl_Interp* interp, const char* what)
{
    return failWith(interp,
                    Tcl_ObjPrintf("%s has a proper motion, which needs the equinox of its "
                                  "coordinates: give -epoch, such as -epoch J2000 (not -epoch "
                                  "date)",
                                  what),
                    "VALUE", "-epoch");
}

bool listMotionNeedsEquinox(Tcl_Interp* interp, long index)
{
    const std::string what = "target " + indexText(index);
    return motionNeedsEquinox(interp, what.c_str());
}

bool motionFailed(Tcl_Interp* interp, const char* what)
{
    return failWith(interp, Tcl_ObjPrintf("the proper motion of %s cannot be applied", what),
                    "VALUE", "pmra");
}

bool getTargets(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, std::vector<Target>* pTargets)
{
    int count;
    Tcl_Obj** items;
    if (!targetElements(interp, list, maxCount, &count, &items))
        return false;
    std::vector<Target> targets;
    targets.reserve(count);
    size_t nameBytes = 0;
    for (int i = 0; i < count; ++i) {
        TargetItem item;
        if (!readTarget(interp, items[i], i, &item))
            return false;
        int length;
        const char* name = Tcl_GetStringFromObj(item.name, &length);
        nameBytes += static_cast<size_t>(length);
        if (nameBytes > maxNameBytes) {
            return failWith(interp,
                            Tcl_ObjPrintf("target names too long: more than %ld bytes in all",
                                          static_cast<long>(maxNameBytes)),
                            "LIMIT", "NAMES");
        }
        targets.push_back({std::string(name, static_cast<size_t>(length)), item.raHours,
                           item.decDegrees, item.motion});
    }
    *pTargets = std::move(targets);
    return true;
}

TargetList::~TargetList()
{
    for (const TargetItem& t : items)
        Tcl_DecrRefCount(t.name);
}

bool getTargetList(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, TargetList* pTargets)
{
    int count;
    Tcl_Obj** items;
    if (!targetElements(interp, list, maxCount, &count, &items))
        return false;
    CheckedBuffer<TargetItem>& targets = pTargets->items;
    if (!targets.reserve(static_cast<size_t>(count))) {
        char what[64];
        snprintf(what, sizeof what, "%ld targets", static_cast<long>(count));
        return outOfMemory(interp, what);
    }
    for (int i = 0; i < count; ++i) {
        TargetItem item;
        if (!readTarget(interp, items[i], i, &item))
            return false;
        // Held, so that the name outlives the list's own representation, which a
        // later option read from the same object could replace.
        Tcl_IncrRefCount(item.name);
        targets.push(item);  // within the room reserved
        if (item.motion.given && pTargets->firstMotion < 0)
            pTargets->firstMotion = i;
    }
    return true;
}

bool movedPlace(double epoch, MJD mjd, double raHours, double decDegrees,
                const TargetMotion& motion, RADIANS* pRa, RADIANS* pDec)
{
    const spaceMotion::StarMotion star = {motion.pmRa, motion.pmDec,
                                          isnan(motion.epoch) ? epoch : motion.epoch,
                                          motion.parallax, motion.rv};
    return spaceMotion::moveStar(angleUnits::hoursToRadians(raHours),
                                 angleUnits::degreesToRadians(decDegrees), star, mjd, pRa, pDec);
}

bool targetOfDate(double epoch, MJD mjd, double raHours, double decDegrees,
                  const TargetMotion& motion, RADIANS* pRa, RADIANS* pDec)
{
    RADIANS ra, dec;
    if (!isnan(epoch) && motion.moving) {
        if (!movedPlace(epoch, mjd, raHours, decDegrees, motion, &ra, &dec))
            return false;
    } else {
        // Coordinates of date take the command's own conversion, so rows agree to the bit.
        ra = angleUnits::hoursToRadians(raHours);
        dec = angleUnits::degreesToRadians(decDegrees);
    }
    // The epochs -epoch reads and the nights served are all within precessToDate's
    // years; a refusal would leave the place as it is.
    if (!isnan(epoch))
        precessToDate(epoch, mjd, ra, dec, &ra, &dec);
    *pRa = ra;
    *pDec = dec;
    return true;
}

}  // namespace planTcl
