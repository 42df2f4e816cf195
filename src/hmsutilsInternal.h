// hmsutilsInternal.h -- the sexagesimal reader under hmsvalue, for callers inside the
// library that need to know what text was left over without an error routine, and so
// without any state shared between calls. Not part of the library's interface: C++
// linkage in the namespace hmsutilsInternal, hidden from the shared library's export
// table; no public header includes this one.
#ifndef TOLVAR_HMSUTILS_INTERNAL_H
#define TOLVAR_HMSUTILS_INTERNAL_H

namespace hmsutilsInternal {

// What reading one sexagesimal text gave.
struct SexagesimalReading {
    double value;          // hours or degrees, as hmsvalue returns it
    const char* leftover;  // the text after the fields read (inside the caller's
                           // text; "" when all was read)
};

// readSexagesimal -- reads a text exactly as hmsvalue does, and says where it stopped.
//
// Given:    text  zero-terminated text; null reads as empty.
// Returns:  the value hmsvalue gives for text and the text it leaves over, which
//           hmsvalue hands to its error routine when that is not empty.
// Changes:  nothing; safe on any number of threads at once.
SexagesimalReading readSexagesimal(const char* text);

}  // namespace hmsutilsInternal

#endif  // TOLVAR_HMSUTILS_INTERNAL_H
