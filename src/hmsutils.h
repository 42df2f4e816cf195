/* hmsutils.h -- sexagesimal text: reading and printing hours or degrees.
 *
 * hmsvalue reads "12:30:45"-style text, hmsprint writes a value at a chosen
 * precision; phms and phm print integer counts of (fractions of) seconds, pdisplay a
 * message tagged with a row and column. This header compiles as C and as C++.
 */
#ifndef TOLVAR_HMSUTILS_H
#define TOLVAR_HMSUTILS_H

#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

TOLVAR_API double hmsvalue(const char *string, DBLFUNCPTR errFunc);
TOLVAR_API char *hmsprint(double value, char *userBuffer, int ndigits, int prefix);
TOLVAR_API char *phms(int arg, int decpt);
TOLVAR_API char *phm(int arg);
TOLVAR_API int pdisplay(const char *msg, int where);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_HMSUTILS_H */
