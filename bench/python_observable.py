#!/usr/bin/env python3
"""The Python package's observable search for many targets, beside astroplan's
observability_table and a PyEphem loop, in one run, for the same night and targets.

usage: python_observable.py [--benchmark_min_time=T]   (PYTHONPATH=BUILD/python)

Also read from the environment variable BENCH_ARGS. With T under 0.1 (the option of the
other benchmarks) it runs briefly: fewer targets for astroplan, PyEphem and Dask, and
fewer rounds.

The figures, each the fastest of its rounds, in one table with their goals:
  - tolvar.observable for 10,000 targets from numpy arrays (degrees) at Paranal on
    2026-12-24, airmass 2 and astronomical darkness, on one thread; and on every core
    the process may use (os.sched_getaffinity) for 100,000 targets against one thread;
  - astroplan's observability_table for the same night (the Sun's setting to its rising,
    a 5-minute grid, AirmassConstraint(2) and AtNightConstraint.twilight_astronomical()),
    timed on 1,000 targets (100 when brief) and scaled linearly to 10,000, as said in the
    output; its hours (fraction x the range's length) against tolvar's, within one grid
    step per window edge (and one for the grid's end);
  - tolvar.astroplan.observability_table, the adapter, on the same objects;
  - PyEphem: next_rising and next_setting of each target at 30 degrees and of the Sun at
    -18, a loop over the targets, its hours against tolvar's;
  - tolvar.dask.observable on a local cluster of worker processes (one thread each), a
    catalogue already on the workers: targets a second per worker.
The clock is the real one: this measures, it does not test.
"""

import math
import os
import shlex
import sys
import time
import warnings

import numpy as np

import tolvar

DATE = "2026-12-24"
SITE = tolvar.site("paranal")
AIRMASS = 2.0
# astroplan's airmass is sec z: airmass 2 is 30 degrees up, tolvar's altitude limit here.
ALTITUDE = math.degrees(math.asin(1 / AIRMASS))
GRID_MINUTES = 5


def brief_run(argv):
    words = list(argv) + shlex.split(os.environ.get("BENCH_ARGS", ""))
    for w in words:
        if w.startswith("--benchmark_min_time="):
            try:
                return float(w.split("=", 1)[1].rstrip("s")) < 0.1
            except ValueError:
                pass
    return False


def catalogue(n, seed=1):
    """n targets spread evenly over the sky: right ascensions and declinations, degrees."""
    rng = np.random.default_rng(seed)
    return rng.uniform(0, 360, n), np.degrees(np.arcsin(rng.uniform(-1, 1, n)))


def best(function, rounds):
    """The fastest of rounds calls of function, seconds, and its last result."""
    fastest, result = math.inf, None
    for _ in range(rounds):
        start = time.perf_counter()
        result = function()
        fastest = min(fastest, time.perf_counter() - start)
    return fastest, result


class Stopwatch:
    """The time spent inside tolvar._core.observable during a call (the search and the
    filling of its records and windows), the fastest of the calls timed."""

    def __init__(self):
        self.fastest = math.inf

    def run(self, function):
        real = tolvar._core.observable
        spent = [0.0]

        def timed(*args, **kwargs):
            start = time.perf_counter()
            try:
                return real(*args, **kwargs)
            finally:
                spent[0] += time.perf_counter() - start

        tolvar._core.observable = timed
        try:
            return function()
        finally:
            tolvar._core.observable = real
            self.fastest = min(self.fastest, spent[0])


def astroplan_objects(ra, dec):
    from astropy.utils import iers

    iers.conf.auto_download = False
    iers.conf.iers_degraded_accuracy = "warn"
    import astroplan
    import astropy.units as u
    from astropy.coordinates import EarthLocation, SkyCoord

    location = EarthLocation.from_geodetic(SITE.longitude * u.deg, SITE.latitude * u.deg, SITE.elevation * u.m)
    observer = astroplan.Observer(location=location, name="Paranal")
    coords = SkyCoord(ra * u.deg, dec * u.deg)
    targets = [astroplan.FixedTarget(c, name=f"t{i}") for i, c in enumerate(coords)]
    constraints = [astroplan.AirmassConstraint(AIRMASS), astroplan.AtNightConstraint.twilight_astronomical()]
    return astroplan, observer, targets, constraints


def pyephem_hours(ra, dec, night):
    """Hours above 30 degrees in astronomical darkness, PyEphem, target by target."""
    import ephem

    o = ephem.Observer()
    o.lat, o.lon, o.elevation = str(SITE.latitude), str(SITE.longitude), SITE.elevation
    o.pressure = 0
    start = ephem.Date(night["start"].astype(object))
    o.date = start
    o.horizon = "-18"
    sun = ephem.Sun()
    dusk = o.next_setting(sun, use_center=True)
    dawn = o.next_rising(sun, use_center=True)
    o.horizon = str(ALTITUDE)
    hours = np.zeros(ra.size)
    body = ephem.FixedBody()
    body._epoch = ephem.J2000
    for i in range(ra.size):
        body._ra, body._dec = math.radians(ra[i]), math.radians(dec[i])
        o.date = dusk
        body.compute(o)
        try:
            if body.alt > o.horizon:
                rise = dusk
            else:
                rise = o.next_rising(body)
            o.date = rise
            setting = o.next_setting(body)
        except ephem.AlwaysUpError:
            rise, setting = dusk, dawn
        except ephem.NeverUpError:
            continue
        first, last = max(rise, dusk), min(setting, dawn)
        if last > first:
            hours[i] = (last - first) * 24
        # A second pass in the same night (a rise before dawn after a set).
        if setting < dawn:
            try:
                o.date = setting
                again = o.next_rising(body)
                if again < dawn:
                    hours[i] += (dawn - again) * 24
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                pass
    return hours


def dask_rate(n, partitions, workers):
    """Targets a second per worker of tolvar.dask.observable on a local cluster."""
    import dask.dataframe as dd
    import distributed
    import pandas

    import tolvar.dask as td

    ra, dec = catalogue(n, seed=5)
    frame = pandas.DataFrame({"name": np.arange(n).astype(str), "ra": ra, "dec": dec})
    cluster = distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
    try:
        with distributed.Client(cluster) as client:
            parts = dd.from_pandas(frame, npartitions=partitions).persist()
            distributed.wait(parts)
            night = tolvar.night(date=DATE, site=SITE)

            runs = [0]

            def run():
                # Every partition searched on its worker; only the row counts come back.
                # Each run a graph of its own (the limit moved by a nanodegree a run), so
                # that none finds the results of the one before still held.
                runs[0] += 1
                limit = ALTITUDE + runs[0] * 1e-9
                return int(td.observable(parts, night=night, altitude=limit, windows=None)
                           .map_partitions(len).compute().sum())

            assert run() == n  # the workers import tolvar
            seconds, _ = best(run, 3)
            del client
    finally:
        cluster.close()
    return n / seconds / workers, seconds


def main():
    brief = brief_run(sys.argv[1:])
    warnings.simplefilter("ignore")
    cores = len(os.sched_getaffinity(0))
    rounds = 3 if brief else 20
    night = tolvar.night(date=DATE, site=SITE)
    rows = []

    ra, dec = catalogue(10000)
    one, r = best(lambda: tolvar.observable(ra, dec, night=night, altitude=ALTITUDE, threads=1), rounds)
    rows.append(("tolvar.observable, 10,000 targets, 1 thread", f"{one * 1e3:.2f} ms", "<= 10 ms",
                 one <= 0.010))

    many_ra, many_dec = catalogue(100000, seed=2)
    inside = Stopwatch()
    single, _ = best(lambda: inside.run(lambda: tolvar.observable(many_ra, many_dec, night=night, altitude=ALTITUDE,
                                                                 threads=1)), max(2, rounds // 4))
    single_search = inside.fastest
    inside = Stopwatch()
    threaded, _ = best(lambda: inside.run(lambda: tolvar.observable(many_ra, many_dec, night=night,
                                                                   altitude=ALTITUDE, threads=cores)),
                       max(2, rounds // 2))
    threaded_search = inside.fastest
    speedup = single / threaded
    want = 0.6 * cores
    rows.append((f"100,000 targets, {cores} threads against 1 ({cores} cores)", f"{speedup:.1f} x",
                 f">= {want:.1f} x", speedup >= want))
    rows.append(("  the compiled call alone (tolvar._core.observable: search and records)",
                 f"{single_search / threaded_search:.1f} x",
                 f"{single_search * 1e3:.0f} ms -> {threaded_search * 1e3:.1f} ms; the call "
                 f"{single * 1e3:.0f} -> {threaded * 1e3:.0f} ms", None))

    for section in (astroplan_rows, pyephem_rows, dask_rows):
        try:
            rows += section(brief, rounds, cores, night, ra, dec, r, one)
        except ImportError as e:
            rows.append((f"{section.__name__[:-5]}: not run", f"({e.name} missing)", "", None))
    print_table(rows, cores, brief)


def astroplan_rows(brief, rounds, cores, night, ra, dec, r, one):
    """astroplan on a part of the same targets, scaled to 10,000, and the adapter."""
    rows = []
    n_ap = 100 if brief else 1000
    astroplan, observer, targets, constraints = astroplan_objects(ra[:n_ap], dec[:n_ap])
    from astropy.time import Time
    import astropy.units as u

    span = Time([night["sunset"].astype(object), night["sunrise"].astype(object)], scale="utc")
    grid = GRID_MINUTES * u.min
    ap_seconds, table = best(lambda: astroplan.observability_table(constraints, observer, targets,
                                                                   time_range=span, time_grid_resolution=grid), 1)
    ap_10k = ap_seconds * 10000 / n_ap
    ratio = ap_10k / one
    rows.append((f"astroplan observability_table, {n_ap:,} targets (x {10000 // n_ap} for 10,000)",
                 f"{ap_10k:.1f} s", "", None))
    rows.append(("  tolvar.observable faster than astroplan", f"{ratio:,.0f} x", ">= 500 x", ratio >= 500))
    length = float((span[1] - span[0]).to_value(u.hour))
    ap_hours = np.array(table["fraction of time observable"]) * length
    ours = r["hours"][:n_ap]
    counts = np.diff(r.offsets)[:n_ap]
    tolerance = (2 * counts + 1) * GRID_MINUTES / 60
    difference = np.abs(ap_hours - ours)
    agree = int(np.sum(difference <= tolerance + 1e-9))
    rows.append(("  hours: astroplan's within a grid step per edge", f"{agree}/{n_ap} (largest {difference.max() * 60:.1f} min)",
                 f"{n_ap}/{n_ap}", agree == n_ap))

    import tolvar.astroplan as ta

    adapter, _ = best(lambda: ta.observability_table(constraints, observer, targets, time_range=span,
                                                     time_grid_resolution=grid), max(1, rounds // 4))
    rows.append((f"tolvar.astroplan.observability_table, {n_ap:,} targets", f"{adapter * 1e3:.1f} ms",
                 f"{ap_seconds / adapter:,.0f} x faster than astroplan", None))

    return rows


def pyephem_rows(brief, rounds, cores, night, ra, dec, r, one):
    """The PyEphem loop on a part of the same targets, scaled to 10,000."""
    import ephem  # noqa: F401

    rows = []
    n_eph = 100 if brief else 1000
    eph_seconds, eph_hours = best(lambda: pyephem_hours(ra[:n_eph], dec[:n_eph], night), 1)
    eph_10k = eph_seconds * 10000 / n_eph
    largest = np.max(np.abs(eph_hours - r["hours"][:n_eph])) * 3600
    rows.append((f"PyEphem loop, {n_eph:,} targets (x {10000 // n_eph} for 10,000)", f"{eph_10k:.2f} s",
                 f"{eph_10k / one:,.0f} x tolvar's time", None))
    rows.append(("  hours: PyEphem's against tolvar's, largest difference", f"{largest:.0f} s", "", None))

    return rows


def dask_rows(brief, rounds, cores, night, ra, dec, r, one):
    """tolvar.dask.observable on a local cluster: targets a second per worker."""
    import distributed  # noqa: F401

    rows = []
    workers = max(1, min(4, cores))
    n_dask = 200000 if brief else 2000000
    rate, dask_seconds = dask_rate(n_dask, 4 * workers, workers)
    alone = 10000 / one
    rows.append((f"tolvar.dask.observable, {n_dask:,} targets, {workers} workers x 1 thread",
                 f"{rate:,.0f} targets/s/worker", f"{rate / alone:.0%} of one thread's "
                 f"{alone:,.0f}/s", None))
    rows.append(("  10^9 targets at that rate", f"{1e9 / rate / 3600:.1f} core-hours", "", None))
    return rows


def print_table(rows, cores, brief):
    width = max(len(k) for k, *_ in rows)
    vwidth = max(len(v) for _, v, *_ in rows)
    print(f"tolvar Python package: observable at Paranal on {DATE}, airmass {AIRMASS:g}, astronomical "
          f"darkness; {cores} cores{' (brief run)' if brief else ''}")
    print(f"{'':{width}}  {'measured':>{vwidth}}  goal")
    for what, value, goal, ok in rows:
        mark = "" if ok is None else ("  ok" if ok else "  MISSED")
        print(f"{what:{width}}  {value:>{vwidth}}  {goal}{mark}")


if __name__ == "__main__":
    main()
