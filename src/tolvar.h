/* tolvar.h -- the Tcl package tolvar: initialisation, version and the prediction
 * command, and the event-driven shell main for executables that embed it.
 *
 * Include <tcl.h> first or let this header do it. This header compiles as C and as
 * C++.
 */
#ifndef TOLVAR_TOLVAR_H
#define TOLVAR_TOLVAR_H

#include <tcl.h>
#include "UvxWorks.h"

TOLVAR_EXTERN_C_BEGIN

/* Package initialisation and version */
TOLVAR_API int Tolvar_Init(Tcl_Interp *interp);
TOLVAR_API const char *tolvarGetVersion(void);
TOLVAR_API int _eprintf(void);

/* The prediction command and its registration */
TOLVAR_API int tolvarAppInit(Tcl_Interp *interp);
TOLVAR_API int tolvar(ClientData clientData, Tcl_Interp *interp, int argc, const char *argv[]);

/* The event-driven shell main; never returns. Tcl's own header maps the name to a
 * macro around its library's main routine, so the macro goes and this one stays. */
#ifdef Tcl_Main
#undef Tcl_Main
#endif
TOLVAR_API void Tcl_Main(int argc, char **argv, Tcl_AppInitProc *appInitProc);

TOLVAR_EXTERN_C_END

#endif /* TOLVAR_TOLVAR_H */
