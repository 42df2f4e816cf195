// chartText.h -- text as the night chart takes it from outside and puts it on a
// picture: names made safe for any XML document, their width estimated so that labels
// can be cut to fit, and class names made from them.
//
// Target names come from the caller and may hold anything Tcl can hold; what leaves
// here is valid UTF-8 with no character an XML 1.0 document may not carry.
//
// Internal to the library; not installed. State: none.
#ifndef TOLVAR_CHARTTEXT_H
#define TOLVAR_CHARTTEXT_H

#include <cstddef>
#include <string>

namespace chart {

// cleanText -- UTF-8 text fit for a chart label.
//
// Given:    text, length  bytes in UTF-8 or in Tcl's own form of it (the null character
//                         as 0xC0 0x80, characters beyond the first plane as pairs of
//                         three-byte surrogates); anything else is taken as it comes.
// Returns:  valid UTF-8: tabs and line ends become blanks; other control characters,
//           malformed or overlong sequences, lone surrogates, U+FFFE and U+FFFF become
//           U+FFFD; a surrogate pair becomes its character.
std::string cleanText(const char* text, size_t length);

// textWidth -- an estimate, on the generous side, of the width of a line of text.
//
// Given:    text      valid UTF-8 (cleanText); fontSize  pixels; bold  heavier face.
// Returns:  pixels, from the advance widths of a humanist sans-serif face (DejaVu Sans,
//           the face the chart asks for) by classes of characters; any character outside
//           ASCII counts as a full em.
double textWidth(const std::string& text, double fontSize, bool bold = false);

// fitText -- text cut to a width, with an ellipsis where it was cut.
//
// Given:    text  valid UTF-8; fontSize, bold  as textWidth; maxWidth  pixels.
// Returns:  text itself when textWidth gives at most maxWidth, else its longest leading
//           part (whole characters) that fits together with a following "…".
std::string fitText(const std::string& text, double fontSize, bool bold, double maxWidth);

// classToken -- a class name for SVG and a tag for the Tk canvas, made from a name.
//
// Given:    name  valid UTF-8.
// Returns:  "target-" followed by the name's ASCII letters and digits in lower case,
//           every run of other characters as one "-", none at the end; "target-" and
//           fallback alone when nothing of the name remains (fallback: a number, say).
std::string classToken(const std::string& name, const std::string& fallback);

}  // namespace chart

#endif  // TOLVAR_CHARTTEXT_H
