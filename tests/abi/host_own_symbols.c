/* host_own_symbols.c -- names a host program may well define for itself, which the
 * library also exports: circle constants, sincos and a routine called tolvar. Linked
 * into host_symbols; the library must keep using its own. */
#include <stddef.h>

double pi = 3.0;
double twoPi = 6.0;

void sincos(double angle, double* sinangle, double* cosangle)
{
    (void)angle;
    *sinangle = 0.5;
    *cosangle = 0.5;
}

int tolvar(void* clientData, void* interp, int argc, const char** argv)
{
    (void)clientData;
    (void)interp;
    (void)argc;
    (void)argv;
    return 0;
}
