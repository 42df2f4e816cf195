/* no_tcl_main.c -- test-only executable that links the library but no Tcl, and calls
 * Tcl_Main: the shell must say that Tcl is missing and exit non-zero, not crash. */
#include "tolvar.h"

int main(int argc, char** argv)
{
    Tcl_Main(argc, argv, NULL);
    return 0;
}
