// chartCommands.cpp -- the Tcl commands of the night chart. Thin: options in, the
// drawing list (chartDrawing.h), then the SVG writer or a Tcl list for the canvas script.
// The chart is of the fixed site's night, or with -site (and -horizon) of any site's.
//
// State: none; each call reads the clock at most once, for its default night.

#include "chartCommands.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "angleUnits.h"
#include "chartCanvas.h"
#include "chartDrawing.h"
#include "chartSvg.h"
#include "chartText.h"
#include "nightSky.h"
#include "options.h"
#include "siteCommands.h"
#include "timeUnits.h"

namespace chart {

namespace {

const char* const itemOptions[] = {"-at",       "-date", "-epoch", "-height", "-horizon",
                                   "-schedule", "-site", "-width", "-yaxis",  nullptr};
const char* const chartOptions[] = {"-at",       "-date", "-epoch", "-file",  "-height", "-horizon",
                                    "-schedule", "-site", "-width", "-yaxis", nullptr};
const char* const yAxisNames[] = {"airmass", "altitude", nullptr};
const char itemsUsage[] =
    "targets ?-at seconds? ?-date yyyy-mm-dd? ?-epoch epoch? ?-yaxis altitude|airmass? "
    "?-width px? ?-height px? ?-site name|dict? ?-horizon {az alt ...}? ?-schedule result?";
const char chartUsage[] =
    "targets ?-at seconds? ?-date yyyy-mm-dd? ?-epoch epoch? ?-yaxis altitude|airmass? "
    "?-width px? ?-height px? ?-file path? ?-site name|dict? ?-horizon {az alt ...}? "
    "?-schedule result?";

// Text between Tcl's strings and the UTF-8 of the drawing list.
class Utf8 {
public:
    Utf8() : encoding(Tcl_GetEncoding(nullptr, "utf-8")) {}
    ~Utf8()
    {
        if (encoding != nullptr)
            Tcl_FreeEncoding(encoding);
    }
    Utf8(const Utf8&) = delete;
    Utf8& operator=(const Utf8&) = delete;

    // A name given by the caller, as a clean label.
    std::string fromTcl(const std::string& text) const
    {
        Tcl_DString external;
        Tcl_UtfToExternalDString(encoding, text.data(), static_cast<int>(text.size()), &external);
        std::string clean = cleanText(Tcl_DStringValue(&external),
                                      static_cast<size_t>(Tcl_DStringLength(&external)));
        Tcl_DStringFree(&external);
        return clean;
    }
    Tcl_Obj* toTcl(const std::string& text) const
    {
        Tcl_DString internal;
        Tcl_ExternalToUtfDString(encoding, text.data(), static_cast<int>(text.size()), &internal);
        Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&internal), Tcl_DStringLength(&internal));
        Tcl_DStringFree(&internal);
        return obj;
    }

private:
    Tcl_Encoding encoding;
};

bool getSize(Tcl_Interp* interp, const char* option, Tcl_Obj* value, int low, int high, int* pSize)
{
    int size;
    if (!planTcl::getIntInRange(value, low, high, &size)) {
        char expected[80];
        snprintf(expected, sizeof expected, "expected an integer from %d to %d pixels", low, high);
        return planTcl::badValue(interp, option, value, expected);
    }
    *pSize = size;
    return true;
}

// --- -schedule ---------------------------------------------------------------------

// The value of a key of a dict; null where the dict lacks it or is not a dict.
Tcl_Obj* valueOf(Tcl_Obj* dict, const char* key)
{
    Tcl_Obj* name = Tcl_NewStringObj(key, -1);
    Tcl_IncrRefCount(name);
    Tcl_Obj* value = nullptr;
    if (Tcl_DictObjGet(nullptr, dict, name, &value) != TCL_OK)
        value = nullptr;
    Tcl_DecrRefCount(name);
    return value;
}

// An error of -schedule: its message, and {TOLVAR VALUE -schedule}.
bool scheduleError(Tcl_Interp* interp, Tcl_Obj* message)
{
    return planTcl::failWith(interp, message, "VALUE", "-schedule");
}

// An error of the observation given at index (name may be empty): "bad -schedule
// observation 3 "M31": " and the rest.
bool observationError(Tcl_Interp* interp, size_t index, const std::string& name,
                      const std::string& rest)
{
    std::string text = "bad -schedule observation " + std::to_string(index);
    if (!name.empty())
        text += " \"" + name + "\"";
    text += ": " + rest;
    return scheduleError(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

// A number of an observation's dict from low to high (low excluded when open), or with
// fallback where the key is missing (NAN: the key is needed).
bool observationNumber(Tcl_Interp* interp, Tcl_Obj* dict, size_t index, const std::string& name,
                       const char* key, double low, double high, bool open, double fallback,
                       double* pValue)
{
    Tcl_Obj* value = valueOf(dict, key);
    if (value == nullptr) {
        if (!isnan(fallback)) {
            *pValue = fallback;
            return true;
        }
        return observationError(interp, index, name, std::string("missing key \"") + key + "\"");
    }
    double number;
    if (Tcl_GetDoubleFromObj(nullptr, value, &number) != TCL_OK || !(number <= high) ||
        !(open ? number > low : number >= low)) {
        char range[120];
        snprintf(range, sizeof range, "expected a number %s %.15g and at most %.15g",
                 open ? "more than" : "from", low, high);
        return observationError(
            interp, index, name,
            std::string("bad ") + key + " \"" + Tcl_GetString(value) + "\": " + range);
    }
    *pValue = number;
    return true;
}

// readSchedule -- -schedule: the result of tolvar::schedule, a dict whose observations
// are dicts with the keys name, start, end (seconds since 1970 UTC), ra_of_date (hours),
// dec_of_date (degrees) and priority (1 where missing); its other keys, and other keys
// of the observations, are not read. The observations in time order, checked not to
// overlap.
bool readSchedule(Tcl_Interp* interp, Tcl_Obj* value, const Utf8& utf8,
                  std::vector<Observation>* pSchedule)
{
    Tcl_Obj* list = valueOf(value, "observations");
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (list == nullptr || Tcl_ListObjGetElements(nullptr, list, &count, &items) != TCL_OK)
        return planTcl::badValue(interp, "-schedule", value,
                                 "expected the dict of tolvar::schedule, with its list of "
                                 "observations");
    if (static_cast<size_t>(count) > maxObservations)
        return scheduleError(
            interp, Tcl_ObjPrintf("bad -schedule: %ld observations, at most %ld",
                                  static_cast<long>(count), static_cast<long>(maxObservations)));
    const size_t maxNameBytes = 1000000;  // as for a target list
    size_t nameBytes = 0;
    std::vector<Observation> schedule;
    std::vector<size_t> given;  // each observation's index as given
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        Tcl_Obj* dict = items[i];
        int size = 0;
        if (Tcl_DictObjSize(nullptr, dict, &size) != TCL_OK)
            return observationError(
                interp, i, "", std::string("expected a dict, not \"") + Tcl_GetString(dict) + "\"");
        Tcl_Obj* name = valueOf(dict, "name");
        if (name == nullptr)
            return observationError(interp, i, "", "missing key \"name\"");
        int length = 0;
        const char* text = Tcl_GetStringFromObj(name, &length);
        nameBytes += static_cast<size_t>(length);
        if (nameBytes > maxNameBytes)
            return scheduleError(interp, Tcl_ObjPrintf("bad -schedule: names of more than %ld "
                                                       "bytes in all",
                                                       static_cast<long>(maxNameBytes)));
        const std::string tclName(text, static_cast<size_t>(length));
        Observation o;
        o.name = utf8.fromTcl(tclName);
        double priority = 1;
        const double first = static_cast<double>(planTcl::firstInstant),
                     end = static_cast<double>(planTcl::endInstant);
        if (!observationNumber(interp, dict, i, tclName, "start", first, end, false, NAN,
                               &o.start) ||
            !observationNumber(interp, dict, i, tclName, "end", first, end, false, NAN, &o.end) ||
            !observationNumber(interp, dict, i, tclName, "ra_of_date", 0, 24, false, NAN, &o.ra) ||
            !observationNumber(interp, dict, i, tclName, "dec_of_date", -90, 90, false, NAN,
                               &o.dec) ||
            !observationNumber(interp, dict, i, tclName, "priority", 0, 1e6, true, 1, &priority))
            return false;
        if (!(o.end > o.start))
            return observationError(interp, i, tclName, "its end is not after its start");
        o.weight = priority * (o.end - o.start) / 3600;
        o.ra = angleUnits::hoursToRadians(o.ra);
        o.dec = angleUnits::degreesToRadians(o.dec);
        schedule.push_back(std::move(o));
        given.push_back(i);
    }
    std::vector<size_t> order(schedule.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return schedule[a].start < schedule[b].start; });
    for (size_t k = 1; k < order.size(); ++k) {
        const Observation &before = schedule[order[k - 1]], &after = schedule[order[k]];
        if (after.start < before.end) {
            Tcl_Obj* name = valueOf(items[given[order[k]]], "name");
            return observationError(
                interp, given[order[k]], Tcl_GetString(name),
                "it overlaps observation " + std::to_string(given[order[k - 1]]));
        }
    }
    pSchedule->clear();
    for (size_t k : order)
        pSchedule->push_back(std::move(schedule[k]));
    return true;
}

// parseRequest -- the words of either chart command: targets first, then options.
// Returns false with Tcl's message in interp's result; *pFile is set only by -file.
bool parseRequest(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool withFile,
                  const Utf8& utf8, Request* pRequest, Tcl_Obj** pFile)
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, withFile ? chartUsage : itemsUsage);
        return false;
    }
    std::vector<planTcl::Target> targets;
    if (!planTcl::getTargets(interp, objv[1], maxTargets, &targets))
        return false;
    const char* const* names = withFile ? chartOptions : itemOptions;
    // With -schedule the targets are the schedule's.
    bool scheduleAsked = false;
    for (int i = 2; i < objc; i += 2) {
        int index;
        if (Tcl_GetIndexFromObj(nullptr, objv[i], names, "option", 0, &index) == TCL_OK &&
            strcmp(names[index], "-schedule") == 0)
            scheduleAsked = true;
    }
    if (targets.empty() && !scheduleAsked) {
        return planTcl::failWith(interp,
                                 Tcl_ObjPrintf("no targets: expected a list of 1 to %d "
                                               "{name ra dec} triples",
                                               static_cast<int>(maxTargets)),
                                 "VALUE", "targets");
    }
    bool haveAt = false, haveDate = false;
    long long at = 0;
    planTcl::LocalDate date;
    planTcl::SiteChoice site;
    double epoch = NAN;
    Request& r = *pRequest;
    auto handle = [&](int index, Tcl_Obj* value) {
        const std::string option = names[index];
        if (option == "-at")
            return haveAt = planTcl::getInstant(interp, "-at", value, &at);
        if (option == "-date")
            return haveDate = planTcl::getDate(interp, "-date", value, &date);
        if (option == "-epoch")
            return planTcl::getEpoch(interp, "-epoch", value, &epoch);
        if (option == "-height")
            return getSize(interp, "-height", value, minHeight, maxHeight, &r.height);
        if (option == "-horizon")
            return site.readHorizon(interp, value);
        if (option == "-schedule")
            return r.withSchedule = readSchedule(interp, value, utf8, &r.schedule);
        if (option == "-site")
            return site.readSite(interp, value);
        if (option == "-width")
            return getSize(interp, "-width", value, minWidth, maxWidth, &r.width);
        if (option == "-yaxis") {
            int axis;
            if (Tcl_GetIndexFromObj(interp, value, yAxisNames, "-yaxis value", 0, &axis) != TCL_OK)
                return false;
            r.yAxis = axis == 0 ? YAxis::airmass : YAxis::altitude;
            return true;
        }
        if (Tcl_GetCharLength(value) == 0)
            return planTcl::badValue(interp, "-file", value, "expected a file name");
        *pFile = value;
        return true;
    };
    planTcl::NightWindow window;
    if (!planTcl::parseOptions(interp, objc, objv, 2, names, handle))
        return false;
    if (isnan(epoch))
        for (size_t i = 0; i < targets.size(); ++i)
            if (targets[i].motion.given)
                return planTcl::listMotionNeedsEquinox(interp, static_cast<long>(i));
    if (r.withSchedule && !targets.empty())
        return planTcl::failWith(interp,
                                 Tcl_NewStringObj("targets and -schedule exclude each other: give "
                                                  "{} as the targets of a schedule's chart",
                                                  -1),
                                 "CONFLICT", "targets", "-schedule");
    // A schedule's chart is of the schedule's night where neither -at nor -date is given.
    if (r.withSchedule && !haveAt && !haveDate && !r.schedule.empty()) {
        haveAt = true;
        at = static_cast<long long>(floor(r.schedule.front().start));
    }
    if (!planTcl::chooseSiteNight(interp, site.explicitSite(), haveAt, at, haveDate, date, &window))
        return false;
    for (size_t k = 0; k < r.schedule.size(); ++k) {
        const Observation& o = r.schedule[k];
        const double from = static_cast<double>(window.start),
                     to = from + static_cast<double>(timeUnits::secondsPerDay);
        if (o.start < from || o.end > to) {
            char night[16];
            snprintf(night, sizeof night, "%04d-%02d-%02d", window.date.year, window.date.month,
                     window.date.day);
            return scheduleError(
                interp, Tcl_ObjPrintf("bad -schedule: observation \"%s\" is outside the night "
                                      "of %s",
                                      o.name.c_str(), night));
        }
    }
    r.windowStart = window.start;
    r.site = site.site();
    r.utcOffset = window.utcOffset;
    // A site of the fixed site's values draws the fixed site's chart, to the byte.
    r.siteChosen = site.given() && !site.fixedValues();
    const MJD middle = NightSky::middleMjd(r.windowStart);
    for (size_t i = 0; i < targets.size(); ++i) {
        const planTcl::Target& t = targets[i];
        Target target;
        target.name = utf8.fromTcl(t.name);
        if (!planTcl::targetOfDate(epoch, middle, t.raHours, t.decDegrees, t.motion, &target.ra,
                                   &target.dec)) {
            char what[40];
            snprintf(what, sizeof what, "target %ld", static_cast<long>(i));
            return planTcl::motionFailed(interp, what);
        }
        r.targets.push_back(target);
    }
    return true;
}

// The error of a failed file operation, in Tcl's words, with errorCode set.
bool fileError(Tcl_Interp* interp, Tcl_Obj* path, int error)
{
    errno = error;
    const char* reason = Tcl_PosixError(interp);
    Tcl_SetObjResult(interp,
                     Tcl_ObjPrintf("couldn't write \"%s\": %s", Tcl_GetString(path), reason));
    return false;
}

// The directory part of a native path, for the temporary beside it and for a relative
// link's target: "." for a bare name, "/" for a name at the root.
std::string directoryOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// A symbolic link's contents; false with errno set when it cannot be read.
bool readLink(const std::string& name, std::string* pTarget)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlink(name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            pTarget->assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether a directory belongs to the kernel's process file system, whose links
// (/proc/self/fd/1, behind /dev/stdout) name open files rather than paths.
bool onProcFs(const std::string& directory)
{
    struct statfs fs;
    return statfs(directory.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Where -file goes, once symbolic links are followed.
struct Destination {
    enum Way { create, replace, inPlace } way;
    std::string name;  // native path to open or to rename over
    struct stat old;   // the file replaced (replace only)
};

// findDestination -- how to write a native path: a new file created by rename where
// nothing is (also a dangling link's target), a regular file with one link replaced by
// rename, anything else but a directory written in place. Links are followed one by
// one, a relative one from its own directory; a link of /proc is opened as it stands.
// Returns 0, or the errno that stops the write (EISDIR, ELOOP, EACCES, ...).
int findDestination(const std::string& native, Destination* pDestination)
{
    constexpr int maxLinks = 40;  // as the kernel allows in one lookup
    Destination& d = *pDestination;
    d.name = native;
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(d.name.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            d.way = Destination::create;  // a missing directory fails when it is created
            return 0;
        }
        if (S_ISLNK(st.st_mode)) {
            const std::string directory = directoryOf(d.name);
            if (onProcFs(directory)) {
                if (stat(d.name.c_str(), &st) != 0)
                    return errno;
                d.way = Destination::inPlace;
                return S_ISDIR(st.st_mode) ? EISDIR : 0;
            }
            std::string target;
            if (links == maxLinks)
                return ELOOP;
            if (!readLink(d.name, &target))
                return errno;
            d.name = target[0] == '/' ? target : directory + "/" + target;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
            // The caller must be allowed to write the file itself, not just its directory.
            if (faccessat(AT_FDCWD, d.name.c_str(), W_OK, AT_EACCESS) != 0)
                return errno;
            d.way = Destination::replace;
            d.old = st;
            return 0;
        }
        d.way = Destination::inPlace;
        return 0;
    }
}

// writeAll -- all of bytes to fd, retrying short writes. Returns 0 or errno (a reader
// gone from a pipe is EPIPE: Tcl ignores SIGPIPE).
int writeAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += static_cast<size_t>(n);
    }
    return 0;
}

// A temporary name beside a file, within the file system's limit on one name's length:
// the base name is cut and a hash of the whole of it added when it would not fit.
std::string temporaryName(const std::string& name, unsigned serial)
{
    const size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string suffix = ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial);
    if (base.size() + suffix.size() > NAME_MAX) {
        uint32_t hash = 2166136261u;  // FNV-1a, 32 bits
        for (unsigned char c : base)
            hash = (hash ^ c) * 16777619u;
        char hex[10];
        snprintf(hex, sizeof hex, "-%08x", hash);
        base.resize(NAME_MAX - suffix.size() - (sizeof hex - 1));
        base += hex;
    }
    return directory + base + suffix;
}

// writeInPlace -- bytes into an existing file, device or FIFO through open and write, as
// the shell's redirection writes them; a FIFO waits for its reader. Returns 0 or errno.
int writeInPlace(const std::string& name, const std::string& bytes)
{
    const int fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes);
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// writeByRename -- bytes into a new file beside the destination, renamed over it once
// whole; a replaced file's owner, group and mode are put on the new one before.
// Returns 0 or errno, the temporary removed.
int writeByRename(const Destination& destination, const std::string& bytes)
{
    static std::atomic<unsigned> serial{0};
    const bool replacing = destination.way == Destination::replace;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(destination.name, serial++);
        // Private until its mode is set: a replaced file's readers may be fewer.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  replacing ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes);
    if (error == 0 && replacing) {
        const struct stat& old = destination.old;
        // Owner and group first, since a change of owner clears the set-id bits. Giving the
        // file to another user takes privilege, giving it a group membership of the group:
        // what cannot be kept is the caller's, as in any file the caller creates.
        const bool kept = fchown(fd, old.st_uid, old.st_gid) == 0 ||
                          fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        static_cast<void>(kept);
        if (fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
    }
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), destination.name.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporary.c_str());
    return error;
}

// writeReplacing -- a file's new contents. A new file, or a regular file with one link,
// is written beside it first and renamed over it, so that readers see the old file or
// the whole new one, never a part; a replaced file keeps its mode and, where the caller
// may set them, its owner and group. A link is followed and stays a link. A device, a
// FIFO or a file with several links is opened and written in place, and so is a file
// that the caller may write but not replace (its directory closed to the caller, or
// sticky and the file another user's). The caller must be allowed to write the file
// itself, as open would require; a directory is an error.
// Returns false with the error in interp's result, the file as it was (but for a file
// written in place, which may be cut short).
bool writeReplacing(Tcl_Interp* interp, Tcl_Obj* path, const std::string& bytes)
{
    const char* native = static_cast<const char*>(Tcl_FSGetNativePath(path));
    if (native == nullptr)
        return fileError(interp, path, ENOENT);
    Destination destination;
    int error = findDestination(native, &destination);
    if (error == 0 && destination.way == Destination::inPlace)
        error = writeInPlace(destination.name, bytes);
    else if (error == 0) {
        error = writeByRename(destination, bytes);
        if (destination.way == Destination::replace && (error == EACCES || error == EPERM))
            error = writeInPlace(destination.name, bytes);
    }
    return error == 0 || fileError(interp, path, error);
}

// drawWords -- the chart that the words of either command ask for.
bool drawWords(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool withFile, const Utf8& utf8,
               Drawing* pDrawing, Tcl_Obj** pFile)
{
    Request request;
    if (!parseRequest(interp, objc, objv, withFile, utf8, &request, pFile))
        return false;
    drawNight(request, pDrawing);
    return true;
}

// chartCommand -- ::tolvar::chart: the SVG document as the result, or with -file the
// document written there and the path, as given, the result.
int chartCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const Utf8 utf8;
    Drawing drawing;
    Tcl_Obj* file = nullptr;
    if (!drawWords(interp, objc, objv, true, utf8, &drawing, &file))
        return TCL_ERROR;
    const std::string svg = svgDocument(drawing);
    if (file == nullptr) {
        Tcl_SetObjResult(interp, utf8.toTcl(svg));
        return TCL_OK;
    }
    if (!writeReplacing(interp, file, svg))
        return TCL_ERROR;
    Tcl_SetObjResult(interp, file);
    return TCL_OK;
}

// --- ::tolvar::chart::items ---------------------------------------------------------

enum ItemKey {
    keyKind,
    keyLayer,
    keyClass,
    keyCoords,
    keyFill,
    keyStroke,
    keyWidth,
    keyDash,
    keyOpacity,
    keyValue,
    keyText,
    keyAnchor,
    keySize,
    keyWeight,
    keyAngle,
    keyCount
};
const char* const itemKeyNames[keyCount] = {"kind",   "layer",  "class", "coords",  "fill",
                                            "stroke", "width",  "dash",  "opacity", "value",
                                            "text",   "anchor", "size",  "weight",  "angle"};

const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::rect:
        return "rect";
    case Shape::line:
        return "line";
    case Shape::circle:
        return "circle";
    case Shape::text:
        return "text";
    }
    return "";
}

const char* anchorName(Anchor anchor)
{
    return anchor == Anchor::start ? "start" : anchor == Anchor::middle ? "middle" : "end";
}

Tcl_Obj* itemDict(const planTcl::DictKeys& keys, const Utf8& utf8, const Item& item)
{
    Tcl_Obj* dict = Tcl_NewDictObj();
    auto put = [&](ItemKey key, Tcl_Obj* value) {
        Tcl_DictObjPut(nullptr, dict, keys[key], value);
    };
    put(keyKind, Tcl_NewStringObj(shapeName(item.shape), -1));
    put(keyLayer, Tcl_NewStringObj(layerNames[item.layer], -1));
    put(keyClass, Tcl_NewStringObj(item.classes.data(), static_cast<int>(item.classes.size())));
    Tcl_Obj* coords = Tcl_NewListObj(0, nullptr);
    for (double c : item.coords)
        Tcl_ListObjAppendElement(nullptr, coords, Tcl_NewDoubleObj(c));
    put(keyCoords, coords);
    put(keyFill, Tcl_NewStringObj(item.fill.data(), static_cast<int>(item.fill.size())));
    put(keyStroke, Tcl_NewStringObj(item.stroke.data(), static_cast<int>(item.stroke.size())));
    put(keyWidth, Tcl_NewDoubleObj(item.strokeWidth));
    Tcl_Obj* dash = Tcl_NewListObj(0, nullptr);
    for (int length : item.dash)
        Tcl_ListObjAppendElement(nullptr, dash, Tcl_NewIntObj(length));
    put(keyDash, dash);
    put(keyOpacity, Tcl_NewDoubleObj(item.fillOpacity));
    put(keyValue, Tcl_NewStringObj(item.value.data(), static_cast<int>(item.value.size())));
    if (item.shape == Shape::text) {
        put(keyText, utf8.toTcl(item.text));
        put(keyAnchor, Tcl_NewStringObj(anchorName(item.anchor), -1));
        put(keySize, Tcl_NewDoubleObj(item.fontSize));
        put(keyWeight, Tcl_NewStringObj(item.bold ? "bold" : "normal", -1));
        put(keyAngle, Tcl_NewIntObj(item.upward ? 90 : 0));
    }
    return dict;
}

int itemsCommand(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
    const Utf8 utf8;
    Drawing drawing;
    Tcl_Obj* file = nullptr;
    if (!drawWords(interp, objc, objv, false, utf8, &drawing, &file))
        return TCL_ERROR;
    const planTcl::DictKeys keys(itemKeyNames, keyCount);
    Tcl_Obj* items = Tcl_NewListObj(0, nullptr);
    for (const Item& item : drawing.items)
        Tcl_ListObjAppendElement(nullptr, items, itemDict(keys, utf8, item));
    Tcl_Obj* result = Tcl_NewDictObj();
    planTcl::put(result, "width", Tcl_NewIntObj(drawing.width));
    planTcl::put(result, "height", Tcl_NewIntObj(drawing.height));
    planTcl::put(result, "title", utf8.toTcl(drawing.title));
    planTcl::put(result, "items", items);
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

}  // namespace

void registerChartCommands(Tcl_Interp* interp)
{
    Tcl_CreateObjCommand(interp, "::tolvar::chart", chartCommand, nullptr, nullptr);
    Tcl_CreateObjCommand(interp, "::tolvar::chart::items", itemsCommand, nullptr, nullptr);
    // The interpreter's result is kept: registration reports nothing.
    Tcl_Obj* result = Tcl_GetObjResult(interp);
    Tcl_IncrRefCount(result);
    Tcl_Eval(interp, canvasScript);
    Tcl_SetObjResult(interp, result);
    Tcl_DecrRefCount(result);
}

}  // namespace chart
