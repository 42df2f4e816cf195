// cxxRuntime.cpp -- the C++ runtime's error paths, for a library built without
// exceptions.
//
// The standard containers of libstdc++ report a failed allocation or an impossible size
// by calling the runtime's std::__throw_* routines. Their own definitions throw, which
// would link in the runtime's exception machinery and its thread-local state; in a
// shared library that state is reached through the dynamic loader's __tls_get_addr, so
// the library would record a dependency on the loader. Nothing here can catch an
// exception anyway: these definitions report the failure and end the process, as an
// uncaught exception would. They are C++ names, kept inside the library by its version
// script. libc++ has no such routines to replace: built without exceptions, its headers
// end the process themselves. Each replacement is therefore compiled only for the
// runtime whose routine it replaces.
//
// State: none.

// A header of the C++ library first: it is what says which runtime this is.
#include <new>

#include <stdio.h>
#include <stdlib.h>

namespace {

[[noreturn]] void fail(const char* what, const char* detail)
{
    fprintf(stderr, "libtolvar_linux: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    abort();
}

}  // namespace

#if defined(__GLIBCXX__)
namespace std {

[[noreturn]] void __throw_bad_alloc()
{
    fail("out of memory", nullptr);
}
[[noreturn]] void __throw_bad_array_new_length()
{
    fail("bad array length", nullptr);
}
[[noreturn]] void __throw_bad_function_call()
{
    fail("empty function called", nullptr);
}
[[noreturn]] void __throw_length_error(const char* what)
{
    fail("length error", what);
}
[[noreturn]] void __throw_logic_error(const char* what)
{
    fail("logic error", what);
}
[[noreturn]] void __throw_out_of_range(const char* what)
{
    fail("out of range", what);
}
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...)
{
    fail("out of range", what);
}
[[noreturn]] void __throw_invalid_argument(const char* what)
{
    fail("invalid argument", what);
}

}  // namespace std
#endif

// --- Allocation -------------------------------------------------------------------
// The runtime's operator new throws std::bad_alloc; these end the process instead. That
// is the fate of the small allocations of a computation only: a buffer that a command
// sizes by its input takes its memory from malloc (tcl/checkedBuffer.h), and a command asks
// for the memory of the Tcl objects it is to make (planTcl::roomFor), so that a refusal
// is a Tcl error.

namespace {

void* allocate(size_t size)
{
    void* memory = malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        fail("out of memory", nullptr);
    return memory;
}

}  // namespace

void* operator new(size_t size)
{
    return allocate(size);
}
void* operator new[](size_t size)
{
    return allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept
{
    free(memory);
}
void operator delete[](void* memory) noexcept
{
    free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    free(memory);
}
