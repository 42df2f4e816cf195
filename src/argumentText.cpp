// argumentText.cpp -- the numbers of the tolvar command's words (argumentText.h).
//
// State: none.

#include "argumentText.h"

#include <ctype.h>
#include <math.h>

#include "hmsutilsInternal.h"

namespace {

// isBlankText -- true when text holds nothing but white space (or nothing at all).
bool isBlankText(const char* text)
{
    for (; *text != '\0'; ++text)
        if (!isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// holdsDigit -- true when text holds a decimal digit.
bool holdsDigit(const char* text)
{
    for (; *text != '\0'; ++text)
        if (*text >= '0' && *text <= '9')
            return true;
    return false;
}

}  // namespace

namespace tolvarInternal {

// readArgument -- one argument of the command, checked.
//
// Given:    text    the argument as typed.
// Returns:  ok, with the value in *pValue; malformed when text holds no number (empty,
//           blanks, a lone sign, a word such as "inf" or "nan") or more than white space
//           after the fields that hmsvalue reads; notFinite for a field beyond single
//           precision (such as 1e39), whose value is infinite, or fields adding up to
//           not-a-number.
// Changes:  *pValue on ok only. Keeps nothing between calls: the planning commands read
//           their arguments on any thread, outside the command's lock.
ArgumentCheck readArgument(const char* text, double* pValue)
{
    const hmsutilsInternal::SexagesimalReading reading = hmsutilsInternal::readSexagesimal(text);
    const double value = reading.value;
    // hmsvalue reads blanks and a lone sign as 0 and leaves nothing over: a text it
    // read whole holds a number if it holds a digit.
    if (!isBlankText(reading.leftover) || (value == 0 && !holdsDigit(text)))
        return ArgumentCheck::malformed;
    if (!isfinite(value))
        return ArgumentCheck::notFinite;
    *pValue = value;
    return ArgumentCheck::ok;
}

// countLines -- the number of lines the step loop will make, by the same additions.
//
// Given:    start, end, step  hours; all finite, step > 0.
// Returns:  ok with the count in *pCount (0 when start > end); tooManyLines as soon as
//           the count would pass maxLines; stepTooSmall when adding step leaves a
//           look-ahead no greater than end where it is (the loop would never end).
// Changes:  *pCount on ok only.
SpanCheck countLines(double start, double end, double step, long* pCount)
{
    long count = 0;
    for (double lookAhead = start; lookAhead <= end; lookAhead = lookAhead + step) {
        if (count == maxLines)
            return SpanCheck::tooManyLines;
        ++count;
        if (lookAhead + step == lookAhead)
            return SpanCheck::stepTooSmall;
    }
    *pCount = count;
    return SpanCheck::ok;
}

}  // namespace tolvarInternal
