// targets.cpp -- right ascensions, declinations, target lists and their motion, read
// for the planning commands (targets.h), and catalogue places brought to the date.
//
// State: none but what Tcl keeps for a value: the reading of a right ascension in
// degrees, kept in its object (as options.cpp keeps a sexagesimal number).

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "angleUnits.h"
#include "checkedBuffer.h"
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
        return badValue(interp, "ra", value, "right ascension in degrees is 0 to less than 360");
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

// The error of a list of count targets, more than maxCount. Returns false.
bool tooManyTargets(Tcl_Interp* interp, size_t count, size_t maxCount)
{
    return failWith(interp,
                    Tcl_ObjPrintf("too many targets: %ld, at most %ld", static_cast<long>(count),
                                  static_cast<long>(maxCount)),
                    "LIMIT", "TARGETS");
}

// The elements of a target list, at most maxCount of them.
bool targetElements(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, int* pCount,
                    Tcl_Obj*** pItems)
{
    if (Tcl_ListObjGetElements(interp, list, pCount, pItems) != TCL_OK)
        return false;
    if (static_cast<size_t>(*pCount) > maxCount)
        return tooManyTargets(interp, static_cast<size_t>(*pCount), maxCount);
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

bool readPlainSexagesimal(const char* text, size_t length, double* pValue)
{
    // As readSexagesimal reads such text: a sign for the whole, then each field in
    // single precision, the digits as one integer over a power of ten (one rounding,
    // exact operands: at most 7 digits, below 2^24, and 10^10 at most), summed in double.
    static const float powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const char* p = text;
    const char* const end = text + length;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    float fields[3] = {0.0f, 0.0f, 0.0f};
    for (int field = 0; field < 3; ++field) {
        // The digits in one pass, whole and fraction as one integer, and the significant
        // ones among them: those from the first digit that is not zero. Past 7 the text
        // is refused, so that the integer's wrapping on more digits is never read.
        uint32_t digits = 0;
        long significant = 0;
        auto digitsUpTo = [&](const char* stop) {
            for (; p < stop && isDigit(*p); ++p) {
                digits = digits * 10 + static_cast<uint32_t>(*p - '0');
                significant += digits != 0 ? 1 : 0;
            }
        };
        const char* const whole = p;
        digitsUpTo(end);
        const char* const wholeEnd = p;
        const char* fraction = p;
        if (p < end && *p == '.') {
            fraction = ++p;
            digitsUpTo(end);
        }
        const long fractionDigits = p - fraction;
        if ((whole == wholeEnd && fractionDigits == 0) || fractionDigits > 10 || significant > 7)
            return false;
        const float value = static_cast<float>(digits);
        fields[field] =
            fractionDigits > 0 ? value / powersOfTen[fractionDigits] : value * powersOfTen[0];
        if (p == end)
            break;
        if (*p != ':' || field == 2)
            return false;
        ++p;
    }
    if (p != end)
        return false;
    const double hours = fields[0];
    const double minutes = fields[1];
    const double seconds = fields[2];
    double angle = hours + (minutes + seconds / 60) / 60;
    if (negative)
        angle = -angle;
    *pValue = angle;
    return true;
}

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
            const std::string hint = "right ascension is in hours, 0 to less than 24; write " +
                                     trimmed(value) + "d for degrees";
            return badValue(interp, "ra", value, hint.c_str());
        }
        return badValue(interp, "ra", value,
                        "right ascension is in hours, 0 to less than 24, or in degrees, 0 to "
                        "less than 360, with a d suffix such as 200.5d");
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

// --- a list's reading, kept ---------------------------------------------------------

struct TargetListData {
    size_t references = 1;
    CheckedBuffer<TargetItem> items;  // each name a reference held
    long firstMotion = -1;
    bool kept = false;  // in an interpreter's cache
    TargetListMemo* memo = nullptr;
    ~TargetListData()
    {
        delete memo;
        for (const TargetItem& t : items)
            Tcl_DecrRefCount(t.name);
    }
};

namespace {

void release(TargetListData* data)
{
    if (data != nullptr && --data->references == 0)
        delete data;
}

// The readings an interpreter keeps: its last few lists, the most recent first, each
// list object held so that it stays as it is (a shared object's value does not change)
// and its address names no other list.
struct KeptList {
    Tcl_Obj* list;
    TargetListData* data;
};
const int keptLists = 4;
struct ListCache {
    KeptList lists[keptLists] = {};
    ~ListCache()
    {
        for (KeptList& k : lists)
            if (k.list != nullptr) {
                Tcl_DecrRefCount(k.list);
                release(k.data);
            }
    }
};

const char* const listCacheKey = "tolvar::targetLists";

ListCache* listCache(Tcl_Interp* interp)
{
    auto* cache = static_cast<ListCache*>(Tcl_GetAssocData(interp, listCacheKey, nullptr));
    if (cache == nullptr) {
        cache = new ListCache();
        Tcl_SetAssocData(
            interp, listCacheKey,
            [](ClientData data, Tcl_Interp*) { delete static_cast<ListCache*>(data); }, cache);
    }
    return cache;
}

// keep -- data, the reading of list, as the cache's most recent, the oldest let go.
void keep(ListCache* cache, Tcl_Obj* list, TargetListData* data)
{
    KeptList& oldest = cache->lists[keptLists - 1];
    if (oldest.list != nullptr) {
        Tcl_DecrRefCount(oldest.list);
        oldest.data->kept = false;
        release(oldest.data);
    }
    for (int k = keptLists - 1; k > 0; --k)
        cache->lists[k] = cache->lists[k - 1];
    Tcl_IncrRefCount(list);
    ++data->references;
    data->kept = true;
    cache->lists[0] = {list, data};
}

// A reading already kept for the object list, made the most recent; null for none.
TargetListData* keptReading(ListCache* cache, Tcl_Obj* list)
{
    for (int k = 0; k < keptLists; ++k) {
        if (cache->lists[k].list != list)
            continue;
        const KeptList found = cache->lists[k];
        for (int j = k; j > 0; --j)
            cache->lists[j] = cache->lists[j - 1];
        cache->lists[0] = found;
        return found.data;
    }
    return nullptr;
}

// The bytes of a list's text as readPlainText sees them: Tcl's white space between
// list elements, the bytes that make Tcl's reading differ from a plain split (braces,
// quotes, backslashes), and all others.
enum ByteClass : unsigned char { plainByte, spaceByte, specialByte };

constexpr ByteClass classOf(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ? spaceByte
           : c == '{' || c == '}' || c == '"' || c == '\\'                           ? specialByte
                                                                                     : plainByte;
}

struct ByteClasses {
    ByteClass of[256];
    constexpr ByteClasses() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = classOf(static_cast<unsigned char>(c));
    }
};
constexpr ByteClasses byteClasses;

ByteClass byteClass(char c)
{
    return byteClasses.of[static_cast<unsigned char>(c)];
}

// readPlainField -- a right ascension or declination of plain text (len bytes at text),
// as getRightAscension or getAngle reads the same text; false where they would refuse
// it (or it is too long to copy here).
bool readPlainField(const char* text, size_t len, bool rightAscension, double* pValue)
{
    const bool degrees = rightAscension && len > 0 && text[len - 1] == 'd';
    const size_t numberLength = degrees ? len - 1 : len;
    double value;
    if (!readPlainSexagesimal(text, numberLength, &value)) {
        char field[64];
        if (numberLength == 0 || numberLength >= sizeof field)
            return false;
        memcpy(field, text, numberLength);
        field[numberLength] = '\0';
        if (tolvarInternal::readArgument(field, &value) != tolvarInternal::ArgumentCheck::ok)
            return false;
    }
    if (!rightAscension)
        return value >= -maxDeclination && value <= maxDeclination && (*pValue = value, true);
    if (degrees)
        return value >= 0 && value < degreesPerTurn && (*pValue = value / degreesPerHour, true);
    return value >= 0 && value < hoursPerTurn && (*pValue = value, true);
}

// readPlainText -- a target list that is text of braced {name ra dec} elements of
// plain words (no braces, quotes or backslashes inside, every value good), read from
// its text into targets, each name a new object held. False (targets left empty) for
// any other text, which Tcl's list reading then takes with its errors.
bool readPlainText(Tcl_Obj* list, size_t maxCount, CheckedBuffer<TargetItem>* pTargets)
{
    int length;
    const char* p = Tcl_GetStringFromObj(list, &length);
    const char* const end = p + length;
    CheckedBuffer<TargetItem>& targets = *pTargets;
    auto fail = [&targets] {
        for (const TargetItem& t : targets)
            Tcl_DecrRefCount(t.name);
        targets.assign(0, TargetItem());
        return false;
    };
    for (;;) {
        while (p < end && byteClass(*p) == spaceByte)
            ++p;
        if (p == end)
            return true;
        if (*p != '{' || targets.size() == maxCount)
            return fail();
        ++p;
        // The element's words, each a run of plain bytes between white space, up to its
        // closing brace, which must end the text or stand before white space.
        const char* word[3];
        size_t wordLength[3];
        int words = 0;
        for (;;) {
            while (p < end && byteClass(*p) == spaceByte)
                ++p;
            if (p == end || byteClass(*p) == specialByte)
                break;
            if (words == 3)
                return fail();
            const char* start = p;
            while (p < end && byteClass(*p) == plainByte)
                ++p;
            word[words] = start;
            wordLength[words] = static_cast<size_t>(p - start);
            ++words;
        }
        if (p == end || *p != '}' || (p + 1 < end && byteClass(p[1]) != spaceByte))
            return fail();
        ++p;
        TargetItem item;
        if (words != 3 || !readPlainField(word[1], wordLength[1], true, &item.raHours) ||
            !readPlainField(word[2], wordLength[2], false, &item.decDegrees))
            return fail();
        item.motion = TargetMotion();
        item.name = Tcl_NewStringObj(word[0], static_cast<int>(wordLength[0]));
        Tcl_IncrRefCount(item.name);
        if (!targets.push(item)) {
            Tcl_DecrRefCount(item.name);
            return fail();
        }
    }
}

// readElements -- the targets of a list through Tcl's reading of its elements, each
// name the element's own object, held.
bool readElements(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, TargetListData* data)
{
    int count;
    Tcl_Obj** items;
    if (!targetElements(interp, list, maxCount, &count, &items))
        return false;
    CheckedBuffer<TargetItem>& targets = data->items;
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
        if (item.motion.given && data->firstMotion < 0)
            data->firstMotion = i;
    }
    return true;
}

}  // namespace

TargetList::~TargetList()
{
    release(data);
}

size_t TargetList::size() const
{
    return data == nullptr ? 0 : data->items.size();
}

const TargetItem& TargetList::operator[](size_t i) const
{
    return data->items[i];
}

long TargetList::firstWithMotion() const
{
    return data == nullptr ? -1 : data->firstMotion;
}

TargetListMemo* TargetList::memo() const
{
    return data == nullptr ? nullptr : data->memo;
}

void TargetList::setMemo(TargetListMemo* memo)
{
    if (data == nullptr || !data->kept) {
        delete memo;
        return;
    }
    delete data->memo;
    data->memo = memo;
}

bool getTargetList(Tcl_Interp* interp, Tcl_Obj* list, size_t maxCount, TargetList* pTargets)
{
    ListCache* cache = listCache(interp);
    if (TargetListData* kept = keptReading(cache, list)) {
        if (kept->items.size() > maxCount)
            return tooManyTargets(interp, kept->items.size(), maxCount);
        ++kept->references;
        pTargets->data = kept;
        return true;
    }
    auto* data = new TargetListData();
    // A list already made of elements is read through them, and keeps its type.
    const bool plain =
        list->typePtr != Tcl_GetObjType("list") && readPlainText(list, maxCount, &data->items);
    if (!plain && !readElements(interp, list, maxCount, data)) {
        release(data);
        return false;
    }
    keep(cache, list, data);
    pTargets->data = data;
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
    return ephemInternal::placeOfDate(epoch, mjd, raHours, decDegrees, motion, pRa, pDec);
}

}  // namespace planTcl
