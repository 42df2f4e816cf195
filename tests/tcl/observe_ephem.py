#!/usr/bin/env python3
"""Hours a target spends above an altitude limit in astronomical darkness, from PyEphem,
for checking the observability windows against an ephemeris nobody here wrote.

usage: observe_ephem.py LIMIT START[,START...] RA DEC [RA DEC ...]

LIMIT is the altitude limit in degrees, each START the instant (seconds since 1970 UTC)
that opens a night's window of 24 hours (one run answers every night of a suite), RA
(hours) and DEC (degrees) a target's mean place of date. Prints, one line per night, the
hours of each target in turn in the window with the Sun's centre below -18 degrees and
the target at or above LIMIT, counted on samples every 30 seconds (so good to about a
minute). PyEphem runs with zero pressure (no refraction) at the
site at sea level; the target is given as a place of its own epoch, the night's date,
so that PyEphem adds only nutation and aberration (some tens of arcseconds).
"""
import math
import sys

import ephem

SITE_LONGITUDE = "-111.5960278"  # east positive, as PyEphem takes it
SITE_LATITUDE = "31.9566389"
STEP = 30  # seconds
UNIX_EPOCH = 25567.5  # 1970-01-01 00:00 UTC as a PyEphem date (days from 1899-12-31 12:00)


def ephem_date(secs):
    return ephem.Date(UNIX_EPOCH + secs / 86400.0)


def night_hours(limit, start, places):
    """The hours of each target above limit (radians) in the darkness of one night."""
    site = ephem.Observer()
    site.lon, site.lat = SITE_LONGITUDE, SITE_LATITUDE
    site.elevation = 0
    site.pressure = 0
    sun = ephem.Sun()
    targets = []
    for i in range(0, len(places), 2):
        body = ephem.FixedBody()
        body._ra = math.radians(float(places[i]) * 15)
        body._dec = math.radians(float(places[i + 1]))
        body._epoch = ephem_date(start + 43200)
        targets.append(body)
    counts = [0] * len(targets)
    dark = math.radians(-18)
    for t in range(start, start + 86400, STEP):
        site.date = ephem_date(t + STEP / 2)
        sun.compute(site)
        if sun.alt >= dark:
            continue
        for k, body in enumerate(targets):
            body.compute(site)
            if body.alt >= limit:
                counts[k] += 1
    return [count * STEP / 3600.0 for count in counts]


def main():
    limit = math.radians(float(sys.argv[1]))
    places = sys.argv[3:]
    for start in sys.argv[2].split(","):
        print(" ".join(repr(hours) for hours in night_hours(limit, int(start), places)))


if __name__ == "__main__":
    main()
