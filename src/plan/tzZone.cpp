// tzZone.cpp -- civil time zones from TZif files and POSIX TZ rules (tzZone.h).
//
// Planning layer: uses the engine's calendar, libc (open, read, fstat) and nothing else;
// never Tcl. No state: every routine works on its arguments.
#include "tzZone.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "calendar.h"
#include "timeUnits.h"

namespace tzZone {

namespace {

using timeUnits::secondsPerDay;
using timeUnits::secondsPerHour;
using timeUnits::secondsPerMinute;

// TZif: a 44-byte header, then the data; a version 2 or later file repeats both with
// 64-bit times and ends with the footer.
constexpr size_t headerSize = 44;
constexpr int typeRecordSize = 6;  // a 32-bit offset, the isdst byte, the index of the name
// RFC 8536: an offset must not be -2^31; a zone's offset stays within a day either way.
constexpr long long largestOffset = 26 * secondsPerHour;
// POSIX rule limits: offsets to 24 hours, rule times to 167 (version 3).
constexpr int largestRuleOffsetHours = 24;
constexpr int largestRuleTimeHours = 167;
constexpr int daysPerWeek = 7;

// The counts of a TZif header.
struct Counts {
    unsigned long long isUt, isStd, leap, time, type, chars;
};

unsigned long long bigEndian(const unsigned char* p, int bytes)
{
    unsigned long long value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// A signed big-endian integer of 4 or 8 bytes.
long long signedBigEndian(const unsigned char* p, int bytes)
{
    const unsigned long long value = bigEndian(p, bytes);
    if (bytes == 4)
        return static_cast<long long>(static_cast<int>(static_cast<unsigned int>(value)));
    return static_cast<long long>(value);
}

// readHeader -- the version and counts of a header at data[offset]; false when the bytes
// are not a TZif header.
bool readHeader(const unsigned char* data, size_t size, size_t offset, int* pVersion,
                Counts* pCounts)
{
    if (size < headerSize || offset > size - headerSize)
        return false;
    const unsigned char* h = data + offset;
    if (memcmp(h, "TZif", 4) != 0)
        return false;
    if (h[4] == 0)
        *pVersion = 1;
    else if (h[4] >= '2' && h[4] <= '4')
        *pVersion = h[4] - '0';
    else
        return false;
    const unsigned char* c = h + 20;
    *pCounts = {bigEndian(c, 4),      bigEndian(c + 4, 4),  bigEndian(c + 8, 4),
                bigEndian(c + 12, 4), bigEndian(c + 16, 4), bigEndian(c + 20, 4)};
    return true;
}

// The bytes of a data block with times of timeBytes.
unsigned long long dataSize(const Counts& n, int timeBytes)
{
    return n.time * (timeBytes + 1) + n.type * typeRecordSize + n.chars + n.leap * (timeBytes + 4) +
           n.isStd + n.isUt;
}

// readBlock -- the transitions and types of a data block at data[offset].
Status readBlock(const unsigned char* data, size_t size, size_t offset, const Counts& n,
                 int timeBytes, Zone* pZone)
{
    // Every count is at most 2^32 - 1, so the sums below do not overflow.
    if (n.leap != 0)
        return Status::leapSeconds;
    if (n.type == 0 || n.type > 256 || n.chars == 0 || (n.isStd != 0 && n.isStd != n.type) ||
        (n.isUt != 0 && n.isUt != n.type) || dataSize(n, timeBytes) > size - offset)
        return Status::malformed;
    const unsigned char* p = data + offset;
    const unsigned char* indices = p + n.time * timeBytes;
    const unsigned char* records = indices + n.time;
    const char* names = reinterpret_cast<const char*>(records + n.type * typeRecordSize);

    Zone zone;
    zone.transitions.reserve(n.time);
    zone.typeOf.reserve(n.time);
    for (unsigned long long i = 0; i < n.time; ++i) {
        const long long t = signedBigEndian(p + i * timeBytes, timeBytes);
        if (!zone.transitions.empty() && t <= zone.transitions.back())
            return Status::malformed;
        if (indices[i] >= n.type)
            return Status::malformed;
        zone.transitions.push_back(t);
        zone.typeOf.push_back(indices[i]);
    }
    zone.types.reserve(n.type);
    for (unsigned long long i = 0; i < n.type; ++i) {
        const unsigned char* r = records + i * typeRecordSize;
        const long long offsetSeconds = signedBigEndian(r, 4);
        const unsigned char isDst = r[4];
        const unsigned char nameIndex = r[5];
        if (offsetSeconds < -largestOffset || offsetSeconds > largestOffset || isDst > 1 ||
            nameIndex >= n.chars)
            return Status::malformed;
        const char* name = names + nameIndex;
        const size_t room = n.chars - nameIndex;
        const void* end = memchr(name, '\0', room);
        if (end == nullptr)
            return Status::malformed;
        LocalType type;
        type.utcOffset = static_cast<int>(offsetSeconds);
        type.isDst = isDst != 0;
        const size_t length = static_cast<const char*>(end) - name;
        memcpy(type.abbreviation, name, std::min(length, sizeof type.abbreviation - 1));
        zone.types.push_back(type);
    }
    *pZone = std::move(zone);
    return Status::ok;
}

// ---- POSIX TZ rules -----------------------------------------------------------------

// A cursor over a rule's text.
struct Text {
    const char* p;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// readNumber -- a decimal number of at most three digits, within [low, high].
bool readNumber(Text* t, int low, int high, int* pValue)
{
    if (!isDigit(*t->p))
        return false;
    int value = 0;
    int digits = 0;
    while (isDigit(*t->p)) {
        if (++digits > 3)
            return false;
        value = value * 10 + (*t->p++ - '0');
    }
    if (value < low || value > high)
        return false;
    *pValue = value;
    return true;
}

// readName -- a zone abbreviation: three or more letters, or three or more of letters,
// digits, '+' and '-' between '<' and '>'.
bool readName(Text* t, char abbreviation[abbreviationSize])
{
    const char* start = t->p;
    size_t length = 0;
    if (*t->p == '<') {
        start = ++t->p;
        while (isLetter(*t->p) || isDigit(*t->p) || *t->p == '+' || *t->p == '-')
            ++t->p;
        length = static_cast<size_t>(t->p - start);
        if (*t->p != '>')
            return false;
        ++t->p;
    } else {
        while (isLetter(*t->p))
            ++t->p;
        length = static_cast<size_t>(t->p - start);
    }
    if (length < 3)
        return false;
    memset(abbreviation, 0, abbreviationSize);
    memcpy(abbreviation, start, std::min(length, static_cast<size_t>(abbreviationSize - 1)));
    return true;
}

// readClock -- [+|-]hh[:mm[:ss]] as seconds, the hours at most largestHours; a sign
// only where signed.
bool readClock(Text* t, int largestHours, bool signedAllowed, int* pSeconds)
{
    int sign = 1;
    if (*t->p == '+' || *t->p == '-') {
        if (!signedAllowed)
            return false;
        sign = *t->p++ == '-' ? -1 : 1;
    }
    int hours = 0, minutes = 0, seconds = 0;
    if (!readNumber(t, 0, largestHours, &hours))
        return false;
    if (*t->p == ':') {
        ++t->p;
        if (!readNumber(t, 0, 59, &minutes))
            return false;
        if (*t->p == ':') {
            ++t->p;
            if (!readNumber(t, 0, 59, &seconds))
                return false;
        }
    }
    *pSeconds = sign * (hours * static_cast<int>(secondsPerHour) +
                        minutes * static_cast<int>(secondsPerMinute) + seconds);
    return true;
}

// readDate -- Jn, n or Mm.w.d, then an optional /time.
bool readDate(Text* t, RuleDate* pDate)
{
    RuleDate date;
    if (*t->p == 'J') {
        ++t->p;
        date.kind = RuleDate::Kind::julian;
        if (!readNumber(t, 1, 365, &date.day))
            return false;
    } else if (*t->p == 'M') {
        ++t->p;
        date.kind = RuleDate::Kind::monthWeekDay;
        if (!readNumber(t, 1, calendar::monthsPerYear, &date.month) || *t->p++ != '.' ||
            !readNumber(t, 1, 5, &date.week) || *t->p++ != '.' ||
            !readNumber(t, 0, daysPerWeek - 1, &date.weekday))
            return false;
    } else {
        date.kind = RuleDate::Kind::zeroBased;
        if (!readNumber(t, 0, 365, &date.day))
            return false;
    }
    if (*t->p == '/') {
        ++t->p;
        if (!readClock(t, largestRuleTimeHours, true, &date.time))
            return false;
    }
    *pDate = date;
    return true;
}

// dayOfYear -- the day of a rule date in a year, 0 for 1 January (365 may fall in the
// next year).
long long dayOfYear(const RuleDate& date, long long year)
{
    switch (date.kind) {
    case RuleDate::Kind::julian: {
        // 1 to 365 with 29 February never counted: day 60 is 1 March in every year.
        const int marchFirst = 60;
        return date.day - 1 + (calendar::isLeapYear(year) && date.day >= marchFirst ? 1 : 0);
    }
    case RuleDate::Kind::zeroBased:
        return date.day;
    case RuleDate::Kind::monthWeekDay: {
        const long long first = calendar::daysFromCivil(year, date.month, 1);
        // 1970-01-01 was a Thursday (4).
        const int thursday = 4;
        const int firstWeekday =
            static_cast<int>(timeUnits::floorMod(first + thursday, daysPerWeek));
        int day = (date.weekday - firstWeekday + daysPerWeek) % daysPerWeek + 1 +
                  (date.week - 1) * daysPerWeek;
        const int length = calendar::daysInMonth(year, date.month);
        while (day > length)
            day -= daysPerWeek;
        return first + (day - 1) - calendar::daysFromCivil(year, 1, 1);
    }
    }
    return 0;
}

// The instant, seconds since 1970 UTC, of a rule date in a year, its time of day read
// in local time of the given offset.
long long ruleInstant(const RuleDate& date, long long year, int localOffset)
{
    const long long day = calendar::daysFromCivil(year, 1, 1) + dayOfYear(date, year);
    return day * secondsPerDay + date.time - localOffset;
}

// The year of an instant in a local time of the given offset.
long long localYear(long long secs, int offset)
{
    long long year = 0;
    int month = 0, day = 0;
    calendar::civilFromDays(timeUnits::floorDiv(secs + offset, secondsPerDay), &year, &month, &day);
    return year;
}

}  // namespace

bool isSafeName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/')
        return false;
    int length = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        const char c = *p;
        if (++length > maxNameLength)
            return false;
        const bool allowed =
            isLetter(c) || isDigit(c) || c == '_' || c == '+' || c == '-' || c == '/';
        if (!allowed || (c == '/' && (p[1] == '/' || p[1] == '\0')))
            return false;
    }
    return true;
}

Status load(const char* name, Zone* pZone)
{
    if (!isSafeName(name))
        return Status::unsafeName;
    char path[128];
    const int written = snprintf(path, sizeof path, "%s/%s", databaseDirectory, name);
    if (written < 0 || static_cast<size_t>(written) >= sizeof path)
        return Status::unsafeName;
    // Not blocking: a name that is a FIFO must not hang the caller.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Status::notFound : Status::unreadable;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return Status::unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return Status::notFound;
    }
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > maxFileSize) {
        close(fd);
        return Status::malformed;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != bytes.size())
        return Status::unreadable;
    return parse(bytes.data(), bytes.size(), pZone);
}

Status parse(const unsigned char* data, size_t size, Zone* pZone)
{
    if (data == nullptr || pZone == nullptr)
        return Status::malformed;
    int version = 0;
    Counts first;
    if (!readHeader(data, size, 0, &version, &first))
        return Status::malformed;
    if (version == 1)
        return readBlock(data, size, headerSize, first, 4, pZone);

    // Skip the 32-bit block; read the second header, its 64-bit block and the footer.
    if (first.leap != 0)
        return Status::leapSeconds;
    const unsigned long long skip = dataSize(first, 4);
    if (skip > size - headerSize)
        return Status::malformed;
    const size_t second = headerSize + static_cast<size_t>(skip);
    int version2 = 0;
    Counts counts;
    if (!readHeader(data, size, second, &version2, &counts) || version2 < 2)
        return Status::malformed;
    const size_t block = second + headerSize;
    Zone zone;
    const Status status = readBlock(data, size, block, counts, 8, &zone);
    if (status != Status::ok)
        return status;

    // The footer: a newline, the rule (possibly empty), a newline.
    size_t at = block + static_cast<size_t>(dataSize(counts, 8));
    if (at >= size || data[at] != '\n')
        return Status::malformed;
    ++at;
    const void* newline = memchr(data + at, '\n', size - at);
    if (newline == nullptr)
        return Status::malformed;
    const size_t length = static_cast<const unsigned char*>(newline) - (data + at);
    if (length > 0) {
        char text[256];
        if (length >= sizeof text || memchr(data + at, '\0', length) != nullptr)
            return Status::malformed;
        memcpy(text, data + at, length);
        text[length] = '\0';
        if (!parseRule(text, &zone.rule))
            return Status::malformed;
        zone.hasRule = true;
    }
    *pZone = std::move(zone);
    return Status::ok;
}

bool parseRule(const char* text, Rule* pRule)
{
    if (text == nullptr || pRule == nullptr)
        return false;
    Text t{text};
    Rule rule;
    int offset = 0;
    // POSIX offsets are hours west of Greenwich: "EST5" is UTC - 5 h.
    if (!readName(&t, rule.standard.abbreviation) ||
        !readClock(&t, largestRuleOffsetHours, true, &offset))
        return false;
    rule.standard.utcOffset = -offset;
    if (*t.p != '\0') {
        rule.hasDst = true;
        rule.daylight.isDst = true;
        if (!readName(&t, rule.daylight.abbreviation))
            return false;
        rule.daylight.utcOffset = rule.standard.utcOffset + static_cast<int>(secondsPerHour);
        if (*t.p != ',' && *t.p != '\0') {
            if (!readClock(&t, largestRuleOffsetHours, true, &offset))
                return false;
            rule.daylight.utcOffset = -offset;
        }
        if (*t.p == '\0') {
            // No dates: the rule POSIX leaves to the implementation, the United States'.
            rule.start = {RuleDate::Kind::monthWeekDay, 0, 3, 2, 0, 7200};
            rule.end = {RuleDate::Kind::monthWeekDay, 0, 11, 1, 0, 7200};
        } else {
            if (*t.p++ != ',' || !readDate(&t, &rule.start) || *t.p++ != ',' ||
                !readDate(&t, &rule.end))
                return false;
        }
    }
    if (*t.p != '\0')
        return false;
    *pRule = rule;
    return true;
}

LocalType ruleAt(const Rule& rule, long long secs)
{
    if (!rule.hasDst)
        return rule.standard;
    // The transitions of the years around the instant's, in time order; at a tie the
    // end of one period of daylight time comes before the start of the next, so that a
    // rule of daylight time all year (e.g. "EST5EDT,0/0,J365/25") has no gap.
    struct Change {
        long long at;
        bool toDst;
    };
    const long long year = localYear(secs, rule.standard.utcOffset);
    Change changes[6];
    int count = 0;
    for (long long y = year - 1; y <= year + 1; ++y) {
        changes[count++] = {ruleInstant(rule.start, y, rule.standard.utcOffset), true};
        changes[count++] = {ruleInstant(rule.end, y, rule.daylight.utcOffset), false};
    }
    std::sort(changes, changes + count, [](const Change& a, const Change& b) {
        return a.at != b.at ? a.at < b.at : (!a.toDst && b.toDst);
    });
    bool dst = false;
    for (int i = 0; i < count && changes[i].at <= secs; ++i)
        dst = changes[i].toDst;
    return dst ? rule.daylight : rule.standard;
}

LocalType localAt(const Zone& zone, long long secs)
{
    if (zone.types.empty())
        return LocalType{};
    const auto& times = zone.transitions;
    if (times.empty() || secs < times.front())
        return !times.empty() || !zone.hasRule ? zone.types.front() : ruleAt(zone.rule, secs);
    if (secs >= times.back() && zone.hasRule)
        return ruleAt(zone.rule, secs);
    // The last transition at or before secs.
    const size_t i =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), secs) - times.begin()) - 1;
    return zone.types[zone.typeOf[i]];
}

int standardOffsetAt(const Zone& zone, long long secs)
{
    const LocalType now = localAt(zone, secs);
    if (!now.isDst)
        return now.utcOffset;
    const auto& times = zone.transitions;
    if (zone.hasRule && (times.empty() || secs >= times.back()))
        return zone.rule.standard.utcOffset;
    // The latest standard period begun at or before secs (types[0] holds before the
    // first transition), else the earliest after it.
    const long long count = static_cast<long long>(times.size());
    const long long last =
        static_cast<long long>(std::upper_bound(times.begin(), times.end(), secs) - times.begin()) -
        1;
    for (long long j = last; j >= 0; --j)
        if (!zone.types[zone.typeOf[j]].isDst)
            return zone.types[zone.typeOf[j]].utcOffset;
    if (!zone.types.front().isDst)
        return zone.types.front().utcOffset;
    for (long long j = last + 1; j < count; ++j)
        if (!zone.types[zone.typeOf[j]].isDst)
            return zone.types[zone.typeOf[j]].utcOffset;
    if (zone.hasRule)
        return zone.rule.standard.utcOffset;
    return now.utcOffset;
}

}  // namespace tzZone
