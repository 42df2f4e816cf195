// siteNames.h -- how the names of sites are matched, in one place for the table of named
// sites and for the sites an interpreter defines. Planning layer; internal, not installed.
#ifndef TOLVAR_SITENAMES_H
#define TOLVAR_SITENAMES_H

namespace siteNames {

// sameName -- whether two zero-terminated names are equal, ASCII letters in any case (as
// siteFind matches them). Given: a, b non-null. Returns: the answer. Changes: nothing.
bool sameName(const char* a, const char* b);

}  // namespace siteNames

#endif  // TOLVAR_SITENAMES_H
