"""What the reference comparisons share: PyEphem's dates of the library's instants and
back, the hours two lists of intervals share, a body's altitude rate, and whether a body
rises, never sets or never rises at a site.

Imported by planning_reference.py (and through it accuracy_reference.py) and
site_reference.py, which run from this directory.
"""
import math

import ephem

UNIX_EPOCH_DJD = 25567.5  # ephem.Date('1970/1/1'): days from 1899-12-31 12:00 UT
DAY = 86400


def ephem_date(secs):
    """The PyEphem date of an instant, seconds since 1970 UTC."""
    return ephem.Date(UNIX_EPOCH_DJD + secs / DAY)


def unix_secs(date):
    """The instant of a PyEphem date, seconds since 1970 UTC."""
    return (float(date) - UNIX_EPOCH_DJD) * DAY


def overlap_hours(one, two):
    """The hours two lists of (start, end) intervals, seconds, have in common."""
    return sum(max(0.0, min(a[1], b[1]) - max(a[0], b[0])) for a in one for b in two) / 3600


def altitude_rate(observer, body, secs):
    """PyEphem's altitude rate of body at the instant secs, degrees a minute (a central
    difference over a minute). Sets observer.date."""
    alts = []
    for dt in (-30, 30):
        observer.date = ephem_date(secs + dt)
        body.compute(observer)
        alts.append(math.degrees(body.alt))
    return alts[1] - alts[0]


def rise_kind(observer, body, secs):
    """Whether body rises after the instant secs as PyEphem finds it: (circumpolar,
    never_up), (0, 0) where it rises, (1, 0) always up, (0, 1) never up. Sets
    observer.date."""
    try:
        observer.date = ephem_date(secs)
        observer.next_rising(body)
        return (0, 0)
    except ephem.AlwaysUpError:
        return (1, 0)
    except ephem.NeverUpError:
        return (0, 1)
