#!/usr/bin/env python3
"""The planning commands against independent references: PyEphem for the Sun's and the
Moon's events, a fixed target's rise, transit and set and the Moon's phase; ERFA (pyerfa)
for precession and, with PyEphem, the Sun's place.

The library is driven through a tclsh running driver.tcl; precession is also read from
the exported routine precessToDate through ctypes. Every check prints the differences it
measured (largest and median) and fails when one passes its tolerance.

usage: planning_reference.py --tclsh TCLSH --library LIB GROUP...
GROUP: sun_events moon targets precession sun_place (or all)

An instrumented library needs the sanitizer runtimes preloaded into this process (for
ctypes) and the tclsh, which inherits the environment.
"""
import argparse
import ctypes
import json
import math
import os
import statistics
import struct
import subprocess
import sys
import warnings

import ephem
import erfa

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from reference_common import (DAY, ephem_date, overlap_hours, rise_kind,  # noqa: E402
                              unix_secs)

# ERFA calls years before 1960 "dubious" for UTC; TT - UTC there is 32.184 s, as the
# library takes it.
warnings.filterwarnings("ignore", category=erfa.ErfaWarning)

# The site: 111.5960278 degrees west, 31.9566389 north, at sea level for the references.
LONGITUDE = -111.5960278  # degrees east
LATITUDE = 31.9566389

UNIX_EPOCH_MJD = 40587
ARCSEC = math.pi / (180 * 3600)

# Every night of 2026 (both solstices among them).
NIGHTS = [ephem.Date(ephem.Date("2026/1/1") + k).datetime().strftime("%Y-%m-%d")
          for k in range(365)]

# Fixed targets, J2000: a spread of declinations, a circumpolar star, one that never
# rises here (south of -58.04 degrees), one that clears the horizon by half a degree
# ("low south").
TARGETS = [
    ("Vega", "18:36:56.336", "38:47:01.28"),
    ("M31", "0:42:44.3", "41:16:09"),
    ("Orion Nebula", "5:35:17.3", "-5:23:28"),
    ("Sirius", "6:45:08.917", "-16:42:58.02"),
    ("Antares", "16:29:24.46", "-26:25:55.2"),
    ("low south", "12:26:35.9", "-57:30:00"),
    ("Polaris", "2:31:49.09", "89:15:50.8"),
    ("Dubhe", "11:03:43.67", "61:45:03.7"),
    ("never up", "12:00:00", "-62:00:00"),
]


def observer(horizon_degrees=0.0):
    o = ephem.Observer()
    o.lon = math.radians(LONGITUDE)
    o.lat = math.radians(LATITUDE)
    o.elevation = 0
    o.pressure = 0
    o.horizon = math.radians(horizon_degrees)
    return o


class Library:
    """A tclsh serving the planning commands, one JSON line per command."""

    def __init__(self, tclsh, library):
        self.process = subprocess.Popen(
            [tclsh, os.path.join(HERE, "driver.tcl"), library], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)
        while self.process.stdout.readline().strip() != "ready":
            pass

    def __call__(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        if isinstance(answer, dict) and "error" in answer:
            raise RuntimeError(f"{command}: {answer['error']}")
        return answer

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Figures:
    """Differences gathered for one quantity, against its tolerance."""

    failures = []

    def __init__(self, name, unit, tolerance):
        self.name, self.unit, self.tolerance = name, unit, tolerance
        self.values = []
        self.worst = None

    def add(self, difference, where, tolerance=None):
        """One difference, against the tolerance or one of its own for this value."""
        tolerance = self.tolerance if tolerance is None else tolerance
        self.values.append(abs(difference))
        if self.worst is None or abs(difference) > self.worst[0]:
            self.worst = (abs(difference), where)
        if not abs(difference) <= tolerance:
            Figures.failures.append(f"{self.name}: {difference:+.4g} {self.unit} at {where} "
                                    f"(tolerance {tolerance:.4g} {self.unit})")

    def report(self):
        if not self.values:
            print(f"{self.name}: no values")
            Figures.failures.append(f"{self.name}: nothing compared")
            return
        print(f"{self.name}: {len(self.values)} compared, max {max(self.values):.4g} "
              f"median {statistics.median(self.values):.4g} {self.unit} "
              f"(tolerance {self.tolerance:.4g}; worst at {self.worst[1]})")


def check(condition, message):
    if not condition:
        Figures.failures.append(message)


def is_number(value):
    return isinstance(value, (int, float)) and math.isfinite(value)


# --- the Sun's events and the night ----------------------------------------------

SUN_EVENTS = [  # key, altitude, going down
    ("sunset", -0.8333, True), ("sunrise", -0.8333, False),
    ("civil_dusk", -6, True), ("civil_dawn", -6, False),
    ("nautical_dusk", -12, True), ("nautical_dawn", -12, False),
    ("astronomical_dusk", -18, True), ("astronomical_dawn", -18, False),
]


def reference_crossing(body, start, end, horizon, setting, use_center):
    """The first crossing of the horizon going down (setting) or up after start, when it
    falls before end; else None. At this latitude the Sun crosses each of its levels once
    each way in a window, so the first is also the library's last dawn."""
    o = observer(horizon)
    o.date = ephem_date(start)
    try:
        found = (o.next_setting if setting else o.next_rising)(body, use_center=use_center)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return None
    secs = unix_secs(found)
    return secs if secs < end else None


def dark_window(library, date):
    """The library's window of the night of date (its start, and start + DAY) with
    PyEphem's dusk and dawn at -18 degrees in it: (start, end, dusk, dawn), seconds since
    1970 UTC (dusk or dawn None where the Sun does not cross)."""
    start = library(f"tolvar::night -date {date}")["start"]
    end = start + DAY
    dusk = reference_crossing(ephem.Sun(), start, end, -18, True, True)
    dawn = reference_crossing(ephem.Sun(), start, end, -18, False, True)
    return start, end, dusk, dawn


def group_sun_events(library):
    figures = Figures("Sun's events vs PyEphem", "s", 10)
    for date in NIGHTS:
        night = library(f"tolvar::night -date {date}")
        check_values(night, date, ("date",))
        check(night["date"] == date, f"{date}: date {night['date']}")
        start, end = night["start"], night["end"]
        check(end - start == DAY, f"{date}: window {start} to {end}")
        check(unix_secs(ephem.Date(date.replace("-", "/"))) + 19 * 3600 == start,
              f"{date}: the window opens at {start}, not at 19:00 UTC")
        for key, altitude, setting in SUN_EVENTS:
            want = reference_crossing(ephem.Sun(), start, end, altitude, setting, True)
            got = night[key]
            if want is None:
                check(got is None, f"{date} {key}: {got}, PyEphem has none")
            elif got is None:
                figures.add(math.inf, f"{date} {key}: none, PyEphem {want}")
            else:
                figures.add(got - want, f"{date} {key}")
    figures.report()


def group_moon(library):
    events = Figures("Moon's rise and set vs PyEphem", "s", 60)
    phase = Figures("moon_illumination vs PyEphem moon_phase", "", 0.01)
    dark = Figures("dark_hours vs PyEphem events", "h", 0.1)
    without = {"moonrise": 0, "moonset": 0}
    for date in NIGHTS:
        night = library(f"tolvar::night -date {date}")
        start, end = night["start"], night["end"]
        for key, setting in (("moonrise", False), ("moonset", True)):
            want = reference_crossing(ephem.Moon(), start, end, -0.5667, setting, False)
            got = night[key]
            if want is None:
                without[key] += 1
                # a crossing within the tolerance of the window's edge may fall either side
                check(got is None or min(got - start, end - got) < events.tolerance,
                      f"{date} {key}: {got}, PyEphem has none")
            elif got is None:
                if min(want - start, end - want) >= events.tolerance:
                    events.add(math.inf, f"{date} {key}: none, PyEphem {want}")
            else:
                events.add(got - want, f"{date} {key}")
        middle = ephem.Moon(ephem_date(start + DAY / 2))
        phase.add(night["moon_illumination"] - middle.moon_phase, date)
        dark.add(night["dark_hours"] - reference_dark_hours(start, end), date)
    events.report()
    phase.report()
    dark.report()
    print(f"nights without a moonrise: {without['moonrise']}, without a moonset: "
          f"{without['moonset']}")
    check(without["moonrise"] > 0 and without["moonset"] > 0,
          "no night without a moonrise or without a moonset was compared")


def intervals_below(body, horizon, use_center, start, end):
    """The parts of [start, end) with the body below the horizon (its centre, or its
    upper limb), from PyEphem's risings and settings."""
    o = observer(horizon)
    o.date = ephem_date(start)
    body.compute(o)
    limb = 0 if use_center else body.radius
    is_below = body.alt + limb < o.horizon
    intervals, opened, t = [], start if is_below else None, start
    while True:
        o.date = ephem_date(t)
        try:
            crossing = (o.next_rising if is_below else o.next_setting)(
                body, use_center=use_center)
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            break
        t = unix_secs(crossing)
        if t >= end:
            break
        if is_below:
            intervals.append((opened, t))
        else:
            opened = t
        is_below = not is_below
        t += 1
    if is_below:
        intervals.append((opened, end))
    return intervals


def reference_dark_hours(start, end):
    """Hours of the window with the Sun below -18 and the Moon below its rising level."""
    return overlap_hours(intervals_below(ephem.Sun(), -18, True, start, end),
                         intervals_below(ephem.Moon(), -0.5667, False, start, end))


def check_values(answer, where, text_keys=()):
    """Every value a finite number or empty, but for the keys that hold text."""
    for key, value in answer.items():
        check(key in text_keys or value is None or is_number(value),
              f"{where}: {key} is {value!r}")


# --- fixed targets ---------------------------------------------------------------

def fixed_body(ra, dec):
    body = ephem.FixedBody()
    body._ra = ephem.hours(ra)
    body._dec = ephem.degrees(dec)
    body._epoch = ephem.J2000
    return body


def reference_transit(body, start, end, got, tolerance):
    """The upper transit in the window nearest its middle; of two about as near (an
    offset within the tolerance moves one nearer and the other farther: twice the
    tolerance), the one nearer the library's."""
    o = observer()
    middle = start + DAY / 2
    o.date = ephem_date(start)
    first = unix_secs(o.next_transit(body))
    o.date = ephem_date(first + 60)
    second = unix_secs(o.next_transit(body))
    if second >= end:
        return first
    if abs(abs(second - middle) - abs(first - middle)) < 2 * tolerance:
        return min(first, second, key=lambda t: abs(t - got))
    return second if abs(second - middle) < abs(first - middle) else first


# The library places a target at its mean place of date; PyEphem at its apparent place,
# which differs by the annual aberration (20.5 arcseconds) and nutation (up to 17): some
# 30 arcseconds, which near a pole is a large hour angle. There the transit instant is
# only defined to 30 / (15 cos dec) seconds, dec of date: 180 s for Polaris in 2026.
APPARENT_MINUS_MEAN = 30  # arcseconds
NEAR_POLE = 80  # degrees of declination


def transit_tolerance(ra, dec, secs):
    """The transit's tolerance for a J2000 place at an instant, seconds."""
    _, dec_of_date = reference_place_of_date(float(ephem.hours(ra)), float(ephem.degrees(dec)),
                                             secs)
    return APPARENT_MINUS_MEAN / (15 * math.cos(dec_of_date))


def group_targets(library):
    figures = {key: Figures(f"target {key} vs PyEphem", "s", 60)
               for key in ("rise", "transit", "set")}
    polar = {name: Figures(f"{name} transit vs PyEphem (30 arcsec / (15 cos dec))", "s",
                           transit_tolerance(ra, dec, 1782111600))  # as in mid-2026
             for name, ra, dec in TARGETS if abs(math.degrees(ephem.degrees(dec))) > NEAR_POLE}
    altitude = Figures("target max_altitude vs PyEphem", "deg", 0.01)
    # hours up in the dark: two crossings, each within the events' tolerance
    hours = Figures("target hours vs PyEphem", "h", 2 * 60 / 3600)
    for date in NIGHTS:
        start, end, dusk, dawn = dark_window(library, date)
        for name, ra, dec in TARGETS:
            got = library(f"tolvar::events {ra} {dec} -date {date} -epoch J2000")
            where = f"{date} {name}"
            check_values(got, where)
            below = intervals_below(fixed_body(ra, dec), 0, True, dusk, dawn)
            hours.add(got["hours"] - ((dawn - dusk) / 3600 - overlap_hours(below, [(dusk, dawn)])),
                      where)
            body = fixed_body(ra, dec)
            o = observer()
            kind = rise_kind(o, body, start)
            check((got["circumpolar"], got["never_up"]) == kind,
                  f"{where}: circumpolar/never_up {got['circumpolar']} {got['never_up']}, "
                  f"PyEphem {kind}")
            if name in polar:
                transit_figures = polar[name]
                tolerance = transit_tolerance(ra, dec, start + DAY / 2)
            else:
                transit_figures, tolerance = figures["transit"], figures["transit"].tolerance
            transit = reference_transit(body, start, end, got["transit"], tolerance)
            transit_figures.add(got["transit"] - transit, where, tolerance)
            o.date = ephem_date(transit)
            body.compute(o)
            altitude.add(got["max_altitude"] - math.degrees(body.alt), where)
            if kind != (0, 0):
                check(got["rise"] is None and got["set"] is None,
                      f"{where}: rise {got['rise']} set {got['set']} for a target that "
                      f"does not cross")
                continue
            o.date = ephem_date(transit)
            want = {"rise": unix_secs(o.previous_rising(body)),
                    "set": unix_secs(o.next_setting(body))}
            for key in ("rise", "set"):
                inside = start <= want[key] < end
                near_edge = min(abs(want[key] - start), abs(want[key] - end)) < 60
                if got[key] is None:
                    check(not inside or near_edge, f"{where} {key}: none, PyEphem {want[key]}")
                elif inside or near_edge:
                    figures[key].add(got[key] - want[key], f"{where} {key}")
                else:
                    check(False, f"{where} {key}: {got[key]}, PyEphem's is outside the window")
    for f in list(figures.values()) + list(polar.values()):
        f.report()
    altitude.report()
    hours.report()


# --- precession ------------------------------------------------------------------

def tt_of_unix(secs):
    """TT as a two-part Julian date, from UTC through ERFA's leap seconds."""
    utc1, utc2 = erfa.dtf2d("UTC", *unix_to_calendar(secs))
    tai1, tai2 = erfa.utctai(utc1, utc2)
    return erfa.taitt(tai1, tai2)


def unix_to_calendar(secs):
    days, rest = divmod(secs, DAY)
    y, m, d, _ = erfa.jd2cal(2440587.5, days)
    return int(y), int(m), int(d), int(rest // 3600), int(rest % 3600 // 60), rest % 60


def reference_place_of_date(ra, dec, secs):
    """A J2000 (ICRS) place on the mean equator and equinox of date: pmat06 times the
    vector."""
    tt1, tt2 = tt_of_unix(secs)
    vector = erfa.rxp(erfa.pmat06(tt1, tt2), erfa.s2c(ra, dec))
    r, d = erfa.c2s(vector)
    return erfa.anp(r), d


def single(x):
    """x rounded to single precision."""
    return struct.unpack("f", struct.pack("f", x))[0]


def group_precession(library, shared_library):
    lib = ctypes.CDLL(shared_library)
    lib.precessToDate.argtypes = [ctypes.c_double, ctypes.c_double, ctypes.c_double,
                                  ctypes.c_double, ctypes.POINTER(ctypes.c_double),
                                  ctypes.POINTER(ctypes.c_double)]
    lib.precessToDate.restype = ctypes.c_int
    routine = Figures("precessToDate J2000 vs ERFA pmat06", "arcsec", 0.01)
    table = Figures("tolvar::table -epoch J2000 place vs ERFA pmat06", "arcsec", 0.01)
    instants = [-2208988800 + k * 631152000 for k in range(7)] + \
               [1767268800 + k * 5 * DAY for k in range(73)]
    places = [(math.radians(15 * h), math.radians(d))
              for h in (0, 5.5, 11.9, 18.6) for d in (-89.9, -60, -5.4, 0, 38.8, 66.5, 89.9)]
    for secs in instants:
        mjd = secs / DAY + UNIX_EPOCH_MJD
        for ra, dec in places:
            pra, pdec = ctypes.c_double(), ctypes.c_double()
            check(lib.precessToDate(2000.0, mjd, ra, dec, ctypes.byref(pra),
                                    ctypes.byref(pdec)) == 0, "precessToDate failed")
            want = reference_place_of_date(ra, dec, secs)
            routine.add(erfa.seps(pra.value, pdec.value, *want) / ARCSEC,
                        f"{secs} {math.degrees(ra):.1f} {math.degrees(dec):.1f}")
    for secs in instants[7::6]:
        for ra, dec in places[::3]:
            # the command reads its arguments in single precision: give it such numbers
            hours, degrees = single(math.degrees(ra) / 15), single(math.degrees(dec))
            ra, dec = math.radians(15 * hours), math.radians(degrees)
            row = library(f"tolvar::table 0 0 1 {hours!r} {degrees!r} -at {secs} "
                          f"-epoch J2000")[0]
            # the place of date back from the row: RA = LST - HA, Dec from zd and azimuth
            ra_date = math.radians(15 * (row["lst"] - row["ha"]))
            zd, az = math.radians(row["zd"]), math.radians(row["az"])
            lat = math.radians(LATITUDE)
            dec_date = math.asin(math.sin(lat) * math.cos(zd) +
                                 math.cos(lat) * math.sin(zd) * math.cos(az))
            want = reference_place_of_date(ra, dec, secs)
            table.add(erfa.seps(ra_date, dec_date, *want) / ARCSEC,
                      f"{secs} {math.degrees(ra):.1f} {math.degrees(dec):.1f}")
    routine.report()
    table.report()


# --- the Sun's place -------------------------------------------------------------

# Altitude and azimuth rest on the library's mean sidereal time, 0.31 s (4.7 arcseconds)
# ahead of ERFA's gmst06, and the mean place of date, up to some 9 arcseconds from the
# true place in declination (nutation): 15 arcseconds in all.
SUN_HORIZON_TOLERANCE = 15


def group_sun_place(library):
    place = Figures("tolvar::sun ra/dec vs PyEphem (mean equator of date)", "arcsec", 3)
    horizon = Figures("tolvar::sun alt vs PyEphem", "arcsec", SUN_HORIZON_TOLERANCE)
    azimuth = Figures("tolvar::sun az vs PyEphem, times cos(alt)", "arcsec",
                      SUN_HORIZON_TOLERANCE)
    for k in range(0, 365 * 4, 7):
        secs = 1767225600 + k * 6 * 3600 + 1234
        got = library(f"tolvar::sun -at {secs}")
        o = observer()
        o.date = ephem_date(secs)
        sun = ephem.Sun(o)
        # PyEphem's apparent place is on the true equator; ERFA's nutation matrix takes
        # it back to the mean equator of date, where the library gives it.
        tt1, tt2 = tt_of_unix(secs)
        true = erfa.s2c(float(sun.g_ra), float(sun.g_dec))
        mean = erfa.trxp(erfa.num06a(tt1, tt2), true)
        ra, dec = erfa.c2s(mean)
        place.add(erfa.seps(math.radians(got["ra"] * 15), math.radians(got["dec"]),
                            ra, dec) / ARCSEC, secs)
        horizon.add((math.radians(got["alt"]) - float(sun.alt)) / ARCSEC, secs)
        daz = math.remainder(math.radians(got["az"]) - float(sun.az), 2 * math.pi)
        azimuth.add(daz * math.cos(float(sun.alt)) / ARCSEC, secs)
    place.report()
    horizon.report()
    azimuth.report()


GROUPS = ["sun_events", "moon", "targets", "precession", "sun_place"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tclsh", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("groups", nargs="+", choices=GROUPS + ["all"])
    args = parser.parse_args()
    library = Library(args.tclsh, args.library)
    for group in GROUPS if "all" in args.groups else args.groups:
        if group == "precession":
            group_precession(library, args.library)
        else:
            globals()["group_" + group](library)
    library.close()
    for failure in Figures.failures:
        print("FAIL", failure)
    return 1 if Figures.failures else 0


if __name__ == "__main__":
    sys.exit(main())
