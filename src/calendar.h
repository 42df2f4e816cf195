// calendar.h -- civil dates of the proleptic Gregorian calendar as counts of days and
// back: the one calendar of the library, for the nights' dates, the dates and years that
// options give, and the years the planning serves.
//
// A day number is days since 1970-01-01 (0 on that date, negative before it); with
// timeUnits::secondsPerDay it gives the instant of a date's 0 h. Every routine is exact
// for any year whose day number fits in 64 bits. Internal to the library; not installed.
// Nothing here has state.
//
// References: H. Hinnant, "chrono-Compatible Low-Level Date Algorithms" (days_from_civil
//             and civil_from_days), 2013.
#ifndef TOLVAR_CALENDAR_H
#define TOLVAR_CALENDAR_H

namespace calendar {

inline constexpr int monthsPerYear = 12;

// isLeapYear -- whether a Gregorian year has a 29 February.
inline constexpr bool isLeapYear(long long year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// daysInMonth -- the days of a month, 28 to 31; 0 for a month outside 1 to 12.
inline constexpr int daysInMonth(long long year, int month)
{
    constexpr int days[monthsPerYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > monthsPerYear)
        return 0;
    return days[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

// daysInYear -- 365, or 366 in a leap year.
inline constexpr int daysInYear(long long year)
{
    return isLeapYear(year) ? 366 : 365;
}

// isCivilDate -- whether a year, month and day name a date of the calendar.
inline constexpr bool isCivilDate(long long year, int month, int day)
{
    return day >= 1 && day <= daysInMonth(year, month);
}

// daysFromCivil -- the day number of a date.
//
// Given:    year, month, day  a date (isCivilDate).
// Returns:  days since 1970-01-01.
inline constexpr long long daysFromCivil(long long year, int month, int day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// civilFromDays -- the date of a day number.
//
// Given:    days  days since 1970-01-01.
// Returned: *pYear, *pMonth (1 to 12), *pDay (1 to 31).
inline constexpr void civilFromDays(long long days, long long* pYear, int* pMonth, int* pDay)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 for March
    *pDay = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *pMonth = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *pYear = yearOfEra + era * 400 + (*pMonth <= 2);
}

}  // namespace calendar

#endif  // TOLVAR_CALENDAR_H
