/* tolvar.h -- the Tcl package tolvar: initialisation, version and the prediction
 * command, and the event-driven shell main for executables that embed it.
 *
 * Include <tcl.h> first or let this header do it. The library reaches Tcl only through
 * Tcl's stubs table, set up once per process from the first interpreter that any of
 * these routines is given; a program need not link libtcl8.6 unless it calls Tcl
 * itself or embeds the shell. This header compiles as C and as C++.
 */
#ifndef TOLVAR_TOLVAR_H
#define TOLVAR_TOLVAR_H

#include <tcl.h>
#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* ---- Package initialisation and version ---------------------------------------- */

/* Tolvar_Init -- the package's initialisation routine, for "load LIBRARY Tolvar".
 *
 * Given:    interp  the interpreter that loads the library.
 * Returns:  TCL_OK; TCL_ERROR only when interp's Tcl is older than 8.6.
 * Notes:    writes "Tolvar_Init" and a newline to standard output, provides package
 *           tolvar 2.1, creates ::tolvar with its export patterns, registers
 *           ::tolvar::test1 and, through tolvarAppInit, the command tolvar and the
 *           planning commands. Repeats all of it for every interpreter that loads it.
 */
TOLVAR_API int Tolvar_Init(Tcl_Interp* interp);

/* tolvarGetVersion -- the package's version text.
 *
 * Returns:  "2.1": a constant text owned by the library, not to be changed or freed;
 *           the same at every call, from any thread. Needs no interpreter.
 */
TOLVAR_API const char* tolvarGetVersion(void);

/* _eprintf -- an entry point older link lines still name.
 *
 * Returns:  0; does nothing else.
 */
TOLVAR_API int _eprintf(void);

/* ---- The prediction command and its registration ------------------------------- */

/* tolvarAppInit -- register the command "tolvar" (and the package's planning commands)
 * in an interpreter; also the application initialisation procedure an embedding shell
 * hands to Tcl_Main.
 *
 * Given:    interp  an interpreter; it may be the first one the library sees.
 * Returns:  TCL_OK; TCL_ERROR only when interp's Tcl is older than 8.6.
 * Notes:    provides package tolvar 2.1 as well, so that "package require tolvar" in
 *           a shell it alone set up returns 2.1 without loading anything.
 */
TOLVAR_API int tolvarAppInit(Tcl_Interp* interp);

/* tolvar -- the command procedure of "tolvar start end step ra dec" (see tolvar(n)).
 *
 * Given:    clientData  ignored.
 *           interp      the interpreter; the result is appended to its result.
 *           argc, argv  the command's words: start, end and step in hours from now,
 *                       ra in hours, dec in degrees, each a sexagesimal number.
 * Returns:  TCL_OK with one fixed-format line per step, each ending in a newline;
 *           TCL_ERROR with a message for wrong arguments.
 * Notes:    for the fixed site only (longitude 111.5960278 W, latitude 31.9566389 N):
 *           it sets the coordinate engine's site to it. A host may register it under a
 *           name of its own with Tcl_CreateCommand, without loading the package. Calls
 *           from several threads take turns.
 */
TOLVAR_API int tolvar(ClientData clientData, Tcl_Interp* interp, int argc, const char* argv[]);

/* ---- The event-driven shell main ----------------------------------------------- */

/* Tcl's own header maps the name Tcl_Main to a macro around its library's main
 * routine; the macro goes and this routine stays. */
#ifdef Tcl_Main
#undef Tcl_Main
#endif

/* Tcl_Main -- a complete main program for an executable that embeds Tcl: the command
 * line published to scripts, the application's initialisation, a script file or
 * commands from standard input, and Tcl events served for ever.
 *
 * Given:    argc, argv   the command line; an optional first word "-f" to "-file" is
 *                        dropped, and a following word not starting with "-" names a
 *                        script file.
 *           appInitProc  the application's initialisation procedure (tolvarAppInit
 *                        fits), or NULL for none.
 * Returns:  never: the process ends through Tcl's exit.
 * Notes:    unlike Tcl's own main, standard input is read inside the event loop, so
 *           timers and file events are served while it waits, after a script file and
 *           after piped input ends. Link the library before libtcl8.6 so that this
 *           Tcl_Main is the one reached; when the program kept no libtcl8.6 (a linker
 *           that drops libraries nothing names), it opens libtcl8.6.so itself, and ends
 *           the process with status 1 and a message when there is none. One shell per
 *           process.
 */
TOLVAR_API void Tcl_Main(int argc, char** argv, Tcl_AppInitProc* appInitProc);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_TOLVAR_H */
