/* host_command.c -- a C host that registers the command procedure tolvar under a name
 * of its own with Tcl_CreateCommand, without loading the package: the procedure is then
 * the first thing of the library that sees an interpreter, and must make its own way to
 * Tcl. Several threads, each with its own interpreter, make that first call at once.
 * Afterwards the package is loaded for real, and its command must give the same table.
 *
 * usage: host_command LIBRARY     (with the clock frozen by the fakeclock preload)
 * Exits 0 when every check holds, 1 otherwise.
 */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tcl.h>
#include "tolvar.h"

enum { threadCount = 4 };

static const char* const call = "predict 0 1 0:30 5:35 -5";
static pthread_barrier_t startTogether;
static int failures = 0;
static pthread_mutex_t failuresLock = PTHREAD_MUTEX_INITIALIZER;

static void check(int ok, const char* what, const char* got)
{
    if (!ok) {
        pthread_mutex_lock(&failuresLock);
        printf("FAIL: %s; got \"%s\"\n", what, got);
        failures++;
        pthread_mutex_unlock(&failuresLock);
    }
}

/* A new interpreter of the calling thread with the command as "predict". */
static Tcl_Interp* hostInterp(void)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_CreateCommand(interp, "predict", tolvar, NULL, NULL);
    return interp;
}

/* The result of a script that must succeed, copied. */
static char* resultOf(Tcl_Interp* interp, const char* script)
{
    int code = Tcl_Eval(interp, script);
    check(code == TCL_OK, script, Tcl_GetStringResult(interp));
    return strdup(Tcl_GetStringResult(interp));
}

/* One thread: its first call of the library is the command itself. */
static void* firstCall(void* unused)
{
    (void)unused;
    Tcl_Interp* interp = hostInterp();
    pthread_barrier_wait(&startTogether);
    char* table = resultOf(interp, call);
    Tcl_DeleteInterp(interp);
    return table;
}

/* The number of lines of a table, each ending in a newline. */
static int lineCount(const char* table)
{
    int lines = 0;
    for (; *table != '\0'; ++table)
        lines += *table == '\n';
    return lines;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: host_command LIBRARY\n", stderr);
        return 2;
    }
    Tcl_FindExecutable(argv[0]);

    pthread_t threads[threadCount];
    char* tables[threadCount];
    pthread_barrier_init(&startTogether, NULL, threadCount);
    for (int i = 0; i < threadCount; ++i)
        pthread_create(&threads[i], NULL, firstCall, NULL);
    for (int i = 0; i < threadCount; ++i)
        pthread_join(threads[i], (void**)&tables[i]);

    check(lineCount(tables[0]) == 3, "three lines from 0 to 1 hour in half hours", tables[0]);
    for (int i = 1; i < threadCount; ++i)
        check(strcmp(tables[i], tables[0]) == 0, "every thread gets the same table", tables[i]);

    Tcl_Interp* interp = hostInterp();
    check(Tcl_Eval(interp, "predict") == TCL_ERROR &&
              strcmp(Tcl_GetStringResult(interp),
                     "wrong # args: should be \"predict start end step ra dec\"") == 0,
          "the message names the command as the host registered it", Tcl_GetStringResult(interp));

    /* The package loaded afterwards: its command gives the host's table. */
    Tcl_SetVar(interp, "library", argv[1], TCL_GLOBAL_ONLY);
    free(resultOf(interp, "load $library Tolvar"));
    char* loaded = resultOf(interp, "tolvar 0 1 0:30 5:35 -5");
    check(strcmp(loaded, tables[0]) == 0, "the loaded command gives the same table", loaded);
    free(loaded);
    Tcl_DeleteInterp(interp);

    for (int i = 0; i < threadCount; ++i)
        free(tables[i]);
    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
