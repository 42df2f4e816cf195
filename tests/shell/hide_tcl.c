/* hide_tcl.c -- test-only preload: dlopen refuses every Tcl library, as on a machine
 * that has none installed, and opens everything else as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

void* dlopen(const char* file, int mode)
{
    static void* (*realDlopen)(const char*, int);
    const char* base = file != NULL && strrchr(file, '/') != NULL ? strrchr(file, '/') + 1 : file;
    if (base != NULL && strncmp(base, "libtcl", 6) == 0)
        return NULL;
    if (realDlopen == NULL)
        realDlopen = (void* (*)(const char*, int))dlsym(RTLD_NEXT, "dlopen");
    return realDlopen(file, mode);
}
