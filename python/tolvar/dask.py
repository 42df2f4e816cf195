"""tolvar's searches mapped over the partitions of a Dask DataFrame of targets.

Units: right ascension and declination columns in degrees (ICRS / J2000 unless
equinox= says otherwise); hours in hours; instants as pandas datetime64[ns] (UTC); the
Moon's separation in degrees; the sky in V magnitudes per square arc second.

Each partition is one call of :func:`tolvar.observable` (or :func:`tolvar.season`) on a
worker, with the keywords given here: the site (a :class:`tolvar.Site`, which pickles),
the night and the constraints travel with the task. The result is a Dask DataFrame with
one row per target, in the order and with the index of the input, so a catalogue of any
size runs as::

    import dask.dataframe as dd
    import tolvar, tolvar.dask
    catalogue = dd.read_parquet("survey/*.parquet", columns=["name", "ra", "dec"])
    night = tolvar.night(date="2026-12-24", site=tolvar.site("paranal"))
    tolvar.dask.observable(catalogue, night=night, airmass=2).to_parquet("tonight/")

A task searches on one thread by default (threads=1): Dask's workers, one partition
each, are the parallelism, and several threads per task would only compete with them.
Without a night, date= or at=, the night is tonight as the client's clock says, chosen
once, before the tasks are sent, so that every partition searches the same night.

Example
-------
>>> import dask.dataframe as dd, pandas as pd
>>> import tolvar.dask
>>> frame = dd.from_pandas(pd.DataFrame({"name": ["M31", "M42"], "ra": [10.685, 83.822],
...                                      "dec": [41.269, -5.391]}), npartitions=2)
>>> r = tolvar.dask.observable(frame, date="2026-12-24", site=tolvar.site("paranal")).compute()
>>> list(r["name"]), [round(h, 2) for h in r["hours"]]
(['M31', 'M42'], [0.0, 7.01])
"""

import functools as _functools

import numpy as _np

import tolvar as _tolvar

__all__ = ["observable", "season", "observable_partition", "season_partition"]

_OBSERVABLE_COLUMNS = [("name", object), ("hours", "f8"), ("best", "M8[ns]"), ("best_airmass", "f8"),
                       ("moon_separation", "f8"), ("sky", "f8")]


def _pandas():
    import pandas

    return pandas


def _names(part, ra, name):
    if name is not None and name in part.columns:
        return part[name].astype(str).to_numpy()
    return part.index.astype(str).to_numpy()


def _window_texts(result):
    """Each target's windows as text: ISO 8601 intervals (UTC) "start/end" separated by
    spaces, "" for none."""
    texts = _np.char.add(_np.char.add(_np.datetime_as_string(result.windows["start"], "s"), "/"),
                         _np.datetime_as_string(result.windows["end"], "s"))
    return [" ".join(texts[a:b]) for a, b in zip(result.offsets[:-1], result.offsets[1:])]


def _window_lists(result):
    """Each target's windows as a list of (start, end) pairs of pandas Timestamps."""
    pandas = _pandas()
    starts = pandas.to_datetime(result.windows["start"]).tolist()
    ends = pandas.to_datetime(result.windows["end"]).tolist()
    return [list(zip(starts[a:b], ends[a:b])) for a, b in zip(result.offsets[:-1], result.offsets[1:])]


def _observable_meta(windows):
    pandas = _pandas()
    columns = {k: pandas.Series(dtype=t) for k, t in _OBSERVABLE_COLUMNS}
    if windows is not None:
        columns["windows"] = pandas.Series(dtype=object)
    return pandas.DataFrame(columns)


def observable_partition(part, ra="ra", dec="dec", name="name", windows="text", **keywords):
    """tolvar.observable on one pandas DataFrame of targets: the function each
    partition is given to.

    Units: as for observable().

    Returns
    -------
    pandas.DataFrame
        One row per target, with part's index: name, hours, best (datetime64[ns], NaT
        without a window), best_airmass, moon_separation, sky and, unless windows=None,
        windows.

    Example
    -------
    >>> import pandas as pd
    >>> part = pd.DataFrame({"ra": [83.822], "dec": [-5.391]}, index=["M42"])
    >>> r = observable_partition(part, date="2026-12-24", site=tolvar.site("paranal"))
    >>> r.loc["M42", "windows"]
    '2026-12-25T01:00:04/2026-12-25T08:00:...'
    """
    pandas = _pandas()
    names = _names(part, ra, name)
    keywords.setdefault("threads", 1)
    if len(part) == 0:
        out = _observable_meta(windows)
        out.index = part.index[:0]
        return out
    result = _tolvar.observable(part[ra].to_numpy(dtype=_np.float64), part[dec].to_numpy(dtype=_np.float64),
                                names=names, **keywords)
    columns = {"name": pandas.Series(result["name"], index=part.index, dtype=object)}
    for key, kind in _OBSERVABLE_COLUMNS[1:]:
        values = result[key].astype(kind) if key == "best" else result[key]
        columns[key] = pandas.Series(values, index=part.index)
    if windows == "text":
        columns["windows"] = pandas.Series(_window_texts(result), index=part.index, dtype=object)
    elif windows == "list":
        columns["windows"] = pandas.Series(_window_lists(result), index=part.index, dtype=object)
    elif windows is not None:
        raise ValueError(f'bad windows "{windows}": must be text, list or None')
    return pandas.DataFrame(columns)


def _common(keywords):
    if "sort" in keywords and keywords["sort"] is not None:
        raise ValueError("sort: the rows keep the catalogue's order; sort the result instead")
    if "names" in keywords:
        raise ValueError("names: give the column of names as name=")


def observable(frame, *, ra="ra", dec="dec", name="name", windows="text", **keywords):
    """Observable windows of every target of a Dask DataFrame in one night:
    tolvar.observable mapped over its partitions.

    Units: the ra and dec columns in degrees; hours in hours; best as datetime64[ns]
    (UTC); moon_separation in degrees; sky in V mag per square arc second.

    Parameters
    ----------
    frame : dask.dataframe.DataFrame
        The targets, one a row.
    ra, dec : str
        The columns of the coordinates (degrees).
    name : str or None
        The column of the names; without one (None, or no such column), the index.
    windows : "text" (default), "list" or None
        Each target's windows as ISO 8601 intervals "start/end" (UTC, to the second)
        separated by spaces; or as a list of (start, end) Timestamp pairs; or left out.
    keywords
        Those of tolvar.observable: night, date, at, site, horizon, equinox, airmass,
        altitude, moonsep, sky, dark, step, threads (1 by default). Not sort or names.

    Returns
    -------
    dask.dataframe.DataFrame
        One row per target, with the frame's index and partitions: name, hours, best,
        best_airmass, moon_separation, sky and windows.

    Example
    -------
    >>> import dask.dataframe as dd, pandas as pd
    >>> frame = dd.from_pandas(pd.DataFrame({"name": ["M42"], "ra": [83.822], "dec": [-5.391]}),
    ...                        npartitions=1)
    >>> observable(frame, date="2026-12-24", site=tolvar.site("paranal"), moonsep=30).compute()["hours"].round(2).tolist()
    [7.01]
    """
    _common(keywords)
    if all(keywords.get(k) is None for k in ("night", "date", "at")):
        # Tonight, chosen once here.
        keywords["night"] = _tolvar.night(site=keywords.get("site"))
    # The keywords ride inside the function: Dask would take a Night (a dict) apart.
    task = _functools.partial(observable_partition, ra=ra, dec=dec, name=name, windows=windows, **keywords)
    return frame.map_partitions(task, meta=_observable_meta(windows))


def _season_meta():
    pandas = _pandas()
    columns = {"name": pandas.Series(dtype=object)}
    for month in range(1, 13):
        columns[f"hours_{month}"] = pandas.Series(dtype="f8")
    columns["best_month"] = pandas.Series(dtype="i4")
    return pandas.DataFrame(columns)


def season_partition(part, ra="ra", dec="dec", name="name", **keywords):
    """tolvar.season on one pandas DataFrame of targets: the function each partition
    is given to.

    Units: hours in hours, one column a month (hours_1 for January to hours_12);
    best_month 1 to 12, or 0 for a target with no hours at all.

    Example
    -------
    >>> import pandas as pd
    >>> part = pd.DataFrame({"ra": [279.235], "dec": [38.784]}, index=["Vega"])
    >>> int(season_partition(part, year=2025).loc["Vega", "best_month"])
    7
    """
    pandas = _pandas()
    keywords.setdefault("threads", 1)
    if len(part) == 0:
        out = _season_meta()
        out.index = part.index[:0]
        return out
    result = _tolvar.season(part[ra].to_numpy(dtype=_np.float64), part[dec].to_numpy(dtype=_np.float64),
                            names=_names(part, ra, name), **keywords)
    columns = {"name": pandas.Series(result["name"], index=part.index, dtype=object)}
    for month in range(12):
        columns[f"hours_{month + 1}"] = pandas.Series(result["hours"][:, month], index=part.index)
    columns["best_month"] = pandas.Series(result["best_month"], index=part.index)
    return pandas.DataFrame(columns)


def season(frame, *, ra="ra", dec="dec", name="name", **keywords):
    """Each target's observable hours month by month over a year, for every target of a
    Dask DataFrame: tolvar.season mapped over its partitions.

    Units: the ra and dec columns in degrees; hours in hours (hours_1, January, to
    hours_12); best_month 1 to 12 (0: no hours).

    Parameters
    ----------
    keywords
        Those of tolvar.season: year (by default the year of tonight's date at the
        site, read once on the client), site, horizon, equinox, airmass, altitude, moonsep, sky, dark, step,
        threads (1 by default). Not sort or names.

    Example
    -------
    >>> import dask.dataframe as dd, pandas as pd
    >>> frame = dd.from_pandas(pd.DataFrame({"name": ["Vega"], "ra": [279.235], "dec": [38.784]}),
    ...                        npartitions=1)
    >>> int(season(frame, year=2025).compute()["best_month"].iloc[0])
    7
    """
    _common(keywords)
    if keywords.get("year") is None:
        keywords["year"] = _this_year(keywords.get("site"))
    task = _functools.partial(season_partition, ra=ra, dec=dec, name=name, **keywords)
    return frame.map_partitions(task, meta=_season_meta())


def _this_year(site):
    """The year of tonight's date at the site, from the client's clock."""
    night = _tolvar.night(site=site)
    return int(night["date"][:4])
