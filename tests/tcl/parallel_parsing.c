/* parallel_parsing.c -- the calls of parallelCalls.tcl on eight threads at once, each
 * thread with its own interpreter, in a host of plain POSIX threads that is built with
 * ThreadSanitizer, as is the library it loads: any data race in the library (arguments
 * read, the engine's site set) is reported, and every result must also be the one the
 * same call gives when it runs alone. Tcl itself is not instrumented, and the threads
 * share no Tcl objects and send no Tcl events, so all that is watched is the library.
 *
 * usage: parallel_parsing LIBRARY CALLS ROUNDS
 *   LIBRARY  the library to load; CALLS  parallelCalls.tcl; ROUNDS  how many times
 *   each thread runs its calls. With the clock frozen by the fakeclock preload.
 * Exits 0 when every result matched (ThreadSanitizer gives its own exit status when it
 * reported anything), 1 otherwise.
 */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tcl.h>

enum { threadCount = 8, kinds = 2 };

static const char* library;
static const char* callsScript;
static const char* rounds;
static char* serial[kinds];
static pthread_barrier_t startTogether;

/* The result of a script that must succeed, copied; a failing script ends the program. */
static char* resultOf(Tcl_Interp* interp, const char* script)
{
    if (Tcl_Eval(interp, script) != TCL_OK) {
        fprintf(stderr, "%s failed: %s\n", script, Tcl_GetStringResult(interp));
        exit(1);
    }
    return strdup(Tcl_GetStringResult(interp));
}

/* An interpreter of the calling thread with the library loaded and the calls defined. */
static Tcl_Interp* newInterp(void)
{
    Tcl_Interp* interp = Tcl_CreateInterp();
    Tcl_SetVar(interp, "library", library, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "callsScript", callsScript, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "rounds", rounds, TCL_GLOBAL_ONLY);
    free(resultOf(interp, "load $library Tolvar; source $callsScript"));
    return interp;
}

/* Thread i: the calls of kind i % 2, ROUNDS times; returns differingResults's answer. */
static void* worker(void* arg)
{
    const int kind = (int)((intptr_t)arg % kinds);
    Tcl_Interp* interp = newInterp();
    Tcl_SetVar(interp, "serial", serial[kind], TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "kind", kind == 0 ? "0" : "1", TCL_GLOBAL_ONLY);
    pthread_barrier_wait(&startTogether);
    char* answer = resultOf(interp,
                            "set calls [lindex $parallelCalls $kind]\n"
                            "differingResults $calls [runCalls $calls $rounds] $serial");
    Tcl_DeleteInterp(interp);
    return answer;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fputs("usage: parallel_parsing LIBRARY CALLS ROUNDS\n", stderr);
        return 2;
    }
    library = argv[1];
    callsScript = argv[2];
    rounds = argv[3];
    Tcl_FindExecutable(argv[0]);

    Tcl_Interp* alone = newInterp();
    serial[0] = resultOf(alone, "runCalls [lindex $parallelCalls 0] 1");
    serial[1] = resultOf(alone, "runCalls [lindex $parallelCalls 1] 1");
    Tcl_DeleteInterp(alone);

    pthread_t threads[threadCount];
    pthread_barrier_init(&startTogether, NULL, threadCount);
    for (int i = 0; i < threadCount; ++i)
        pthread_create(&threads[i], NULL, worker, (void*)(intptr_t)i);
    long differing = 0;
    long results = 0;
    for (int i = 0; i < threadCount; ++i) {
        void* answer;
        pthread_join(threads[i], &answer);
        const long count = strtol(answer, NULL, 10); /* "count example ...": it leads */
        if (count != 0)
            printf("thread %d: %s\n", i, (char*)answer);
        differing += count;
        free(answer);
    }
    for (int kind = 0; kind < kinds; ++kind) {
        Tcl_Interp* interp = Tcl_CreateInterp();
        Tcl_SetVar(interp, "serial", serial[kind], TCL_GLOBAL_ONLY);
        char* calls = resultOf(interp, "llength $serial");
        results += threadCount / kinds * strtol(rounds, NULL, 10) * strtol(calls, NULL, 10);
        free(calls);
        Tcl_DeleteInterp(interp);
        free(serial[kind]);
    }
    printf("%ld of %ld results differed from the calls run alone\n", differing, results);
    return differing == 0 ? 0 : 1;
}
