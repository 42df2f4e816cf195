// tclStubs.cpp -- the library's way to Tcl: the stubs table, set up once per process
// from whichever interpreter reaches the library first.
//
// The library records no dependency on libtcl; every Tcl call goes through the stubs
// table that Tcl_InitStubs takes from an interpreter. Any entry point that is handed an
// interpreter may be the first: Tolvar_Init when the package is loaded, tolvarAppInit
// from an embedding shell, Tcl_Main, or the command procedure tolvar itself when a host
// registers it under a name of its own. All of them come here.
//
// State: whether the table is set (an atomic flag, read without a lock once set) and
// the mutex under which the first caller sets it, so that interpreters on several
// threads may arrive at the same moment.

#include <atomic>
#include <pthread.h>

#include "tolvarInternal.h"

namespace {

std::atomic<bool> stubsReady{false};
pthread_mutex_t stubsMutex = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

namespace tolvarInternal {

// initTclStubs -- make sure the stubs table is set, from interp if it is not yet.
//
// Given:    interp  an interpreter of the process's Tcl.
// Returns:  true when the table is set (now or before); false when interp's Tcl cannot
//           serve a library built for Tcl 8.6 (Tcl_InitStubs has then left its message
//           in interp's result), and the next caller tries again.
// Changes:  the library's stubs table, once per process.
bool initTclStubs(Tcl_Interp* interp)
{
    if (stubsReady.load(std::memory_order_acquire))
        return true;
    pthread_mutex_lock(&stubsMutex);
    bool ready = stubsReady.load(std::memory_order_relaxed);
    if (!ready && Tcl_InitStubs(interp, tclVersionNeeded, 0) != nullptr) {
        ready = true;
        stubsReady.store(true, std::memory_order_release);
    }
    pthread_mutex_unlock(&stubsMutex);
    return ready;
}

}  // namespace tolvarInternal
