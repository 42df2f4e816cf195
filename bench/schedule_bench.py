#!/usr/bin/env python3
"""A night's schedule: tolvar::schedule (dispatch and optimal) beside astroplan's
PriorityScheduler and SequentialScheduler on the same blocks, each schedule scored by
its weighted total (the sum of priority times hours observed).

usage: schedule_bench.py LIBRARY [--brief]

The night of 2026-03-15 at the library's fixed site (tolvar::site get default), its
astronomical darkness; candidate blocks of 20 minutes, right ascension uniform, declination
uniform from -20 to +60 degrees, weights 1 to 3 from a fixed seed (astroplan's priority p,
1 the highest, is 4 - weight); for every method an altitude of at least 29.91 degrees
(airmass 2), astronomical darkness, at least 30 degrees from the Moon, a slew of
0.8 degree a second, a resolution of 5 minutes (astroplan's time_resolution; optimal's
slots). astroplan reads its Earth orientation offline (IERS auto_download off).

Sets of 30, 100 and 300 blocks; astroplan on 30 and 100 (it takes minutes at 100). With
--brief (or SCHEDULE_BENCH_BRIEF=1 in the environment, or BENCH_ARGS with a
--benchmark_min_time, as CI's brief run of make bench sets it) astroplan runs once, on
30 blocks.
tolvar's times are the fastest of five calls in one process (the library loaded into
tkinter's Tcl); astroplan's of one call. The clock is the real one: this measures, it does
not test. The goals are printed beside the table.
"""
import os
import random
import sys
import time
import tkinter
import warnings

DATE = "2026-03-15"
DURATION = 20  # minutes
SEED = 2026


def blocks_of(count):
    rng = random.Random(SEED + count)
    return [(f"b{i:03d}", rng.uniform(0, 24), rng.uniform(-20, 60), rng.choice([1, 2, 3]))
            for i in range(count)]


def tcl_blocks(blocks):
    return " ".join("{name %s ra %.6f dec %.6f duration %d priority %d}"
                    % (name, ra, dec, DURATION, weight) for name, ra, dec, weight in blocks)


def tolvar_run(tcl, blocks, method):
    """(placed, filled, weighted, gap, seconds) of tolvar::schedule."""
    tcl.eval("set ::blocks {%s}" % tcl_blocks(blocks))
    script = ("tolvar::schedule $::blocks -date %s -moonsep 30 -slew {0.8 0} -method %s "
              "-resolution 5" % (DATE, method))
    best = min(float(tcl.eval("lindex [time {set ::result [%s]} 1] 0" % script))
               for _ in range(5)) / 1e6
    summary = "[dict get $::result summary]"
    placed = int(tcl.eval("llength [dict get $::result observations]"))
    filled = float(tcl.eval("dict get %s filled" % summary))
    weighted = float(tcl.eval("dict get %s weighted" % summary))
    gap = float(tcl.eval("dict get %s gap" % summary)) if method == "optimal" else None
    return placed, filled, weighted, gap, best


def astroplan_run(blocks, scheduler_name, dusk, dawn, dark_hours):
    """(placed, filled, weighted, None, seconds) of an astroplan scheduler."""
    import astropy.units as u
    from astropy.coordinates import EarthLocation, SkyCoord
    from astropy.time import Time
    from astroplan import (AltitudeConstraint, AtNightConstraint, FixedTarget,
                           MoonSeparationConstraint, ObservingBlock, Observer,
                           PriorityScheduler, Schedule, SequentialScheduler, Transitioner)

    observer = Observer(location=EarthLocation.from_geodetic(
        -111.5960278 * u.deg, 31.9566389 * u.deg, 0 * u.m))
    constraints = [AltitudeConstraint(29.91 * u.deg), AtNightConstraint.twilight_astronomical(),
                   MoonSeparationConstraint(30 * u.deg)]
    weights = {}
    observing = []
    for name, ra, dec, weight in blocks:
        weights[name] = weight
        target = FixedTarget(SkyCoord(ra * 15 * u.deg, dec * u.deg), name=name)
        observing.append(ObservingBlock(target, DURATION * u.min, 4 - weight))
    transitioner = Transitioner(slew_rate=0.8 * u.deg / u.second)
    kind = PriorityScheduler if scheduler_name == "priority" else SequentialScheduler
    scheduler = kind(constraints=constraints, observer=observer, transitioner=transitioner,
                     time_resolution=5 * u.min)
    schedule = Schedule(Time(dusk, format="unix"), Time(dawn, format="unix"))
    start = time.perf_counter()
    scheduler(observing, schedule)
    seconds = time.perf_counter() - start
    placed = [b for b in schedule.scheduled_blocks if isinstance(b, ObservingBlock)]
    hours = sum(b.duration.to_value(u.hour) for b in placed)
    weighted = sum(weights[b.target.name] * b.duration.to_value(u.hour) for b in placed)
    return len(placed), hours / dark_hours, weighted, None, seconds


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    brief = ("--brief" in sys.argv[2:] or
             os.environ.get("SCHEDULE_BENCH_BRIEF", "") not in ("", "0") or
             "benchmark_min_time" in os.environ.get("BENCH_ARGS", ""))
    tcl = tkinter.Tcl()
    tcl.eval("load {%s} Tolvar" % sys.argv[1])
    night = "[tolvar::night -date %s]" % DATE
    dusk = float(tcl.eval("dict get %s astronomical_dusk" % night))
    dawn = float(tcl.eval("dict get %s astronomical_dawn" % night))
    dark_hours = (dawn - dusk) / 3600
    print(f"schedule_bench: the night of {DATE} at the fixed site, {dark_hours:.2f} dark hours; "
          f"blocks of {DURATION} minutes" + (" (brief)" if brief else ""))

    try:
        warnings.filterwarnings("ignore")
        from astropy.utils import iers
        iers.conf.auto_download = False
        iers.conf.iers_degraded_accuracy = "warn"
        import astroplan  # noqa: F401
        have_astroplan = True
    except ImportError:
        have_astroplan = False
        print("astroplan is not installed (python3-astroplan): its rows are left out")

    rows = {}
    header = f"{'blocks':>6}  {'method':<20} {'placed':>6} {'filled':>7} {'weighted':>9} " \
             f"{'gap':>7} {'time':>10}"
    print(header)
    print("-" * len(header))
    for count in (30, 100, 300):
        blocks = blocks_of(count)
        runs = [("tolvar dispatch", lambda: tolvar_run(tcl, blocks, "dispatch")),
                ("tolvar optimal", lambda: tolvar_run(tcl, blocks, "optimal"))]
        if have_astroplan and (count == 30 or (count == 100 and not brief)):
            for kind in ("priority", "sequential"):
                runs.append((f"astroplan {kind}", lambda kind=kind: astroplan_run(
                    blocks, kind, dusk, dawn, dark_hours)))
        for method, run in runs:
            placed, filled, weighted, gap, seconds = run()
            rows[(count, method)] = (placed, filled, weighted, gap, seconds)
            gap_text = f"{100 * gap:6.2f}%" if gap is not None else f"{'':>7}"
            time_text = f"{seconds * 1e3:8.2f} ms" if seconds < 1 else f"{seconds:8.2f} s "
            print(f"{count:>6}  {method:<20} {placed:>6} {100 * filled:6.1f}% {weighted:9.3f} "
                  f"{gap_text} {time_text}")

    d = rows[(100, "tolvar dispatch")]
    o = rows[(100, "tolvar optimal")]
    print()
    print("goals, 100 blocks:")
    print(f"  dispatch >= 95% of optimal's weighted total in <= 10 ms: "
          f"{100 * d[2] / o[2]:.1f}% in {d[4] * 1e3:.2f} ms -- "
          f"{'met' if d[2] >= 0.95 * o[2] and d[4] <= 0.010 else 'not met'}")
    print(f"  optimal within 1% of its bound in <= 1 s: gap {100 * o[3]:.2f}% in "
          f"{o[4] * 1e3:.1f} ms -- {'met' if o[3] <= 0.01 and o[4] <= 1 else 'not met'}")
    for count in (30, 100):
        others = [v for (c, m), v in rows.items() if c == count and m.startswith("astroplan")]
        if not others:
            continue
        best = max(v[2] for v in others)
        dw = rows[(count, "tolvar dispatch")][2]
        ow = rows[(count, "tolvar optimal")][2]
        print(f"  {count} blocks, both above either astroplan scheduler (best {best:.3f}): "
              f"dispatch {dw:.3f}, optimal {ow:.3f} -- "
              f"{'met' if dw > best and ow > best else 'not met'}")
    print("  astroplan as measured before, 100 blocks: priority 14 blocks (50% of the dark "
          "time) in 12.5 s, sequential 26 blocks (93%) in 85 s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
