/* threads.c -- four interpreters on four threads run the tolvar command at the same
 * time; every table each of them gets must equal the table the same call gives when it
 * runs alone. The command keeps its working values in process-wide state, so this holds
 * only because the library lets one call run at a time.
 *
 * usage: tolvar_threads LIBRARY     (with the clock frozen by the fakeclock preload)
 * Exits 0 when every table matched, 1 otherwise.
 */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tcl.h>

enum { threadCount = 4, rounds = 40 };

/* Different targets and spans, so that any value taken from another call shows. */
static const char* const calls[threadCount] = {
    "tolvar 0 24 0:30 18:36:56.3 38:47:01",
    "tolvar -12 12 0:20 0:42:44 41:16:09",
    "tolvar 5 30 0:15 5:35:17 -5:23:28",
    "tolvar 100 110 0:10 12 -60",
};

static const char* library;
static char* expected[threadCount];
static pthread_barrier_t startTogether;

/* An interpreter of the calling thread with the library loaded into it. */
static Tcl_Interp* newInterp(void)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_SetVar(interp, "library", library, TCL_GLOBAL_ONLY);
    if (Tcl_Eval(interp, "load $library Tolvar") != TCL_OK) {
        fprintf(stderr, "load failed: %s\n", Tcl_GetStringResult(interp));
        exit(1);
    }
    return interp;
}

/* The result of one call, copied; a failing call ends the program. */
static char* run(Tcl_Interp* interp, const char* call)
{
    if (Tcl_Eval(interp, call) != TCL_OK) {
        fprintf(stderr, "%s failed: %s\n", call, Tcl_GetStringResult(interp));
        exit(1);
    }
    return strdup(Tcl_GetStringResult(interp));
}

/* Runs one of the calls again and again; returns the number of tables that differed. */
static void* worker(void* arg)
{
    const int index = (int)(intptr_t)arg;
    Tcl_Interp* interp = newInterp();
    intptr_t mismatches = 0;
    pthread_barrier_wait(&startTogether);
    for (int round = 0; round < rounds; ++round) {
        char* table = run(interp, calls[index]);
        if (strcmp(table, expected[index]) != 0)
            ++mismatches;
        free(table);
    }
    Tcl_DeleteInterp(interp);
    return (void*)mismatches;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fputs("usage: tolvar_threads LIBRARY\n", stderr);
        return 2;
    }
    library = argv[1];
    Tcl_FindExecutable(argv[0]);

    Tcl_Interp* alone = newInterp();
    for (int i = 0; i < threadCount; ++i)
        expected[i] = run(alone, calls[i]);
    Tcl_DeleteInterp(alone);

    pthread_t threads[threadCount];
    pthread_barrier_init(&startTogether, NULL, threadCount);
    for (int i = 0; i < threadCount; ++i)
        pthread_create(&threads[i], NULL, worker, (void*)(intptr_t)i);
    intptr_t mismatches = 0;
    for (int i = 0; i < threadCount; ++i) {
        void* count;
        pthread_join(threads[i], &count);
        mismatches += (intptr_t)count;
    }
    printf("%ld of %d tables differed from the call run alone\n", (long)mismatches,
           threadCount * rounds);
    return mismatches == 0 ? 0 : 1;
}
