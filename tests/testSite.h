/* testSite.h -- the observatory as every test names it, in the library's own sign
 * convention: longitude positive west of Greenwich (as the command passes it to
 * coordSysInit), latitude positive north, both in degrees. A reference that counts
 * longitude east (ERFA) takes the negative. For C and C++ tests alike. */
#ifndef TOLVAR_TESTS_TESTSITE_H
#define TOLVAR_TESTS_TESTSITE_H

static const double siteWestLongitude_deg = 111.5960278;
static const double siteLatitude_deg = 31.9566389;

#endif /* TOLVAR_TESTS_TESTSITE_H */
