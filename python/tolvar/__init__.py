"""tolvar -- plan an observing night: the Sun, the Moon and the twilights, a target's rise,
transit and set, the observable windows of many targets in a night or month by month in a
year, the prediction table and the night's chart, at the library's fixed site or at any
observatory.

Units: angles in degrees, right ascension included (astropy's convention), or
sexagesimal text read as the Tcl commands read it ("5:35:17.3" is a right ascension in
hours, "-5:23:28" a declination in degrees); an astropy ``Quantity`` or ``SkyCoord``
carries its own unit (a ``SkyCoord``: its ICRS place). Instants: numpy ``datetime64`` of
any unit (naive, taken as UTC), a timezone-aware ``datetime`` (a naive one is refused),
an astropy ``Time``, or Unix seconds (int or float), each rounded to the nearest second
as the Tcl commands do. Results: numpy arrays, instants as ``datetime64[s]`` (``NaT`` for
an event that does not happen), with ``.to_table()`` (astropy) and ``.to_pandas()``.

The package is the compiled extension ``tolvar._core`` over the library's Tcl-free core,
linked in statically, so ``import tolvar`` needs no Tcl. It is built with pybind11
(Debian's pybind11-dev and python3-pybind11): header-only, packaged in Debian, with
first-class numpy arrays and the GIL released around every batched call
(``py::gil_scoped_release``), so threads (and ``tolvar.dask``'s workers) overlap. Every
function gives the numbers of the Tcl command of the same name (``tolvar::observable``
and the rest) for the same arguments, to the bit.

Functions: Site, site, sites, night, sun, events, observable, season, table, chart,
schedule.

Submodules (written over this API, imported on demand):
    tolvar.astroplan -- an adapter between astroplan's targets and constraints and these
                        functions.
    tolvar.dask      -- observable and season mapped over the partitions of a catalogue.

Example
-------
>>> import tolvar
>>> n = tolvar.night(date="2026-12-24")
>>> n["sunset"]
numpy.datetime64('2026-12-25T00:27:58')
>>> r = tolvar.observable(["5:35:17.3"], ["-5:23:28"], names=["M42"], date="2026-12-24")
>>> float(r["hours"][0]) > 0
True
"""

from __future__ import annotations

import calendar as _calendar
import datetime as _datetime
import math as _math
import re as _re
from fractions import Fraction as _Fraction

import numpy as _np

from typing import TYPE_CHECKING

from . import _core

if TYPE_CHECKING:  # the names of the annotations, for type checkers only
    from typing import Any, Optional, Sequence, Union

    Angles = Any  # degrees, sexagesimal text, a Quantity or a SkyCoord (ra), array-like
    Instant = Any  # datetime64, an aware datetime, astropy Time, or Unix seconds
    DateLike = Any  # "YYYY-MM-DD", datetime.date or datetime64
    SiteLike = Union["Site", str, dict, None]

__version__ = _core.VERSION

__all__ = [
    "Site",
    "site",
    "sites",
    "night",
    "sun",
    "events",
    "observable",
    "season",
    "table",
    "chart",
    "schedule",
    "Result",
    "Schedule",
    "Night",
    "CHUNK",
]

# The targets one call of the compiled search takes at a time: a call over more is cut
# into chunks of this many, so that what it holds beside its results stays bounded.
CHUNK = 65536

_FIRST = _core.FIRST_INSTANT
_END = _core.END_INSTANT
_NAT = _np.datetime64("NaT", "s")


def __getattr__(name):
    # The submodules written over this API, imported when first named.
    if name in ("astroplan", "dask"):
        import importlib

        return importlib.import_module("." + name, __name__)
    raise AttributeError(f"module 'tolvar' has no attribute {name!r}")


# --- Reading values ------------------------------------------------------------------------


def _text(value):
    """The text of a value in messages, as a Tcl command would quote it."""
    if isinstance(value, (float, _np.floating)):
        return repr(float(value))
    return str(value)


def _bad(what, value, expected):
    return ValueError(f'bad {what} "{_text(value)}": {expected}')


def _sexagesimal(what, text):
    """A sexagesimal text read as the tolvar command reads its arguments."""
    status, value = _core.read_sexagesimal(text)
    if status == 1:
        raise _bad(what, text, "expected a sexagesimal number such as 12:30:45")
    if status == 2:
        raise _bad(what, text, "not a finite number")
    return value


def _astropy_units():
    try:
        import astropy.units as u  # noqa: F401
    except ImportError:
        return None
    return u


def _is_quantity(value):
    """Whether a value is an astropy Quantity (or one of its kinds: Angle, Longitude)."""
    return hasattr(value, "unit") and hasattr(value, "to_value")


def _is_skycoord(value):
    return type(value).__name__ == "SkyCoord" and hasattr(type(value), "transform_to")


def _strings(value):
    """Whether a value is text or an array of texts."""
    if isinstance(value, str):
        return True
    if isinstance(value, _np.ndarray):
        return value.dtype.kind in "US" or (
            value.dtype == object and value.size > 0 and isinstance(value.flat[0], str)
        )
    if isinstance(value, (list, tuple)) and len(value) > 0:
        return any(isinstance(v, str) for v in value)
    return False


def _ra_text(text):
    """A right ascension as text, read as the Tcl commands read it: hours from 0 up to 24
    ("5:35:17.3"), or degrees from 0 up to 360 with a d suffix ("83.82d"); in hours."""
    if text.endswith("d"):
        status, degrees = _core.read_sexagesimal(text[:-1])
        if status == 1:
            raise _bad("ra", text, "expected hours such as 13:22:30 or degrees such as 200.5d")
        if status == 2:
            raise _bad("ra", text, "not a finite number")
        if not (0 <= degrees < 360):
            raise _bad("ra", text, "right ascension in degrees is 0 to less than 360")
        return degrees / 15
    hours = _sexagesimal("ra", text)
    if not (0 <= hours < 24):
        if 24 <= hours < 360:
            raise _bad("ra", text, f"right ascension is in hours, 0 to less than 24; write {text.strip()}d for degrees")
        raise _bad(
            "ra",
            text,
            "right ascension is in hours, 0 to less than 24, or in degrees, 0 to less than 360, with a d "
            "suffix such as 200.5d",
        )
    return hours


def _angle_array(value, what, hours):
    """Right ascensions in hours (hours=True) or declinations in degrees, float64, from
    degrees, sexagesimal text (hours for a right ascension, or degrees with a d suffix)
    or a Quantity."""
    if _is_quantity(value):
        u = _astropy_units()
        if hours and value.unit == u.hourangle:
            return _np.atleast_1d(_np.asarray(value.to_value(u.hourangle), dtype=_np.float64))
        degrees = _np.atleast_1d(_np.asarray(value.to_value(u.deg), dtype=_np.float64))
        return degrees / 15 if hours else degrees
    if _strings(value):
        texts = _np.atleast_1d(_np.asarray(value, dtype=object))
        out = _np.empty(texts.shape, dtype=_np.float64)
        for i, t in enumerate(texts.flat):
            if isinstance(t, str):
                try:
                    out.flat[i] = _ra_text(t) if hours else _sexagesimal(what, t)
                except ValueError as e:
                    raise _row_error(i, texts.size, e) from None
            else:
                out.flat[i] = float(t) / 15 if hours else float(t)
        return out
    array = _np.atleast_1d(_np.asarray(value))
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{what}: expected numbers (degrees), text or a Quantity")
    array = array.astype(_np.float64, copy=False)
    return array / 15 if hours else array


def _row_error(index, count, error):
    if count == 1:
        return error
    return ValueError(f"bad target {index}: {error}")


def _icrs(coord):
    """A SkyCoord in ICRS; a ValueError naming the frame where it cannot be transformed
    (an altaz place without its time and site, say)."""
    try:
        return coord.icrs
    except Exception:
        frame = getattr(coord, "name", None) or type(getattr(coord, "frame", coord)).__name__
        raise ValueError(f'a SkyCoord in frame "{frame}" cannot be transformed to ICRS') from None


def _targets(ra, dec):
    """The targets' right ascensions (hours) and declinations (degrees), broadcast
    together and checked as the Tcl commands check a target list."""
    if _is_skycoord(ra):
        if dec is not None:
            raise TypeError("a SkyCoord carries its declination: give no dec")
        icrs = _icrs(ra)
        u = _astropy_units()
        ra_hours = _np.atleast_1d(_np.asarray(icrs.ra.to_value(u.hourangle), dtype=_np.float64))
        dec_degrees = _np.atleast_1d(_np.asarray(icrs.dec.to_value(u.deg), dtype=_np.float64))
    else:
        if dec is None:
            raise TypeError("dec is required (or give a SkyCoord as ra)")
        ra_hours = _angle_array(ra, "ra", True)
        dec_degrees = _angle_array(dec, "dec", False)
    ra_hours, dec_degrees = _np.broadcast_arrays(ra_hours, dec_degrees)
    ra_hours = _np.ascontiguousarray(ra_hours.ravel(), dtype=_np.float64)
    dec_degrees = _np.ascontiguousarray(dec_degrees.ravel(), dtype=_np.float64)
    count = ra_hours.size
    # Every place in range (a NaN is not): one pass each; else the checks one by one, for
    # the first fault of the kind the Tcl commands report first.
    if ((ra_hours >= 0) & (ra_hours < 24)).all() and ((dec_degrees >= -90) & (dec_degrees <= 90)).all():
        return ra_hours, dec_degrees
    bad = ~_np.isfinite(ra_hours)
    if bad.any():
        i = int(_np.argmax(bad))
        raise _row_error(i, count, _bad("ra", ra_hours[i], "not a finite number"))
    bad = (ra_hours < 0) | (ra_hours >= 24)
    if bad.any():
        i = int(_np.argmax(bad))
        raise _row_error(
            i, count, _bad("ra", ra_hours[i] * 15, "right ascension in degrees is 0 to less than 360")
        )
    bad = ~_np.isfinite(dec_degrees)
    if bad.any():
        i = int(_np.argmax(bad))
        raise _row_error(i, count, _bad("dec", dec_degrees[i], "not a finite number"))
    bad = (dec_degrees < -90) | (dec_degrees > 90)
    if bad.any():
        i = int(_np.argmax(bad))
        raise _row_error(
            i, count, _bad("dec", dec_degrees[i], "must be between -90 and 90 degrees")
        )
    return ra_hours, dec_degrees


def _number(what, value, low, high):
    """A plain number from low to high, as the Tcl commands' numeric options."""
    try:
        if isinstance(value, bool):
            raise TypeError
        if _is_quantity(value):
            raise TypeError
        number = float(value)
    except (TypeError, ValueError):
        number = _math.nan
    if not (low <= number <= high):
        raise _bad(what, value, f"expected a number from {low:g} to {high:g}")
    return number


def _angle(what, value, low, high):
    """An angle in degrees (a number, sexagesimal text or a Quantity) from low to high."""
    if _is_quantity(value):
        degrees = float(value.to_value(_astropy_units().deg))
    elif isinstance(value, str):
        degrees = _sexagesimal(what, value)
    else:
        try:
            if isinstance(value, bool):
                raise TypeError
            degrees = float(value)
        except (TypeError, ValueError):
            raise _bad(what, value, "expected a sexagesimal number such as 12:30:45") from None
        if not _math.isfinite(degrees):
            raise _bad(what, value, "not a finite number")
    if not (low <= degrees <= high):
        raise _bad(what, value, f"must be between {low:g} and {high:g} degrees")
    return degrees


_UNIT_SECONDS = {
    "Y": None,
    "M": None,
    "W": _Fraction(604800),
    "D": _Fraction(86400),
    "h": _Fraction(3600),
    "m": _Fraction(60),
    "s": _Fraction(1),
    "ms": _Fraction(1, 10**3),
    "us": _Fraction(1, 10**6),
    "ns": _Fraction(1, 10**9),
    "ps": _Fraction(1, 10**12),
    "fs": _Fraction(1, 10**15),
    "as": _Fraction(1, 10**18),
}


def _round_half_up(fraction):
    return _math.floor(fraction + _Fraction(1, 2))


def _seconds(value, what):
    """Unix seconds of an instant, rounded to the nearest second, or raise."""
    if isinstance(value, bool):
        raise TypeError(f"{what}: expected an instant, not a bool")
    if isinstance(value, (int, _np.integer)):
        return int(value)
    if isinstance(value, (float, _np.floating)):
        if not _math.isfinite(value):
            raise _bad(what, value, "expected integer seconds since 1970 UTC, in the years 1900 to 2099")
        return _round_half_up(_Fraction(float(value)))
    if isinstance(value, _np.datetime64):
        if _np.isnat(value):
            raise _bad(what, value, "expected an instant, not NaT")
        unit, count = _np.datetime_data(value.dtype)
        if _UNIT_SECONDS.get(unit) is None:
            value = value.astype("datetime64[s]")
            unit, count = "s", 1
        ticks = int(value.astype(_np.int64))
        return _round_half_up(ticks * count * _UNIT_SECONDS[unit])
    if isinstance(value, _datetime.datetime):
        if value.tzinfo is None or value.utcoffset() is None:
            raise ValueError(
                f'bad {what} "{value}": a naive datetime; give its timezone (tzinfo) '
                "or a numpy datetime64 (taken as UTC)"
            )
        utc = value.astimezone(_datetime.timezone.utc)
        whole = _calendar.timegm(utc.timetuple())
        return _round_half_up(whole + _Fraction(utc.microsecond, 10**6))
    if isinstance(value, _datetime.date):
        raise TypeError(f"{what}: expected an instant; a date is given as date=")
    if type(value).__name__ == "Time" and hasattr(value, "unix"):
        if value.shape != ():
            raise TypeError(f"{what}: expected one instant, not an array of them")
        return _round_half_up(_Fraction(float(value.utc.unix)))
    if isinstance(value, str):
        try:
            return int(value)
        except ValueError:
            raise _bad(
                what, value, "expected integer seconds since 1970 UTC, in the years 1900 to 2099"
            ) from None
    raise TypeError(f"{what}: expected an instant (datetime64, aware datetime, astropy Time or seconds)")


def _instant(value, what="at"):
    """An instant of the years served, Unix seconds, or None for None."""
    if value is None:
        return None
    secs = _seconds(value, what)
    if not (_FIRST <= secs < _END):
        raise _bad(what, value, "expected integer seconds since 1970 UTC, in the years 1900 to 2099")
    return secs


def _date(value):
    """A local date (year, month, day) of 1900-01-01 to 2099-12-31, or None."""
    if value is None:
        return None
    if isinstance(value, _datetime.datetime):
        raise TypeError("date: expected a date (YYYY-MM-DD); an instant is given as at=")
    if isinstance(value, _datetime.date):
        text = value.isoformat()
    elif isinstance(value, _np.datetime64):
        text = str(value.astype("datetime64[D]"))
    elif isinstance(value, str):
        text = value
    else:
        text = str(value)
    read = _core.read_date(text)
    if read is None:
        raise _bad("date", value, "expected a date YYYY-MM-DD from 1900-01-01 to 2099-12-31")
    return read


def _equinox(value):
    """The equinox of the coordinates: NaN for "date" (no precession), else a Julian
    epoch from 1000 to 3000."""
    expected = "expected date, J2000 or a Julian epoch such as J2016.0"
    if value is None:
        return _math.nan
    if type(value).__name__ == "Time" and hasattr(value, "jyear"):
        epoch = float(value.jyear)
    elif isinstance(value, str):
        if value == "date":
            return _math.nan
        body = value[1:] if value.startswith("J") else None
        if body is None or not _re.fullmatch(r"[0-9]+(\.[0-9]+)?", body):
            raise _bad("equinox", value, expected)
        epoch = float(body)
    elif isinstance(value, (int, float, _np.integer, _np.floating)) and not isinstance(value, bool):
        epoch = float(value)
    else:
        raise _bad("equinox", value, expected)
    if not (1000 <= epoch <= 3000):
        raise _bad("equinox", value, expected)
    return epoch


def _now():
    import time

    return int(time.time())


# --- Sites ------------------------------------------------------------------------------


def _read_angle_text(text, positive, negative):
    """Degrees (or hours) of "D", "D:M" or "D:M:S" text, with a sign or a hemisphere
    letter, as tolvar::site define reads a site's fields; None for anything else."""
    t = text.strip(" ")
    negate = signed = False
    if t[:1] in ("+", "-"):
        negate, signed = t[0] == "-", True
        t = t[1:]
    if positive and t:
        last = t[-1].upper()
        if last in (positive, negative):
            if signed:
                return None
            negate = last == negative
            t = t[:-1].rstrip(" ")
    fields = t.split(":")
    if len(fields) > 3:
        return None
    values = []
    for k, f in enumerate(fields):
        last = k == len(fields) - 1
        if not f or not all(c.isdigit() and c.isascii() or (c == "." and last) for c in f):
            return None
        if f.count(".") > 1 or not any(c.isdigit() for c in f):
            return None
        v = float(f)
        if k > 0 and not v < 60:
            return None
        values.append(v)
    values += [0.0] * (3 - len(values))
    value = values[0] + (values[1] + values[2] / 60) / 60
    return -value if negate else value


def _site_angle(value, positive, negative):
    if _is_quantity(value):
        return float(value.to_value(_astropy_units().deg))
    if isinstance(value, str):
        try:
            return float(value)
        except ValueError:
            return _read_angle_text(value, positive, negative)
    if isinstance(value, bool):
        return None
    try:
        return float(value)
    except (TypeError, ValueError):
        return None


_UNSET = object()


class Site:
    """An observing site: where it is, its civil time, its sky and its horizon.

    Units: longitude and latitude in degrees (east and north positive; or text such as
    "111:35:45.7W", "24:37:38S", "17.88E"; a sexagesimal longitude needs its hemisphere
    or a sign), elevation in metres, utc_offset in hours east of UTC (None: follow the
    zone's standard offset night by night), extinction in V magnitudes per airmass,
    dark_sky in V magnitudes per square arc second, horizon as (azimuth, altitude)
    pairs in degrees, azimuths rising from 0 to below 360.

    The fields are those of the dict of ``tolvar::site get``: name, aliases, longitude,
    latitude, elevation, utc_offset, zone, extinction, dark_sky, horizon, source. As for
    ``tolvar::site define``, longitude and latitude are required; with a zone and no
    utc_offset the nights follow the zone, with a utc_offset and no zone there is none;
    with neither, the fixed site's (UTC-7, America/Phoenix). Invalid values raise
    ValueError with the Tcl command's message. Sites compare equal by their values and
    pickle.

    Example
    -------
    >>> backyard = tolvar.Site(name="backyard", longitude="4:21:07E",
    ...                        latitude="50:51:00N", elevation=60, zone="Europe/Brussels")
    >>> tolvar.night(date="2026-12-24", site=backyard)["zone"]
    'Europe/Brussels'
    """

    __slots__ = ("_fields", "aliases", "source")

    def __init__(
        self,
        name="",
        longitude=None,
        latitude=None,
        elevation=0.0,
        utc_offset=_UNSET,
        zone=_UNSET,
        extinction=0.132,
        dark_sky=22.0,
        horizon=(),
        aliases=(),
        source="",
    ):
        default = _core.site_default()
        context = f'site "{name}"' if name else "site"
        name = str(name)
        if len(name.encode()) >= 64:
            raise _bad("name", name, "expected at most 63 bytes")
        if longitude is None or latitude is None:
            missing = "longitude" if longitude is None else "latitude"
            raise ValueError(
                f"bad {context}: no {missing} (a site's dict gives its longitude and latitude at least)"
            )
        lon = _site_angle(longitude, "E", "W")
        if lon is None:
            raise _bad("longitude", longitude, "expected degrees such as -111.596, 111:35:45.7W or 17.88E")
        if isinstance(longitude, str) and ":" in longitude:
            t = longitude.strip(" ")
            if not (t[:1] in ("+", "-") or t[-1:] in ("E", "e", "W", "w")):
                raise _bad("longitude", longitude, "give its hemisphere (E or W) or a sign (east positive)")
        lat = _site_angle(latitude, "N", "S")
        if lat is None:
            raise _bad("latitude", latitude, "expected degrees such as -24.627, 24:37:38S or 31.96N")
        try:
            elev = float(elevation)
        except (TypeError, ValueError):
            raise _bad("elevation", elevation, "expected metres above sea level") from None
        have_offset, have_zone = utc_offset is not _UNSET, zone is not _UNSET
        if have_offset:
            if utc_offset is None or utc_offset == "":
                offset = _math.nan
            else:
                offset = _site_angle(utc_offset, "", "")
                if offset is None:
                    raise _bad(
                        "utc_offset",
                        utc_offset,
                        'expected hours east of UTC such as -7 or 5:30, or "" to follow the zone',
                    )
        else:
            offset = default[4]
        if have_zone:
            zone = "" if zone is None else str(zone)
            if len(zone.encode()) >= 64:
                raise _bad("zone", zone, "expected at most 63 bytes")
        else:
            zone = default[5]
        if have_zone and not have_offset:
            offset = _math.nan
        elif have_offset and not have_zone:
            zone = ""
        try:
            ext = float(extinction)
        except (TypeError, ValueError):
            raise _bad("extinction", extinction, "expected magnitudes per airmass") from None
        try:
            dark = float(dark_sky)
        except (TypeError, ValueError):
            raise _bad("dark_sky", dark_sky, "expected V magnitudes per square arc second") from None
        mask = _horizon(horizon, "horizon")
        fields = (name, lon, lat, elev, offset, zone, ext, dark, mask)
        problem = _core.site_problem(fields)
        if problem:
            raise ValueError(f"bad {context}: {problem}")
        self._fields = fields
        self.aliases = tuple(aliases)
        self.source = str(source)

    @classmethod
    def _of(cls, fields, aliases=(), source=""):
        site = cls.__new__(cls)
        site._fields = tuple(fields[:8]) + (tuple(tuple(p) for p in fields[8]),)
        site.aliases = tuple(aliases)
        site.source = source
        return site

    name = property(lambda self: self._fields[0])
    longitude = property(lambda self: self._fields[1])
    latitude = property(lambda self: self._fields[2])
    elevation = property(lambda self: self._fields[3])
    utc_offset = property(lambda self: None if _math.isnan(self._fields[4]) else self._fields[4])
    zone = property(lambda self: self._fields[5])
    extinction = property(lambda self: self._fields[6])
    dark_sky = property(lambda self: self._fields[7])
    horizon = property(lambda self: self._fields[8])

    def with_horizon(self, horizon: Sequence) -> Site:
        """The same site with another horizon mask: (azimuth, altitude) pairs, degrees.

        Example
        -------
        >>> tolvar.site("paranal").with_horizon([(0, 10), (180, 20)]).horizon
        ((0.0, 10.0), (180.0, 20.0))
        """
        fields = self._fields[:8] + (_horizon(horizon, "horizon"),)
        return Site._of(fields, self.aliases, self.source)

    def as_dict(self) -> dict:
        """The site as the dict of ``tolvar::site get`` (degrees, metres, hours).

        Example
        -------
        >>> tolvar.site("default").as_dict()["utc_offset"]
        -7.0
        """
        d = {
            "name": self.name,
            "aliases": list(self.aliases),
            "longitude": self.longitude,
            "latitude": self.latitude,
            "elevation": self.elevation,
            "utc_offset": self.utc_offset,
            "zone": self.zone,
            "extinction": self.extinction,
            "dark_sky": self.dark_sky,
            "horizon": [v for p in self.horizon for v in p],
        }
        if self.source:
            d["source"] = self.source
        return d

    def __reduce__(self):
        return (Site._of, (self._fields, self.aliases, self.source))

    def __eq__(self, other):
        if not isinstance(other, Site):
            return NotImplemented
        a, b = self._fields, other._fields
        same = lambda x, y: x == y or (isinstance(x, float) and _math.isnan(x) and _math.isnan(y))  # noqa: E731
        return all(same(x, y) for x, y in zip(a, b))

    def __hash__(self):
        return hash((self._fields[0], self._fields[1], self._fields[2]))

    def __repr__(self):
        return (
            f"Site(name={self.name!r}, longitude={self.longitude!r}, latitude={self.latitude!r}, "
            f"elevation={self.elevation!r}, utc_offset={self.utc_offset!r}, zone={self.zone!r})"
        )


def _horizon(value, what):
    """A horizon mask: (azimuth, altitude) pairs or a flat list, degrees, checked as
    tolvar::site reads one."""
    if value is None:
        return ()
    items = list(value)
    if items and all(_np.ndim(p) == 0 for p in items):
        if len(items) % 2:
            raise _bad(what, " ".join(map(str, items)), "expected a list of azimuth altitude pairs, degrees")
        items = [(items[2 * k], items[2 * k + 1]) for k in range(len(items) // 2)]
    if len(items) > 72:
        raise ValueError(f"bad {what}: {len(items)} pairs, at most 72")
    mask = []
    for k, pair in enumerate(items):
        try:
            az, alt = pair
        except (TypeError, ValueError):
            raise _bad(what, pair, "expected a list of azimuth altitude pairs, degrees") from None
        a, h = _site_angle(az, "", ""), _site_angle(alt, "", "")
        problem = None
        if a is None or h is None:
            problem = "expected two numbers, degrees"
        elif not (0 <= a < 360):
            problem = "azimuth must be from 0 to 360"
        elif not (-90 <= h <= 90):
            problem = "altitude must be from -90 to 90"
        elif k > 0 and not (a > mask[-1][0]):
            problem = f"azimuth must be more than the previous pair's {mask[-1][0]:.10g}"
        if problem:
            raise ValueError(f'bad {what} pair {k + 1} "{_text(az)} {_text(alt)}": {problem}')
        mask.append((a, h))
    return tuple(mask)


def sites() -> list:
    """The names of the library's observatories, the fixed site "default" first.

    Example
    -------
    >>> "Paranal" in tolvar.sites()
    True
    """
    return [_core.site_get(i)[0][0] for i in range(_core.site_count())]


def site(name: Union[str, Site]) -> Site:
    """The library's observatory of a name or alias, letters in any case.

    Units of the Site: degrees east and north, metres, hours east of UTC.

    Example
    -------
    >>> tolvar.site("vlt").name
    'Paranal'
    """
    if isinstance(name, Site):
        return name
    index = _core.site_find(str(name))
    if index < 0:
        raise ValueError(f'unknown site "{name}": expected one of tolvar.sites()')
    fields, aliases, source = _core.site_get(index)
    return Site._of(fields, aliases, source)


def _call_site(site_value, horizon):
    """The site of a call as the compiled routines take it: None for the fixed site
    (no site= and no horizon=), else the fields of the site with horizon= in place of
    its own mask."""
    if site_value is None and horizon is None:
        return None
    if site_value is None:
        chosen = Site._of(_core.site_default())
    elif isinstance(site_value, Site):
        chosen = site_value
    elif isinstance(site_value, str):
        chosen = site(site_value)
    elif isinstance(site_value, dict):
        d = dict(site_value)
        if "horizon" in d and d["horizon"] is not None:
            d["horizon"] = _horizon(d["horizon"], "horizon")
        d.pop("aliases", None)
        d.pop("source", None)
        chosen = Site(**d)
    else:
        raise TypeError("site: expected a Site, a name of tolvar.sites() or a dict of its fields")
    if horizon is not None:
        chosen = chosen.with_horizon(horizon)
    return chosen._fields


def _night_given(night, at, date, site, horizon, fields):
    """The date and site fields of a call given night= (a Night of tolvar.night()): its date,
    and its site unless site= names another (with horizon= on it); without night, date and
    fields as they are."""
    if night is None:
        return date, fields
    if at is not None or date is not None:
        raise ValueError("options night and date exclude each other")
    if not isinstance(night, Night):
        raise TypeError("night: expected a Night of tolvar.night()")
    if site is None:
        fields = night._site
        if horizon is not None:
            fields = Site._of(fields or _core.site_default()).with_horizon(horizon)._fields
    return night["date"], fields


def _window(site_fields, at, date):
    """The night's window of a call: date=, at= or tonight."""
    secs = _instant(at, "at")
    day = _date(date)
    if secs is not None and day is not None:
        raise ValueError("options at and date exclude each other")
    return _core.choose_night(site_fields, secs, day, _now() if secs is None and day is None else 0)


# --- Results ----------------------------------------------------------------------------


def _datetimes(seconds):
    return _np.asarray(seconds, dtype=_np.int64).view("datetime64[s]")


class Night(dict):
    """A night's almanac: the keys of ``tolvar::night``'s dict, instants as numpy
    ``datetime64[s]`` (``NaT`` for an event not in the window), moon_illumination (0 to
    1), dark_hours (hours), moon_up_at_start (the Moon above its rising level at the
    window's opening noon), the states (``sun_always_above`` and the like: True) and,
    at a site, its name, zone and utc_offset (hours). Keys are attributes too."""

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None

    # The site the night was made at (its fields), None for the fixed site: a night
    # given to observable() brings its site.
    _site = None

    def __reduce__(self):
        return (_night_of, (dict(self), self._site))

    def to_pandas(self):
        """The almanac as a pandas Series (instants datetime64[s], UTC).

        Example
        -------
        >>> tolvar.night(date="2026-12-24").to_pandas()["date"]
        '2026-12-24'
        """
        import pandas

        return pandas.Series(dict(self))


def _night_of(items, site_fields):
    n = Night(items)
    n._site = site_fields
    return n


class Result:
    """Records of many targets: a numpy structured array (``.records``), and where the
    call gives windows, their ``start`` and ``end`` (``.windows``, a structured array of
    ``datetime64[s]``) with ``.offsets`` (length n + 1: target i's windows are
    ``windows[offsets[i]:offsets[i + 1]]``).

    ``result["hours"]`` is a column, ``result[i]`` a record, ``len(result)`` the count;
    ``.windows_of(i)`` a target's windows; ``.to_table()`` an astropy Table and
    ``.to_pandas()`` a pandas DataFrame (windows as a column of arrays). Pickles."""

    def __init__(self, records, windows=None, offsets=None):
        self.records = records
        self.windows = windows
        self.offsets = offsets

    def __len__(self):
        return len(self.records)

    def __getitem__(self, key):
        return self.records[key]

    def __iter__(self):
        return iter(self.records)

    @property
    def names(self):
        """The fields of the records.

        Example
        -------
        >>> tolvar.season(["18:36:56"], ["38:47:01"], year=2025).names
        ('name', 'hours', 'best_month')
        """
        return self.records.dtype.names

    def windows_of(self, index: int) -> _np.ndarray:
        """Target index's windows: a structured array of start and end, datetime64[s]
        (UTC).

        Example
        -------
        >>> r = tolvar.observable(["5:35:17"], ["-5:23:28"], date="2026-12-24")
        >>> r.windows_of(0)["start"]
        array(['2026-12-25T03:30:11'], dtype='datetime64[s]')
        """
        if self.windows is None:
            raise ValueError("this result has no windows")
        return self.windows[self.offsets[index] : self.offsets[index + 1]]

    def _columns(self):
        columns = {}
        for name in self.records.dtype.names:
            column = self.records[name]
            if column.ndim > 1:
                for k in range(column.shape[1]):
                    columns[f"{name}_{k + 1}"] = column[:, k]
            else:
                columns[name] = column
        if self.windows is not None:
            columns["windows"] = [self.windows_of(i) for i in range(len(self))]
        return columns

    def to_pandas(self):
        """The records as a pandas DataFrame (a column of monthly values becomes one
        column a month, hours_1 to hours_12; windows a column of structured arrays).
        Units as the records'.

        Example
        -------
        >>> tolvar.season(["18:36:56"], ["38:47:01"], year=2025).to_pandas().shape
        (1, 14)
        """
        import pandas

        return pandas.DataFrame(self._columns())

    def to_table(self):
        """The records as an astropy Table (windows left out: see .windows). Units as
        the records'.

        Example
        -------
        >>> len(tolvar.events(["5:35:17"], ["-5:23:28"], date="2026-12-24").to_table())
        1
        """
        from astropy.table import Table

        return Table(self.records)

    def __repr__(self):
        return f"<tolvar.Result of {len(self)} records: {', '.join(self.names)}>"


# --- The night and the Sun --------------------------------------------------------------


def night(date: DateLike = None, at: Instant = None, site: SiteLike = None) -> Night:
    """The almanac of a night: the Sun's and the Moon's events, the twilights and how
    dark it gets, as ``tolvar::night``.

    Units: instants as numpy datetime64[s] (UTC), moon_illumination 0 to 1, dark_hours
    in hours (Sun below -18 degrees and the Moon down), utc_offset in hours.

    Parameters
    ----------
    date : str "YYYY-MM-DD", datetime.date or datetime64, optional
        The evening's local date. Excludes at.
    at : instant, optional
        The night whose window (local noon to local noon) holds the instant.
        With neither, tonight (the night under way, or after its sunrise the next).
    site : Site, str or dict, optional
        The observatory; by default the library's fixed site.

    Returns
    -------
    Night
        A dict of the keys of tolvar::night's dict.

    Example
    -------
    >>> tolvar.night(date="2026-12-24")["moon_illumination"] > 0.9
    True
    """
    fields = _call_site(site, None)
    window = _window(fields, at, date)
    d = _core.night(fields, window)
    out = Night()
    out._site = fields
    for key, value in d.items():
        if key in ("date", "site", "zone", "moon_illumination", "dark_hours", "utc_offset",
                   "moon_up_at_start"):
            out[key] = value
        elif key.endswith("_always_above") or key.endswith("_always_below"):
            out[key] = True
        else:
            out[key] = _datetimes(value)[()]
    return out


def sun(at: Instant = None, site: SiteLike = None) -> dict:
    """The Sun's place and altitude at an instant, as ``tolvar::sun``.

    Units: ra in degrees (ra_hours: hours, the Tcl command's figure), dec, alt
    (geometric, topocentric) and az (from north through east) in degrees.

    Example
    -------
    >>> s = tolvar.sun(at=1798160000)
    >>> round(s["alt"]) < 0
    True
    """
    fields = _call_site(site, None)
    secs = _instant(at, "at")
    if secs is None:
        secs = _now()
        if not (_FIRST <= secs < _END):
            raise ValueError("the clock is outside the years 1900 to 2099: give at")
    ra, dec, alt, az = _core.sun(fields, secs)
    return {"ra": ra * 15, "ra_hours": ra, "dec": dec, "alt": alt, "az": az}


# --- Targets ----------------------------------------------------------------------------


def _limit(altitude, airmass, default_airmass=None):
    if altitude is not None and airmass is not None:
        raise ValueError("options altitude and airmass exclude each other")
    if airmass is not None:
        return _core.altitude_of_airmass(_number("airmass", airmass, 1, 99))
    if altitude is not None:
        return _angle("altitude", altitude, -90, 90)
    if default_airmass is not None:
        return _core.altitude_of_airmass(default_airmass)
    return 0.0


def _threads(threads):
    """The thread count of a call: an integer, 0 for one per processor."""
    if isinstance(threads, bool) or not isinstance(threads, (int, _np.integer)):
        raise TypeError(
            f"threads: expected an integer (0 for one per processor), not {type(threads).__name__}"
        )
    if threads < 0:
        raise _bad("threads", threads, "expected an integer from 0 (one per processor) up")
    return int(threads)


def _coord_motion(coord, pm, pm_epoch, parallax, rv):
    """A SkyCoord's own space motion, where it carries one and none is given: its
    proper motion (ICRS), its obstime as the epoch of its positions, its distance as a
    parallax and its radial velocity."""
    if pm is not None or not _is_skycoord(coord):
        return pm, pm_epoch, parallax, rv
    icrs = _icrs(coord)
    u = _astropy_units()
    # Only the differentials the coordinate carries: a place without a distance (a unit
    # sphere) has no radial velocity, and astropy's attribute then fails on its units.
    differential = icrs.data.differentials.get("s")
    if differential is None:
        return None, pm_epoch, parallax, rv
    try:
        pm = (icrs.pm_ra_cosdec, icrs.pm_dec)
    except (AttributeError, TypeError, u.UnitsError):
        return None, pm_epoch, parallax, rv
    from astropy.coordinates import UnitSphericalRepresentation

    has_distance = not isinstance(icrs.data, UnitSphericalRepresentation)
    if pm_epoch is None and coord.obstime is not None:
        pm_epoch = coord.obstime.jyear
    if parallax is None:
        if has_distance:
            try:
                distance = icrs.distance
                if distance.unit != u.one:
                    parallax = distance.to(u.mas, equivalencies=u.parallax())
            except (AttributeError, u.UnitsError):
                pass
    if rv is None:
        if has_distance and "d_distance" in differential.components:
            try:
                rv = icrs.radial_velocity
            except (AttributeError, TypeError, u.UnitsError):
                pass
    return pm, pm_epoch, parallax, rv


def _motion(pm, pm_epoch, parallax, rv, count, epoch):
    """The targets' space motion for the compiled routines: (pmra, pmdec, epoch,
    parallax, rv), each an array of count values or None; None for no motion."""
    if pm is None:
        if pm_epoch is not None or parallax is not None or rv is not None:
            raise ValueError("pm_epoch, parallax and rv go with a proper motion: give pm")
        return None
    if _math.isnan(epoch):
        raise ValueError(
            "the targets have a proper motion, which needs the equinox of their place: "
            "give equinox (J2000 for a catalogue's)"
        )
    try:
        pmra, pmdec = pm
    except (TypeError, ValueError):
        raise TypeError("pm: expected (pmra, pmdec), milliarcseconds a year") from None

    def values(value, unit_name):
        if value is None:
            return None
        if _is_quantity(value):
            u = _astropy_units()
            unit = {"mas/yr": u.mas / u.yr, "mas": u.mas, "km/s": u.km / u.s, "yr": u.yr}[unit_name]
            value = value.to_value(unit)
        if type(value).__name__ == "Time" and hasattr(value, "jyear"):
            value = value.jyear
        if isinstance(value, str):
            value = value[1:] if value.startswith("J") else value
            value = float(value)
        array = _np.asarray(value, dtype=_np.float64)
        return _np.ascontiguousarray(_np.broadcast_to(array, (count,)), dtype=_np.float64)

    return (values(pmra, "mas/yr"), values(pmdec, "mas/yr"), values(pm_epoch, "yr"),
            values(parallax, "mas"), values(rv, "km/s"))


def events(ra: Angles, dec: Angles = None, *, date: DateLike = None, at: Instant = None,
           altitude: Any = None, airmass: Optional[float] = None, site: SiteLike = None,
           horizon: Optional[Sequence] = None, equinox: Any = "J2000", pm: Any = None,
           pm_epoch: Any = None, parallax: Any = None, rv: Any = None,
           threads: int = 0) -> Result:
    """Each target's rise, transit and set above a limit in a night, as
    ``tolvar::events``.

    Units: ra and dec in degrees (or sexagesimal text: ra in hours; or Quantity /
    SkyCoord); altitude in degrees (default 0, the geometric horizon); instants as
    datetime64[s]; max_altitude and limit in degrees; hours in hours (above the limit
    with the Sun below -18 degrees).

    Parameters
    ----------
    ra, dec : array_like
        The targets, broadcast together.
    date, at : the night (see night()).
    altitude, airmass : the limit (exclusive of each other).
    site, horizon : the observatory and a horizon mask ((az, alt) pairs, degrees).
    equinox : "J2000" (default), a Julian epoch such as "J2016.5" or 2016.5, or "date"
        for coordinates of date (the Tcl command's default).
    pm, pm_epoch, parallax, rv : the targets' space motion, as for observable().
    threads : the threads of the call; 0 (default) one per processor.

    Memory: the targets are taken CHUNK (65,536) at a time.

    Returns
    -------
    Result
        Records of rise, transit, set, max_altitude, limit, hours, circumpolar,
        never_up, up_at_start (up at the window's opening noon); at a site with a horizon mask, every stretch above limit and mask as
        .windows with .offsets.

    Example
    -------
    >>> e = tolvar.events("5:35:17.3", "-5:23:28", date="2026-12-24", airmass=2)
    >>> e["rise"][0]
    numpy.datetime64('2026-12-25T03:30:...')
    """
    threads = _threads(threads)
    ra_h, dec_d = _targets(ra, dec)
    epoch = _equinox(equinox)
    pm, pm_epoch, parallax, rv = _coord_motion(ra, pm, pm_epoch, parallax, rv)
    motion = _motion(pm, pm_epoch, parallax, rv, ra_h.size, epoch)
    limit = _limit(altitude, airmass)
    fields = _call_site(site, horizon)
    window = _window(fields, at, date)
    n = ra_h.size
    parts = [
        _core.events(fields, window, ra_h[first : first + CHUNK], dec_d[first : first + CHUNK],
                     epoch, limit, threads, _part(motion, first, first + CHUNK))
        for first in range(0, max(n, 1), CHUNK)
    ]
    d = {key: _np.concatenate([p[key] for p in parts]) for key in parts[0] if key != "offsets"}
    if "offsets" in parts[0]:
        offsets, total = [_np.zeros(1, dtype=_np.int64)], 0
        for p in parts:
            offsets.append(p["offsets"][1:] + total)
            total += len(p["window_start"])
        d["offsets"] = _np.concatenate(offsets)
    records = _np.empty(
        n,
        dtype=[
            ("rise", "M8[s]"),
            ("transit", "M8[s]"),
            ("set", "M8[s]"),
            ("max_altitude", "f8"),
            ("limit", "f8"),
            ("hours", "f8"),
            ("circumpolar", "?"),
            ("never_up", "?"),
            ("up_at_start", "?"),
        ],
    )
    for key in ("rise", "transit", "set"):
        records[key] = _datetimes(d[key])
    for key in ("max_altitude", "limit", "hours", "circumpolar", "never_up", "up_at_start"):
        records[key] = d[key]
    if "offsets" in d:
        windows = _windows(d["window_start"], d["window_end"])
        return Result(records, windows, _np.asarray(d["offsets"], dtype=_np.int64))
    return Result(records)


def _part(motion, first, last):
    """The motion of targets first to last, or None."""
    if motion is None:
        return None
    return tuple(None if a is None else _np.ascontiguousarray(a[first:last]) for a in motion)


def _windows(starts, ends):
    w = _np.empty(len(starts), dtype=[("start", "M8[s]"), ("end", "M8[s]")])
    w["start"] = _datetimes(starts)
    w["end"] = _datetimes(ends)
    return w


_DARKNESS = {"astronomical": _core.ASTRONOMICAL, "nautical": _core.NAUTICAL, "civil": _core.CIVIL}


def _constraints(airmass, altitude, moonsep, sky, dark, step):
    limit = _limit(altitude, airmass, default_airmass=2.0)
    if dark not in _DARKNESS:
        raise ValueError(f'bad dark "{dark}": must be astronomical, nautical, or civil')
    sun_below = _DARKNESS[dark]
    separation = 0.0 if moonsep is None else _angle("moonsep", moonsep, 0, 180)
    limit_sky = _math.nan if sky is None else _number("sky", sky, 0, 30)
    minutes = _number("step", step, 0.1, 60)
    return (limit, sun_below, separation, limit_sky, minutes * 60)


# The type of the default names: numpy's text of an int64, as np.arange(n).astype(str).
_INDEX_NAMES = "<U21"


def _names(names, count):
    """The targets' names as a numpy array of text (by default their indices, <U21)."""
    if names is None:
        return _core.index_names(count)
    out = _np.atleast_1d(_np.asarray(names)).ravel()
    if out.size != count:
        raise ValueError(f"names: {out.size} names for {count} targets")
    return out.astype(str)


def _order(sort, names, hours, best):
    """The order of the records as tolvar's -sort gives it, equals in the order given."""
    n = len(names)
    index = _np.arange(n)
    if sort is None:
        return index
    if sort == "hours":
        return _np.lexsort((index, -_np.asarray(hours)))
    if sort == "name":
        keys = [str(names[i]).encode() for i in range(n)]
        return _np.array(sorted(range(n), key=lambda i: (keys[i], i)), dtype=_np.int64)
    if sort == "best":
        b = _np.asarray(best, dtype=_np.float64)
        none = _np.isnan(b)
        return _np.lexsort((index, _np.where(none, 0, b), none))
    raise ValueError(f'bad sort "{sort}": must be hours, name, or best')


def observable(ra: Angles, dec: Angles = None, names: Optional[Sequence[str]] = None,
               night: Optional[Night] = None, *, date: DateLike = None, at: Instant = None,
               airmass: Optional[float] = None, altitude: Any = None, moonsep: Any = None,
               sky: Optional[float] = None, dark: str = "astronomical", step: float = 5,
               site: SiteLike = None, horizon: Optional[Sequence] = None,
               equinox: Any = "J2000", pm: Any = None, pm_epoch: Any = None,
               parallax: Any = None, rv: Any = None, sort: Optional[str] = None,
               threads: int = 0) -> Result:
    """Observable windows of many targets for one night, as ``tolvar::observable``.

    Units: ra and dec in degrees (or sexagesimal text: ra in hours; or Quantity /
    SkyCoord); altitude and moonsep in degrees; sky in V mag per square arc second;
    step in minutes; instants as datetime64[s]; hours in hours.

    A window is a stretch with the Sun below the darkness level (dark=), the target
    above the limit (airmass 2 by default, or altitude=) and its site's horizon mask,
    at least moonsep degrees from the Moon and under a sky at least as dark as sky=.

    Parameters
    ----------
    ra, dec : array_like
        The targets, broadcast together (a NaN is a ValueError naming its row).
    names : sequence of str, optional
        The targets' names (by default their indices).
    night : Night, optional
        A night from tolvar.night() (its site's), in place of date= or at=.
    date, at : the night (see tolvar.night); with neither, tonight.
    airmass, altitude, moonsep, sky, dark, step : the constraints.
    site, horizon, equinox : as for events().
    pm : (pmra, pmdec), optional
        Proper motion, milliarcseconds a year (pmra times cos dec), per target or one
        for all (a SkyCoord with proper motions brings its own, with its obstime,
        distance and radial velocity); the targets are moved from pm_epoch (the epoch of their positions,
        a Julian year or Time; by default the equinox's) to the night with their space
        motion (parallax in milliarcseconds, rv in km/s), then precessed, as the Tcl
        commands' {name ra dec pmra pmdec ?epoch? ?parallax? ?rv?} targets.
    sort : None (as given), "hours", "name" or "best".
    threads : the threads of the search; 0 (default) one per processor. Every count
        gives the same arrays.

    Memory: the targets are searched CHUNK (65,536) at a time, so the call holds, beside
    its inputs and results, at most one chunk's working arrays.

    Returns
    -------
    Result
        Records of name, hours, best (datetime64[s]), best_airmass, moon_separation
        (degrees) and sky at best (NaN without windows), with .windows and .offsets.

    Example
    -------
    >>> r = tolvar.observable(["0:42:44", "5:35:17"], ["41:16:09", "-5:23:28"],
    ...                       names=["M31", "M42"], date="2024-09-15", moonsep=30)
    >>> r["name"][r["hours"].argmax()]
    'M31'
    """
    threads = _threads(threads)
    ra_h, dec_d = _targets(ra, dec)
    epoch = _equinox(equinox)
    pm, pm_epoch, parallax, rv = _coord_motion(ra, pm, pm_epoch, parallax, rv)
    motion = _motion(pm, pm_epoch, parallax, rv, ra_h.size, epoch)
    constraints = _constraints(airmass, altitude, moonsep, sky, dark, step)
    fields = _call_site(site, horizon)
    date, fields = _night_given(night, at, date, site, horizon, fields)
    window = _window(fields, at, date)
    count = ra_h.size
    # The compiled search writes the records, the windows and the offsets itself, on its
    # threads, and without names given the names too (the indices, as _names gives them).
    target_names = None if names is None else _names(names, count)
    records = _np.empty(
        count,
        dtype=[
            ("name", _INDEX_NAMES if target_names is None else target_names.dtype),
            ("hours", "f8"),
            ("best", "M8[s]"),
            ("best_airmass", "f8"),
            ("moon_separation", "f8"),
            ("sky", "f8"),
        ],
    )
    if target_names is not None:
        records["name"] = target_names
    offsets = _np.zeros(count + 1, dtype=_np.int64)
    pieces = []
    total = 0
    for first in range(0, count, CHUNK):
        last = min(count, first + CHUNK)
        d = _core.observable(fields, window, ra_h[first:last], dec_d[first:last], epoch,
                             constraints, threads, _part(motion, first, last),
                             records=records[first:last], offsets=offsets[first : last + 1],
                             base=total, numbered=first if target_names is None else -1)
        total += len(d["windows"])
        pieces.append(d["windows"])
    windows = pieces[0] if len(pieces) == 1 else _np.concatenate(pieces) if pieces else _windows([], [])
    if sort is not None:
        best = records["best"].view(_np.int64)
        best_float = _np.where(best == _np.iinfo(_np.int64).min, _np.nan, best.astype(_np.float64))
        order = _order(sort, records["name"], records["hours"], best_float)
        records = records[order]
        counts = _np.diff(offsets)[order]
        firsts = offsets[:-1][order]
        offsets = _np.concatenate(([0], _np.cumsum(counts))).astype(_np.int64)
        # Each target's windows, moved from where they were to where its offset now says.
        windows = windows[_np.repeat(firsts - offsets[:-1], counts) + _np.arange(total)]
    return Result(records, windows, offsets)


def season(ra: Angles, dec: Angles = None, names: Optional[Sequence[str]] = None, *,
           year: Optional[int] = None, airmass: Optional[float] = None, altitude: Any = None,
           moonsep: Any = None, sky: Optional[float] = None, dark: str = "astronomical",
           step: float = 5, site: SiteLike = None, horizon: Optional[Sequence] = None,
           equinox: Any = "J2000", pm: Any = None, pm_epoch: Any = None, parallax: Any = None,
           rv: Any = None, sort: Optional[str] = None, threads: int = 0) -> Result:
    """Each target's observable hours month by month over a year, as
    ``tolvar::season``.

    Units: as for observable(); hours in hours, one value per month (January first).

    Parameters
    ----------
    year : int, optional
        1900 to 2099; by default this year (local, at the site).
    The rest as for observable().

    Memory: the targets are searched CHUNK (65,536) at a time.

    Returns
    -------
    Result
        Records of name, hours (12 months) and best_month (1 to 12, or 0 for a target
        with no hours at all).

    Example
    -------
    >>> r = tolvar.season(["18:36:56"], ["38:47:01"], names=["Vega"], year=2025)
    >>> int(r["best_month"][0])
    7
    """
    threads = _threads(threads)
    ra_h, dec_d = _targets(ra, dec)
    epoch = _equinox(equinox)
    pm, pm_epoch, parallax, rv = _coord_motion(ra, pm, pm_epoch, parallax, rv)
    motion = _motion(pm, pm_epoch, parallax, rv, ra_h.size, epoch)
    constraints = _constraints(airmass, altitude, moonsep, sky, dark, step)
    fields = _call_site(site, horizon)
    if year is None:
        year = _core.local_year(fields, _now())
        if not (1900 <= year <= 2099):
            raise ValueError("the clock is outside the years 1900 to 2099: give year")
    elif isinstance(year, bool) or not isinstance(year, (int, _np.integer)) or not (1900 <= year <= 2099):
        raise _bad("year", year, "expected an integer year from 1900 to 2099")
    count = ra_h.size
    hours = _np.empty((count, 12))
    best_month = _np.empty(count, dtype=_np.int32)
    for first in range(0, count, CHUNK):
        last = min(count, first + CHUNK)
        h, b = _core.season(fields, ra_h[first:last], dec_d[first:last], epoch, int(year),
                            constraints, threads, _part(motion, first, last))
        hours[first:last] = h
        best_month[first:last] = b
    target_names = _names(names, count)
    # Summed month after month, as the Tcl command sums them: January, plus February,
    # and so on, one column at a time for every target at once.
    totals = hours[:, 0].copy()
    for month in range(1, 12):
        totals += hours[:, month]
    order = _order(sort, target_names, totals, _np.where(best_month == 0, _np.nan, best_month))
    records = _np.empty(count, dtype=[("name", target_names.dtype), ("hours", "f8", (12,)),
                                      ("best_month", "i4")])
    records["name"] = target_names[order]
    records["hours"] = hours[order]
    records["best_month"] = best_month[order]
    return Result(records)


# --- The table and the chart --------------------------------------------------------------


def _lookahead(what, value):
    if isinstance(value, str):
        status, number = _core.read_sexagesimal(value)
        if status == 1:
            raise _bad(what, value, "expected a sexagesimal number such as 12:30:45")
        if status == 2:
            raise _bad(what, value, "not a finite number")
        return number
    number = float(value)
    if not _math.isfinite(number):
        raise _bad(what, value, "not a finite number")
    return number


def table(start: Union[float, str], end: Union[float, str], step: Union[float, str],
          ra: Angles, dec: Angles = None, *, at: Instant = None, site: SiteLike = None,
          horizon: Optional[Sequence] = None, equinox: Any = "J2000", pm: Any = None,
          pm_epoch: Any = None, parallax: Any = None, rv: Any = None) -> Result:
    """The prediction table of one target as rows, as ``tolvar::table``: a row every
    step hours from start to end hours after at.

    Units: start, end and step in hours (numbers or sexagesimal text); ra and dec as
    for events(); rows: ahead (hours), time (seconds), at (datetime64[s]), ut, lst and
    ha (hours), airmass, zd, alt, az, moon_alt, moon_separation, sun_alt (degrees),
    sky and sky_total (V mag per square arc second), moon_fraction and
    moon_illumination (0 to 1), mark (airmass 2.15 or more), twilight (day, civil,
    nautical, astronomical, night), horizon (degrees, at a site with a mask).

    Example
    -------
    >>> rows = tolvar.table(0, 8, 1, "5:35:17", "-5:23:28", at=1798160000)
    >>> len(rows)
    9
    """
    first, last, every = (_lookahead(w, v) for w, v in (("start", start), ("end", end), ("step", step)))
    ra_h, dec_d = _targets(ra, dec)
    if ra_h.size != 1:
        raise ValueError("table: one target")
    if every <= 0:
        raise ValueError("Invalid step size")
    status, rows = _core.count_lines(first, last, every)
    if status == 1:
        raise ValueError(
            f'span too long: start "{_text(start)}", end "{_text(end)}" and step "{_text(step)}" '
            f"give more than {_core.MAX_LINES} lines"
        )
    if status == 2:
        raise ValueError(
            f'step too small: step "{_text(step)}" does not advance the look-ahead between '
            f'start "{_text(start)}" and end "{_text(end)}"'
        )
    epoch = _equinox(equinox)
    pm, pm_epoch, parallax, rv = _coord_motion(ra, pm, pm_epoch, parallax, rv)
    motion = _motion(pm, pm_epoch, parallax, rv, 1, epoch)
    fields = _call_site(site, horizon)
    secs = _instant(at, "at")
    if secs is None:
        secs = _now()
    d = _core.table(fields, secs, first, last, every, ra_h, dec_d, epoch, motion)
    keys = ["ahead", "time", "at", "ut", "lst", "ha", "airmass", "zd", "alt", "az", "mark", "sky",
            "moon_alt", "moon_fraction", "moon_separation", "moon_illumination", "sun_alt",
            "twilight", "sky_total"]
    if "horizon" in d:
        keys.append("horizon")
    types = {"at": "M8[s]", "mark": "?", "twilight": "U12"}
    records = _np.empty(rows, dtype=[(k, types.get(k, "f8")) for k in keys])
    for k in keys:
        records[k] = _datetimes(d[k]) if k == "at" else d[k]
    return Result(records)


def chart(ra: Angles, dec: Angles = None, names: Optional[Sequence[str]] = None, *,
          date: DateLike = None, at: Instant = None, yaxis: str = "altitude",
          width: Optional[int] = None, height: Optional[int] = None, site: SiteLike = None,
          horizon: Optional[Sequence] = None, equinox: Any = "J2000", file: Any = None) -> str:
    """The night's chart of one to ten targets as an SVG document, as ``tolvar::chart``:
    each target's altitude (or airmass) over the twilight bands, the Moon, and the sky's
    brightness towards each target.

    Units: ra and dec as for events(); width and height in pixels (480 to 4000, 360 to
    3000; 960 by 640 by default).

    Parameters
    ----------
    yaxis : "altitude" (default) or "airmass".
    file : str or path, optional
        Also write the document there.

    Returns
    -------
    str
        The SVG document, the bytes of tolvar::chart's.

    Example
    -------
    >>> svg = tolvar.chart(["18:36:56.3"], ["+38:47:01"], names=["Vega"], date="2024-06-14")
    >>> svg.startswith("<?xml")
    True
    """
    ra_h, dec_d = _targets(ra, dec)
    count = ra_h.size
    if count > _core.CHART_MAX_TARGETS:
        raise ValueError(f"too many targets: {count}, at most {_core.CHART_MAX_TARGETS}")
    if count < 1:
        raise ValueError(f"no targets: expected 1 to {_core.CHART_MAX_TARGETS} targets")
    target_names = _names(names, count)
    epoch = _equinox(equinox)
    if yaxis not in ("altitude", "airmass"):
        raise ValueError(f'bad yaxis value "{yaxis}": must be airmass or altitude')

    def size(what, value, low, high, default):
        if value is None:
            return default
        if isinstance(value, bool) or not isinstance(value, (int, _np.integer)) or not (low <= value <= high):
            raise _bad(what, value, f"expected an integer from {low} to {high} pixels")
        return int(value)

    w = size("width", width, _core.CHART_MIN_WIDTH, _core.CHART_MAX_WIDTH, _core.CHART_DEFAULT_WIDTH)
    h = size("height", height, _core.CHART_MIN_HEIGHT, _core.CHART_MAX_HEIGHT, _core.CHART_DEFAULT_HEIGHT)
    fields = _call_site(site, horizon)
    window = _window(fields, at, date)
    svg = _core.chart(fields, window, [str(v) for v in target_names], ra_h.tolist(), dec_d.tolist(), epoch, w, h,
                      yaxis == "airmass")
    if file is not None:
        with open(file, "w", encoding="utf-8", newline="") as out:
            out.write(svg)
    return svg


# --- The schedule of a night ------------------------------------------------------------

# The keys of a block, in the order of the errors' lists (tolvar::schedule's).
_BLOCK_KEYS = ("name", "ra", "dec", "duration", "priority", "earliest", "latest", "airmass",
               "altitude", "moonsep", "sky", "dark", "pmra", "pmdec", "pm_epoch", "parallax", "rv")
_REQUIRED_KEYS = ("name", "ra", "dec", "duration")
_METHODS = {"dispatch": 0, "optimal": 1}


class _BlockError(ValueError):
    pass


def _block_error(index, message):
    return _BlockError(f"block {index}: {message}")


def _absent(value):
    """Whether a block's value stands for no value: None, NaN, NaT or a masked entry."""
    if value is None:
        return True
    if type(value).__name__ == "MaskedConstant":
        return True
    if isinstance(value, (float, _np.floating)):
        return _math.isnan(value)
    if isinstance(value, (_np.datetime64, _np.timedelta64)):
        return bool(_np.isnat(value))
    return False


def _block_rows(blocks):
    """The blocks as (count, a function of a row's index giving its dict, whether they
    are a table): from a list of dicts, a numpy structured array, a pandas DataFrame or
    an astropy Table."""
    columns = None
    if isinstance(blocks, _np.ndarray) and blocks.dtype.names is not None:
        columns = {name: blocks[name] for name in blocks.dtype.names}
    elif type(blocks).__name__ == "DataFrame" and hasattr(blocks, "columns"):
        columns = {str(name): blocks[name].to_numpy() for name in blocks.columns}
    elif hasattr(blocks, "colnames") and hasattr(blocks, "columns"):  # astropy Table
        columns = {str(name): blocks[name] for name in blocks.colnames}
    if columns is not None:
        return len(blocks), lambda i: {k: c[i] for k, c in columns.items()}, True
    if isinstance(blocks, dict) or isinstance(blocks, str):
        raise TypeError("blocks: expected a list of dicts, a structured array, a DataFrame or a Table")
    try:
        items = list(blocks)
    except TypeError:
        raise TypeError("blocks: expected a list of dicts, a structured array, a DataFrame or a Table") from None
    return len(items), lambda i: items[i], False


def _block_number(value):
    """A block's numeric value as Tcl reads a number: ints, floats and their text."""
    if isinstance(value, bool) or _is_quantity(value):
        raise TypeError
    if isinstance(value, str):
        return float(value.strip())
    return float(value)


def _block_minutes(value):
    if _is_quantity(value):
        return float(value.to_value(_astropy_units().min))
    if isinstance(value, (_np.timedelta64, _datetime.timedelta)):
        return _np.timedelta64(value, "us").astype(_np.int64) / 60e6
    return _block_number(value)


def _block_ra(value):
    """A block's right ascension in hours: text as the Tcl commands read it (hours, or
    degrees with a d suffix), else degrees (a number or a Quantity)."""
    if isinstance(value, bytes):
        value = value.decode()
    if isinstance(value, str):
        return _ra_text(value)
    if _is_quantity(value):
        degrees = float(value.to_value(_astropy_units().deg))
    else:
        try:
            degrees = _block_number(value)
        except (TypeError, ValueError):
            raise _bad("ra", value, "expected hours such as 13:22:30 or degrees such as 200.5d") from None
    if not _math.isfinite(degrees):
        raise _bad("ra", value, "not a finite number")
    if not (0 <= degrees < 360):
        raise _bad("ra", value, "right ascension in degrees is 0 to less than 360")
    return degrees / 15


def _motion_field(what, value, bound, unit):
    try:
        if _is_quantity(value):
            u = _astropy_units()
            value = value.to_value({"mas/yr": u.mas / u.yr, "mas": u.mas, "km/s": u.km / u.s}[unit])
        number = _block_number(value)
    except (TypeError, ValueError):
        number = _math.nan
    if not (-bound <= number <= bound):
        raise _bad(what, value, f"expected {unit.replace('mas/yr', 'milliarcseconds a year').replace('mas', 'milliarcseconds')}, "
                   f"a number from {-bound:g} to {bound:g}")
    return number


def _position_epoch(value):
    """The epoch of a block's position, a Julian year (2016.0, "J2016.0" or a Time)."""
    if type(value).__name__ == "Time" and hasattr(value, "jyear"):
        epoch = float(value.jyear)
    elif isinstance(value, str):
        body = value[1:] if value.startswith("J") else value
        epoch = float(body) if _re.fullmatch(r"[0-9]+(\.[0-9]+)?", body) else _math.nan
    elif isinstance(value, (int, float, _np.integer, _np.floating)) and not isinstance(value, bool):
        epoch = float(value)
    else:
        epoch = _math.nan
    if not (1000 <= epoch <= 3000):
        raise _bad("epoch", value, "expected the epoch of the position, a Julian year such as 2016.0 "
                   "or J2016.0, from 1000 to 3000")
    return epoch


def _read_block(index, row, defaults, table=False):
    """One block's values, as tolvar::schedule reads a block's dict, or raise. In a
    table, an empty text of an optional column is no value too."""
    if not isinstance(row, dict):
        if hasattr(row, "keys") and hasattr(row, "__getitem__"):
            row = {k: row[k] for k in row.keys()}
        else:
            raise _block_error(index, f'expected a dict of name, ra, dec, duration, priority ... but got "{row}"')
    values = {}
    for key, value in row.items():
        if key not in _BLOCK_KEYS:
            keys = ", ".join(_BLOCK_KEYS[:-1]) + ", or " + _BLOCK_KEYS[-1]
            raise _block_error(index, f'unknown key "{key}": must be {keys}')
        blank = table and isinstance(value, str) and value == ""
        if not (_absent(value) or blank) or key in ("ra", "dec", "duration"):
            values[key] = value
    for key in _REQUIRED_KEYS:
        if key not in values or values[key] is None:
            raise _block_error(index, f'missing key "{key}"')

    def reading(what, read, *args):
        try:
            return read(*args)
        except ValueError as e:
            raise _block_error(index, str(e)) from None

    name = values["name"]
    name = name.decode() if isinstance(name, bytes) else str(name)
    if not name:
        raise _block_error(index, "the name is empty: a block needs a name")
    ra = reading("ra", _block_ra, values["ra"])
    dec_value = values["dec"]
    dec_value = dec_value.decode() if isinstance(dec_value, bytes) else dec_value
    dec = reading("dec", _angle, "dec", dec_value, -90, 90)
    duration = values["duration"]
    try:
        minutes = _block_minutes(duration)
    except (TypeError, ValueError):
        minutes = _math.nan
    if not (minutes > 0 and minutes <= 1440) or minutes * 60 < 1:
        raise _block_error(index, f'bad duration "{_text(duration)}": expected minutes more than 0 '
                           "(a second at least) and at most 1440")
    priority = 1.0
    if "priority" in values:
        try:
            priority = _block_number(values["priority"])
        except (TypeError, ValueError):
            priority = _math.nan
        if not (priority > 0 and priority <= 1e6):
            raise _block_error(index, f'bad priority "{_text(values["priority"])}": expected a number more '
                               "than 0 and at most 1000000")
    earliest = _math.nan
    latest = _math.nan
    if "earliest" in values:
        earliest = float(reading("earliest", _instant, values["earliest"], "earliest"))
    if "latest" in values:
        latest = float(reading("latest", _instant, values["latest"], "latest"))
    if earliest > latest:
        raise _block_error(index, "latest is before earliest")
    altitude, sun_below, moonsep, sky, step = defaults
    if "airmass" in values and "altitude" in values:
        raise _block_error(index, "keys airmass and altitude exclude each other")
    if "airmass" in values:
        altitude = _core.altitude_of_airmass(reading("airmass", _number, "airmass", values["airmass"], 1, 99))
    if "altitude" in values:
        altitude = reading("altitude", _angle, "altitude", values["altitude"], -90, 90)
    if "moonsep" in values:
        moonsep = reading("moonsep", _angle, "moonsep", values["moonsep"], 0, 180)
    if "sky" in values:
        sky = reading("sky", _number, "sky", values["sky"], 0, 30)
    if "dark" in values:
        dark = values["dark"]
        if dark not in _DARKNESS:
            raise _block_error(index, f'bad dark "{dark}": must be astronomical, nautical, or civil')
        sun_below = _DARKNESS[dark]
    motion = None
    motion_keys = ("pmra", "pmdec", "pm_epoch", "parallax", "rv")
    if any(k in values for k in motion_keys):
        if "pmra" not in values or "pmdec" not in values:
            raise _block_error(index, "a motion needs both pmra and pmdec")
        motion = (
            reading("pmra", _motion_field, "pmra", values["pmra"], 100000, "mas/yr"),
            reading("pmdec", _motion_field, "pmdec", values["pmdec"], 100000, "mas/yr"),
            reading("pm_epoch", _position_epoch, values["pm_epoch"]) if "pm_epoch" in values else _math.nan,
            reading("parallax", _motion_field, "parallax", values["parallax"], 1000000, "mas")
            if "parallax" in values else 0.0,
            reading("rv", _motion_field, "rv", values["rv"], 100000, "km/s") if "rv" in values else 0.0,
        )
    return (name, ra, dec, minutes, priority, earliest, latest,
            (altitude, sun_below, moonsep, sky, step), motion)


def _slew(value):
    """slew=: a rate (degrees a second) or (rate, settling seconds)."""
    items = list(value) if isinstance(value, (tuple, list, _np.ndarray)) else [value]
    text = " ".join(_text(v) for v in items)
    try:
        if not 1 <= len(items) <= 2:
            raise ValueError
        rate = _block_number(items[0])
        settle = _block_number(items[1]) if len(items) == 2 else 0.0
    except (TypeError, ValueError):
        rate = settle = _math.nan
    if not (0 < rate <= 180 and 0 <= settle <= 3600):
        raise _bad("slew", text, "expected {degrees-per-second ?settle-seconds?}: a rate more than 0 "
                   "and at most 180, a settling time from 0 to 3600")
    return rate, settle


class Schedule:
    """A night's schedule of blocks, as ``tolvar::schedule`` makes it.

    ``.observations``: a structured array in time order of name, start and end
    (datetime64[s], UTC), airmass_start, airmass_middle and airmass_end (the library's
    airmass), moon_separation (degrees, at the middle), sky (V mag per square arc second
    at the middle; NaN with the Sun above -5 degrees), slew (seconds of slewing and
    settling just before the observation; 0 for the first) and priority.

    ``.summary``: a dict of method, placed (observations), dark_time and observed
    (hours), filled (observed over dark time), weighted (the sum of priority times hours
    observed), bound (optimal: no schedule of the blocks has a larger weighted total;
    NaN for dispatch), gap ((bound - weighted) / bound; NaN for dispatch) and idle (a
    structured array of the start and end of the dark stretches neither observed nor
    slewed through).

    ``.unscheduled``: a structured array of name and reason (no_window,
    window_too_short, outside_range, lost_to_priority or done), in the blocks' order.

    ``len()`` is the number of observations; ``.to_table()`` and ``.to_pandas()`` give
    the observations as an astropy Table and a pandas DataFrame. Pickles."""

    def __init__(self, observations, summary, unscheduled):
        self.observations = observations
        self.summary = summary
        self.unscheduled = unscheduled

    def __len__(self):
        return len(self.observations)

    def __iter__(self):
        return iter(self.observations)

    def to_pandas(self):
        """The observations as a pandas DataFrame (units as the observations').

        Example
        -------
        >>> s = tolvar.schedule([{"name": "M42", "ra": "5:35:17", "dec": "-5:23:28",
        ...                       "duration": 30}], date="2026-12-24")
        >>> s.to_pandas().columns[:3].tolist()
        ['name', 'start', 'end']
        """
        import pandas

        return pandas.DataFrame({k: self.observations[k] for k in self.observations.dtype.names})

    def to_table(self):
        """The observations as an astropy Table (units as the observations').

        Example
        -------
        >>> s = tolvar.schedule([{"name": "M42", "ra": "5:35:17", "dec": "-5:23:28",
        ...                       "duration": 30}], date="2026-12-24")
        >>> len(s.to_table())
        1
        """
        from astropy.table import Table

        return Table(self.observations)

    def __repr__(self):
        return (f"<tolvar.Schedule of {len(self)} observations, "
                f"{len(self.unscheduled)} blocks unscheduled, weighted {self.summary['weighted']:.6g}>")


def schedule(blocks: Any, *, date: DateLike = None, at: Instant = None, night: Optional[Night] = None,
             site: SiteLike = None, horizon: Optional[Sequence] = None, equinox: Any = "J2000",
             airmass: Optional[float] = None, altitude: Any = None, moonsep: Any = None,
             sky: Optional[float] = None, dark: str = "astronomical", step: float = 5,
             slew: Any = (0.8, 0), start: Instant = None, end: Instant = None,
             done: Sequence[str] = (), method: str = "dispatch", resolution: float = 5) -> Schedule:
    """Which blocks to observe in a night, when and in what order, as
    ``tolvar::schedule``.

    Units: a block's ra and dec in degrees (or sexagesimal text: ra in hours, or degrees
    with a d suffix; or Quantity), duration in minutes (or a Quantity or timedelta),
    earliest and latest instants (as the package takes them), pmra and pmdec in
    milliarcseconds a year (pmra times cos dec), parallax in milliarcseconds, rv in km/s;
    altitude and moonsep in degrees, sky in V mag per square arc second, step and
    resolution in minutes, slew in degrees a second and settling seconds; results'
    instants datetime64[s] (UTC), hours in hours.

    A block is one observation of a fixed target, made whole or not at all and at most
    once, lying wholly inside one of its windows (tolvar.observable's, for its
    constraints); the schedule fills the night with the largest weighted total, the sum
    over its observations of priority times hours observed. Between two observations the
    telescope slews along the great circle and settles; equal choices go to the block
    whose name sorts first, so the same blocks in any order give the same schedule.

    Parameters
    ----------
    blocks : list of dicts, numpy structured array, pandas DataFrame or astropy Table
        One block a row, of the keys (columns) name, ra, dec and duration (required),
        priority (more than 0, 1 by default), earliest, latest (the observation starts
        at or after earliest and ends at or before latest), airmass or altitude, moonsep,
        sky, dark (the block's own constraints), pmra, pmdec, pm_epoch, parallax, rv (its
        space motion). A missing value (None, NaN, NaT, masked) of an optional column is
        no value: the block takes the call's; so is an empty text in a table's column.
    date, at, night : the night, as for observable().
    site, horizon, equinox : as for observable(); a motion needs an equinox other than
        "date".
    airmass, altitude, moonsep, sky, dark, step : the constraints of the blocks without
        their own, as for observable(); dark is also the darkness of the summary's
        dark_time.
    slew : (degrees a second, settling seconds) or a rate alone; (0.8, 0) by default.
    start, end : instants; nothing starts before start nor ends after end (by default the
        night's whole window).
    done : names of blocks observed already, left out (reason done).
    method : "dispatch" (the block of best merit next, then an improvement pass; some
        milliseconds) or "optimal" (a search over slots of resolution minutes, 0.5 to 60,
        that also proves a bound on every schedule's weighted total).

    The C routine is called with the GIL released. Bad values raise ValueError with
    tolvar::schedule's messages ("block 3: bad duration ..."), options named as here.

    Returns
    -------
    Schedule
        .observations, .summary and .unscheduled (see Schedule).

    Example
    -------
    >>> blocks = [{"name": "M42", "ra": "5:35:17", "dec": "-5:23:28", "duration": 60, "priority": 2},
    ...           {"name": "M31", "ra": "0:42:44", "dec": "41:16:09", "duration": 45}]
    >>> s = tolvar.schedule(blocks, date="2026-12-24")
    >>> [str(name) for name in s.observations["name"]]
    ['M42', 'M31']
    >>> s.observations["start"].dtype
    dtype('<M8[s]')
    """
    # The options first, as the Tcl command reads its options before its blocks.
    epoch = _equinox(equinox)
    constraints = _constraints(airmass, altitude, moonsep, sky, dark, step)
    rate, settle = _slew(slew)
    if method not in _METHODS:
        raise ValueError(f'bad method "{method}": must be dispatch or optimal')
    minutes = _number("resolution", resolution, 0.5, 60)
    first = _instant(start, "start")
    last = _instant(end, "end")
    if first is not None and last is not None and first > last:
        raise ValueError("end is before start")
    if isinstance(done, str):
        done = [done]
    done_names = set(str(d) for d in done)
    fields = _call_site(site, horizon)
    date, fields = _night_given(night, at, date, site, horizon, fields)

    count, row, table = _block_rows(blocks)
    if count > _core.SCHEDULE_MAX_BLOCKS:
        raise ValueError(f"too many blocks: {count}, at most {_core.SCHEDULE_MAX_BLOCKS}")
    read = []
    seen = {}
    for i in range(count):
        b = _read_block(i, row(i), constraints[:5], table)
        if b[0] in seen:
            raise _block_error(i, f'name "{b[0]}" is block {seen[b[0]]}\'s too')
        seen[b[0]] = i
        if b[8] is not None and _math.isnan(epoch):
            raise ValueError(
                f"block {i} has a proper motion, which needs the equinox of its coordinates: "
                'give equinox, such as equinox="J2000" (not equinox="date")'
            )
        read.append(b)
    window = _window(fields, at, date)
    # A start/end range must meet the night's window, from its noon to the next.
    night_start, night_end = window[0], window[0] + 86400
    for word, value, outside in (("start", first, first is not None and first >= night_end),
                                 ("end", last, last is not None and last <= night_start)):
        if outside:
            raise ValueError(f'bad {word} "{value}": the range from start to end must meet the '
                             f"night's window, from {night_start} to {night_end} seconds since "
                             "1970 UTC")

    def column(k):
        return _np.array([b[k] for b in read], dtype=_np.float64)

    def limit(k):
        return _np.array([b[7][k] for b in read], dtype=_np.float64)

    motion = None
    if any(b[8] is not None for b in read):
        still = (0.0, 0.0, _math.nan, 0.0, 0.0)
        motion = tuple(_np.array([(b[8] or still)[k] for b in read], dtype=_np.float64) for k in range(5))
    names = [b[0] for b in read]
    options = (_METHODS[method], rate, settle, _math.nan if first is None else float(first),
               _math.nan if last is None else float(last), minutes * 60, constraints[1])
    d = _core.schedule(fields, window, names, column(1), column(2), epoch,
                       (column(3), column(4), column(5), column(6)),
                       tuple(limit(k) for k in range(5)), motion,
                       [1 if n in done_names else 0 for n in names], options)

    name_array = _np.array(names, dtype=str) if names else _np.zeros(0, dtype="U1")
    placed = d["block"]
    observations = _np.empty(len(placed), dtype=[
        ("name", name_array.dtype), ("start", "M8[s]"), ("end", "M8[s]"), ("airmass_start", "f8"),
        ("airmass_middle", "f8"), ("airmass_end", "f8"), ("moon_separation", "f8"), ("sky", "f8"),
        ("slew", "f8"), ("priority", "f8")])
    observations["name"] = name_array[placed]
    observations["start"] = _datetimes(d["start"])
    observations["end"] = _datetimes(d["end"])
    for key in ("airmass_start", "airmass_middle", "airmass_end", "moon_separation", "sky", "slew",
                "priority"):
        observations[key] = d[key]
    reasons = d["reasons"]
    left = _np.flatnonzero(reasons != 0)
    reason_names = _np.array(d["reason_names"])
    unscheduled = _np.empty(len(left), dtype=[("name", name_array.dtype), ("reason", "U16")])
    unscheduled["name"] = name_array[left]
    unscheduled["reason"] = reason_names[reasons[left]]
    summary = {
        "method": method,
        "placed": int(d["placed"]),
        "dark_time": d["dark_time"],
        "observed": d["observed"],
        "filled": d["filled"],
        "weighted": d["weighted"],
        "bound": d["bound"] if method == "optimal" else _math.nan,
        "gap": d["gap"] if method == "optimal" else _math.nan,
        "idle": _windows(d["idle_start"], d["idle_end"]),
    }
    return Schedule(observations, summary, unscheduled)
