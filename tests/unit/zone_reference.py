#!/usr/bin/env python3
"""Local time from Python's zoneinfo (standard library), the reference for the
library's own reader of the tz database (src/plan/tzZone.h).

usage: zone_reference.py

Prints one line per instant:
    zone NAME SECONDS OFFSET ISDST ABBREVIATION
for zones of the system's database (/usr/share/zoneinfo), and
    rule RULE SECONDS OFFSET ISDST ABBREVIATION
for POSIX TZ rules, which zoneinfo reads from the footer of a TZif file made here
with a single transition long before the instants (rules of zero-based days: the C
library, from TZ in this process). SECONDS is seconds since 1970
UTC, OFFSET seconds east of UTC, ISDST 1 in daylight time (zoneinfo's dst() not
zero) else 0. The instants: a sample every few days from 1890 to 2100 at varying
times of day, the second before, of and after every change of offset, daylight
flag or abbreviation found between samples, and a few instants far in the future.
"""
import datetime
import io
import os
import random
import struct
import sys
import time
import zoneinfo

ZONES = [
    "Europe/Berlin",
    "America/Santiago",     # changes at local midnight (24:00), skipping it
    "Australia/Lord_Howe",  # daylight time of 30 minutes
    "Asia/Kolkata",         # +5:30, no daylight time since 1945
    "Pacific/Chatham",      # +12:45 and +13:45
    "America/Phoenix",      # UTC-7 all year since 1968
    "UTC",
    "Europe/Dublin",        # daylight flag on winter time (a negative saving)
    "America/Nuuk",         # a rule time of -1:00; standard offset changed in 2023
    "Asia/Jerusalem",       # a rule time of 26:00
    "Africa/Casablanca",    # listed transitions until 2087, then a fixed offset
    "America/St_Johns",     # -3:30
]

RULES = [
    "CET-1CEST,M3.5.0,M10.5.0/3",
    "NZST-12NZDT,M9.5.0,M4.1.0/3",
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
    "<-04>4<-03>,M9.1.6/24,M4.1.6/24",
    "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",
    "IST-1GMT0,M10.5.0,M3.5.0/1",
    "EST5EDT,0/0,J365/25",            # daylight time all year
    "AAA3BBB,J60/2,J300/2",           # Julian days, 29 February never counted
    "EEE-5FFF-5:30:15,M2.5.6/167,M11.1.0/-167",
    "<+0545>-5:45",
    "<+14>-14",
    "<-12>12",
]

# Rules of zero-based days (n), 29 February counted: zoneinfo reads them a day early
# (its n is 1 for 1 January, as Jn's), so the C library's reading of the same text
# (under TZ, in this process alone) is the reference for these.
C_LIBRARY_RULES = [
    "CCC-2DDD,59/0,300/0",
    "GGG3HHH,0/3,59/1",
]

START = datetime.datetime(1890, 1, 1, tzinfo=datetime.timezone.utc).timestamp()
END = datetime.datetime(2100, 1, 1, tzinfo=datetime.timezone.utc).timestamp()
FAR = [datetime.datetime(y, m, d, h, tzinfo=datetime.timezone.utc).timestamp()
       for y in (2250, 2500, 3000, 9998) for m, d, h in ((1, 15, 3), (7, 15, 15))]


def local(zone, secs):
    """(offset, isdst, abbreviation) of a zone at an instant."""
    t = datetime.datetime.fromtimestamp(secs, zone)
    return (int(t.utcoffset().total_seconds()), int(t.dst() != datetime.timedelta(0)),
            t.tzname())


def use_c_library_rule(rule):
    """Make a rule the C library's local time in this process."""
    os.environ["TZ"] = rule
    time.tzset()


def c_library_local(secs):
    """(offset, isdst, abbreviation) of the C library's TZ rule at an instant."""
    t = time.localtime(secs)
    return (t.tm_gmtoff, int(t.tm_isdst > 0), t.tm_zone)


def rule_zone(rule):
    """A zoneinfo zone whose local time is the rule's, from a TZif file made here."""
    def header(version, timecnt, typecnt, charcnt):
        return b"TZif" + version + bytes(15) + struct.pack(">6l", 0, 0, 0, timecnt, typecnt, charcnt)
    names = b"LMT\0"
    v1 = header(b"2", 0, 1, len(names)) + struct.pack(">lBB", 0, 0, 0) + names
    v2 = (header(b"2", 1, 1, len(names)) + struct.pack(">q", -2**59) + b"\0"
          + struct.pack(">lBB", 0, 0, 0) + names)
    data = v1 + v2 + b"\n" + rule.encode() + b"\n"
    return zoneinfo.ZoneInfo.from_file(io.BytesIO(data), key=rule)


def instants(zone, rng, start, end, local=local):
    """The instants to show for a zone."""
    out = []
    t = start
    previous = None
    while t < end:
        sample = int(t + rng.randrange(86400))
        now = local(zone, sample)
        out.append(sample)
        if previous is not None and now != previous[1]:
            # Bisect to the first second of the new state.
            lo, hi = previous[0], sample
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if local(zone, mid) == previous[1]:
                    lo = mid
                else:
                    hi = mid
            out.extend((hi - 1, hi, hi + 1))
        previous = (sample, now)
        t += 7 * 86400
    return sorted(set(out))


def main():
    rng = random.Random(1970)
    lines = []
    for name in ZONES:
        zone = zoneinfo.ZoneInfo.no_cache(name)
        for secs in instants(zone, rng, START, END) + [int(s) for s in FAR]:
            lines.append("zone %s %d %d %d %s" % ((name, secs) + local(zone, secs)))
    for rule in RULES:
        zone = rule_zone(rule)
        start = datetime.datetime(1968, 1, 1, tzinfo=datetime.timezone.utc).timestamp()
        for secs in instants(zone, rng, start, END) + [int(s) for s in FAR]:
            lines.append("rule %s %d %d %d %s" % ((rule, secs) + local(zone, secs)))
    # The C library applies a TZ rule from 1970 on.
    start = datetime.datetime(1970, 1, 2, tzinfo=datetime.timezone.utc).timestamp()
    for rule in C_LIBRARY_RULES:
        use_c_library_rule(rule)
        at = lambda zone, secs: c_library_local(secs)
        for secs in instants(None, rng, start, END, at) + [int(s) for s in FAR[:4]]:
            lines.append("rule %s %d %d %d %s" % ((rule, secs) + c_library_local(secs)))
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
