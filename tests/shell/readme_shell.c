/* readme_shell.c -- test-only executable: the README's program that embeds the shell,
 * as it stands there, so that a shell set up by tolvarAppInit alone can be tested from the
 * build tree. Linked like tolvarsh: the library first, then Tcl. */
#include "tolvar.h"

int main(int argc, char** argv)
{
    Tcl_Main(argc, argv, tolvarAppInit);
    return 0;
}
