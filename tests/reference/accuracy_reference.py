#!/usr/bin/env python3
"""The accuracy the manual pages and the README state, measured on years no other test
uses (1987, 2011 and 2043 by default), each figure against its own reference:

  sun        tolvar::sun's altitude and azimuth, and tolvar::night's sunset, sunrise and
             twilights, against PyEphem (no refraction, the same altitudes);
  moon       tolvar::night's moonrise and moonset and moon_illumination, and the table's
             moon_alt, moon_fraction and moon_illumination, against PyEphem, and the
             table's moon_alt against astropy too in the years its bundled IERS-B table
             holds (1962 to 2022);
  table      the table's local sidereal time against ERFA's gmst06 (UT1 taken as UTC, as
             the library takes it) and against astropy's mean sidereal time (with the
             true UT1 of the IERS-B table), and its airmass against Kasten & Young's
             (1989) formula at PyEphem's refracted altitude (1010 hPa, 10 degrees C);
  targets    tolvar::events' rise, transit, set, max_altitude, hours and circumpolar and
             never_up flags against PyEphem, among them targets that only graze the
             horizon (declinations within half a degree of +-58.04, where the highest or
             the lowest point is at the horizon here);
  precession precessToDate against ERFA's pmat06.

Each check prints what it measured (largest and median, and where) and fails when a
value passes the figure the documentation states. The figures are the constants below;
they and the documentation's "What to trust" and ACCURACY passages go together.

Event times are ill-conditioned where the altitude barely changes: an error d of the
model's altitude moves a crossing by d / rate, and by up to 2 d / rate where the curve
turns within d of the level (there the true shift is sqrt(2 d / curvature), and d / rate
is half of it). So an event is held to the larger of a fixed figure and 2 d / rate, the
rate taken from the reference; and where the highest or lowest altitude lies within d
of the level, the event may be found on one side and not on the other (and a target's
circumpolar or never_up flag differ): such cases are counted and printed, and fail only
beyond that band.

usage: accuracy_reference.py --tclsh TCLSH --library LIB [--years Y,Y,...] GROUP...
GROUP: sun moon table targets precession (or all)
"""
import argparse
import ctypes
import math
import os
import sys
import warnings

import ephem
import erfa

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from planning_reference import (ARCSEC, DAY, LATITUDE, LONGITUDE, UNIX_EPOCH_MJD,  # noqa: E402
                                Figures, Library, check, dark_window, ephem_date, fixed_body,
                                intervals_below, observer, overlap_hours,
                                reference_crossing, reference_place_of_date, tt_of_unix,
                                unix_secs)
from reference_common import altitude_rate, rise_kind  # noqa: E402

warnings.filterwarnings("ignore", category=erfa.ErfaWarning)

YEARS = (1987, 2011, 2043)

# --- the documented figures ---------------------------------------------------------
SUN_PLACE = 2.0  # arcseconds, the Sun's right ascension and declination (mean of date)
SUN_ALTITUDE = 15.0  # arcseconds, the Sun's altitude and azimuth (times cos alt)
SUN_EVENTS = 10.0  # seconds
MOON_EVENTS = 60.0  # seconds, or MOON_EVENT_ALTITUDE over the rate where that is more
MOON_EVENT_ALTITUDE = 0.05  # degrees: d of the Moon's events (ERFA's eraMoon98)
MOON_ALTITUDE = 0.4  # degrees: the table's moon_alt (the engine's lunar series)
MOON_ILLUMINATION = 0.003  # moon_illumination against PyEphem's moon_phase
MOON_FRACTION = 0.15  # the table's linear moon_fraction column
SIDEREAL = 0.4  # seconds of time, against gmst06 with UT1 = UTC
UT1_MINUS_UTC = 0.9  # seconds: astropy's sidereal time has the true UT1 besides
AIRMASS = 0.004  # relative, above 20 degrees altitude, against Kasten & Young
TARGET_EVENTS = 60.0  # seconds, or 2 TARGET_ALTITUDE over the rate where that is more
TARGET_ALTITUDE = 0.01  # degrees: max_altitude, and d of a target's events
TABLE_ALTITUDE = 0.02  # degrees: the table's alt, aberration and nutation left out
PRECESSION = 0.01  # arcseconds
OBSERVABLE_HOURS = 30.0  # seconds: "well under a minute"

# Below this rate (degrees a minute) an event grazes its level; the tolerance is then
# 2 d / rate rather than d / rate.
SLOW_RATE = 0.1


def event_tolerance(fixed, d, rate):
    """The larger of the fixed figure and d / rate (2 d / rate where the rate is below
    SLOW_RATE), rate in degrees a minute, seconds."""
    rate = max(abs(rate), 1e-9) / 60
    return max(fixed, (2 if rate * 60 < SLOW_RATE else 1) * d / rate)


def nights_of(year, every=1):
    first = ephem.Date(f"{year}/1/1")
    days = int(ephem.Date(f"{year + 1}/1/1") - first)
    return [ephem.Date(first + k).datetime().strftime("%Y-%m-%d") for k in range(0, days, every)]


def year_start(year):
    return round(unix_secs(ephem.Date(f"{year}/1/1")))


def astropy_modules():
    """astropy with its bundled IERS-B table and no downloads, or None without it."""
    try:
        from astropy.utils import iers
        from astropy.utils.exceptions import AstropyWarning
        iers.conf.auto_download = False
        warnings.filterwarnings("ignore", category=AstropyWarning)
        import astropy.units as u
        from astropy.coordinates import AltAz, EarthLocation, get_body
        from astropy.time import Time
    except ImportError:
        return None
    mjd = iers.earth_orientation_table.get()["MJD"]
    return {"u": u, "AltAz": AltAz, "EarthLocation": EarthLocation, "get_body": get_body,
            "Time": Time, "mjd": (float(mjd[0].value), float(mjd[-1].value))}


def astropy_serves(astro, year):
    """Whether astropy's bundled IERS-B table holds the whole year."""
    if astro is None:
        return False
    first, last = astro["mjd"]
    return first <= year_start(year) / DAY + UNIX_EPOCH_MJD and \
        year_start(year + 1) / DAY + UNIX_EPOCH_MJD <= last


def table_rows(library, year, ra, dec, step_hours):
    """The table of a J2000 place through a year, one row every step_hours."""
    hours = (year_start(year + 1) - year_start(year)) / 3600 - 1
    return library(f"tolvar::table 0 {hours} {step_hours} {ra} {dec} -at {year_start(year)} "
                   f"-epoch J2000")


# --- the Sun ----------------------------------------------------------------------

NIGHT_SUN_EVENTS = [  # key, altitude, going down
    ("sunset", -0.8333, True), ("sunrise", -0.8333, False),
    ("civil_dusk", -6, True), ("civil_dawn", -6, False),
    ("nautical_dusk", -12, True), ("nautical_dawn", -12, False),
    ("astronomical_dusk", -18, True), ("astronomical_dawn", -18, False),
]


def group_sun(library, years, astro):
    place = Figures("tolvar::sun ra/dec vs PyEphem (mean equator of date)", "arcsec",
                    SUN_PLACE)
    altitude = Figures("tolvar::sun alt vs PyEphem", "arcsec", SUN_ALTITUDE)
    azimuth = Figures("tolvar::sun az vs PyEphem, times cos(alt)", "arcsec", SUN_ALTITUDE)
    events = Figures("Sun's events (tolvar::night) vs PyEphem", "s", SUN_EVENTS)
    for year in years:
        start = year_start(year)
        for k in range(0, 365 * 4, 3):
            secs = start + k * 6 * 3600 + 1234
            got = library(f"tolvar::sun -at {secs}")
            o = observer()
            o.date = ephem_date(secs)
            sun = ephem.Sun(o)
            # PyEphem's apparent place is on the true equator; ERFA's nutation matrix
            # takes it back to the mean equator of date, where the library gives it.
            tt1, tt2 = tt_of_unix(secs)
            mean = erfa.trxp(erfa.num06a(tt1, tt2), erfa.s2c(float(sun.g_ra), float(sun.g_dec)))
            place.add(erfa.seps(math.radians(got["ra"] * 15), math.radians(got["dec"]),
                                *erfa.c2s(mean)) / ARCSEC, secs)
            altitude.add((math.radians(got["alt"]) - float(sun.alt)) / ARCSEC, secs)
            daz = math.remainder(math.radians(got["az"]) - float(sun.az), 2 * math.pi)
            azimuth.add(daz * math.cos(float(sun.alt)) / ARCSEC, secs)
        for date in nights_of(year):
            night = library(f"tolvar::night -date {date}")
            begin, end = night["start"], night["end"]
            for key, level, setting in NIGHT_SUN_EVENTS:
                want = reference_crossing(ephem.Sun(), begin, end, level, setting, True)
                if want is None:
                    check(night[key] is None, f"{date} {key}: {night[key]}, PyEphem has none")
                elif night[key] is None:
                    events.add(math.inf, f"{date} {key}: none, PyEphem {want}")
                else:
                    events.add(night[key] - want, f"{date} {key}")
    place.report()
    altitude.report()
    azimuth.report()
    events.report()


# --- the Moon ---------------------------------------------------------------------

def group_moon(library, years, astro):
    events = Figures(f"Moon's rise and set vs PyEphem (max({MOON_EVENTS:g} s, "
                     f"{MOON_EVENT_ALTITUDE:g} deg / rate))", "s", MOON_EVENTS)
    as_altitude = Figures("Moon's events' errors times their rates", "deg",
                          MOON_EVENT_ALTITUDE)
    illumination = Figures("moon_illumination (tolvar::night) vs PyEphem moon_phase", "",
                           MOON_ILLUMINATION)
    dark = Figures("dark_hours vs PyEphem's Sun below -18 and Moon down", "h", 0.1)
    elevation = Figures("table moon_alt vs PyEphem (topocentric, no refraction)", "deg",
                        MOON_ALTITUDE)
    elevation_astropy = Figures("table moon_alt vs astropy (topocentric, no refraction)",
                                "deg", MOON_ALTITUDE)
    fraction = Figures("table moon_fraction vs PyEphem moon_phase", "", MOON_FRACTION)
    table_illumination = Figures("table moon_illumination vs PyEphem moon_phase", "",
                                 MOON_ILLUMINATION)
    moon = ephem.Moon()
    for year in years:
        for date in nights_of(year):
            night = library(f"tolvar::night -date {date}")
            start, end = night["start"], night["end"]
            for key, setting in (("moonrise", False), ("moonset", True)):
                want = reference_crossing(ephem.Moon(), start, end, -0.5667, setting, False)
                got = night[key]
                if want is None:
                    check(got is None or min(got - start, end - got) < 2 * MOON_EVENTS,
                          f"{date} {key}: {got}, PyEphem has none")
                    continue
                rate = altitude_rate(observer(), ephem.Moon(), want)
                tolerance = event_tolerance(MOON_EVENTS, MOON_EVENT_ALTITUDE, rate)
                if got is None:
                    if min(want - start, end - want) >= tolerance:
                        events.add(math.inf, f"{date} {key}: none, PyEphem {want}")
                    continue
                events.add(got - want, f"{date} {key} at {rate:+.3f} deg/min", tolerance)
                as_altitude.add((got - want) * rate / 60, f"{date} {key}")
            illumination.add(night["moon_illumination"] -
                             ephem.Moon(ephem_date(start + DAY / 2)).moon_phase, date)
            sun_down = intervals_below(ephem.Sun(), -18, True, start, end)
            moon_down = intervals_below(ephem.Moon(), -0.5667, False, start, end)
            dark.add(night["dark_hours"] - overlap_hours(sun_down, moon_down), date)
        rows = table_rows(library, year, "12:00:00", "0:00:00", 7.3)
        o = observer()
        for row in rows:
            o.date = ephem_date(row["time"])
            moon.compute(o)
            where = f"{row['time']:.0f}"
            elevation.add(row["moon_alt"] - math.degrees(moon.alt), where)
            fraction.add(row["moon_fraction"] - moon.moon_phase, where)
            table_illumination.add(row["moon_illumination"] - moon.moon_phase, where)
        if astropy_serves(astro, year):
            u = astro["u"]
            times = astro["Time"]([row["time"] for row in rows], format="unix", scale="utc")
            location = astro["EarthLocation"](lon=LONGITUDE * u.deg, lat=LATITUDE * u.deg,
                                              height=0 * u.m)
            frame = astro["AltAz"](obstime=times, location=location, pressure=0 * u.hPa)
            alts = astro["get_body"]("moon", times, location).transform_to(frame).alt.deg
            for row, alt in zip(rows, alts):
                elevation_astropy.add(row["moon_alt"] - float(alt), f"{row['time']:.0f}")
    for f in (events, as_altitude, illumination, dark, elevation, elevation_astropy,
              fraction, table_illumination):
        f.report()


# --- the table: sidereal time and airmass --------------------------------------------

def kasten_young(altitude):
    """Kasten & Young (1989): the airmass at an apparent altitude, degrees."""
    return 1 / (math.sin(math.radians(altitude)) + 0.50572 * (altitude + 6.07995) ** -1.6364)


TABLE_TARGETS = [("Vega", "18:36:56.336", "38:47:01.28"), ("Sirius", "6:45:08.917",
                                                          "-16:42:58.02"),
                 ("M31", "0:42:44.3", "41:16:09"), ("Antares", "16:29:24.46", "-26:25:55.2")]


def group_table(library, years, astro):
    sidereal = Figures("table lst vs ERFA gmst06 (UT1 = UTC) + longitude", "s", SIDEREAL)
    sidereal_ut1 = Figures("table lst vs astropy mean sidereal time (IERS-B UT1)", "s",
                           SIDEREAL + UT1_MINUS_UTC)
    airmass = Figures("table airmass vs Kasten & Young at PyEphem's refracted altitude, "
                      "above 20 degrees", "", AIRMASS)
    airmass_low = Figures("the same, 10 to 20 degrees (not a documented bound)", "", 1)
    place = Figures("table alt vs PyEphem (no refraction; the mean place against the "
                   "apparent)", "deg", TABLE_ALTITUDE)
    for year in years:
        lst_rows = []
        for name, ra, dec in TABLE_TARGETS:
            rows = table_rows(library, year, ra, dec, 5.1)
            body = fixed_body(ra, dec)
            plain, refracted = observer(), observer()
            refracted.pressure, refracted.temp = 1010, 10
            for row in rows:
                plain.date = refracted.date = ephem_date(row["time"])
                body.compute(plain)
                where = f"{name} {row['time']:.0f}"
                if row["alt"] > -5:
                    place.add(row["alt"] - math.degrees(body.alt), where)
                body.compute(refracted)
                apparent = math.degrees(body.alt)
                if row["alt"] >= 20:
                    airmass.add(row["airmass"] / kasten_young(apparent) - 1, where)
                elif row["alt"] >= 10:
                    airmass_low.add(row["airmass"] / kasten_young(apparent) - 1, where)
            lst_rows += rows[::4]
        for row in lst_rows:
            secs = row["time"]
            jd = secs / DAY + 2440587.5
            tt1, tt2 = erfa.taitt(*erfa.utctai(*erfa.dtf2d("UTC", *calendar_of(secs))))
            gmst = erfa.gmst06(2440587.5, secs / DAY, tt1, tt2)
            want = math.degrees(erfa.anp(gmst + math.radians(LONGITUDE))) / 15
            sidereal.add(math.remainder(row["lst"] - want, 24) * 3600, f"{jd:.4f}")
        if astropy_serves(astro, year):
            u = astro["u"]
            times = astro["Time"]([row["time"] for row in lst_rows], format="unix", scale="utc")
            lmst = times.sidereal_time("mean", longitude=LONGITUDE * u.deg).hour
            for row, want in zip(lst_rows, lmst):
                sidereal_ut1.add(math.remainder(row["lst"] - float(want), 24) * 3600,
                                 f"{row['time']:.0f}")
    for f in (sidereal, sidereal_ut1, airmass, airmass_low, place):
        f.report()


def calendar_of(secs):
    days, rest = divmod(secs, DAY)
    y, m, d, _ = erfa.jd2cal(2440587.5, days)
    return int(y), int(m), int(d), int(rest // 3600), int(rest % 3600 // 60), rest % 60


# --- targets ----------------------------------------------------------------------

# A spread of declinations, and targets about the declinations where the highest point
# (-58.04) or the lowest (+58.04) lies at the horizon here: the grazing ones, at right
# ascensions 6h and 18h, where precession hardly moves a declination (some 8 arcseconds
# between 2000 and 2043), so that their J2000 declinations hold their offsets of date.
GRAZE = 90 - LATITUDE
EVENT_TARGETS = [
    ("Vega", "18:36:56.336", "38:47:01.28"), ("Orion Nebula", "5:35:17.3", "-5:23:28"),
    ("Antares", "16:29:24.46", "-26:25:55.2"), ("Dubhe", "11:03:43.67", "61:45:03.7"),
    ("Polaris", "2:31:49.09", "89:15:50.8"),
] + [(f"dec {sign * (GRAZE + offset):+.2f}", hours,
      ephem.degrees(math.radians(sign * (GRAZE + offset))).__str__())
     for sign, hours in ((-1, "6:00:00"), (1, "18:00:00"))
     for offset in (-0.5, -0.2, -0.05, -0.01, -0.003, 0, 0.003, 0.01, 0.05, 0.2)]
NEAR_POLE = 80
APPARENT_MINUS_MEAN = 30  # arcseconds, as planning_reference.py


def group_targets(library, years, astro):
    figures = {key: Figures(f"target {key} vs PyEphem (max({TARGET_EVENTS:g} s, "
                            f"{2 * TARGET_ALTITUDE:g} deg / rate) where grazing)", "s",
                            TARGET_EVENTS) for key in ("rise", "set")}
    steep = Figures("the steep rises and sets among them (0.1 deg/min or faster)", "s",
                    TARGET_EVENTS)
    grazing = Figures("the grazing rises and sets among them (below 0.1 deg/min)", "s",
                      math.inf)
    as_altitude = Figures("targets' events' errors times their rates", "deg",
                          2 * TARGET_ALTITUDE)
    transit = Figures("target transit vs PyEphem", "s", TARGET_EVENTS)
    pole_transit = Figures(f"transit within {90 - NEAR_POLE} degrees of a pole vs PyEphem "
                           f"(30 arcsec / (15 cos dec))", "s", math.inf)
    altitude = Figures("target max_altitude vs PyEphem", "deg", TARGET_ALTITUDE)
    hours = Figures("target hours vs PyEphem (within its crossings' tolerances)", "h", 1)
    flags = {"same": 0, "banded": [], "offset": 0.0}
    for year in years:
        for date in nights_of(year, 3):
            start, end, dusk, dawn = dark_window(library, date)
            for name, ra, dec in EVENT_TARGETS:
                got = library(f"tolvar::events {ra} {dec} -date {date} -epoch J2000")
                where = f"{date} {name}"
                body, o = fixed_body(ra, dec), observer()
                o.date = ephem_date(start + DAY / 2)
                body.compute(o)
                dec_of_date = float(body.dec)
                near_pole = abs(math.degrees(dec_of_date)) > NEAR_POLE
                tolerance = max(TARGET_EVENTS, APPARENT_MINUS_MEAN / (15 * math.cos(dec_of_date))) \
                    if near_pole else TARGET_EVENTS
                candidates = []
                o.date = ephem_date(start - DAY / 2)
                while not candidates or candidates[-1] < end + DAY / 2:
                    candidates.append(unix_secs(o.next_transit(body)))
                    o.date = ephem_date(candidates[-1] + 60)
                middle = start + DAY / 2
                candidates.sort(key=lambda t: abs(t - middle))
                ref_transit = candidates[0]
                if abs(abs(candidates[1] - middle) - abs(ref_transit - middle)) < 2 * tolerance:
                    ref_transit = min(candidates[:2], key=lambda t: abs(t - got["transit"]))
                (pole_transit if near_pole else transit).add(got["transit"] - ref_transit,
                                                             where, tolerance)
                o.date = ephem_date(ref_transit)
                body.compute(o)
                highest = math.degrees(body.alt)
                altitude.add(got["max_altitude"] - highest, where)
                lat = math.radians(LATITUDE)
                lowest = math.degrees(math.asin(math.sin(lat) * math.sin(dec_of_date) -
                                                math.cos(lat) * math.cos(dec_of_date)))
                kind = rise_kind(o, body, start)
                # within the two ephemerides' difference of the limit: either flag may hold
                band = min(abs(highest), abs(lowest)) <= TARGET_ALTITUDE
                if (got["circumpolar"], got["never_up"]) != kind:
                    if band:
                        flags["offset"] = max(flags["offset"], min(abs(highest), abs(lowest)))
                        flags["banded"].append(f"{where}: circumpolar/never_up "
                                               f"{got['circumpolar']} {got['never_up']}, "
                                               f"PyEphem {kind} (highest {highest:+.4f}, "
                                               f"lowest {lowest:+.4f})")
                    else:
                        check(False, f"{where}: circumpolar/never_up {got['circumpolar']} "
                              f"{got['never_up']}, PyEphem {kind}")
                    continue
                flags["same"] += 1
                if kind != (0, 0):
                    check(got["rise"] is None and got["set"] is None,
                          f"{where}: rise {got['rise']} set {got['set']} for a target that "
                          f"does not cross")
                    up = [(start, end)] if kind == (1, 0) else []
                    hours.add(got["hours"] - overlap_hours(up, [(dusk, dawn)]), where,
                              2 * SUN_EVENTS / 3600)
                    continue
                try:
                    o.date = ephem_date(ref_transit)
                    want = {"rise": unix_secs(o.previous_rising(body)),
                            "set": unix_secs(o.next_setting(body))}
                except (ephem.AlwaysUpError, ephem.NeverUpError) as error:
                    # PyEphem's search from the transit need not agree with its own
                    # from the window's start where the pass only grazes the limit
                    check(band, f"{where}: PyEphem: {error}")
                    flags["banded"].append(f"{where}: PyEphem rises from the window's start "
                                           f"but not about the transit ({error})")
                    continue
                bound = 2 * SUN_EVENTS
                for key in ("rise", "set"):
                    rate = altitude_rate(observer(), fixed_body(ra, dec), want[key])
                    allowed = event_tolerance(TARGET_EVENTS, TARGET_ALTITUDE, rate)
                    bound += 2 * allowed
                    inside = start <= want[key] < end
                    near_edge = min(abs(want[key] - start), abs(want[key] - end)) < allowed
                    if got[key] is None:
                        check(not inside or near_edge or band,
                              f"{where} {key}: none, PyEphem {want[key]} at {rate:+.4f} deg/min")
                    elif inside or near_edge:
                        label = f"{where} {key} at {rate:+.4f} deg/min"
                        figures[key].add(got[key] - want[key], label, allowed)
                        (grazing if abs(rate) < SLOW_RATE else steep).add(
                            got[key] - want[key], label)
                        as_altitude.add((got[key] - want[key]) * rate / 60, label)
                    else:
                        check(False, f"{where} {key}: {got[key]}, PyEphem's is outside the window")
                up = [(want["rise"] + k * 86164.0905, want["set"] + k * 86164.0905)
                      for k in (-1, 0, 1)]
                hours.add(got["hours"] - overlap_hours(up, [(dusk, dawn)]), where, bound / 3600)
    observable = group_observable(library, years)
    for f in list(figures.values()) + [steep, grazing, as_altitude, transit, pole_transit,
                                          altitude, hours, observable]:
        f.report()
    print(f"circumpolar/never_up as PyEphem's: {flags['same']}; differing with the highest "
          f"or lowest point within {TARGET_ALTITUDE:g} degree of the limit: "
          f"{len(flags['banded'])} (at most {flags['offset']:.4f} degree from it), the first:")
    for line in flags["banded"][:10]:
        print("  " + line)


def group_observable(library, years):
    """tolvar::observable's hours above airmass 2 in astronomical darkness (no Moon or sky
    constraint) against PyEphem's passes above the same altitude, every ninth night."""
    figures = Figures("tolvar::observable hours above airmass 2 in astronomical darkness vs "
                      "PyEphem", "s", OBSERVABLE_HOURS)
    targets = [t for t in EVENT_TARGETS[:5] if t[0] != "Polaris"]
    words = " ".join(f"{{{{{name}}} {ra} {dec}}}" for name, ra, dec in targets)
    for year in years:
        for date in nights_of(year, 9):
            start, end, dusk, dawn = dark_window(library, date)
            limit = library(f"tolvar::events 0 0 -date {date} -airmass 2")["limit"]
            got = library(f"tolvar::observable {{{words}}} -date {date} -epoch J2000")
            for record, (name, ra, dec) in zip(got, targets):
                below = intervals_below(fixed_body(ra, dec), limit, True, dusk, dawn)
                want = (dawn - dusk) / 3600 - overlap_hours(below, [(dusk, dawn)])
                figures.add((record["hours"] - want) * 3600, f"{date} {name}")
    return figures


# --- precession -------------------------------------------------------------------

def group_precession(library, years, astro, shared_library):
    lib = ctypes.CDLL(shared_library)
    lib.precessToDate.argtypes = [ctypes.c_double] * 4 + [ctypes.POINTER(ctypes.c_double)] * 2
    lib.precessToDate.restype = ctypes.c_int
    routine = Figures("precessToDate J2000 vs ERFA pmat06", "arcsec", PRECESSION)
    places = [(math.radians(15 * h), math.radians(d))
              for h in (0, 5.5, 11.9, 18.6) for d in (-89.9, -60, -5.4, 0, 38.8, 66.5, 89.9)]
    for year in years:
        for k in range(0, 365, 11):
            secs = year_start(year) + k * DAY + 4321
            mjd = secs / DAY + UNIX_EPOCH_MJD
            for ra, dec in places:
                pra, pdec = ctypes.c_double(), ctypes.c_double()
                check(lib.precessToDate(2000.0, mjd, ra, dec, ctypes.byref(pra),
                                        ctypes.byref(pdec)) == 0, "precessToDate failed")
                want = reference_place_of_date(ra, dec, secs)
                routine.add(erfa.seps(pra.value, pdec.value, *want) / ARCSEC,
                            f"{secs} {math.degrees(ra):.1f} {math.degrees(dec):.1f}")
    routine.report()


GROUPS = ["sun", "moon", "table", "targets", "precession"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tclsh", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--years", default=",".join(str(y) for y in YEARS),
                        help="the years measured, comma-separated (1900 to 2098)")
    parser.add_argument("groups", nargs="+", choices=GROUPS + ["all"])
    args = parser.parse_args()
    years = [int(y) for y in args.years.split(",")]
    astro = astropy_modules()
    if astro is None:
        print("astropy is not installed: its comparisons are left out")
    library = Library(args.tclsh, args.library)
    for group in GROUPS if "all" in args.groups else args.groups:
        if group == "precession":
            group_precession(library, years, astro, args.library)
        else:
            globals()["group_" + group](library, years, astro)
    library.close()
    for failure in Figures.failures:
        print("FAIL", failure)
    return 1 if Figures.failures else 0


if __name__ == "__main__":
    sys.exit(main())
