// bmoonInternal.h -- the sky-brightness model's building blocks, for the unit tests.
//
// These routines serve bmoon.cpp alone. They live in the namespace bmoonInternal with
// C++ linkage and hidden visibility, so they never reach the shared library's exported
// names, and the model's own exp10 stays apart from the math library's routine of the
// same name. No public header includes this one.
#ifndef TOLVAR_BMOON_INTERNAL_H
#define TOLVAR_BMOON_INTERNAL_H

namespace bmoonInternal {

double exp10(double x);
double bmoonIllum(double phase);
double bmoonScatter(double separation);
double bmoonAirmass(double zdist);

}  // namespace bmoonInternal

#endif  // TOLVAR_BMOON_INTERNAL_H
