"""astroplan's observability functions answered by tolvar's windows.

Units: angles in degrees (astropy Quantities accepted where astroplan takes them), instants
as astropy ``Time`` (UTC), lengths of time in hours.

The functions take astroplan's own objects -- an ``Observer``, ``FixedTarget`` objects (or
a ``SkyCoord``) and a list of constraints -- and return what astroplan's functions of the
same names return, so a program switches by changing one import::

    from tolvar.astroplan import is_observable, observability_table

Each target's windows (the stretches in which every constraint holds) come from
:func:`tolvar.observable`, night by night, with their edges found to about a second;
astroplan's answers are instead sampled on a grid of instants. Where astroplan's answer
is itself a count of grid instants (``observability_table``'s 'fraction of time
observable'), the same grid is used: the fraction of the grid's instants that fall inside
the windows. Otherwise the answers are those of the windows: a target is ever observable
over a ``time_range`` when it has a window in it, always observable when its windows
cover all of it (to a second); given ``times`` (instants, not a range) the answers are
about those instants.

The constraints translated, and how their definitions meet:

``AtNightConstraint`` (``twilight_civil``, ``twilight_nautical``, ``twilight_astronomical``)
    The Sun's centre below -6, -12 or -18 degrees. astroplan takes the Sun's altitude
    without refraction (``force_pressure_zero``); tolvar's darkness is the Sun's
    geometric altitude: the two differ by the Sun's aberration and the models (some
    arcseconds, about a second of time). Other altitudes are refused.
``AltitudeConstraint(min, max)``
    A lower limit on the target's altitude; a ``max`` below 90 degrees is refused (tolvar
    has no upper limit). astroplan's altitude is astropy's ``AltAz`` altitude with the
    ``Observer``'s ``pressure``: with no pressure (astroplan's default) no refraction,
    so the limit is a geometric altitude, as tolvar's is (within astropy's aberration
    and nutation, some 30 arcseconds: seconds of time). With a pressure the limit is an
    apparent altitude, translated to the geometric altitude below it by ERFA's refraction
    constants for the ``Observer``'s pressure, temperature and humidity at 1 micron
    (``erfa.refco``, as astropy's ``AltAz`` uses them).
``AirmassConstraint(max)``
    astroplan's airmass is the secant of the zenith angle; tolvar's airmass (Kasten and
    Young's formula at the refracted altitude, as ``tolvar.observable(airmass=)`` takes
    it) is a little less: it is 2 at 29.91 degrees, where sec z is 2.005. So the
    constraint is translated to the altitude at which sec z = max, asin(1 / max) (30
    degrees for 2), as a tolvar altitude limit, and the answers keep astroplan's
    definition. A ``min`` above 1 (an upper altitude limit) and
    ``min=None`` (astroplan then counts targets below the horizon, whose sec z is
    negative) are refused.
``MoonSeparationConstraint(min)``
    At least ``min`` from the Moon. tolvar measures from the Moon's topocentric centre, as
    the observer sees it; astroplan 0.7 from the geocentric Moon (its ``get_moon`` without
    a location), which differs by the Moon's parallax, up to a degree, so near the limit
    the window edges can differ by an hour or more. A ``max`` is refused.
``TimeConstraint(min, max)``
    The windows cut to the stretch from min to max.

Anything else (``SunSeparationConstraint``, ``MoonIlluminationConstraint``,
``LocalTimeConstraint``, ``GalacticLatitudeConstraint``, a non-boolean constraint, ...) is
a ValueError naming it. tolvar's windows always lie in the night, so the constraints must
include an ``AtNightConstraint``.

The site: the ``Observer``'s ``EarthLocation`` (geodetic latitude, longitude, height) as a
:class:`tolvar.Site`, with the ``Observer``'s time zone where it has one other than UTC,
else a fixed offset of the longitude's mean solar time (so that a night is not cut at
UTC noon); the zone only places the nights, never the windows. Targets: each
``SkyCoord``'s ICRS place (as J2000 coordinates), and each ``FixedTarget``'s name.

Example (the names paranal, targets and night are those of the other examples)
-------
>>> import astropy.units as u
>>> from astropy.coordinates import SkyCoord
>>> from astropy.time import Time
>>> from astroplan import Observer, FixedTarget, AirmassConstraint, AtNightConstraint
>>> from tolvar.astroplan import observability_table
>>> paranal = Observer(longitude=-70.404 * u.deg, latitude=-24.627 * u.deg, elevation=2635 * u.m)
>>> targets = [FixedTarget(SkyCoord(83.822 * u.deg, -5.391 * u.deg), name="M42"),
...            FixedTarget(SkyCoord(10.685 * u.deg, 41.269 * u.deg), name="M31")]
>>> night = Time(["2026-12-24 22:00", "2026-12-25 10:00"])
>>> t = observability_table([AirmassConstraint(2), AtNightConstraint.twilight_astronomical()],
...                         paranal, targets, time_range=night)
>>> list(t["ever observable"]), round(t["fraction of time observable"][0], 3)
([True, False], 0.583)
"""

import math as _math

import astropy.units as _au
import numpy as _np

import tolvar as _tolvar

__all__ = ["is_observable", "is_always_observable", "observability_table", "months_observable",
           "site_of", "windows"]

_DARK = {-18.0: "astronomical", -12.0: "nautical", -6.0: "civil"}


def _u():
    import astropy.units as u

    return u


def _constraint_classes():
    import astroplan.constraints as c

    return c


def _degrees(value):
    """Degrees of a Quantity (or a plain number, taken as degrees)."""
    if hasattr(value, "to_value"):
        return float(value.to_value(_u().deg))
    return float(value)


def _refraction(observer, apparent):
    """Degrees of refraction at an apparent altitude (degrees) for the Observer's
    atmosphere, by ERFA's two-constant model (A tan z + B tan^3 z); 0 without a
    pressure."""
    u = _u()
    pressure = getattr(observer, "pressure", None)
    if pressure is None:
        return 0.0
    hpa = float(pressure.to_value(u.hPa)) if hasattr(pressure, "to_value") else float(pressure)
    if hpa == 0:
        return 0.0
    temperature = getattr(observer, "temperature", None)
    celsius = 0.0 if temperature is None else float(temperature.to_value(u.deg_C, equivalencies=u.temperature()))
    humidity = getattr(observer, "relative_humidity", None)
    humidity = 0.0 if humidity is None else float(getattr(humidity, "value", humidity))
    import erfa

    a, b = erfa.refco(hpa, celsius, humidity, 1.0)
    tz = _math.tan(_math.radians(90.0 - apparent))
    return _math.degrees(a * tz + b * tz**3)


def _translate(constraints, observer):
    """The keywords of tolvar.observable for a list of astroplan constraints, and the
    stretch (Unix seconds, or None) a TimeConstraint allows."""
    c = _constraint_classes()
    if not hasattr(constraints, "__len__"):
        constraints = [constraints]
    altitude = -90.0
    dark = None
    moonsep = 0.0
    first, last = -_math.inf, _math.inf
    for k in constraints:
        kind = type(k).__name__
        if type(k) is c.AirmassConstraint:
            if not k.boolean_constraint:
                raise ValueError("AirmassConstraint(boolean_constraint=False) is a score, not a "
                                 "condition: tolvar.astroplan takes boolean constraints only")
            if k.min is None:
                raise ValueError("AirmassConstraint(min=None) counts targets below the horizon "
                                 "(sec z < 0) as observable, which tolvar cannot express: give min=1")
            if float(k.min) > 1:
                raise ValueError(f"AirmassConstraint(min={k.min}) is an upper altitude limit, "
                                 "which tolvar cannot express")
            if k.max is None:
                limit = 0.0
            else:
                if float(k.max) < 1:
                    raise ValueError(f"AirmassConstraint(max={k.max}) is never met (sec z >= 1)")
                limit = _math.degrees(_math.asin(1.0 / float(k.max)))
            altitude = max(altitude, limit - _refraction(observer, limit))
        elif type(k) is c.AltitudeConstraint:
            if not k.boolean_constraint:
                raise ValueError("AltitudeConstraint(boolean_constraint=False) is a score, not a "
                                 "condition: tolvar.astroplan takes boolean constraints only")
            if _degrees(k.max) < 90:
                raise ValueError(f"AltitudeConstraint(max={k.max}) is an upper altitude limit, "
                                 "which tolvar cannot express")
            low = _degrees(k.min)
            if low > 90:
                raise ValueError(f"AltitudeConstraint(min={k.min}) is never met")
            if low > -90:
                altitude = max(altitude, low - _refraction(observer, low))
        elif type(k) is c.AtNightConstraint:
            sun = _degrees(k.max_solar_altitude)
            level = next((v for s, v in _DARK.items() if abs(sun - s) < 1e-9), None)
            if level is None:
                raise ValueError(f"AtNightConstraint(max_solar_altitude={k.max_solar_altitude}): "
                                 "tolvar's darkness is the Sun below -6, -12 or -18 degrees only")
            if not k.force_pressure_zero and _refraction(observer, sun + 90.0) != 0:
                raise ValueError("AtNightConstraint(force_pressure_zero=False) with a pressure: a "
                                 "refracted Sun below the horizon, which tolvar cannot express")
            if dark is None or sun < dark:
                dark = sun
        elif type(k) is c.MoonSeparationConstraint:
            if k.max is not None:
                raise ValueError(f"MoonSeparationConstraint(max={k.max}): tolvar has no upper "
                                 "limit on the Moon's separation")
            if k.min is None:
                raise ValueError("No max and/or min specified in MoonSeparationConstraint.")
            moonsep = max(moonsep, _degrees(k.min))
        elif type(k) is c.TimeConstraint:
            for value, name in ((k.min, "min"), (k.max, "max")):
                if value is not None and value.shape != ():
                    raise ValueError(f"TimeConstraint({name}=...): expected one instant, not an "
                                     "array of them")
            if k.min is not None:
                first = max(first, float(k.min.utc.unix))
            if k.max is not None:
                last = min(last, float(k.max.utc.unix))
        else:
            raise ValueError(f"{kind}: tolvar.astroplan cannot translate this constraint (it "
                             "takes AtNightConstraint, AltitudeConstraint(min), "
                             "AirmassConstraint(max), MoonSeparationConstraint(min) and "
                             "TimeConstraint)")
    if dark is None:
        raise ValueError("no AtNightConstraint: tolvar's windows lie in the night, so the "
                         "constraints need AtNightConstraint (twilight_civil, _nautical or "
                         "_astronomical)")
    keywords = {"altitude": min(90.0, altitude), "dark": _DARK[dark]}
    if moonsep > 0:
        keywords["moonsep"] = moonsep
    return keywords, (first, last)


def site_of(observer):
    """The tolvar.Site of an astroplan Observer.

    Units: the Site's longitude and latitude in degrees (east and north), elevation in
    metres, utc_offset in hours.

    The Observer's EarthLocation gives the place; its timezone the zone (a pytz or
    zoneinfo zone other than UTC), else a fixed offset from the longitude, in quarter
    hours, so that each night's window (local noon to local noon) runs through the
    daytime.

    Example
    -------
    >>> site_of(paranal).utc_offset
    -4.75
    """
    u = _u()
    location = observer.location
    lon = float(location.lon.to_value(u.deg))
    lon = (lon + 180.0) % 360.0 - 180.0
    lat = float(location.lat.to_value(u.deg))
    height = float(location.height.to_value(u.m))
    name = str(observer.name or "")
    while len(name.encode()) >= 64:
        name = name[:-1]
    zone = getattr(observer.timezone, "zone", None) or getattr(observer.timezone, "key", None)
    if zone and zone not in ("UTC", "Etc/UTC", "GMT"):
        try:
            return _tolvar.Site(name=name, longitude=lon, latitude=lat, elevation=height, zone=str(zone))
        except ValueError:
            pass
    offset = round(lon / 15.0 * 4.0) / 4.0
    return _tolvar.Site(name=name, longitude=lon, latitude=lat, elevation=height, utc_offset=offset)


def _degrees_of(angle, deg):
    return float(angle.value) if angle.unit is deg else float(angle.to_value(deg))


def _targets(targets):
    """The targets' ICRS right ascensions and declinations (degrees) and names."""
    u = _u()
    items = list(targets) if isinstance(targets, (list, tuple)) else None
    if items and all(hasattr(t, "coord") for t in items):
        # FixedTargets in ICRS read straight from their frames' data (astroplan's
        # get_skycoord takes some 100 microseconds a target).
        frames = [t.coord.frame for t in items]
        if all(f.name == "icrs" and hasattr(f.data, "lon") for f in frames):
            ra = _np.array([_degrees_of(f.data.lon, u.deg) for f in frames], dtype=_np.float64)
            dec = _np.array([_degrees_of(f.data.lat, u.deg) for f in frames], dtype=_np.float64)
            names = [str(i) if t.name is None else str(t.name) for i, t in enumerate(items)]
            return ra, dec, names
    from astroplan.target import get_skycoord

    coord = get_skycoord(targets)
    icrs = coord.icrs
    ra = _np.atleast_1d(icrs.ra.to_value(u.deg)).astype(_np.float64).ravel()
    dec = _np.atleast_1d(icrs.dec.to_value(u.deg)).astype(_np.float64).ravel()
    if items is None and coord.isscalar:
        items = [targets]
    names = [getattr(t, "name", None) for t in items] if items is not None else [None] * ra.size
    names = [str(i) if n is None else str(n) for i, n in enumerate(names)]
    return ra, dec, names


def _unix(times):
    return _np.atleast_1d(_np.asarray(times.utc.unix, dtype=_np.float64)).ravel()


def windows(constraints, observer, targets, start, end):
    """Each target's windows from start to end: where every constraint holds at once.

    Units: start and end astropy Time (or Unix seconds); the windows in Unix seconds.

    Returns
    -------
    (starts, ends, offsets)
        float64 arrays of the windows' starts and ends, in time order target after
        target, and offsets (length n + 1): target i's windows are
        starts[offsets[i]:offsets[i + 1]].

    Example
    -------
    >>> s, e, off = windows([AtNightConstraint.twilight_astronomical(), AirmassConstraint(2)],
    ...                     paranal, targets, night[0], night[1])
    >>> off.tolist(), Time(s[0], format="unix").iso, Time(e[0], format="unix").iso
    ([0, 1, 1], '2026-12-25 01:00:04.000', '2026-12-25 08:00:2...')
    """
    ra, dec, _ = _targets(targets)
    return _windows(constraints, observer, ra, dec, start, end)


def _windows(constraints, observer, ra, dec, start, end):
    keywords, (cut_first, cut_last) = _translate(constraints, observer)
    site = site_of(observer)
    t0 = start if isinstance(start, (int, float)) else float(start.utc.unix)
    t1 = end if isinstance(end, (int, float)) else float(end.utc.unix)
    n = ra.size
    lo, hi = max(t0, cut_first), min(t1, cut_last)
    owner, first, last = [], [], []
    at = int(_math.floor(lo)) if lo < hi else None
    while at is not None and at < hi:
        night = _tolvar.night(at=at, site=site)
        r = _tolvar.observable(ra, dec, night=night, **keywords)
        counts = _np.diff(r.offsets)
        owner.append(_np.repeat(_np.arange(n), counts))
        first.append(r.windows["start"].astype(_np.int64).astype(_np.float64))
        last.append(r.windows["end"].astype(_np.int64).astype(_np.float64))
        at = int(night["end"].astype(_np.int64))
    if owner:
        owner, first, last = _np.concatenate(owner), _np.concatenate(first), _np.concatenate(last)
    else:
        owner, first, last = (_np.zeros(0, _np.int64), _np.zeros(0), _np.zeros(0))
    first, last = _np.maximum(first, lo), _np.minimum(last, hi)
    keep = last > first
    owner, first, last = owner[keep], first[keep], last[keep]
    order = _np.lexsort((first, owner))
    owner, first, last = owner[order], first[order], last[order]
    # Windows of two nights that meet at the night's edge are one.
    if owner.size:
        new = _np.ones(owner.size, dtype=bool)
        new[1:] = (owner[1:] != owner[:-1]) | (first[1:] > last[:-1])
        groups = _np.flatnonzero(new)
        owner, first, last = owner[groups], first[groups], _np.maximum.reduceat(last, groups)
    offsets = _np.zeros(n + 1, dtype=_np.int64)
    _np.add.at(offsets, owner + 1, 1)
    return first, last, _np.cumsum(offsets)


def _range(times, time_range):
    """The instants of the question: (grid (Time or None), start, end in Unix seconds,
    whether it is a range)."""
    if times is not None:
        t = _unix(times)
        if t.size == 0:
            raise ValueError("times: no instants")
        return times, float(t.min()), float(t.max()) + 1.0, False
    if time_range is None:
        raise ValueError("give times or time_range")
    start, end = time_range
    return None, float(start.utc.unix), float(end.utc.unix), True


def _grid(times, time_range, time_grid_resolution):
    if times is not None:
        return times
    from astroplan.utils import time_grid_from_range

    return time_grid_from_range(time_range, time_resolution=time_grid_resolution)


def _inside(grid_seconds, starts, ends, offsets):
    """How many of the instants (Unix seconds) fall inside each target's windows
    (edges included)."""
    g = _np.sort(grid_seconds)
    per_window = _np.searchsorted(g, ends, "right") - _np.searchsorted(g, starts, "left")
    cumulative = _np.concatenate(([0], _np.cumsum(per_window)))
    return cumulative[offsets[1:]] - cumulative[offsets[:-1]]


def _answers(constraints, observer, targets, times, time_range, time_grid_resolution):
    grid, t0, t1, is_range = _range(times, time_range)
    ra, dec, names = _targets(targets)
    starts, ends, offsets = _windows(constraints, observer, ra, dec, t0, t1)
    counts = _np.diff(offsets)
    if is_range:
        ever = counts > 0
        # Covered to the second: one window from the start to the end.
        always = _np.zeros(counts.size, dtype=bool)
        one = _np.flatnonzero(counts == 1)
        w = offsets[one]
        always[one] = (starts[w] <= t0 + 1) & (ends[w] >= t1 - 1)
    else:
        inside = _inside(_unix(grid), starts, ends, offsets)
        ever = inside > 0
        always = inside == _unix(grid).size
    return ever, always, (starts, ends, offsets), names


def is_observable(constraints, observer, targets, times=None, time_range=None,
                  time_grid_resolution=0.5 * _au.hour):
    """Whether each target is observable at some time, as astroplan's is_observable.

    Units: times and time_range astropy Time (UTC); time_grid_resolution a time
    Quantity (unused: the windows are exact).

    Over a time_range, True where the target has a window (of a second or more) in
    it; at given times, True where one of them is inside a window.

    Returns
    -------
    numpy.ndarray of bool, one per target.

    Example
    -------
    >>> is_observable([AtNightConstraint.twilight_astronomical(), AirmassConstraint(2)],
    ...               paranal, targets, time_range=night)
    array([ True, False])
    """
    return _answers(constraints, observer, targets, times, time_range, time_grid_resolution)[0]


def is_always_observable(constraints, observer, targets, times=None, time_range=None,
                         time_grid_resolution=0.5 * _au.hour):
    """Whether each target is observable all the time, as astroplan's
    is_always_observable.

    Units: as for is_observable.

    Over a time_range, True where one window covers it from start to end (to the
    second); at given times, True where every one of them is inside a window.

    Returns
    -------
    numpy.ndarray of bool, one per target.

    Example
    -------
    >>> is_always_observable([AtNightConstraint.twilight_civil()], paranal, targets,
    ...                      time_range=Time(["2026-12-25 02:00", "2026-12-25 04:00"]))
    array([ True,  True])
    """
    return _answers(constraints, observer, targets, times, time_range, time_grid_resolution)[1]


def observability_table(constraints, observer, targets, times=None, time_range=None,
                        time_grid_resolution=0.5 * _au.hour):
    """A table of each target's observability, as astroplan's observability_table.

    Units: times and time_range astropy Time (UTC); time_grid_resolution a time
    Quantity (default 0.5 hour, astroplan's); 'time observable' in hours.

    Columns: 'target name', 'ever observable', 'always observable' (from the windows,
    as is_observable and is_always_observable), 'fraction of time observable' (the
    fraction of astroplan's grid of instants -- times, or time_range sampled every
    time_grid_resolution -- inside the windows) and, for a time_range of one instant
    (the 24 hours around it, as astroplan takes it), 'time observable': the windows'
    hours in those 24 hours. Meta: 'times' (the grid as datetimes), 'observer',
    'constraints', as astroplan's, and 'windows' (each target's (start, end) pairs,
    Unix seconds).

    Example
    -------
    >>> t = observability_table([AirmassConstraint(2), AtNightConstraint.twilight_astronomical()],
    ...                         paranal, targets, time_range=night)
    >>> t.colnames
    ['target name', 'ever observable', 'always observable', 'fraction of time observable']
    >>> t.meta["windows"][0]
    [(1798160404.0, 179818562...)]
    """
    from astropy import table

    u = _u()
    if not hasattr(constraints, "__len__"):
        constraints = [constraints]
    is_24hr_table = False
    if hasattr(time_range, "isscalar") and time_range.isscalar:
        time_range = (time_range - 12 * u.hour, time_range + 12 * u.hour)
        is_24hr_table = True
    ever, always, (starts, ends, offsets), names = _answers(
        constraints, observer, targets, times, time_range, time_grid_resolution)
    grid = _grid(times, time_range, time_grid_resolution)
    instants = _unix(grid)
    fraction = _inside(instants, starts, ends, offsets) / instants.size
    colnames = ["target name", "ever observable", "always observable", "fraction of time observable"]
    tab = table.Table(names=colnames, data=[names, ever, always, fraction])
    if is_24hr_table:
        lengths = ends - starts
        cumulative = _np.concatenate(([0.0], _np.cumsum(lengths)))
        hours = (cumulative[offsets[1:]] - cumulative[offsets[:-1]]) / 3600.0
        tab["time observable"] = hours * u.hour
    tab.meta["times"] = grid.datetime
    tab.meta["observer"] = observer
    tab.meta["constraints"] = constraints
    tab.meta["windows"] = [list(zip(starts[offsets[i]:offsets[i + 1]].tolist(),
                                    ends[offsets[i]:offsets[i + 1]].tolist()))
                           for i in range(len(names))]
    return tab


def months_observable(constraints, observer, targets, time_grid_resolution=0.5 * _au.hour):
    """The months (1 to 12) in which each target is observable, as astroplan's
    months_observable: over the year astroplan searches (2014-01-01 to 2014-12-31, UTC),
    the months of the UTC dates the target's windows touch.

    Units: months 1 (January) to 12; time_grid_resolution unused (the windows are
    exact), so a window shorter than astroplan's grid step can add a month its grid misses.

    Returns
    -------
    list of set of int, one per target.

    Example
    -------
    >>> months_observable([AtNightConstraint.twilight_astronomical(), AirmassConstraint(1.5)],
    ...                   paranal, targets)
    [{1, 2, 3, 4, 8, 9, 10, 11, 12}, set()]
    """
    from astropy.time import Time

    start, end = Time(["2014-01-01", "2014-12-31"])
    starts, ends, offsets = windows(constraints, observer, targets, start, end)

    def month(seconds):
        return _np.floor(seconds).astype(_np.int64).view("datetime64[s]").astype("datetime64[M]").astype(
            _np.int64) % 12 + 1

    first, last = month(starts), month(_np.ceil(ends) - 1)
    out = []
    for i in range(offsets.size - 1):
        months = set()
        for a, b in zip(first[offsets[i]:offsets[i + 1]], last[offsets[i]:offsets[i + 1]]):
            months.update(range(int(a), int(b) + 1))
        out.append(months)
    return out
