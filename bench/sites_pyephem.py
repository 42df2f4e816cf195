#!/usr/bin/env python3
"""PyEphem's side of sites_bench: the loop the C routines do, timed on a sample.

Reads from standard input
    date YEAR MONTH DAY      the evening's local date at every site
    limit ALTITUDE           the targets' altitude limit, degrees (airmass 2)
    site LON LAT ELEV UTCOFFSET   (degrees east, degrees north, metres, hours), repeated
    target RA DEC            (radians, of date), repeated
and for each site's night (local noon to local noon) finds the Sun's setting and
rising at -0:50 and at -6, -12 and -18 degrees (its centre) and the Moon's rising and
setting, then each target's transit, rise and set at the limit, as an observer's program
would; prints the seconds the nights took and the seconds the targets took, on one line.
"""
import calendar
import math
import sys
import time

import ephem

UNIX_EPOCH_DJD = 25567.5  # ephem.Date('1970/1/1')


def crossing(observer, body, rising, use_center):
    """The next rising or setting, or None where there is none that day."""
    try:
        if rising:
            return observer.next_rising(body, use_center=use_center)
        return observer.next_setting(body, use_center=use_center)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return None


def main():
    sites, targets = [], []
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "date":
            year, month, day = (int(w) for w in words[1:4])
        elif words[0] == "limit":
            limit = float(words[1])
        elif words[0] == "site":
            sites.append([float(w) for w in words[1:5]])
        elif words[0] == "target":
            targets.append((float(words[1]), float(words[2])))
    night_seconds = target_seconds = 0.0
    found = 0
    for longitude, latitude, elevation, utc_offset in sites:
        start = calendar.timegm((year, month, day, 12, 0, 0)) - utc_offset * 3600
        began = time.perf_counter()
        observer = ephem.Observer()
        observer.lon = math.radians(longitude)
        observer.lat = math.radians(latitude)
        observer.elevation = elevation
        observer.pressure = 0
        sun, moon = ephem.Sun(), ephem.Moon()
        for horizon in ("-0:50", "-6", "-12", "-18"):
            observer.horizon = horizon
            for rising in (False, True):
                observer.date = ephem.Date(UNIX_EPOCH_DJD + start / 86400)
                found += crossing(observer, sun, rising, True) is not None
        observer.horizon = "-0:34"
        for rising in (True, False):
            observer.date = ephem.Date(UNIX_EPOCH_DJD + start / 86400)
            found += crossing(observer, moon, rising, False) is not None
        night_seconds += time.perf_counter() - began
        began = time.perf_counter()
        observer.horizon = math.radians(limit)
        epoch = ephem.Date(UNIX_EPOCH_DJD + (start + 43200) / 86400)
        for ra, dec in targets:
            body = ephem.FixedBody()
            body._ra, body._dec, body._epoch = ra, dec, epoch
            observer.date = ephem.Date(UNIX_EPOCH_DJD + start / 86400)
            transit = observer.next_transit(body)
            observer.date = transit
            try:
                observer.previous_rising(body)
                observer.next_setting(body)
                found += 2
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                pass
        target_seconds += time.perf_counter() - began
    print(f"{night_seconds:.6f} {target_seconds:.6f} {found}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
