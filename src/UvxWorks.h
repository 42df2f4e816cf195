/* UvxWorks.h -- the basic types shared by every module of the library.
 *
 * STATUS is the result of record routines (0 success, -1 failure), BOOL a plain truth
 * value, and DBLFUNCPTR the error routine that hmsvalue calls for leftover text.
 * TOLVAR_API marks the few names the shared library exports; everything else is
 * hidden. This header compiles as C and as C++.
 */
#ifndef TOLVAR_UVXWORKS_H
#define TOLVAR_UVXWORKS_H

#if defined(__GNUC__)
#define TOLVAR_API __attribute__((visibility("default")))
#else
#define TOLVAR_API
#endif

#ifdef __cplusplus
#define TOLVAR_EXTERN_C_BEGIN extern "C" {
#define TOLVAR_EXTERN_C_END }
#else
#define TOLVAR_EXTERN_C_BEGIN
#define TOLVAR_EXTERN_C_END
#endif

typedef int STATUS; /* 0 for success, -1 for failure */
typedef int BOOL;   /* 1 true, 0 false */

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

/* Error routine of hmsvalue: receives the value read so far and the text left over
 * after it, and returns the value hmsvalue should give back. */
typedef double (*DBLFUNCPTR)(double value, const char *leftover);

#endif /* TOLVAR_UVXWORKS_H */
