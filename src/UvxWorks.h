/* UvxWorks.h -- the basic types shared by every module of the library.
 *
 * Included by every other public header; a C program need not include it itself. This
 * header compiles as C and as C++.
 */
#ifndef TOLVAR_UVXWORKS_H
#define TOLVAR_UVXWORKS_H

/* TOLVAR_API marks the names the shared library exports; everything else is hidden. */
#if defined(__GNUC__)
#define TOLVAR_API __attribute__((visibility("default")))
#else
#define TOLVAR_API
#endif

#ifdef __cplusplus
#define TOLVAR_EXTERN_C_BEGIN extern "C" {
#define TOLVAR_EXTERN_C_END   }
#else
#define TOLVAR_EXTERN_C_BEGIN
#define TOLVAR_EXTERN_C_END
#endif

/* STATUS -- result of the record routines: OK (0) for success, ERROR (-1) for failure
 * (a null record pointer for the setters and coordCopy, an airmass that cannot be
 * reached for coordMassPredict). Several routines that cannot fail always give 0. */
typedef int STATUS;

/* BOOL -- a plain truth value: TRUE (1) or FALSE (0). */
typedef int BOOL;

#ifndef OK
#define OK 0
#endif
#ifndef ERROR
#define ERROR (-1)
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* DBLFUNCPTR -- the error routine that hmsvalue calls when text is left over after the
 * number: it receives the value read so far and the leftover text (the caller's own,
 * not a copy), and returns the value hmsvalue gives back. */
typedef double (*DBLFUNCPTR)(double value, const char* leftover);

#endif /* TOLVAR_UVXWORKS_H */
