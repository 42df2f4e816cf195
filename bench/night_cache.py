#!/usr/bin/env python3
"""A target's rise, transit and set: tolvar::events on a night the interpreter has kept
and on a new night, beside PyEphem's rise, transit and set for the same target and
night, in one process and one thread (the library loaded into tkinter's Tcl).

usage: night_cache.py LIBRARY [ROUNDS]

Each figure is the fastest of ROUNDS rounds (5 by default), in microseconds a call:
  - tolvar::events on a kept night: the same call again and again (Tcl's time), the
    night made by the first call and kept (nightCache.h);
  - tolvar::events on a new night: each call for another date, so that each makes its
    night (what every call cost before nights were kept);
  - PyEphem: Observer.next_rising, next_transit and next_setting of a FixedBody from the
    night's window start, with the observer's date set anew for each call.
The first two at the fixed site and at Paranal (-site), the target given in J2000
(precessed by each call) and of date. The clock is the real one: this measures, it does
not test.
"""
import math
import sys
import time
import tkinter

import ephem

TARGET = ("5:35:17.3", "-5:23:28")     # the Orion Nebula, J2000
TARGET_DEGREES = (83.82208, -5.39111)
DATE = "2026-12-24"
KEPT_CALLS = 20000
NEW_CALLS = 200
EPHEM_CALLS = 1000


def tcl_best(tcl, script, calls, rounds):
    """The fastest round's microseconds a call of script, by Tcl's time."""
    return min(float(tcl.eval("lindex [time {%s} %d] 0" % (script, calls)))
               for _ in range(rounds))


def new_night_best(tcl, options, rounds):
    """tolvar::events for a new date at each call: the night made every time."""
    best = math.inf
    for r in range(rounds):
        # dates never asked before in this interpreter, NEW_CALLS of them a round
        tcl.eval("set dates {}; for {set k 0} {$k < %d} {incr k} "
                 "{lappend dates [clock format [expr {[clock scan 2030-01-01 -gmt 1] "
                 "+ (%d + $k) * 86400}] -format %%Y-%%m-%%d -gmt 1]}" % (NEW_CALLS, r * NEW_CALLS))
        micro = float(tcl.eval(
            "lindex [time {foreach d $dates {tolvar::events %s %s -date $d %s}}] 0"
            % (TARGET[0], TARGET[1], options)))
        best = min(best, micro / NEW_CALLS)
    return best


def ephem_best(longitude, latitude, elevation, start, rounds):
    observer = ephem.Observer()
    observer.lon, observer.lat = math.radians(longitude), math.radians(latitude)
    observer.elevation = elevation
    observer.pressure = 0
    body = ephem.FixedBody()
    body._ra = math.radians(TARGET_DEGREES[0])
    body._dec = math.radians(TARGET_DEGREES[1])
    body._epoch = ephem.J2000
    date = ephem.Date(25567.5 + start / 86400.0)
    best = math.inf
    for _ in range(rounds):
        begin = time.perf_counter()
        for _ in range(EPHEM_CALLS):
            observer.date = date
            observer.next_rising(body)
            observer.next_transit(body)
            observer.next_setting(body)
        best = min(best, (time.perf_counter() - begin) / EPHEM_CALLS * 1e6)
    return best


def main():
    library = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tcl = tkinter.Tcl()
    tcl.eval("load {%s} Tolvar" % library)
    print("tolvar::events for one target (the Orion Nebula), night of %s; "
          "microseconds a call, the fastest of %d rounds" % (DATE, rounds))
    print("%-28s %10s %10s %10s %12s" % ("", "kept night", "new night", "PyEphem",
                                          "kept/PyEphem"))
    for label, options in (("fixed site, J2000", "-epoch J2000"),
                           ("fixed site, of date", ""),
                           ("Paranal, J2000", "-epoch J2000 -site paranal")):
        site = options.split("-site ")[1] if "-site" in options else "default"
        info = dict(zip(*[iter(tcl.splitlist(tcl.eval("tolvar::site get %s" % site)))] * 2))
        start = int(tcl.eval("dict get [tolvar::night -date %s -site %s] start" % (DATE, site)))
        call = "tolvar::events %s %s -date %s %s" % (TARGET[0], TARGET[1], DATE, options)
        tcl.eval(call)  # the night made and kept
        kept = tcl_best(tcl, call, KEPT_CALLS, rounds)
        new = new_night_best(tcl, options, rounds)
        reference = ephem_best(float(info["longitude"]), float(info["latitude"]),
                               float(info["elevation"]), start, rounds)
        print("%-28s %10.2f %10.1f %10.1f %11.0fx" % (label, kept, new, reference,
                                                       reference / kept))


if __name__ == "__main__":
    main()
