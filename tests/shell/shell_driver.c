/* shell_driver.c -- test-only executable: the library's Tcl_Main with an initialisation
 * procedure that a test chooses at run time, so the shell's own rules can be checked
 * apart from the package's commands.
 *
 * The procedure sets tcl_rcFileName to "~/.tolvarshrc" and then evaluates the script
 * in the environment variable TOLVAR_SHELL_INIT, if any, returning its completion code
 * (so "error {text}" makes the initialisation fail with that text). Linked like
 * tolvarsh: the library first, then Tcl. */
#include <stdlib.h>

#include <tcl.h>
#include "tolvar.h"

static int driverInit(Tcl_Interp* interp)
{
    const char* script = getenv("TOLVAR_SHELL_INIT");
    Tcl_SetVar(interp, "tcl_rcFileName", "~/.tolvarshrc", TCL_GLOBAL_ONLY);
    if (script == NULL)
        return TCL_OK;
    return Tcl_Eval(interp, script);
}

int main(int argc, char** argv)
{
    Tcl_Main(argc, argv, driverInit);
    return 0;
}
