// fixedText.h -- numbers as fixed-point text, exactly as printf's "%W.Pf" writes them,
// and the writer of right-aligned fields into a line buffer: the text of the command's
// lines and of the chart's labels.
//
// Internal to the library; not installed. Nothing here reaches Tcl.
#ifndef TOLVAR_FIXEDTEXT_H
#define TOLVAR_FIXEDTEXT_H

#include <cstddef>

namespace tolvarInternal {

// Room for any double in fixed notation with up to 17 decimals: a sign, 309 digits
// before the point, the point, the decimals and the terminator.
inline constexpr size_t fixedTextSize = 1 + 309 + 1 + 17 + 1;
size_t formatFixed(char* out, size_t size, double value, int width, int precision);

// LineWriter -- the free part of a text buffer being filled from the front.
struct LineWriter {
    char* next;        // where the next character goes
    const char* last;  // the place of the terminating zero: nothing is written past it
};

// putAligned -- text of a known length right-aligned in a field, as "%*s" writes it.
//
// Given:    w  the writer; text, length  the characters; width  the least field width
//           (0: the text as it is).
// Returns:  nothing.
// Changes:  w's buffer and position, the text cut at the buffer's end and terminated.
inline void putAligned(LineWriter& w, const char* text, size_t length, size_t width)
{
    for (size_t pad = length; pad < width && w.next < w.last; ++pad)
        *w.next++ = ' ';
    for (size_t i = 0; i < length && w.next < w.last; ++i)
        *w.next++ = text[i];
    *w.next = '\0';
}

}  // namespace tolvarInternal

#endif  // TOLVAR_FIXEDTEXT_H
