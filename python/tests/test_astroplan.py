"""tolvar.astroplan against astroplan itself: the same Observer, targets and constraints
given to both, astroplan sampling on a one-minute grid. Each window edge can move
astroplan's count of grid instants by one, so the fractions agree within one grid
instant per edge; the ever and always answers are the same. The tolerance for the
Moon's separation is the Moon model's (see the test)."""

import warnings

import numpy as np
import pytest

astroplan = pytest.importorskip("astroplan")

import astropy.units as u  # noqa: E402
from astropy.coordinates import EarthLocation, SkyCoord, get_body  # noqa: E402
from astropy.time import Time  # noqa: E402
from astropy.utils import iers  # noqa: E402

import tolvar  # noqa: E402
from tolvar import astroplan as ta  # noqa: E402

# No downloads: the bundled IERS table, extrapolated with a warning.
iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = "warn"

GRID = 1 * u.min

SITES = {
    # Southern, no time zone given (a fixed offset from the longitude).
    "paranal": dict(location=EarthLocation.from_geodetic(-70.4042 * u.deg, -24.6272 * u.deg, 2635 * u.m),
                    name="Paranal"),
    # Northern, with its zone.
    "la palma": dict(location=EarthLocation.from_geodetic(-17.8792 * u.deg, 28.7606 * u.deg, 2396 * u.m),
                     name="La Palma", timezone="Atlantic/Canary"),
}

TARGETS = [("M42", 83.822, -5.391), ("Eta Car", 161.265, -59.684), ("M31", 10.685, 41.269),
           ("Sirius", 101.287, -16.716), ("Vega", 279.235, 38.784), ("LMC", 80.894, -69.756),
           ("Polaris", 37.955, 89.264), ("M13", 250.423, 36.461)]

# Evening dates (UTC) of the nights: one near full Moon, an equinox, a solstice.
NIGHTS = ["2026-12-24", "2027-03-20", "2027-06-21"]

CONSTRAINTS = {
    "airmass 2, astronomical": [astroplan.AirmassConstraint(2), astroplan.AtNightConstraint.twilight_astronomical()],
    "altitude 30, nautical": [astroplan.AltitudeConstraint(30 * u.deg), astroplan.AtNightConstraint.twilight_nautical()],
    "altitude 10, civil": [astroplan.AltitudeConstraint(min=10 * u.deg, max=90 * u.deg),
                           astroplan.AtNightConstraint.twilight_civil()],
    "airmass 1.3, astronomical": [astroplan.AtNightConstraint.twilight_astronomical(), astroplan.AirmassConstraint(1.3)],
}


def observer(key, **kwargs):
    return astroplan.Observer(**SITES[key], **kwargs)


def targets():
    return [astroplan.FixedTarget(SkyCoord(ra * u.deg, dec * u.deg), name=n) for n, ra, dec in TARGETS]


def night_range(date, site_key):
    # 16 hours from the local afternoon: the whole night.
    start = Time(f"{date} 12:00") + (-SITES[site_key]["location"].lon.deg / 15 + 6) * u.hour
    return Time([start, start + 16 * u.hour])


def edges(tab):
    """Window edges inside the range, per target (each moves a count by at most one)."""
    return np.array([2 * len(w) for w in tab.meta["windows"]])


def check_tables(ours, theirs):
    n = len(theirs.meta["times"])
    assert list(ours["target name"]) == list(theirs["target name"])
    assert list(ours["ever observable"]) == list(theirs["ever observable"])
    assert list(ours["always observable"]) == list(theirs["always observable"])
    difference = np.abs(np.array(ours["fraction of time observable"]) - np.array(theirs["fraction of time observable"]))
    assert np.all(difference <= np.maximum(edges(ours), 1) / n + 1e-12), (difference * n, edges(ours))
    assert len(ours.meta["times"]) == n and ours.meta["times"][0] == theirs.meta["times"][0]
    assert ours.meta["constraints"] == theirs.meta["constraints"]


@pytest.mark.parametrize("site_key", sorted(SITES))
@pytest.mark.parametrize("date", NIGHTS)
@pytest.mark.parametrize("name", sorted(CONSTRAINTS))
def test_observability_table_against_astroplan(site_key, date, name):
    o, ts, cons, tr = observer(site_key), targets(), CONSTRAINTS[name], night_range(date, site_key)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs = astroplan.observability_table(cons, o, ts, time_range=tr, time_grid_resolution=GRID)
    ours = ta.observability_table(cons, o, ts, time_range=tr, time_grid_resolution=GRID)
    assert ours.colnames == theirs.colnames
    check_tables(ours, theirs)


def test_is_observable_and_always_against_astroplan():
    # Two hours of full darkness at Paranal, 45 degrees up: Sirius is above it all
    # through, M42 sets below it at 06:53, Eta Car rises above it at 06:30, and the LMC
    # (44.8 degrees at most) and M31 never reach it.
    o, ts = observer("paranal"), targets()
    cons = [astroplan.AltitudeConstraint(45 * u.deg), astroplan.AtNightConstraint.twilight_astronomical()]
    tr = Time(["2026-12-25 05:00", "2026-12-25 07:00"])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ever = astroplan.is_observable(cons, o, ts, time_range=tr, time_grid_resolution=GRID)
        always = astroplan.is_always_observable(cons, o, ts, time_range=tr, time_grid_resolution=GRID)
    assert list(ta.is_observable(cons, o, ts, time_range=tr, time_grid_resolution=GRID)) == list(ever)
    assert list(ta.is_always_observable(cons, o, ts, time_range=tr)) == list(always)
    # A SkyCoord of the same places, as astroplan also takes them.
    coords = SkyCoord([t.ra for t in ts], [t.dec for t in ts])
    assert list(ta.is_observable(cons, o, coords, time_range=tr)) == list(ever)
    assert list(ta.is_always_observable(cons, o, coords.transform_to("fk5"), time_range=tr)) == list(always)
    names = [t.name for t in ts]
    assert [names[i] for i in np.flatnonzero(always)] == ["Sirius"]
    assert [names[i] for i in np.flatnonzero(ever)] == ["M42", "Eta Car", "Sirius"]


def test_times_given_and_a_24_hour_table():
    # times=: the instants themselves; a scalar time_range: the 24 hours around it, with
    # 'time observable', the windows' hours.
    o, ts = observer("la palma"), targets()
    cons = CONSTRAINTS["airmass 2, astronomical"]
    rng = np.random.default_rng(7)
    times = Time("2027-03-20 18:00") + rng.uniform(0, 14, 300) * u.hour
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs = astroplan.observability_table(cons, o, ts, times=times)
        day = astroplan.observability_table(cons, o, ts, time_range=Time("2027-03-21 00:00"),
                                            time_grid_resolution=GRID)
    ours = ta.observability_table(cons, o, ts, times=times)
    check_tables(ours, theirs)
    ours_day = ta.observability_table(cons, o, ts, time_range=Time("2027-03-21 00:00"), time_grid_resolution=GRID)
    assert ours_day.colnames == day.colnames
    check_tables(ours_day, day)
    hours = ours_day["time observable"].quantity.to_value(u.hour)
    assert np.all(np.abs(hours - day["time observable"].quantity.to_value(u.hour))
                  <= np.maximum(edges(ours_day), 1) / 60 + 1e-9)


def test_hours_those_of_tolvar_observable():
    # One night inside the range: the windows are tolvar.observable's, to the second.
    o, ts = observer("paranal"), targets()
    tr = night_range("2026-12-24", "paranal")
    tab = ta.observability_table(CONSTRAINTS["airmass 2, astronomical"], o, ts, time_range=tr)
    site = ta.site_of(o)
    r = tolvar.observable([t.ra.deg for t in ts], [t.dec.deg for t in ts], at=int(tr[0].unix),
                          site=site, altitude=30.0, dark="astronomical")
    for i in range(len(ts)):
        w = r.windows_of(i)
        assert tab.meta["windows"][i] == [(float(a.astype(np.int64)), float(b.astype(np.int64))) for a, b in w]


def test_pressure_refraction_translated():
    # With a pressure astroplan's altitudes are refracted (4 arc minutes at 10 degrees:
    # some 20 seconds of time); the limit moves with them. A 10-second grid.
    o = observer("paranal", pressure=750 * u.hPa, temperature=10 * u.deg_C, relative_humidity=0.2)
    ts = targets()
    cons = [astroplan.AltitudeConstraint(10 * u.deg), astroplan.AtNightConstraint.twilight_astronomical()]
    tr = night_range("2027-06-21", "paranal")
    fine = 10 * u.s
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs = astroplan.observability_table(cons, o, ts, time_range=tr, time_grid_resolution=fine)
    check_tables(ta.observability_table(cons, o, ts, time_range=tr, time_grid_resolution=fine), theirs)
    # Without the translation the hours differ by more than a grid step per edge.
    plain = ta.observability_table(cons, observer("paranal"), ts, time_range=tr, time_grid_resolution=fine)
    n = len(theirs.meta["times"])
    difference = np.abs(np.array(plain["fraction of time observable"]) - np.array(theirs["fraction of time observable"]))
    assert np.any(difference > np.maximum(edges(plain), 1) / n)


class TopocentricMoonSeparation(astroplan.Constraint):
    """The Moon's separation from its topocentric place (astroplan's own is
    geocentric), the definition tolvar uses."""

    def __init__(self, minimum):
        self.min = minimum

    def compute_constraint(self, times, observer, targets):
        moon = get_body("moon", times, location=observer.location)
        return moon.separation(targets) >= self.min


def test_moon_separation_topocentric():
    # Near full Moon; the night's Moon passes some degrees from M42, Sirius and the LMC.
    # tolvar's Moon is good to some tenths of a degree, so the masks agree at every
    # instant whose reference separation is more than 0.5 degree from the limit.
    o, ts = observer("paranal"), targets()
    tr = night_range("2026-12-24", "paranal")
    times = astroplan.time_grid_from_range(tr, time_resolution=GRID)
    coords = SkyCoord([t.ra for t in ts], [t.dec for t in ts])
    moon = get_body("moon", times, location=o.location)
    separation = np.array([moon.separation(c).deg for c in coords])
    base = [astroplan.AltitudeConstraint(10 * u.deg), astroplan.AtNightConstraint.twilight_civil()]
    for limit in (20, 45, 90):
        ours = ta.windows(base + [astroplan.MoonSeparationConstraint(limit * u.deg)], o, ts, tr[0], tr[1])
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            reference = np.logical_and.reduce(
                [c(o, ts, times=times, grid_times_targets=True) for c in base + [TopocentricMoonSeparation(limit * u.deg)]])
        starts, ends, offsets = ours
        grid = times.utc.unix
        mine = np.zeros_like(reference)
        for i in range(len(ts)):
            for a, b in zip(starts[offsets[i]:offsets[i + 1]], ends[offsets[i]:offsets[i + 1]]):
                mine[i] |= (grid >= a) & (grid <= b)
        clear = np.abs(separation - limit) > 0.5
        # Away from the base constraints' edges too (a minute either side).
        base_mask = np.logical_and.reduce([c(o, ts, times=times, grid_times_targets=True) for c in base])
        steady = np.ones_like(base_mask)
        steady[:, 1:-1] = (base_mask[:, 1:-1] == base_mask[:, :-2]) & (base_mask[:, 1:-1] == base_mask[:, 2:])
        keep = clear & steady
        assert np.array_equal(mine[keep], reference[keep]), limit
        assert reference[keep].any() and not reference[keep].all()


@pytest.mark.parametrize("constraint, word", [
    (astroplan.SunSeparationConstraint(min=30 * u.deg), "SunSeparationConstraint"),
    (astroplan.MoonIlluminationConstraint(max=0.5), "MoonIlluminationConstraint"),
    (astroplan.LocalTimeConstraint(min=None, max=__import__("datetime").time(2, 0)), "LocalTimeConstraint"),
    (astroplan.AltitudeConstraint(min=20 * u.deg, max=60 * u.deg), "upper altitude limit"),
    (astroplan.AirmassConstraint(max=2, min=1.2), "upper altitude limit"),
    (astroplan.AirmassConstraint(max=2, min=None), "below the horizon"),
    (astroplan.AltitudeConstraint(20 * u.deg, boolean_constraint=False), "score"),
    (astroplan.AtNightConstraint(max_solar_altitude=-15 * u.deg), "-6, -12 or -18"),
    (astroplan.MoonSeparationConstraint(min=10 * u.deg, max=40 * u.deg), "upper"),
])
def test_untranslatable_constraints(constraint, word):
    cons = [astroplan.AtNightConstraint.twilight_astronomical(), constraint]
    tr = night_range("2026-12-24", "paranal")
    for call in (ta.is_observable, ta.is_always_observable, ta.observability_table):
        with pytest.raises(ValueError, match=word):
            call(cons, observer("paranal"), targets(), time_range=tr)


def test_no_night_constraint_refused():
    with pytest.raises(ValueError, match="AtNightConstraint"):
        ta.is_observable([astroplan.AirmassConstraint(2)], observer("paranal"), targets(),
                         time_range=night_range("2026-12-24", "paranal"))


def test_several_nights_and_a_time_constraint():
    # Three nights in one range, cut by a TimeConstraint: the windows of each night
    # joined, the fractions astroplan's.
    o, ts = observer("la palma"), targets()
    cons = [astroplan.AltitudeConstraint(25 * u.deg), astroplan.AtNightConstraint.twilight_nautical(),
            astroplan.TimeConstraint(Time("2027-06-20 23:30"), Time("2027-06-23 03:10"))]
    tr = Time(["2027-06-20 12:00", "2027-06-23 12:00"])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs = astroplan.observability_table(cons, o, ts, time_range=tr, time_grid_resolution=GRID)
    ours = ta.observability_table(cons, o, ts, time_range=tr, time_grid_resolution=GRID)
    check_tables(ours, theirs)
    assert max(len(w) for w in ours.meta["windows"]) == 3


def test_months_observable_against_astroplan():
    o = observer("paranal")
    ts = [t for t in targets() if t.name in ("M42", "Vega", "LMC")]
    cons = [astroplan.AirmassConstraint(1.5), astroplan.AtNightConstraint.twilight_astronomical()]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        theirs = astroplan.months_observable(cons, o, ts, time_grid_resolution=2 * u.hour)
    ours = ta.months_observable(cons, o, ts)
    # A window of under two hours at a month's edge may fall between astroplan's samples.
    for mine, reference in zip(ours, theirs):
        assert reference <= mine and len(mine - reference) <= 2, (mine, reference)
    # Vega never reaches 41.8 degrees at Paranal; the LMC does only in the evenings
    # and mornings of the southern summer.
    assert ours[1] == set() and ours[2] == {1, 2, 3, 8, 9, 10, 11, 12}


def test_docstring_examples():
    # The module's examples run, with the names its first example sets up.
    import doctest

    paranal = astroplan.Observer(longitude=-70.404 * u.deg, latitude=-24.627 * u.deg, elevation=2635 * u.m)
    names = {
        "u": u, "Time": Time, "paranal": paranal,
        "targets": [astroplan.FixedTarget(SkyCoord(83.822 * u.deg, -5.391 * u.deg), name="M42"),
                    astroplan.FixedTarget(SkyCoord(10.685 * u.deg, 41.269 * u.deg), name="M31")],
        "night": Time(["2026-12-24 22:00", "2026-12-25 10:00"]),
        "AirmassConstraint": astroplan.AirmassConstraint, "AtNightConstraint": astroplan.AtNightConstraint,
    }
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = doctest.testmod(ta, extraglobs=names, optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0 and result.attempted >= 10


def test_the_readme_astroplan_example_prints_what_the_readme_says(run_readme_example):
    # The README shows an astroplan user the one-import switch: it must run as written.
    got, want = run_readme_example("**astroplan users**", {})
    assert got == want
