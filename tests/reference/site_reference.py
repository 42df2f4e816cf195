#!/usr/bin/env python3
"""The planning's C routines at hard places, against PyEphem: sites on the equator, at
45, 60 and 78 degrees north and south, on the polar circles (66.5 degrees) and at the
South Pole, and two observatories of the site table (Paranal, in the south, and Hanle,
east of Greenwich at UTC+5:30), over a year of nights.

site_events_driver (site_events_driver.c) prints each site's nights through
nightOfDateAtSite (with the NIGHT_STATES of every event) and a grid of targets' events
through eventsOfTargetAtSite; this script computes the same from PyEphem and compares.

The reference uses the library's definitions of the events, with no refraction (pressure
0): the Sun's centre at -0.8333 degree (PyEphem's horizon '-0:50' with use_center) and at
-6, -12 and -18 degrees; the Moon's topocentric centre at -(0.5667 degree + its
semi-diameter) (PyEphem's horizon '-0:34' at the upper limb); a target's centre at its
altitude limit. The Sun's and the Moon's crossings are found on PyEphem's altitudes
directly (sampled every 30 minutes, each change of side refined to 0.01 s, and each
extremum near a level searched for a pair of crossings between two samples), since its
own rising and setting search is not made for the poles; the targets' through PyEphem's
rise, transit and set.

Tolerances: the Sun's events within 10 s, the Moon's and the targets' within 60 s, or
d / rate where that is larger, where the body's altitude changes by at least 0.1 degree
a minute at the event (the rate taken from PyEphem): an error of the model's altitude d
moves the crossing by about d / rate. Where it changes more slowly the event is grazing: the
crossing moves by at most 2 d / rate where the curve turns within d of the level (there
d / rate is half the true shift, sqrt(2 d / curvature)); such an event is held to the
larger of the fixed tolerance and 2 d / rate, and may be missing on one side (the curve passes the level on
one side of the model and not on the other): it is then listed, not counted as a
failure. So is an event within its tolerance of the window's edge, which may fall on
either side. d: 15 arcseconds for the Sun (its altitude as measured against PyEphem),
0.05 degree for the Moon (its events are found on ERFA's eraMoon98: their errors times
their rates come to 0.03 degree at most, in 2099, where the two take TT - UTC
differently) and 0.01 degree for a target (the 30 arcseconds
between the mean place of date the library uses and PyEphem's apparent place).

Besides the times: an event is a number exactly when its state is found, each state is
PyEphem's (found; always above or always below the level all through the window; or a
crossing of the other direction only, outside), a year's count of nights with a sunrise
is PyEphem's (but for nights where one is missing on one side), the dark hours and the
Moon's illumination agree, a target's hours above its limit with the Sun below -18
degrees agree within the tolerances of the crossings that bound them (polar night and
unending twilight included), and nightAtSite at a window's middle gives
nightOfDateAtSite's record to the bit. Named nights check the hard cases by geometry as
well: polar day (no sunset), polar night, a midsummer night that never gets nautically or
astronomically dark, the Moon up or down for days.

usage: site_reference.py --driver DRIVER SUITE [--sites all|north|south|NAME,...]
                         [--every N] [--nights N] [--year Y] [--list]
SUITE: sun_moon (the almanac of every night) or targets (the targets' events on every
--every-th night, 7 by default; 1 for the full year).
"""
import argparse
import bisect
import calendar
import math
import statistics
import subprocess
import sys
import time

import ephem

from reference_common import (DAY, altitude_rate, ephem_date, overlap_hours,
                              rise_kind, unix_secs)

YEAR = 2026  # the year of the nights, unless --year says otherwise

# Event kinds: fixed tolerance (s) and the model's altitude error d (degrees).
SLOW_RATE = 0.1  # degrees a minute: slower than this at the event is grazing
KINDS = {
    "sun": (10.0, 15 / 3600),
    "twilight": (10.0, 15 / 3600),
    "moon": (60.0, 0.05),
    "target": (60.0, 0.01),
    "transit": (60.0, 0.01),
    # a target within 10 degrees of a pole: its transit is only defined to 30 arcseconds
    # over its hour circle, 30 / (15 cos dec) seconds (the tolerance of each)
    "pole transit": (60.0, 0.01),
}
NEAR_POLE = 80  # degrees of declination

FOUND, ALWAYS_ABOVE, ALWAYS_BELOW, OUTSIDE = 0, 1, 2, 3
STATE_NAMES = {FOUND: "found", ALWAYS_ABOVE: "always above", ALWAYS_BELOW: "always below",
               OUTSIDE: "outside"}

# The sites: a name for the table, and the driver's site argument (a table name, or
# longitude east, latitude, elevation, UTC offset). The made-up sites' longitudes are
# spread round the world, each with its nearest whole-hour offset but two.
SITES = [
    ("equator", "100,0,0,7"),
    ("north 45", "-75,45,0,-5"),
    ("south 45", "170,-45,0,12"),
    ("north 60", "25,60,0,2"),
    ("south 60", "-45,-60,0,-3"),
    ("arctic 66.5", "-150,66.5,0,-10"),
    ("antarctic -66.5", "140,-66.5,0,9"),
    ("north 78", "15,78,0,1"),
    ("south 78", "166.7,-78,0,12"),
    ("South Pole", "South Pole"),
    ("Paranal", "Paranal"),
    ("Hanle", "Hanle"),
]

# The equator and the northern sites, and the rest: the two halves of the Sun's and the
# Moon's suite, each with a site within 12 degrees of a pole, which takes every state.
NORTH = ["equator", "north 45", "north 60", "arctic 66.5", "north 78", "Hanle"]

# The almanac's events in the driver's order: key, body, level (degrees), rising, which
# of several (the dusk events are the first downward crossings in the window, the dawn
# events the last upward ones, the Moon's the first of each), kind.
EVENTS = [
    ("sunset", "sun", -0.8333, False, "first", "sun"),
    ("sunrise", "sun", -0.8333, True, "last", "sun"),
    ("civil_dusk", "sun", -6.0, False, "first", "twilight"),
    ("civil_dawn", "sun", -6.0, True, "last", "twilight"),
    ("nautical_dusk", "sun", -12.0, False, "first", "twilight"),
    ("nautical_dawn", "sun", -12.0, True, "last", "twilight"),
    ("astronomical_dusk", "sun", -18.0, False, "first", "twilight"),
    ("astronomical_dawn", "sun", -18.0, True, "last", "twilight"),
    ("moonrise", "moon", 0.0, True, "first", "moon"),
    ("moonset", "moon", 0.0, False, "first", "moon"),
]
MOON_RISE_LEVEL = 0.5667  # degrees below the horizon, with the Moon's semi-diameter

# Named nights whose states follow from geometry alone (the Sun's declination at the
# solstices, +-23.44 degrees): site, date, {event: state}. Polar day and night, a night
# that never gets nautically dark, the midnight Sun on the Arctic circle, and the South
# Pole's single sunset of the year.
EXPECTED_STATES = [
    ("north 78", "2026-06-21", {"sunset": ALWAYS_ABOVE, "sunrise": ALWAYS_ABOVE,
                                "civil_dusk": ALWAYS_ABOVE, "astronomical_dawn": ALWAYS_ABOVE}),
    ("north 78", "2026-12-21", {"sunset": ALWAYS_BELOW, "sunrise": ALWAYS_BELOW,
                                "civil_dusk": ALWAYS_BELOW, "nautical_dusk": FOUND}),
    ("south 78", "2026-06-21", {"sunset": ALWAYS_BELOW, "civil_dawn": ALWAYS_BELOW,
                                "astronomical_dusk": FOUND}),
    ("north 60", "2026-06-21", {"sunset": FOUND, "civil_dusk": FOUND,
                                "nautical_dusk": ALWAYS_ABOVE, "astronomical_dusk": ALWAYS_ABOVE,
                                "astronomical_dawn": ALWAYS_ABOVE}),
    ("south 60", "2026-12-21", {"nautical_dawn": ALWAYS_ABOVE, "astronomical_dusk": ALWAYS_ABOVE}),
    ("arctic 66.5", "2026-06-21", {"sunset": ALWAYS_ABOVE, "sunrise": ALWAYS_ABOVE,
                                   "civil_dusk": ALWAYS_ABOVE}),
    ("antarctic -66.5", "2026-06-21", {"sunset": FOUND, "civil_dawn": FOUND}),
    ("South Pole", "2026-06-21", {"sunset": ALWAYS_BELOW, "astronomical_dusk": ALWAYS_BELOW}),
    ("South Pole", "2026-12-21", {"sunset": ALWAYS_ABOVE, "civil_dawn": ALWAYS_ABOVE}),
]
# Where the Moon stays up, and down, for at least this many nights running (its
# declination passes +-26 degrees each month of 2026, near the major standstill).
MOON_RUN_SITES = ("north 78", "south 78", "South Pole")
MOON_RUN_NIGHTS = 3

# The targets: J2000 places on a grid of declinations at three right ascensions, each at
# the horizon and at 30 degrees.
TARGET_DECS = (-89, -75, -60, -45, -30, -15, 0, 15, 30, 45, 60, 75, 89)
TARGET_RAS = (0.0, 8.0, 16.0)
TARGET_LIMITS = (0.0, 30.0)
TARGETS = [(ra, dec, limit) for limit in TARGET_LIMITS for dec in TARGET_DECS
           for ra in TARGET_RAS]


def fmt_time(secs):
    if secs is None or not math.isfinite(secs):
        return "-"
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(secs)) + "Z"


class Results:
    """Everything one run measured and found wrong."""

    def __init__(self):
        self.failures = []
        self.listed = []     # grazing and edge events, printed, not failures
        self.errors = {}     # (site, kind, grazing) -> [abs seconds]
        self.altitudes = {}  # (site, kind) -> [errors as altitudes, degrees]
        self.grazing_band = {}  # (site, kind) -> events in the grazing band
        self.one_sided = {}  # (site, kind) -> grazing events missing on one side
        self.edge = {}       # (site, kind) -> events at a window's edge
        self.extra = []      # lines of other figures
        self.slow = []       # grazing events beyond the fixed tolerance (within their own)
        self.hours = []      # targets' hours in the dark: (abs seconds, where)

    def fail(self, message):
        self.failures.append(message)

    def add_error(self, site, kind, seconds, grazing, rate=None):
        """One event's error, seconds, and, given the rate (degrees a minute), as an
        altitude, degrees (the error times the rate)."""
        self.errors.setdefault((site, kind, grazing), []).append(abs(seconds))
        if rate is not None:
            self.altitudes.setdefault((site, kind), []).append(abs(seconds * rate) / 60)
        if grazing:
            self.grazing_band[(site, kind)] = self.grazing_band.get((site, kind), 0) + 1

    def list_event(self, site, kind, what, bucket):
        bucket[(site, kind)] = bucket.get((site, kind), 0) + 1
        self.listed.append(f"{site}: {what}")


class Crossing:
    __slots__ = ("t", "rising", "rate", "grazing")

    def __init__(self, t, rising, rate):
        self.t, self.rising, self.rate = t, rising, rate
        self.grazing = abs(rate) < SLOW_RATE

    def __repr__(self):
        return (f"{'rising' if self.rising else 'setting'} {fmt_time(self.t)} "
                f"at {self.rate:+.3f} deg/min")


class BodyCurve:
    """A body's altitude at a site from PyEphem, degrees: the Sun's centre, or the Moon's
    centre above the level of its rising (its topocentric centre plus its semi-diameter
    plus 0.5667 degree)."""

    def __init__(self, site, body):
        self.observer = ephem.Observer()
        self.observer.lon = math.radians(site["longitude"])
        self.observer.lat = math.radians(site["latitude"])
        self.observer.elevation = site["elevation"]
        self.observer.pressure = 0
        self.moon = body == "moon"
        self.body = ephem.Moon() if self.moon else ephem.Sun()

    def __call__(self, secs):
        self.observer.date = ephem_date(secs)
        self.body.compute(self.observer)
        altitude = math.degrees(self.body.alt)
        if self.moon:
            altitude += math.degrees(self.body.radius) + MOON_RISE_LEVEL
        return altitude

    def rate(self, secs):
        """Degrees a minute."""
        return self(secs + 30) - self(secs - 30)


def refine(curve, a, fa, b, fb, level, tolerance=0.01):
    """The crossing of level in [a, b], fa and fb on opposite sides (Illinois)."""
    ga, gb = fa - level, fb - level
    side = 0
    for _ in range(100):
        if b - a <= tolerance:
            break
        t = (a * gb - b * ga) / (gb - ga)
        if not a < t < b:
            t = (a + b) / 2
        gt = curve(t) - level
        if gt == 0:
            return t
        if (gt >= 0) == (gb >= 0):
            b, gb = t, gt
            if side == 1:
                ga /= 2
            side = 1
        else:
            a, ga = t, gt
            if side == -1:
                gb /= 2
            side = -1
    return (a * gb - b * ga) / (gb - ga) if gb != ga else (a + b) / 2


def extremum(curve, a, b, level, s, tolerance=1.0):
    """The instant in [a, b] where s * (curve - level) is least (golden section)."""
    g = 0.6180339887498949
    c, d = b - g * (b - a), a + g * (b - a)
    fc, fd = s * (curve(c) - level), s * (curve(d) - level)
    while b - a > tolerance:
        if fc < fd:
            b, d, fd = d, c, fc
            c = b - g * (b - a)
            fc = s * (curve(c) - level)
        else:
            a, c, fc = c, d, fd
            d = a + g * (b - a)
            fd = s * (curve(d) - level)
    return (c, fc) if fc < fd else (d, fd)


class Track:
    """A body's curve sampled over a run of windows, and its crossings of levels."""

    STEP = 1800  # seconds: 48 samples a day

    def __init__(self, curve, first, last):
        self.curve = curve
        self.first = first - self.STEP
        count = (last - first) // self.STEP + 3
        self.times = [self.first + k * self.STEP for k in range(count)]
        self.values = [curve(t) for t in self.times]

    def index(self, secs):
        return (secs - self.first) // self.STEP

    def crossings(self, level):
        """Every crossing of level, in time order, and the refined extrema near it
        (instant, value less level) that stay on their side."""
        found, near = [], []
        t, v = self.times, self.values
        for k in range(len(t) - 1):
            g0, g1 = v[k] - level, v[k + 1] - level
            if (g0 >= 0) != (g1 >= 0):
                x = refine(self.curve, t[k], v[k], t[k + 1], v[k + 1], level)
                found.append(Crossing(x, g1 >= 0, self.curve.rate(x)))
        for k in range(1, len(t) - 1):
            g0, g1, g2 = v[k - 1] - level, v[k] - level, v[k + 1] - level
            if not ((g0 >= 0) == (g1 >= 0) == (g2 >= 0)):
                continue
            if not (abs(g1) < abs(g0) and abs(g1) <= abs(g2)):
                continue
            if abs(g1) > 2 * max(abs(g0 - g1), abs(g2 - g1)):
                continue
            s = 1 if g1 >= 0 else -1
            tm, fm = extremum(self.curve, t[k - 1], t[k + 1], level, s)
            if fm >= 0:
                near.append((tm, s * fm))
                continue
            vm = self.curve(tm)
            x1 = refine(self.curve, t[k - 1], v[k - 1], tm, vm, level)
            x2 = refine(self.curve, tm, vm, t[k + 1], v[k + 1], level)
            found.append(Crossing(x1, s < 0, self.curve.rate(x1)))
            found.append(Crossing(x2, s > 0, self.curve.rate(x2)))
        found.sort(key=lambda c: c.t)
        return found, near


def run_driver(driver, site_argument, nights, every, targets):
    text = "".join(f"{ra!r} {dec!r} {limit!r}\n" for ra, dec, limit in targets)
    done = subprocess.run([driver, site_argument, str(YEAR), "1", "1", str(nights), str(every)],
                          input=text, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"driver for {site_argument}: status {done.returncode}: "
                           f"{done.stderr.strip()}")
    site, rows = None, []
    for line in done.stdout.splitlines():
        words = line.split()
        if words[0] == "site":
            site = {"longitude": float(words[1]), "latitude": float(words[2]),
                    "elevation": float(words[3]), "utc_offset": float(words[4]),
                    "name": " ".join(words[5:])}
        elif words[0] == "night":
            values = [float(w) for w in words[2:7]]
            pairs = [(float(words[7 + 2 * i]), int(words[8 + 2 * i]))
                     for i in range(len(EVENTS))]
            rows.append({"date": words[1], "start": int(values[0]), "end": int(values[1]),
                         "illumination": values[2], "dark_hours": values[3],
                         "same": int(values[4]), "events": dict(zip(
                             [e[0] for e in EVENTS], pairs)), "targets": []})
        elif words[0] == "target":
            rows[-1]["targets"].append((int(words[1]), float(words[2]), float(words[3]),
                                        float(words[4]), float(words[5]), int(words[6]),
                                        int(words[7]), float(words[8])))
    return site, rows


def tolerance_of(kind, crossing):
    """The larger of the kind's fixed tolerance and d / rate, or 2 d / rate for a grazing
    crossing, seconds."""
    fixed, d = KINDS[kind]
    if crossing is None:
        return fixed
    return max(fixed, (2 if crossing.grazing else 1) * d / max(abs(crossing.rate) / 60, 1e-9))


def near_edge(t, start, end, tolerance):
    return t - start < tolerance or end - t < tolerance


# --- the almanac -------------------------------------------------------------------

class SiteNights:
    """The reference crossings of every level of one site over its windows."""

    def __init__(self, site, rows, levels=None):
        """levels: the (body, level) pairs wanted, or None for every one of EVENTS."""
        first, last = rows[0]["start"], rows[-1]["end"]
        levels = levels or [(body, level) for _, body, level, _, _, _ in EVENTS]
        self.tracks = {body: Track(BodyCurve(site, body), first, last)
                       for body in set(body for body, _ in levels)}
        self.levels, self.times_of = {}, {}
        for body, level in levels:
            if (body, level) not in self.levels:
                found, near = self.tracks[body].crossings(level)
                self.levels[(body, level)] = found, sorted(near)
                self.times_of[(body, level)] = [c.t for c in found]

    def window(self, body, level, start, end):
        """The crossings in [start, end), whether the body is above the level at start,
        and its closest approach to the level in the window (degrees)."""
        found, near = self.levels[(body, level)]
        track = self.tracks[body]
        times = self.times_of[(body, level)]
        inside = found[bisect.bisect_left(times, start):bisect.bisect_left(times, end)]
        k0, k1 = track.index(start), track.index(end)
        above = track.values[k0] - level >= 0
        closest = min(abs(v - level) for v in track.values[k0:k1 + 1])
        near = near[bisect.bisect_left(near, (start,)):bisect.bisect_left(near, (end,))]
        closest = min([closest] + [g for _, g in near])
        return inside, above, closest


def reference_state(inside, rising, above):
    if any(c.rising == rising for c in inside):
        return FOUND
    if inside:
        return OUTSIDE
    return ALWAYS_ABOVE if above else ALWAYS_BELOW


def compare_event(results, site, row, event, nights):
    key, body, level, rising, which, kind = event
    start, end = row["start"], row["end"]
    got, state = row["events"][key]
    where = f"{row['date']} {key}"
    inside, above, closest = nights.window(body, level, start, end)
    fixed, d = KINDS[kind]
    ref_state = reference_state(inside, rising, above)
    if (state == FOUND) != math.isfinite(got):
        results.fail(f"{site} {where}: value {got} with state {state}")
        return None
    same_way = [c for c in inside if c.rising == rising]
    excusable = [c for c in same_way
                 if c.grazing or near_edge(c.t, start, end, tolerance_of(kind, c))]
    curve = nights.tracks[body].curve
    if state == FOUND:
        match = min(same_way, key=lambda c: abs(c.t - got)) if same_way else None
        if match is not None and abs(got - match.t) <= tolerance_of(kind, match):
            at = same_way.index(match)
            skipped = same_way[:at] if which == "first" else same_way[at + 1:]
            for c in skipped:
                if c not in excusable:
                    results.fail(f"{site} {where}: {fmt_time(got)} matches PyEphem's {match}, "
                                 f"but PyEphem has {c} {which} in the window")
                    return None
                results.list_event(site, kind, f"{where}: PyEphem's {c} has no counterpart "
                                   f"(the library's {which} is {fmt_time(got)})",
                                   results.one_sided if c.grazing else results.edge)
            results.add_error(site, kind, got - match.t, match.grazing, match.rate)
            if match.grazing and abs(got - match.t) > fixed:
                results.slow.append(f"{site}: {where}: grazing, {got - match.t:+.1f} s from "
                                      f"PyEphem's {match}")
            return got - match.t
        # No PyEphem crossing near the library's: a graze PyEphem's curve misses, or an
        # event at the edge of the window that PyEphem puts on the other side.
        offset = curve(got) - level
        rate = curve.rate(got)
        if abs(offset) <= 2 * d and abs(rate) < SLOW_RATE:
            results.list_event(site, kind, f"{where}: the library's {fmt_time(got)} at "
                               f"{rate:+.3f} deg/min has no PyEphem crossing (PyEphem "
                               f"{offset:+.4f} deg from the level there)", results.one_sided)
            return None
        if near_edge(got, start, end, fixed):
            results.list_event(site, kind, f"{where}: the library's {fmt_time(got)} at the "
                               f"window's edge has no PyEphem crossing", results.edge)
            return None
        results.fail(f"{site} {where}: {fmt_time(got)}, PyEphem "
                     f"{same_way[0] if same_way else 'has none'} (state {ref_state})")
        return None
    # The library has no event.
    if same_way:
        if len(excusable) == len(same_way):
            for c in same_way:
                results.list_event(site, kind, f"{where}: none ({STATE_NAMES[state]}), PyEphem "
                                   f"{c}", results.one_sided if c.grazing else results.edge)
            return None
        results.fail(f"{site} {where}: none ({STATE_NAMES[state]}), PyEphem {same_way[0]}")
        return None
    if state != ref_state:
        if all(c.grazing for c in inside) and closest <= 2 * d:
            results.list_event(site, kind, f"{where}: {STATE_NAMES[state]}, PyEphem "
                               f"{STATE_NAMES[ref_state]} ({closest:.4f} deg from the level)",
                               results.one_sided)
        else:
            results.fail(f"{site} {where}: state {STATE_NAMES[state]}, PyEphem "
                         f"{STATE_NAMES[ref_state]}")
    return None


def spans_below(nights, body, level, start, end):
    """The parts of [start, end) with the body below the level, and the crossings in it."""
    inside, above, _ = nights.window(body, level, start, end)
    spans, opened = [], None if above else start
    for c in inside:
        if not c.rising and opened is None:
            opened = c.t
        elif c.rising and opened is not None:
            spans.append((opened, c.t))
            opened = None
    if opened is not None:
        spans.append((opened, end))
    return spans, inside


def reference_dark_hours(nights, start, end):
    """Hours of [start, end) with the Sun below -18 and the Moon below its rising level,
    whether a grazing event bears on them, and the most the crossings' tolerances allow
    them to differ by."""
    sun, sun_crossings = spans_below(nights, "sun", -18.0, start, end)
    moon, moon_crossings = spans_below(nights, "moon", 0.0, start, end)
    hours = overlap_hours(sun, moon)
    grazing = any(c.grazing for c in sun_crossings + moon_crossings)
    bound = sum(tolerance_of("sun", c) for c in sun_crossings) + \
        sum(tolerance_of("moon", c) for c in moon_crossings)
    return hours, grazing, bound / 3600


def suite_sun_moon(results, driver, names, nights_count):
    illumination = []
    dark = []
    sunrises = []
    seen_states = {"sun": set(), "moon": set()}
    latitudes = {}
    for name, argument in SITES:
        if name not in names:
            continue
        site, rows = run_driver(driver, argument, nights_count, 0, [])
        latitudes[name] = site["latitude"]
        nights = SiteNights(site, rows)
        lib_sunrises = ref_sunrises = grazing_nights = 0
        moon_runs = {ALWAYS_ABOVE: 0, ALWAYS_BELOW: 0}
        run = {ALWAYS_ABOVE: 0, ALWAYS_BELOW: 0}
        for row in rows:
            start, end = row["start"], row["end"]
            year, month, day = (int(x) for x in row["date"].split("-"))
            want_start = calendar.timegm((year, month, day, 12, 0, 0)) - \
                round(site["utc_offset"] * 3600)
            if start != want_start or end != start + DAY:
                results.fail(f"{name} {row['date']}: window {start} to {end}, expected "
                             f"{want_start} to {want_start + DAY}")
            if not row["same"]:
                results.fail(f"{name} {row['date']}: nightAtSite in the window differs "
                             f"from nightOfDateAtSite")
            listed = set()
            for event in EVENTS:
                before = len(results.listed)
                compare_event(results, name, row, event, nights)
                if len(results.listed) > before:
                    listed.add(event[0])
                seen_states[event[1]].add(row["events"][event[0]][1])
            # the year's sunrises, outside the nights where one is missing on one side
            inside, _, _ = nights.window("sun", -0.8333, start, end)
            if "sunrise" in listed:
                grazing_nights += 1
            else:
                lib_sunrises += row["events"]["sunrise"][1] == FOUND
                ref_sunrises += any(c.rising for c in inside)
            # the Moon's runs of nights without a rise or a set
            rise_state = row["events"]["moonrise"][1]
            for s in run:
                if rise_state == s and row["events"]["moonset"][1] == s:
                    run[s] += 1
                    moon_runs[s] = max(moon_runs[s], run[s])
                else:
                    run[s] = 0
            # dark hours and illumination
            hours, grazing, bound = reference_dark_hours(nights, start, end)
            if not (0 <= row["dark_hours"] <= 24):
                results.fail(f"{name} {row['date']}: dark hours {row['dark_hours']}")
            # each crossing moves the dark hours by no more than its own tolerance; a
            # grazing pair missing on one side, by the time between the two
            difference = abs(row["dark_hours"] - hours)
            if difference <= bound + 1e-6:
                dark.append((difference, f"{name} {row['date']}"))
            elif grazing:
                results.listed.append(f"{name}: {row['date']} dark hours {row['dark_hours']:.4f}, "
                                      f"PyEphem {hours:.4f} (a grazing event bears on them)")
            else:
                results.fail(f"{name} {row['date']}: dark hours {row['dark_hours']:.4f}, "
                             f"PyEphem {hours:.4f} (tolerance {bound:.4f})")
            moon = ephem.Moon(ephem_date(start + DAY / 2))
            illumination.append(abs(row["illumination"] - moon.moon_phase))
            if not abs(row["illumination"] - moon.moon_phase) <= 0.01:
                results.fail(f"{name} {row['date']}: illumination {row['illumination']}, "
                             f"PyEphem {moon.moon_phase:.6f}")
        sunrises.append((name, lib_sunrises, ref_sunrises, grazing_nights))
        if lib_sunrises != ref_sunrises:
            results.fail(f"{name}: {lib_sunrises} nights with a sunrise, PyEphem "
                         f"{ref_sunrises} (outside {grazing_nights} nights where a sunrise grazes)")
        by_date = {row["date"]: row for row in rows}
        for site_name, date, states in EXPECTED_STATES:
            if site_name != name or date not in by_date:
                continue
            for key, want in states.items():
                got = by_date[date]["events"][key][1]
                if got != want:
                    results.fail(f"{name} {date} {key}: {STATE_NAMES[got]}, by geometry "
                                 f"{STATE_NAMES[want]}")
        if name in MOON_RUN_SITES and nights_count >= 365:
            for s, longest in moon_runs.items():
                if longest < MOON_RUN_NIGHTS:
                    results.fail(f"{name}: the Moon {STATE_NAMES[s]} at most {longest} "
                                 f"nights running, expected {MOON_RUN_NIGHTS} or more")
            results.extra.append(f"{name}: the Moon up all night at most "
                                 f"{moon_runs[ALWAYS_ABOVE]} nights running, down "
                                 f"{moon_runs[ALWAYS_BELOW]}")
    # a year at a site within 12 degrees of a pole takes every state of the Sun's and
    # the Moon's events
    polar = [n for n, latitude in latitudes.items() if abs(latitude) >= 78]
    if polar and nights_count >= 365:
        for body, states in seen_states.items():
            if states != {FOUND, ALWAYS_ABOVE, ALWAYS_BELOW, OUTSIDE}:
                results.fail(f"at {', '.join(polar)} the {body}'s events took only the states "
                             f"{sorted(STATE_NAMES[s] for s in states)}")
    results.extra.append("nights with a sunrise (library/PyEphem), outside those where one "
                         "is missing on one side: " + ", ".join(f"{n} {a}/{b} ({g} left out)"
                                                for n, a, b, g in sunrises))
    if dark:
        worst = max(dark)
        results.extra.append(f"dark hours vs PyEphem: {len(dark)} nights, max "
                             f"{worst[0] * 3600:.1f} s ({worst[1]}), median "
                             f"{statistics.median(d for d, _ in dark) * 3600:.1f} s")
    if illumination:
        results.extra.append(f"moon illumination vs PyEphem moon_phase: {len(illumination)} "
                             f"nights, max {max(illumination):.5f}, median "
                             f"{statistics.median(illumination):.5f}")


# --- the targets -------------------------------------------------------------------

def fixed_body(ra_hours, dec_degrees):
    body = ephem.FixedBody()
    body._ra = math.radians(15 * ra_hours)
    body._dec = math.radians(dec_degrees)
    body._epoch = ephem.J2000
    return body


SIDEREAL_DAY = 86164.0905  # seconds


def compare_hours(results, site, where, got, want, dark_crossings, target_crossings):
    """A target's hours above its limit in the dark against PyEphem's: within the
    tolerances of the crossings that bound them (twice each of the target's, once for
    each pass in the window), or listed where a grazing one bears on them."""
    if not (math.isfinite(got) and 0 <= got <= 24):
        results.fail(f"{site} {where}: hours {got}")
        return
    bound = sum(tolerance_of("sun", c) for c in dark_crossings) + \
        2 * sum(tolerance_of("target", c) for c in target_crossings)
    difference = abs(got - want)
    results.hours.append((difference * 3600, f"{site} {where}"))
    if difference * 3600 <= bound + 1e-3:
        return
    if any(c.grazing for c in dark_crossings):
        results.listed.append(f"{site}: {where}: hours {got:.4f}, PyEphem {want:.4f} (a "
                              f"grazing twilight bears on them)")
        return
    results.fail(f"{site} {where}: hours {got:.4f}, PyEphem {want:.4f} (tolerance "
                 f"{bound:.0f} s)")


def suite_targets(results, driver, names, nights_count, every):
    altitude = []
    for name, argument in SITES:
        if name not in names:
            continue
        site, rows = run_driver(driver, argument, nights_count, every, TARGETS)
        nights = SiteNights(site, rows, levels=[("sun", -18.0)])
        observer = ephem.Observer()
        observer.lon = math.radians(site["longitude"])
        observer.lat = math.radians(site["latitude"])
        observer.elevation = site["elevation"]
        observer.pressure = 0
        for row in rows:
            start, end = row["start"], row["end"]
            middle = start + DAY / 2
            if row["targets"]:
                dark, dark_crossings = spans_below(nights, "sun", -18.0, start, end)
            for index, rise, transit, set_, max_alt, circumpolar, never_up, hours in \
                    row["targets"]:
                ra, dec, limit = TARGETS[index]
                where = f"{row['date']} target {ra:g}h {dec:+g} limit {limit:g}"
                body = fixed_body(ra, dec)
                observer.horizon = math.radians(limit)
                for key, value in (("transit", transit), ("max_altitude", max_alt)):
                    if not math.isfinite(value):
                        results.fail(f"{name} {where}: {key} {value}")
                # the transit nearest the window's middle; of two about as near (each
                # may lie up to its tolerance from the library's, which may move it
                # across the window's edge), the one nearer the library's
                observer.date = ephem_date(start)
                body.compute(observer)
                dec_of_date = float(body.dec)
                transit_tolerance = max(KINDS["transit"][0], 30 / (15 * math.cos(dec_of_date)))
                candidates = [unix_secs(observer.previous_transit(body))]
                observer.date = ephem_date(start)
                while candidates[-1] < end + transit_tolerance:
                    candidates.append(unix_secs(observer.next_transit(body)))
                    observer.date = ephem_date(candidates[-1] + 60)
                candidates = sorted(candidates, key=lambda t: abs(t - middle))
                ref_transit = candidates[0]
                if abs(abs(candidates[1] - middle) - abs(ref_transit - middle)) < \
                        2 * transit_tolerance:
                    ref_transit = min(candidates[:2], key=lambda t: abs(t - transit))
                if abs(transit - ref_transit) > transit_tolerance:
                    results.fail(f"{name} {where}: transit {fmt_time(transit)}, PyEphem "
                                 f"{fmt_time(ref_transit)} (tolerance {transit_tolerance:.0f} s)")
                else:
                    results.add_error(name, "pole transit" if abs(dec) > NEAR_POLE
                                      else "transit", transit - ref_transit, False)
                observer.date = ephem_date(ref_transit)
                body.compute(observer)
                ref_max = math.degrees(body.alt)
                altitude.append(abs(max_alt - ref_max))
                if not abs(max_alt - ref_max) <= 0.012:
                    results.fail(f"{name} {where}: max altitude {max_alt:.5f}, PyEphem "
                                 f"{ref_max:.5f}")
                # circumpolar, never up, or crossing; the lowest point from the place of date
                kind = rise_kind(observer, body, start)
                lat = math.radians(site["latitude"])
                ref_min = math.degrees(math.asin(math.sin(lat) * math.sin(dec_of_date) -
                                                 math.cos(lat) * math.cos(dec_of_date)))
                d = KINDS["target"][1]
                borderline = abs(ref_max - limit) <= 2 * d or abs(ref_min - limit) <= 2 * d
                if (circumpolar, never_up) != kind:
                    if borderline:
                        results.list_event(name, "target", f"{where}: circumpolar/never up "
                                           f"{circumpolar} {never_up}, PyEphem {kind} (highest "
                                           f"{ref_max:.4f}, lowest {ref_min:.4f})",
                                           results.one_sided)
                    else:
                        results.fail(f"{name} {where}: circumpolar/never up {circumpolar} "
                                     f"{never_up}, PyEphem {kind}")
                    continue
                if kind != (0, 0):
                    if math.isfinite(rise) or math.isfinite(set_):
                        results.fail(f"{name} {where}: rise {rise} set {set_} for a target "
                                     f"that does not cross")
                    up = [(start, end)] if kind == (1, 0) else []
                    compare_hours(results, name, where, hours, overlap_hours(dark, up),
                                  dark_crossings, [])
                    continue
                observer.date = ephem_date(ref_transit)
                want = {"rise": unix_secs(observer.previous_rising(body)),
                        "set": unix_secs(observer.next_setting(body))}
                # above the limit in the window: this pass and those a sidereal day
                # before and after (the place of date moves by far less than a second's
                # worth of hour angle in a day)
                up = [(want["rise"] + k * SIDEREAL_DAY, want["set"] + k * SIDEREAL_DAY)
                      for k in (-1, 0, 1)]
                edges = [Crossing(want[key], key == "rise",
                                  altitude_rate(observer, body, want[key]))
                         for key in ("rise", "set")]
                compare_hours(results, name, where, hours, overlap_hours(dark, up),
                              dark_crossings, edges)
                for (key, got), crossing in zip((("rise", rise), ("set", set_)), edges):
                    ref, rate = crossing.t, crossing.rate
                    tolerance = tolerance_of("target", crossing)
                    inside = start <= ref < end
                    if not math.isfinite(got):
                        if inside and not near_edge(ref, start, end, tolerance):
                            if crossing.grazing:
                                results.list_event(name, "target", f"{where} {key}: none, "
                                                   f"PyEphem {crossing}", results.one_sided)
                            else:
                                results.fail(f"{name} {where} {key}: none, PyEphem {crossing}")
                        elif inside:
                            results.list_event(name, "target", f"{where} {key}: none, PyEphem "
                                               f"{crossing} at the window's edge", results.edge)
                        continue
                    if not inside and not near_edge(ref, start, end, tolerance):
                        results.fail(f"{name} {where} {key}: {fmt_time(got)}, PyEphem's "
                                     f"{crossing} is outside the window")
                        continue
                    if abs(got - ref) > tolerance:
                        results.fail(f"{name} {where} {key}: {fmt_time(got)}, PyEphem "
                                     f"{crossing} (tolerance {tolerance:.0f} s)")
                        continue
                    results.add_error(name, "target", got - ref, crossing.grazing, rate)
    if altitude:
        results.extra.append(f"target max_altitude vs PyEphem: {len(altitude)} compared, max "
                             f"{max(altitude):.5f} deg, median {statistics.median(altitude):.5f}")
    if results.hours:
        worst = max(results.hours)
        results.extra.append(f"target hours in the dark vs PyEphem: {len(results.hours)} "
                             f"compared, max {worst[0]:.1f} s ({worst[1]}), median "
                             f"{statistics.median(h for h, _ in results.hours):.1f} s")


# --- the report --------------------------------------------------------------------

def report(results, names, kinds, list_all):
    """The table: per site and kind, the events at least 0.1 degree a minute steep (count,
    largest and median error, seconds), those in the grazing band (the same), the
    largest error of either as an altitude (error times rate, degrees), and the events
    listed as missing on one side or at a window's edge."""
    def figures(values, digits):
        if not values:
            return f"{0:>6} {'-':>8} {'-':>7}"
        return (f"{len(values):>6} {max(values):>8.{digits}f} "
                f"{statistics.median(values):>7.{digits}f}")
    print(f"{'':<16} {'':<12} {'steep (>= 0.1 deg/min)':>23} | {'grazing':>23} |")
    print(f"{'site':<16} {'kind':<12} {'n':>6} {'max s':>8} {'median':>7} | {'n':>6} "
          f"{'max s':>8} {'median':>7} | {'max deg':>8} {'1-sided':>7} {'edge':>5}")
    for name, _ in SITES:
        if name not in names:
            continue
        for kind in kinds:
            degrees = results.altitudes.get((name, kind), [])
            print(f"{name:<16} {kind:<12} "
                  f"{figures(results.errors.get((name, kind, False), []), 1)} | "
                  f"{figures(results.errors.get((name, kind, True), []), 1)} | "
                  f"{(f'{max(degrees):.4f}' if degrees else '-'):>8} "
                  f"{results.one_sided.get((name, kind), 0):>7} "
                  f"{results.edge.get((name, kind), 0):>5}")
    for line in results.extra:
        print(line)
    print(f"listed (grazing events missing on one side, events at a window's edge): "
          f"{len(results.listed)}")
    for line in results.listed:
        print("  " + line)
    print(f"grazing events off by more than the fixed tolerance, within their own: "
          f"{len(results.slow)}{'' if list_all else ' (--list prints them)'}")
    if list_all:
        for line in results.slow:
            print("  " + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("suite", choices=["sun_moon", "targets"])
    parser.add_argument("--sites", default="all",
                        help="site names of the table above, comma-separated, or all, "
                        "north (the equator and the northern sites) or south")
    parser.add_argument("--nights", type=int, default=365,
                        help="nights from 1 January (365: the year)")
    parser.add_argument("--every", type=int, default=7,
                        help="targets: every N-th night (1: every night)")
    parser.add_argument("--year", type=int, default=YEAR,
                        help="the year whose nights are taken (the named nights are 2026's)")
    parser.add_argument("--list", action="store_true", help="print every listed event")
    args = parser.parse_args()
    globals()["YEAR"] = args.year
    groups = {"all": [n for n, _ in SITES], "north": NORTH,
              "south": [n for n, _ in SITES if n not in NORTH]}
    names = groups.get(args.sites) or args.sites.split(",")
    unknown = set(names) - set(n for n, _ in SITES)
    if unknown:
        parser.error(f"no such site: {', '.join(sorted(unknown))}")
    results = Results()
    began = time.time()
    if args.suite == "sun_moon":
        suite_sun_moon(results, args.driver, names, args.nights)
        kinds = ["sun", "twilight", "moon"]
    else:
        suite_targets(results, args.driver, names, args.nights, args.every)
        kinds = ["target", "transit", "pole transit"]
    report(results, names, kinds, args.list)
    print(f"{time.time() - began:.1f} s")
    for failure in results.failures:
        print("FAIL", failure)
    return 1 if results.failures else 0


if __name__ == "__main__":
    sys.exit(main())
