#!/usr/bin/env python3
"""Civil time from Python's zoneinfo (standard library), the reference for the local
times the chart shows (src/chart/chartDrawing.cpp).

usage: local_time_reference.py ZONE FROM TO SECONDS...
       local_time_reference.py --at ZONE SECONDS [ZONE SECONDS...]

ZONE is a zone of the system's database (/usr/share/zoneinfo), or "fixed:N" for a
civil time N seconds east of UTC all the time. Prints
    hours H1 H2 ...
the instants from FROM to TO (seconds since 1970 UTC, both included) at which the
local clock reads a whole hour, then one line per change of the local time between
FROM and TO,
    change SECONDS OFFSET ABBREVIATION
(its first second, the new offset, seconds east of UTC, and abbreviation), then for
each of the SECONDS
    at SECONDS HH:MM OFFSET ABBREVIATION
the local time at that instant (HH:MM truncated to its minute). With --at, only the
last kind of line, for each zone and instant given, with the zone after "at".
"""
import datetime
import sys
import zoneinfo


def zone_of(name):
    if name.startswith("fixed:"):
        return datetime.timezone(datetime.timedelta(seconds=int(name[6:])))
    return zoneinfo.ZoneInfo(name)


def local(zone, secs):
    return datetime.datetime.fromtimestamp(secs, zone)


def state(zone, secs):
    t = local(zone, secs)
    return int(t.utcoffset().total_seconds()), t.tzname()


def main(argv):
    if argv[1] == "--at":
        for name, secs in zip(argv[2::2], argv[3::2]):
            zone = zone_of(name)
            offset, abbreviation = state(zone, int(secs))
            print("at %s %s %s %d %s" % (name, secs, local(zone, int(secs)).strftime("%H:%M"),
                                         offset, abbreviation))
        return 0
    zone = zone_of(argv[1])
    first, last = int(argv[2]), int(argv[3])
    # Offsets are whole minutes, so whole local hours fall on whole UT minutes.
    start = first - first % 60
    hours = [t for t in range(start, last + 1, 60)
             if t >= first and local(zone, t).minute == 0 and local(zone, t).second == 0]
    print("hours " + " ".join(str(t) for t in hours))
    # Changes: probed every minute, then halved to the second.
    previous, t = state(zone, first), first
    while t < last:
        step = min(60, last - t)
        now = state(zone, t + step)
        if now != previous:
            lo, hi = t, t + step
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if state(zone, mid) == previous:
                    lo = mid
                else:
                    hi = mid
            print("change %d %d %s" % (hi, now[0], now[1]))
            previous = now
        t += step
    for secs in argv[4:]:
        t = local(zone, int(secs))
        offset, name = state(zone, int(secs))
        print("at %s %s %d %s" % (secs, t.strftime("%H:%M"), offset, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
