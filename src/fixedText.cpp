// fixedText.cpp -- a double as fixed-point text, the digits printf's "%W.Pf" gives,
// made exactly in integers (printf itself for what they cannot hold).
//
// State: none.

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "fixedText.h"

namespace {

// formatFixed works exactly in integers up to this many decimals; beyond, and for
// values whose scaled magnitude passes 64 bits, printf itself writes the text.
const int exactPrecisionLimit = 9;
const uint64_t powersOfTen[exactPrecisionLimit + 1] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// A number of formatFixed's own: a sign, the 20 digits of a 64-bit count and the point.
const size_t exactTextSize = 1 + 20 + 1;

// scaledMagnitude -- |value| x 10^precision rounded to a whole number exactly, as printf
// rounds the value's exact binary expansion: to nearest, an exact half to even.
//
// Given:    value  a double; precision  0 to exactPrecisionLimit.
// Returns:  true with the count in *pScaled; false for an infinity, a not-a-number, or
//           a count of 2^64 or more, which it leaves to printf.
// Changes:  *pScaled on true only.
bool scaledMagnitude(double value, int precision, uint64_t* pScaled)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    const int biasedExponent = static_cast<int>(bits >> 52) & 0x7ff;
    uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
    if (biasedExponent == 0x7ff)
        return false;
    // |value| = significand x 2^exponent, the significand below 2^53.
    int exponent = -1074;
    if (biasedExponent != 0) {
        significand |= uint64_t{1} << 52;
        exponent = biasedExponent - 1075;
    }
    // Below 2^53 x 10^9 < 2^83: the product is exact.
    const unsigned __int128 product =
        static_cast<unsigned __int128>(significand) * powersOfTen[precision];
    if (exponent >= 0) {
        if (exponent >= 64 || (product >> (64 - exponent)) != 0)
            return false;
        *pScaled = static_cast<uint64_t>(product << exponent);
        return true;
    }
    const int shift = -exponent;
    if (shift >= 128) {  // the product is far below half a unit
        *pScaled = 0;
        return true;
    }
    const unsigned __int128 whole = product >> shift;
    const unsigned __int128 rest = product - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (whole >= UINT64_MAX)
        return false;
    const bool up = rest > half || (rest == half && (whole & 1) != 0);
    *pScaled = static_cast<uint64_t>(whole) + (up ? 1 : 0);
    return true;
}

}  // namespace

namespace tolvarInternal {

// formatFixed -- a double as printf's "%W.Pf" writes it.
//
// Given:    out, size  the caller's buffer, size at least 1 (fixedTextSize holds any
//           double at the precisions of the line); value  any double; width  the least
//           field width; precision  digits after the point, 0 to 17.
// Returns:  the length of the text in out: the value in fixed notation rounded to
//           nearest (an exact half to even, as printf rounds in the default mode), "-"
//           for a negative value or negative zero, "inf" or "nan" with their sign,
//           right-aligned in width.
// Changes:  out, zero-terminated; the text is cut at size - 1 characters.
size_t formatFixed(char* out, size_t size, double value, int width, int precision)
{
    uint64_t scaled;
    if (width < 0 || precision < 0 || precision > exactPrecisionLimit ||
        !scaledMagnitude(value, precision, &scaled)) {
        const int length = snprintf(out, size, "%*.*f", width, precision, value);
        return length < 0 ? 0 : std::min(static_cast<size_t>(length), size - 1);
    }
    // The digits from the last one back: the decimals, the point, at least one whole
    // digit, the sign.
    char text[exactTextSize];
    char* const end = text + sizeof text;
    char* first = end;
    for (int place = 0; place < precision; ++place) {
        *--first = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    }
    if (precision > 0)
        *--first = '.';
    do {
        *--first = static_cast<char>('0' + scaled % 10);
        scaled /= 10;
    } while (scaled != 0);
    if (signbit(value))
        *--first = '-';
    LineWriter w = {out, out + size - 1};
    putAligned(w, first, static_cast<size_t>(end - first), static_cast<size_t>(width));
    return static_cast<size_t>(w.next - out);
}

}  // namespace tolvarInternal
