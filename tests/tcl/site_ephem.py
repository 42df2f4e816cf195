#!/usr/bin/env python3
"""A night's almanac and targets' rise, transit and set at a site, from PyEphem, for
checking tolvar::night and tolvar::events at sites other than the fixed one against an
ephemeris nobody here wrote.

usage: site_ephem.py LONGITUDE LATITUDE ELEVATION START[,START...] [RA DEC ...]

LONGITUDE (degrees east), LATITUDE (degrees north) and ELEVATION (metres) place the
observer; each START (seconds since 1970 UTC) opens a night's window of 24 hours, as
tolvar::night gives it; RA (hours) and DEC (degrees) are targets' mean places of date.
Prints, one line per night, the night's events in the order sunset sunrise civil_dusk
civil_dawn nautical_dusk nautical_dawn astronomical_dusk astronomical_dawn moonrise
moonset, then for each target its rise, transit and set: seconds since 1970 UTC, "-" for
an event that is not in the window.

The events are defined as the library defines them, with no refraction (pressure 0):
the Sun's centre at -0.8333 degree (PyEphem's horizon "-0:50" with use_center) and at -6,
-12 and -18 degrees, the dusk events the first downward crossings in the window and the
dawn events the last upward ones; the Moon's upper limb at -0:34 (its centre at -(0.5667
degree + its semi-diameter)), the first rising and the first setting in the window; a
target's centre at altitude 0, its upper transit nearest the window's middle and the
rising before it and the setting after it. A target's place is given as a place of its
own epoch, the night's date, so that PyEphem adds only nutation and aberration (some
tens of arcseconds).
"""
import math
import sys

import ephem

UNIX_EPOCH = 25567.5  # 1970-01-01 00:00 UTC as a PyEphem date (days from 1899-12-31 12:00)
DAY = 86400


def ephem_date(secs):
    return ephem.Date(UNIX_EPOCH + secs / DAY)


def unix(date):
    return (float(date) - UNIX_EPOCH) * DAY


def observer(longitude, latitude, elevation, horizon="0"):
    o = ephem.Observer()
    o.lon = math.radians(longitude)
    o.lat = math.radians(latitude)
    o.elevation = elevation
    o.pressure = 0
    o.horizon = horizon
    return o


def within(secs, start):
    return "%.0f" % secs if start <= secs < start + DAY else "-"


def sun_events(site, start):
    """Dusk (first downward crossing) and dawn (last upward one) at each level."""
    words = []
    for horizon in ("-0:50", "-6", "-12", "-18"):
        o = observer(*site, horizon=horizon)
        pair = []
        for direction in ("setting", "rising"):
            try:
                if direction == "setting":
                    o.date = ephem_date(start)
                    t = unix(o.next_setting(ephem.Sun(), use_center=True))
                else:
                    o.date = ephem_date(start + DAY)
                    t = unix(o.previous_rising(ephem.Sun(), use_center=True))
                pair.append(within(t, start))
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                pair.append("-")
        words += pair
    # The library lists sunset sunrise civil_dusk civil_dawn ...: already that order.
    return words


def moon_events(site, start):
    o = observer(*site, horizon="-0:34")
    words = []
    for name in ("next_rising", "next_setting"):
        o.date = ephem_date(start)
        try:
            words.append(within(unix(getattr(o, name)(ephem.Moon())), start))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            words.append("-")
    return words


def target_events(site, start, ra_hours, dec_degrees):
    body = ephem.FixedBody()
    body._ra = math.radians(ra_hours * 15)
    body._dec = math.radians(dec_degrees)
    body._epoch = ephem_date(start + DAY / 2)
    o = observer(*site)
    middle = start + DAY / 2
    o.date = ephem_date(middle)
    transits = [unix(o.previous_transit(body)), unix(o.next_transit(body))]
    transit = min(transits, key=lambda t: abs(t - middle))
    words = []
    for name in ("previous_rising", "next_setting"):
        o.date = ephem_date(transit)
        try:
            words.append(within(unix(getattr(o, name)(body)), start))
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            words.append("-")
    return [words[0], within(transit, start), words[1]]


def main():
    site = (float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]))
    targets = [(float(sys.argv[i]), float(sys.argv[i + 1])) for i in range(5, len(sys.argv), 2)]
    for start in sys.argv[4].split(","):
        start = int(start)
        words = sun_events(site, start) + moon_events(site, start)
        for ra, dec in targets:
            words += target_events(site, start, ra, dec)
        print(" ".join(words))


if __name__ == "__main__":
    main()
