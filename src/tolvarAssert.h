// tolvarAssert.h -- internal invariants, checked where the build asks for it.
//
// TOLVAR_ASSERT(cond) states something the code already relies on: a bracket the
// caller found, a grid the night filled, a form a conversion has just given a record.
// With TOLVAR_ASSERTIONS set (the sanitize build) a false condition prints the file,
// the line and the condition to standard error and aborts; otherwise the macro is
// compiled out and leaves no code and no text in the library, the condition not even
// evaluated. Bad input from a user is never an assertion: it gets an error.
//
// Internal to the library, for C++ sources of every layer; not installed.
#ifndef TOLVAR_TOLVARASSERT_H
#define TOLVAR_TOLVARASSERT_H

#if defined(TOLVAR_ASSERTIONS) && TOLVAR_ASSERTIONS

#include <stdio.h>
#include <stdlib.h>

namespace tolvarAssertInternal {

// failed -- reports a false invariant and ends the process.
[[noreturn]] inline void failed(const char* file, int line, const char* condition)
{
    fprintf(stderr, "%s:%d: internal invariant failed: %s\n", file, line, condition);
    abort();
}

}  // namespace tolvarAssertInternal

#define TOLVAR_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : tolvarAssertInternal::failed(__FILE__, __LINE__, #cond))

#else

// Unevaluated, so that names used only in a condition still count as used.
#define TOLVAR_ASSERT(cond) static_cast<void>(sizeof((cond) ? 1 : 0))

#endif

#endif  // TOLVAR_TOLVARASSERT_H
