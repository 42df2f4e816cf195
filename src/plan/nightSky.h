// nightSky.h -- one night at a site as the planning commands share it: the window,
// the sidereal time, the Sun and the Moon along it, sampled once on a grid, and the
// intervals of darkness that follow from them. The site is a value (planSite.h): a
// NightSky never reads or writes the engine's site, so nights of many sites may be made
// on many threads at once.
//
// Every per-night quantity a target needs (the Sun's altitude, the Moon's topocentric
// place, the local sidereal time) is computed here once and read by the night's
// almanac, the target events, the chart and the many-target search, so that each
// target adds only its own few operations per grid point.
//
// Internal to the library; not installed. A NightSky is a value owned by one call.
#ifndef TOLVAR_NIGHTSKY_H
#define TOLVAR_NIGHTSKY_H

#include <vector>

#include "calendar.h"
#include "coord.h"
#include "crossing.h"
#include "moonEvents.h"
#include "night.h"
#include "otime.h"
#include "planSite.h"
#include "siderealClock.h"
#include "sunTrack.h"
#include "timeUnits.h"

// A stretch of time, seconds since 1970 UTC, start <= end.
struct Interval {
    double start;
    double end;
};

// The parts of two sorted lists of disjoint intervals that both cover.
std::vector<Interval> intersectIntervals(const std::vector<Interval>& one,
                                         const std::vector<Interval>& two);

// The total length of a list of disjoint intervals, hours.
double intervalHours(const std::vector<Interval>& intervals);

// The Moon's geocentric vector (Earth radii, right-ascension frame of date) from its
// topocentric record as moonTopoCoordAt gives it for a site (vector in Earth radii, the
// sidereal time attached): moonTopoCoordAt takes away the observer under the zenith at the
// site's latitude and radius, and this adds it back the same way.
void geocentricMoon(const engineSite::EngineSite& site, const COORD& topocentric,
                    double geocentric[3]);

// The Moon's illuminated fraction, 0 to 1, at mjd (UTC): (1 + cos i) / 2 with the phase
// angle i at the Moon from the geocentric Sun-Moon elongation and both distances; NAN
// for a date the Sun's track refuses (more than SUN_YEARS_FROM_J2000 years from J2000).
double moonIlluminatedFraction(MJD mjd, SunTrack& sun);
// The same from the Moon's geocentric vector (Earth radii, right-ascension frame), for a
// caller that has it already.
double moonIlluminatedFraction(MJD mjd, const double moonVector[3], SunTrack& sun);

class NightSky {
public:
    static constexpr double gridStep = 600;  // seconds between samples: 145 a night

    // The instants the planning serves: from 1900-01-01 0 h UTC to before 2100-01-01.
    static constexpr long long firstInstant =
        calendar::daysFromCivil(NIGHT_FIRST_YEAR, 1, 1) * timeUnits::secondsPerDay;
    static constexpr long long endInstant =
        calendar::daysFromCivil(NIGHT_LAST_YEAR + 1, 1, 1) * timeUnits::secondsPerDay;
    // Whether an instant (seconds since 1970 UTC, whole or not) lies in those years.
    static bool servedInstant(double secs)
    {
        return secs >= static_cast<double>(firstInstant) && secs < static_cast<double>(endInstant);
    }

    // Which bodies the grid samples: both, or the Sun alone for a caller that needs only
    // the darkness (the Moon's grids are then empty, and there are no Moon crossings).
    enum class Samples { sunAndMoon, sunOnly };

    // The fixed site's night whose window opens at windowStart (a local noon, UTC - 7).
    // warmSun: a track whose nodes are taken over (a caller walking night after night, or
    // the same night again, shares them; the values do not change).
    explicit NightSky(long long windowStart, Samples samples = Samples::sunAndMoon,
                      const SunTrack* warmSun = nullptr);
    // A site's night whose window opens at window.start, the local noon of a civil time
    // window.utcOffset seconds east of UTC (siteWindowOfDate). For the fixed site and its
    // window, the same night to the bit.
    NightSky(const PlanSite& site, const SiteWindow& window, Samples samples = Samples::sunAndMoon,
             const SunTrack* warmSun = nullptr);

    // The fixed site's local noon at or before secs: the start of the window that holds it.
    static long long windowStartAt(long long secs);
    // The fixed site's local noon of a local calendar date, or false for a date that does
    // not exist or lies outside the years served.
    static bool windowStartOfDate(int year, int month, int day, long long* pStart);

    long long start() const { return windowStart; }
    long long end() const { return windowStart + timeUnits::secondsPerDay; }

    // Modified Julian date (UTC) of an instant.
    static MJD mjdOf(double secs) { return timeUnits::mjdOfSeconds(secs); }
    // The modified Julian date of a window's middle, local midnight: the date to which
    // the night's catalogue places are precessed.
    static MJD middleMjd(long long windowStart)
    {
        return mjdOf(static_cast<double>(windowStart + timeUnits::secondsPerDay / 2));
    }
    // The site's local mean sidereal time at an instant of the window, radians in
    // [0, 2 pi]: the night's clock (siderealClock.h), the library's sidereal time at the
    // window's start advanced at the mean sidereal rate.
    RADIANS lst(double secs) const { return clock.at(secs); }
    const SiderealClock& siderealClock() const { return clock; }
    // The site the night was made for.
    const PlanSite& site() const { return where; }
    // The offset of the night's civil time, seconds east of UTC.
    int utcOffset() const { return offset; }

    // The Sun's topocentric geometric altitude, degrees (NAN where SunTrack refuses the
    // instant; never within a window of 1900-2099).
    double sunAltitude(double secs);
    // The Sun's apparent geocentric place of date, radians, and distance, AU; false,
    // with nothing written, where SunTrack refuses the instant.
    bool sunPlace(double secs, RADIANS* pRa, RADIANS* pDec, double* pDistance);
    // The Moon's topocentric place (right-ascension record with the sidereal time set).
    void moonPlace(double secs, COORD* pMoon) const;
    // The Moon's topocentric altitude, degrees.
    double moonAltitude(double secs) const;
    // The Moon's altitude above the level of its rising and setting, degrees: its
    // topocentric centre less -(0.5667 degree + its semi-diameter), the centre and the
    // semi-diameter from ERFA's lunar theory (moonEvents.h), not from moonPlace's series.
    double moonAboveRiseLevel(double secs) const;
    // The Moon's illuminated fraction, 0 to 1, from the geocentric elongation.
    double moonIllumination(double secs);

    // The samples, every gridStep seconds from start() to end() inclusive.
    int gridSize() const { return static_cast<int>(times.size()); }
    const std::vector<double>& gridTimes() const { return times; }
    const std::vector<double>& gridSunAltitudes() const { return sunAltitudes; }
    const std::vector<double>& gridMoonAltitudes() const { return moonAltitudes; }
    const std::vector<double>& gridMoonAboveRiseLevel() const { return moonRiseMargins; }
    // The Moon's topocentric right ascension and declination at the samples, radians.
    const std::vector<double>& gridMoonRa() const { return moonRa; }
    const std::vector<double>& gridMoonDec() const { return moonDec; }

    // Every crossing of a solar altitude (degrees) in the window.
    std::vector<CROSSING> sunCrossings(double level);
    // Every rising and setting of the Moon in the window.
    std::vector<CROSSING> moonCrossings();
    // The parts of the window with the Sun below an altitude (degrees).
    std::vector<Interval> sunBelow(double level);
    // The parts of the window with the Moon below the level of its rising.
    std::vector<Interval> moonDown();

    // The almanac of the night (night.h), and why each event is where it is (may be
    // null).
    void summary(NIGHT* pNight, NIGHT_STATES* pStates = nullptr);

    // The Sun's track with the nodes this night has used, for the next night to start from.
    const SunTrack& sunTrack() const { return sun; }

private:
    PlanSite where;
    long long windowStart;
    int offset;
    SiderealClock clock;
    SunTrack sun;
    MoonEventTrack moonEvents;  // the Moon's rising and setting place
    std::vector<double> times, sunAltitudes, moonAltitudes, moonRiseMargins, moonRa, moonDec;

    std::vector<Interval> intervalsBelow(const std::vector<CROSSING>& crossings,
                                         bool belowAtStart) const;
};

#endif  // TOLVAR_NIGHTSKY_H
