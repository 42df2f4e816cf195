// argumentText.h -- the numbers of the tolvar command's words, read and checked without
// Tcl: a sexagesimal argument as the command reads it, and the count of lines a span of
// look-aheads makes. The command, the planning commands and the Python package read their
// sexagesimal text and their spans here.
//
// Engine layer: uses hmsutils. Internal to the library; not installed. State: none.
#ifndef TOLVAR_ARGUMENTTEXT_H
#define TOLVAR_ARGUMENTTEXT_H

namespace tolvarInternal {

// The most lines one call of the command may produce.
inline constexpr long maxLines = 1000000;

// What reading one argument of the command found.
enum class ArgumentCheck {
    ok,         // a number, followed by nothing but white space
    malformed,  // no number (empty, blanks, a lone sign, a word), or text after it
    notFinite,  // a field too large for single precision (infinite), or a not-a-number sum
};

// How a span of look-aheads stands against maxLines.
enum class SpanCheck {
    ok,            // at most maxLines lines (count holds the number)
    tooManyLines,  // more than maxLines lines
    stepTooSmall,  // adding the step leaves the look-ahead where it is
};

ArgumentCheck readArgument(const char* text, double* pValue);
SpanCheck countLines(double start, double end, double step, long* pCount);

}  // namespace tolvarInternal

#endif  // TOLVAR_ARGUMENTTEXT_H
