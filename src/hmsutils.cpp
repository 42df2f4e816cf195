// hmsutils.cpp -- reading and writing sexagesimal text ("12:30:45").
//
// hmsvalue reads up to three decimal fields (whole units, minutes, seconds) held in
// single precision, with one sign for the whole value, and hands any text it could
// not read to the caller's error routine; readSexagesimal, the reader under it,
// returns that text instead, for the library's own callers. hmsprint writes a value
// as whole units followed by minutes, seconds and decimals of a second to a chosen
// precision, in at most 17 characters. The unit may be hours or degrees; nothing here
// cares which.
//
// State: none. factorArray is a constant table; every routine works in local storage
// and never writes the caller's text, so any number of threads may call them at once.

#include "hmsutils.h"
#include "hmsutilsInternal.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <bit>

namespace {

// ---------------------------------------------------------------------------------
// Reading

// Significant digits kept when a field is rebuilt for conversion. Every single
// precision value, and every point halfway between two of them, has at most 113
// significant decimal digits, so 128 kept digits plus one sticky digit for anything
// dropped round exactly as the whole text would.
constexpr int keptDigits = 128;

// A written exponent is held at this size while its digits are read, so no run of
// digits overflows it; the digits of any text that fits in memory shift the value by
// far less, so the held exponent still sends the value to zero or infinity.
constexpr long long writtenExponentLimit = 100000000000000000LL;  // 10^17

// Decimal exponents beyond this turn every kept mantissa into zero or infinity, so
// the private text carries at most this.
constexpr long long textExponentLimit = 100000;

// A field of at most this many significant digits, scaled by a power of ten no larger
// than this either way, converts in exact integer arithmetic (128 bits hold the
// digits times 10^19, and the digits shifted to the top before a division by it).
// Everything else goes through the C library's conversion of a private text.
constexpr int exactDigitsLimit = 19;
constexpr int exactPowerLimit = 19;

// Whole numbers up to 2^24 and powers of ten up to 10^10 are floats exactly.
constexpr uint64_t exactSingleDigits = 1 << 24;
constexpr int exactSinglePower = 10;
const float singlePowersOfTen[exactSinglePower + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const uint64_t powersOfTen[exactPowerLimit + 1] = {1,
                                                   10,
                                                   100,
                                                   1000,
                                                   10000,
                                                   100000,
                                                   1000000,
                                                   10000000,
                                                   100000000,
                                                   1000000000,
                                                   10000000000,
                                                   100000000000,
                                                   1000000000000,
                                                   10000000000000,
                                                   100000000000000,
                                                   1000000000000000,
                                                   10000000000000000,
                                                   100000000000000000,
                                                   1000000000000000000,
                                                   10000000000000000000u};

// The white space that a formatted float conversion skips before a number, in the C
// locale whatever locale the host program has set.
bool isFieldSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');  // blank, \t \n \v \f \r
}

// Plain ASCII digit test, independent of locale.
bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Adds one decimal digit to a written exponent, holding it at writtenExponentLimit.
long long appendExponentDigit(long long exponent, char digit)
{
    if (exponent >= writtenExponentLimit)
        return writtenExponentLimit;
    return exponent * 10 + (digit - '0');
}

// Clamps a decimal exponent into +-textExponentLimit.
long long clampExponent(long long exponent)
{
    if (exponent > textExponentLimit)
        return textExponentLimit;
    if (exponent < -textExponentLimit)
        return -textExponentLimit;
    return exponent;
}

// The significant digits of a field, so that an arbitrarily long field converts from
// a short private text: value = digits x 10^scale (plus a sticky digit when
// non-zero digits were dropped).
struct Mantissa {
    char digits[keptDigits + 1];
    int count;
    long long scale;
    bool droppedNonZero;
};

// Takes one mantissa digit; whole digits dropped past keptDigits raise the scale,
// fraction digits kept or skipped as leading zeros lower it.
void takeDigit(Mantissa* m, char c, bool inFraction)
{
    if (m->count == 0 && c == '0') {
        if (inFraction)
            m->scale--;
        return;
    }
    if (m->count < keptDigits) {
        m->digits[m->count++] = c;
        if (inFraction)
            m->scale--;
        return;
    }
    if (c != '0')
        m->droppedNonZero = true;
    if (!inFraction)
        m->scale++;
}

// The double whose IEEE 754 bits are bits: std::bit_cast where the C++ library has it,
// the same copy through memcpy where it does not (older libraries, that of Debian's
// emscripten among them).
double doubleOfBits(uint64_t bits)
{
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<double>(bits);
#else
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
#endif
}

// Number of significant bits of a non-zero 128-bit count.
int bitLength(unsigned __int128 count)
{
    const uint64_t high = static_cast<uint64_t>(count >> 64);
    if (high != 0)
        return 128 - __builtin_clzll(high);
    return 64 - __builtin_clzll(static_cast<uint64_t>(count));
}

// nearestSingle -- digits x 10^power in single precision, rounded to nearest with an
// exact half to even, as the C library's conversion rounds.
//
// Given:    digits  1 to 10^19 - 1; power  -exactPowerLimit to exactPowerLimit.
// Returns:  the float; always a normal number, since the value lies within 1e-19 to 1e38.
// Changes:  nothing.
float nearestSingle(uint64_t digits, int power)
{
    // Digits and a power of ten that are both floats exactly: the one rounding of a
    // single float multiplication or division is the answer.
    if (digits <= exactSingleDigits && power >= -exactSinglePower && power <= exactSinglePower) {
        const float whole = static_cast<float>(digits);
        return power < 0 ? whole / singlePowersOfTen[-power] : whole * singlePowersOfTen[power];
    }
    // value x 2^binaryExponent, plus less than one unit of value when inexact is set,
    // is the decimal number exactly.
    unsigned __int128 value = digits;
    int binaryExponent = 0;
    bool inexact = false;
    if (power >= 0) {
        value *= powersOfTen[power];
    } else {
        // The digits moved to the top of 128 bits leave a quotient of more than 63 bits.
        const int shift = 128 - bitLength(value);
        const unsigned __int128 top = value << shift;
        const uint64_t divisor = powersOfTen[-power];
        value = top / divisor;
        inexact = top % divisor != 0;
        binaryExponent = -shift;
    }
    // Keep 63 bits; whatever is dropped below them leaves its mark in the lowest bit,
    // far below the 24 bits of a float, so the one rounding of the conversion to float
    // is that of the exact value.
    const int drop = bitLength(value) - 63;
    if (drop > 0) {
        inexact = inexact || (value & ((static_cast<unsigned __int128>(1) << drop) - 1)) != 0;
        value >>= drop;
        binaryExponent += drop;
    }
    const int64_t kept = static_cast<int64_t>(value) | (inexact ? 1 : 0);
    // The scaling by a power of two (-127 to 64) is exact in double, and so is the
    // narrowing of a value that is already a normal float.
    const double scale = doubleOfBits(static_cast<uint64_t>(1023 + binaryExponent) << 52);
    return static_cast<float>(static_cast<double>(static_cast<float>(kept)) * scale);
}

// Single-precision value of the mantissa, correctly rounded as the whole text would
// be; the private text holds no decimal point, so the locale cannot change it.
float mantissaValue(Mantissa* m, long long exponent)
{
    if (m->count == 0)
        return 0.0f;
    long long scale = m->scale;
    if (m->droppedNonZero) {
        m->digits[m->count++] = '1';
        scale--;
    }
    char text[keptDigits + 2 + 32];
    memcpy(text, m->digits, static_cast<size_t>(m->count));
    snprintf(text + m->count, sizeof text - static_cast<size_t>(m->count), "e%lld",
             clampExponent(scale + exponent));
    return strtof(text, nullptr);
}

// The digits of a field where the text holds them: the whole digits, then those after
// the point; either run may be empty.
struct FieldDigits {
    const char* whole;
    const char* wholeEnd;
    const char* fraction;
    const char* fractionEnd;
};

// shortFieldValue -- a field of at most exactDigitsLimit significant digits whose power
// of ten stays within exactPowerLimit, read as one whole number in integers.
//
// Given:    d  the field's digits; exponent  its written exponent.
// Returns:  true with the value in *pValue; false when the field is longer or its power
//           larger, and needs longFieldValue.
// Changes:  *pValue on true only.
bool shortFieldValue(FieldDigits d, long long exponent, float* pValue)
{
    const long long power = exponent - (d.fractionEnd - d.fraction);
    while (d.whole < d.wholeEnd && *d.whole == '0')
        ++d.whole;
    if (d.whole == d.wholeEnd) {
        while (d.fraction < d.fractionEnd && *d.fraction == '0')
            ++d.fraction;
    }
    const long long count = (d.wholeEnd - d.whole) + (d.fractionEnd - d.fraction);
    if (count == 0) {
        *pValue = 0.0f;
        return true;
    }
    if (count > exactDigitsLimit || power < -exactPowerLimit || power > exactPowerLimit)
        return false;
    uint64_t digits = 0;
    for (const char* q = d.whole; q < d.wholeEnd; ++q)
        digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    for (const char* q = d.fraction; q < d.fractionEnd; ++q)
        digits = digits * 10 + static_cast<uint64_t>(*q - '0');
    *pValue = nearestSingle(digits, static_cast<int>(power));
    return true;
}

// longFieldValue -- any field, through its kept mantissa and the C library's conversion.
float longFieldValue(const FieldDigits& d, long long exponent)
{
    Mantissa m;
    m.count = 0;
    m.scale = 0;
    m.droppedNonZero = false;
    for (const char* q = d.whole; q < d.wholeEnd; ++q)
        takeDigit(&m, *q, false);
    for (const char* q = d.fraction; q < d.fractionEnd; ++q)
        takeDigit(&m, *q, true);
    return mantissaValue(&m, exponent);
}

// scanDecimalField -- reads one field: optional white space, an optional sign,
// decimal digits with an optional point (at least one digit), and an optional
// exponent that counts only when digits follow its letter and sign. The field is the
// longest such prefix; "inf", "nan" and hexadecimal forms are not numbers here.
//
// Given:    text  zero-terminated text.
// Returns:  pointer just past the field, or null when text does not begin with one.
// Changes:  *value, the field in single precision (only when a field was read).
const char* scanDecimalField(const char* text, float* value)
{
    const char* p = text;
    while (isFieldSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }

    FieldDigits d;
    d.whole = p;
    while (isDecimalDigit(*p))
        ++p;
    d.wholeEnd = p;
    d.fraction = p;
    if (*p == '.') {
        d.fraction = ++p;
        while (isDecimalDigit(*p))
            ++p;
    }
    d.fractionEnd = p;
    if (d.whole == d.wholeEnd && d.fraction == d.fractionEnd)
        return nullptr;

    long long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = (*q == '-');
            ++q;
        }
        if (isDecimalDigit(*q)) {
            for (; isDecimalDigit(*q); ++q)
                exponent = appendExponentDigit(exponent, *q);
            if (negativeExponent)
                exponent = -exponent;
            p = q;
        }
    }

    float magnitude;
    if (!shortFieldValue(d, exponent, &magnitude))
        magnitude = longFieldValue(d, exponent);
    *value = negative ? -magnitude : magnitude;
    return p;
}

// ---------------------------------------------------------------------------------
// Printing

// Fraction steps per whole unit for each precision of hmsprint: ten minutes, one
// minute, ten seconds, one second, then decimals of a second.
const double factorArray[10] = {1, 6, 60, 360, 3600, 36000, 360000, 3600000, 36000000, 360000000};

constexpr int lowestDigits = 0;
constexpr int highestDigits = 9;
constexpr int defaultDigits = 4;                  // what a negative precision asks for
constexpr int longestText = 17;                   // callers give 18-character buffers
constexpr double wholeUnitsLimit = 2147483648.0;  // 2^31: whole parts beyond a 32-bit int

// Work area for one composed text: prefix, ten whole digits and twelve places fit.
constexpr int workSize = 40;

// Radix of a printed place after the whole units: tens of minutes and tens of
// seconds run 0-5, every other place 0-9.
long long placeRadix(int place)
{
    return (place == 0 || place == 2) ? 6 : 10;
}

// The separator written before a printed place, or 0 for none.
char placeSeparator(int place)
{
    if (place == 0 || place == 2)
        return ':';
    if (place == 4)
        return '.';
    return 0;
}

// The prefix kept from the caller's code: printable ASCII only, else none (0).
char printablePrefix(int prefix)
{
    return (prefix >= 32 && prefix <= 126) ? static_cast<char>(prefix) : 0;
}

// composeSexagesimal -- writes prefix, whole units and the ndigits places of fract
// into the end of a work area, least significant place first.
//
// Given:    work (workSize chars); prefix (0 for none); wholeUnits >= 0;
//           fract in [0, factorArray[ndigits]); ndigits 0-9.
// Returns:  pointer to the start of the zero-terminated text inside work.
// Changes:  work.
char* composeSexagesimal(char* work, char prefix, long long wholeUnits, long long fract,
                         int ndigits)
{
    char* p = work + workSize - 1;
    *p = '\0';
    for (int place = ndigits - 1; place >= 0; --place) {
        long long radix = placeRadix(place);
        *--p = static_cast<char>('0' + fract % radix);
        fract /= radix;
        char separator = placeSeparator(place);
        if (separator != 0)
            *--p = separator;
    }
    do {
        *--p = static_cast<char>('0' + wholeUnits % 10);
        wholeUnits /= 10;
    } while (wholeUnits > 0);
    if (prefix != 0)
        *--p = prefix;
    return p;
}

// Copies a finished text of a known length (at most longestText characters kept) with
// its terminator.
char* copyToUser(char* userBuffer, const char* text, size_t length)
{
    if (length > static_cast<size_t>(longestText))
        length = static_cast<size_t>(longestText);
    memcpy(userBuffer, text, length);
    userBuffer[length] = '\0';
    return userBuffer;
}

// A value that cannot be shown in sexagesimal form: the prefix (or sign) and a
// one-character marker, "*" for a magnitude of 2^31 units or more, "?" for a
// value that is not a number.
char* writeMarker(char* userBuffer, char prefix, char marker)
{
    char text[3] = {0, 0, 0};
    int at = 0;
    if (prefix != 0)
        text[at++] = prefix;
    text[at] = marker;
    return copyToUser(userBuffer, text, static_cast<size_t>(at) + 1);
}

}  // namespace

namespace hmsutilsInternal {

// readSexagesimal -- the reading of hmsvalue, with the leftover text returned rather
// than handed to an error routine (hmsutilsInternal.h).
//
// Given:    text  zero-terminated text (null reads as empty).
// Returns:  hmsvalue's value for text, and the text after the fields read ("" when
//           all was read).
// Changes:  nothing.
SexagesimalReading readSexagesimal(const char* text)
{
    if (text == nullptr)
        return {0.0, ""};
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        negative = true;
        ++p;
    }

    float fields[3] = {0.0f, 0.0f, 0.0f};  // whole units, minutes, seconds
    const char* leftover = p;
    for (int field = 0; field < 3 && *leftover != '\0'; ++field) {
        const char* start = leftover;
        if (field > 0 && *start == ':')
            ++start;
        const char* end = scanDecimalField(start, &fields[field]);
        if (end == nullptr)
            break;
        leftover = end;
    }

    double hrTemp = fields[0];
    double minTemp = fields[1];
    double secTemp = fields[2];
    double angle = hrTemp + (minTemp + secTemp / 60) / 60;
    if (negative)
        angle = -angle;
    return {angle, leftover};
}

}  // namespace hmsutilsInternal

// hmsvalue -- reads a sexagesimal text such as "12:30:45", "-0:30" or "12 30".
//
// Given:    string   zero-terminated text (null reads as empty). Leading blanks (code
//                    32 only) are skipped, then one "+" or "-" that applies to the
//                    whole value, then up to three decimal fields (whole units,
//                    minutes, seconds), each held in single precision. A field may
//                    follow the previous one directly, after white space, or after
//                    one ":" immediately following it. Reading stops at the first
//                    text that is not a number, and after the third field.
//           errFunc  routine called when text is left over, or null.
// Returns:  first + (second + third / 60) / 60 in double precision, negated after a
//           leading "-" (missing fields count 0). If text is left over and errFunc
//           is not null: errFunc(that value, the leftover text verbatim), whatever it
//           returns. Text with no number reads as 0 (-0 after "-"). A field beyond
//           the single-precision range reads as an infinity, as the float conversion
//           gives it.
// Changes:  nothing; the caller's text is only read.
extern "C" TOLVAR_API double hmsvalue(const char* string, DBLFUNCPTR errFunc)
{
    const hmsutilsInternal::SexagesimalReading r = hmsutilsInternal::readSexagesimal(string);
    if (*r.leftover != '\0' && errFunc != nullptr)
        return errFunc(r.value, r.leftover);
    return r.value;
}

// hmsprint -- writes a value as sexagesimal text: whole units, then ndigits places
// (tens of minutes, minutes, tens of seconds, seconds, tenths, hundredths, ...), with
// ":" before the minutes and the seconds and "." before the tenths.
//
// Given:    value       any double (hours or degrees).
//           userBuffer  at least 18 characters (null: nothing is written).
//           ndigits     places after the whole units; below 0 means 4, above 9 means 9.
//           prefix      character code put in front; kept only if printable (32-126);
//                       a value below zero always gets "-" instead.
// Returns:  userBuffer, holding e.g. " 12:30" for (12.5, 2, ' '). The last place is
//           rounded half up and a fraction that rounds to a whole unit carries into
//           it (23.999 at minutes gives "24:00"; no folding at 24).
//           The text never exceeds 17 characters: when the whole part is too long
//           for the requested places, places are dropped from the end (rounding
//           again) until it fits, which ndigits 4 always does. A magnitude of 2^31
//           units or more, infinities included, gives the prefix or "-" and "*";
//           a value that is not a number gives the prefix and "?".
// Changes:  userBuffer (at most 18 characters with the terminator).
extern "C" TOLVAR_API char* hmsprint(double value, char* userBuffer, int ndigits, int prefix)
{
    if (userBuffer == nullptr)
        return nullptr;
    if (ndigits < lowestDigits)
        ndigits = defaultDigits;
    if (ndigits > highestDigits)
        ndigits = highestDigits;
    char lead = printablePrefix(prefix);

    if (isnan(value))
        return writeMarker(userBuffer, lead, '?');
    if (value < 0) {
        lead = '-';
        value = -value;
    }
    if (value >= wholeUnitsLimit)
        return writeMarker(userBuffer, lead, '*');

    double whole = 0;
    double fraction = modf(value, &whole);
    char work[workSize];
    const char* const textEnd = work + workSize - 1;  // where composeSexagesimal ends
    char* text = nullptr;
    for (int places = ndigits;; --places) {
        long long wholeUnits = static_cast<long long>(whole);
        double factor = factorArray[places];
        long long fract = static_cast<long long>(fraction * factor + 0.5);
        if (fract >= static_cast<long long>(factor)) {
            fract = 0;
            wholeUnits++;
        }
        text = composeSexagesimal(work, lead, wholeUnits, fract, places);
        if (textEnd - text <= longestText || places == lowestDigits)
            break;
    }
    return copyToUser(userBuffer, text, static_cast<size_t>(textEnd - text));
}
