/* hmsutils.h -- sexagesimal text: reading and printing hours or degrees, and integer
 * counts of time as text.
 *
 * hmsvalue and hmsprint work on the caller's text and buffer and may be called from any
 * thread. phms and phm return text in static buffers of the library that their next
 * call overwrites; they are not for concurrent use. This header compiles as C and
 * as C++.
 */
#ifndef TOLVAR_HMSUTILS_H
#define TOLVAR_HMSUTILS_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* hmsvalue -- read a sexagesimal text such as "12:30:45", "-0:30" or "12 30".
 *
 * Given:    string   zero-terminated text; NULL reads as empty. Leading blanks (code
 *                    32 only) are skipped, then one "+" or "-" that applies to the
 *                    whole value, then up to three decimal fields (whole units,
 *                    minutes, seconds), each held in single precision. A field may
 *                    follow the previous one directly, after white space, or after one
 *                    ":" right after it. Reading stops at the first text that is not a
 *                    number, and after the third field.
 *           errFunc  routine called when text is left over, or NULL.
 * Returns:  first + (second + third / 60) / 60, double precision, negated after a
 *           leading "-" (missing fields count 0); hours or degrees, as the text meant.
 *           When text is left over and errFunc is not NULL: whatever
 *           errFunc(that value, the leftover text) returns.
 * Notes:    text with no number reads as 0 (-0 after "-"), without a call of errFunc.
 *           A field beyond the single-precision range reads as an infinity. The
 *           caller's text is only read.
 */
TOLVAR_API double hmsvalue(const char* string, DBLFUNCPTR errFunc);

/* hmsprint -- write a value as sexagesimal text: whole units, then ndigits places
 * (tens of minutes, minutes, tens of seconds, seconds, tenths, hundredths, ...), with
 * ":" before the minutes and the seconds and "." before the tenths.
 *
 * Given:    value       any double, hours or degrees.
 *           ndigits     places after the whole units; below 0 means 4, above 9 means 9.
 *           prefix      character put in front, kept only if printable (32 to 126); a
 *                       negative value always gets "-" instead.
 * Returned: userBuffer  the text, at most 17 characters and the terminator: the caller
 *                       gives at least 18 characters; NULL writes nothing.
 * Returns:  userBuffer, holding for example " 12:30" for (12.5, 2, ' ').
 * Notes:    the last place is rounded half up, and a fraction that rounds to a whole
 *           unit carries into it (23.999 at minutes gives "24:00": no folding at 24).
 *           When the whole part is too long for the places asked, places are dropped
 *           from the end until the text fits. A magnitude of 2^31 units or more
 *           (infinities included) gives the prefix or "-" and "*"; a value that is not
 *           a number gives the prefix and "?".
 */
TOLVAR_API char* hmsprint(double value, char* userBuffer, int ndigits, int prefix);

/* phms -- a count of 10^-decpt seconds as signed hours, minutes and seconds.
 *
 * Given:    arg    signed count of 10^-decpt seconds of time, any int.
 *           decpt  decimal places of the seconds, 0 to 5 (below 0 taken as 0, above 5
 *                  as 5).
 * Returns:  static text such as " 11:15:27.82" for (4052782, 2), or "-00:46:30.45": a
 *           sign or blank, hours (two digits or more), minutes, seconds and, for
 *           decpt > 0, "." and decpt digits.
 * Notes:    the text is in a static buffer of phms's that its next call overwrites;
 *           copy it to keep it.
 */
TOLVAR_API char* phms(int arg, int decpt);

/* phm -- a count of seconds as signed hours and minutes; the seconds are dropped.
 *
 * Given:    arg  signed count of seconds, any int.
 * Returns:  static text such as " 12:34" for 45296, "-00:00" for -59.
 * Notes:    the text is in a static buffer of phm's that its next call overwrites.
 */
TOLVAR_API char* phm(int arg);

/* pdisplay -- print a message tagged with a screen row and column on standard output.
 *
 * Given:    msg    text; NULL prints as an empty message.
 *           where  row x 100 + column (truncating division: a negative where gives a
 *                  negative row and column).
 * Returns:  the number of characters written, negative on an output error.
 * Notes:    writes "row,col: msg" and a newline.
 */
TOLVAR_API int pdisplay(const char* msg, int where);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_HMSUTILS_H */
