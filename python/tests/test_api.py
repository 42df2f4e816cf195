"""The package tolvar against the Tcl commands of the same build: the same arguments give
the same numbers, to the bit (doubles compared through Tcl's shortest text, which reads
back to the same double), the same instants and the same errors' texts."""

import datetime
import math
import os
import pickle
import sys
import threading

import numpy as np
import pytest

import tolvar
from conftest import tcl

TARGETS = [
    ("M31", "0:42:44", "41:16:09"),
    ("M42", "5:35:17", "-5:23:28"),
    ("M13", "16:41:41", "36:27:37"),
    ("Vega", "18:36:56", "38:47:01"),
]
TCL_TARGETS = "{" + " ".join("{%s %s %s}" % t for t in TARGETS) + "}"
NAMES = [t[0] for t in TARGETS]
RA = [t[1] for t in TARGETS]
DEC = [t[2] for t in TARGETS]
BACKYARD = "{longitude 4:21:07E latitude 50:51:00N elevation 60 zone Europe/Brussels}"
MASK = [(0, 5), (90, 35), (180, 12), (270, 25)]
TCL_MASK = "{0 5 90 35 180 12 270 25}"


def tcl_dict(script):
    """A dict a Tcl script returns, each key and value as text."""
    out = tcl(f"dict for {{k v}} [{script}] {{puts \"$k\\t$v\"}}")
    return dict(line.split("\t", 1) for line in out.splitlines() if line)


def tcl_records(script):
    """A list of dicts a Tcl script returns, each key and value as text."""
    out = tcl(
        f"foreach r [{script}] {{dict for {{k v}} $r {{puts \"$k\\t$v\"}}; puts ---}}"
    )
    records, current = [], {}
    for line in out.splitlines():
        if line == "---":
            records.append(current)
            current = {}
        elif line:
            k, v = line.split("\t", 1)
            current[k] = v
    return records


def seconds(value):
    """Unix seconds of a datetime64, or "" for NaT, as the Tcl dicts write them."""
    if np.isnat(value):
        return ""
    return str(int(value.astype("datetime64[s]").astype(np.int64)))


def same_double(python, text):
    """Whether a double is the one of Tcl's text ("" for none: NaN)."""
    if text == "":
        return math.isnan(python)
    return float(text) == python


# --- One night ----------------------------------------------------------------------


@pytest.mark.parametrize(
    "kwargs, options",
    [
        ({"date": "2026-12-24"}, "-date 2026-12-24"),
        ({"at": 1798160000}, "-at 1798160000"),
        ({"date": "2026-04-04", "site": "paranal"}, "-date 2026-04-04 -site paranal"),
        ({"date": "2026-06-21", "site": "South Pole"}, "-date 2026-06-21 -site {South Pole}"),
        (
            {"date": "2026-12-24", "site": tolvar.Site(name="backyard", longitude="4:21:07E",
                                                      latitude="50:51:00N", elevation=60,
                                                      zone="Europe/Brussels")},
            "-date 2026-12-24 -site " + BACKYARD,
        ),
    ],
)
def test_night_is_the_commands(kwargs, options):
    expected = tcl_dict(f"tolvar::night {options}")
    got = tolvar.night(**kwargs)
    got_keys = set(got)
    if "site" in got and "site" in expected:
        # A dict site is nameless in Tcl's -site; the Site here has its name.
        expected["site"] = got["site"] if expected["site"] == "" else expected["site"]
    assert got_keys == set(expected)
    for key, text in expected.items():
        value = got[key]
        if isinstance(value, np.datetime64):
            assert seconds(value) == text, key
        elif isinstance(value, bool):
            assert text == ("1" if value else "0"), key
        elif isinstance(value, float):
            assert same_double(value, text), key
        else:
            assert str(value) == text, key


def test_sun_is_the_commands():
    for options, kwargs in [("-at 1798160000", {"at": 1798160000}),
                            ("-at 1798160000 -site paranal", {"at": 1798160000, "site": "paranal"})]:
        expected = tcl_dict(f"tolvar::sun {options}")
        got = tolvar.sun(**kwargs)
        assert same_double(got["ra_hours"], expected["ra"])
        for key in ("dec", "alt", "az"):
            assert same_double(got[key], expected[key]), key


# --- Targets ------------------------------------------------------------------------


@pytest.mark.parametrize(
    "kwargs, options",
    [
        ({"date": "2026-12-24", "airmass": 2}, "-date 2026-12-24 -airmass 2 -epoch J2000"),
        ({"date": "2026-12-24", "equinox": "date"}, "-date 2026-12-24"),
        ({"at": 1798160000, "altitude": "20:30", "site": "paranal"},
         "-at 1798160000 -altitude 20:30 -site paranal -epoch J2000"),
        ({"date": "2026-12-24", "altitude": 10, "site": "paranal", "horizon": MASK},
         f"-date 2026-12-24 -altitude 10 -site paranal -horizon {TCL_MASK} -epoch J2000"),
    ],
)
def test_events_are_the_commands(kwargs, options):
    result = tolvar.events(RA, DEC, **kwargs)
    for i, (name, ra, dec) in enumerate(TARGETS):
        expected = tcl_dict(f"tolvar::events {ra} {dec} {options}")
        record = result[i]
        for key in ("rise", "transit", "set"):
            assert seconds(record[key]) == expected[key], (name, key)
        for key in ("max_altitude", "limit", "hours"):
            assert same_double(float(record[key]), expected[key]), (name, key)
        assert int(record["circumpolar"]) == int(expected["circumpolar"])
        assert int(record["never_up"]) == int(expected["never_up"])
        assert int(record["up_at_start"]) == int(expected["up_at_start"])
        if "windows" in expected:
            pairs = [f"{seconds(w['start'])} {seconds(w['end'])}" for w in result.windows_of(i)]
            assert " ".join("{%s}" % p for p in pairs) == expected["windows"] or (
                len(pairs) == 1 and pairs[0] == expected["windows"].strip("{}")
            ), name


OBSERVABLE_CASES = [
    ({"date": "2024-09-15", "moonsep": 30, "sort": "hours"},
     "-date 2024-09-15 -epoch J2000 -moonsep 30 -sort hours"),
    ({"date": "2026-12-24", "site": "paranal", "airmass": 1.5, "sky": 19, "dark": "nautical"},
     "-date 2026-12-24 -epoch J2000 -site paranal -airmass 1.5 -sky 19 -dark nautical"),
    ({"at": 1798160000, "site": "paranal", "horizon": MASK, "altitude": 15, "sort": "name"},
     f"-at 1798160000 -epoch J2000 -site paranal -horizon {TCL_MASK} -altitude 15 -sort name"),
    ({"date": "2026-12-24", "equinox": "date", "step": 2.5, "moonsep": 40, "sort": "best"},
     "-date 2026-12-24 -step 2.5 -moonsep 40 -sort best"),
]


def windows_text(result, i):
    return " ".join("{%s %s}" % (seconds(w["start"]), seconds(w["end"])) for w in result.windows_of(i))


@pytest.mark.parametrize("kwargs, options", OBSERVABLE_CASES)
def test_observable_is_the_commands(kwargs, options):
    expected = tcl_records(f"tolvar::observable {TCL_TARGETS} {options}")
    result = tolvar.observable(RA, DEC, names=NAMES, **kwargs)
    assert len(result) == len(expected)
    for i, e in enumerate(expected):
        r = result[i]
        assert r["name"] == e["name"]
        assert same_double(float(r["hours"]), e["hours"]), e["name"]
        assert seconds(r["best"]) == e["best"]
        for key in ("best_airmass", "moon_separation", "sky"):
            assert same_double(float(r[key]), e[key]), (e["name"], key)
        assert windows_text(result, i) == e["windows"].replace("{", "{").strip() or (
            result.offsets[i + 1] - result.offsets[i] == 1
            and windows_text(result, i) == "{" + e["windows"] + "}"
        ), e["name"]


def test_proper_motion_is_the_commands():
    # Barnard's star (Gaia DR3: epoch 2016.0) and a fixed star, in a night of 2060, when
    # the star has moved some 7 arcminutes from its catalogue place.
    tcl_targets = "{{Barnard 17:57:48.97 4:41:36.1 -802.8 10362.4 2016.0 548.3 -110.5} {Vega 18:36:56 38:47:01}}"
    options = "-date 2060-06-14 -epoch J2000 -altitude 20"
    expected = tcl_records(f"tolvar::observable {tcl_targets} {options}")
    result = tolvar.observable(
        ["17:57:48.97", "18:36:56"], ["4:41:36.1", "38:47:01"], names=["Barnard", "Vega"],
        date="2060-06-14", altitude=20, pm=([-802.8, 0], [10362.4, 0]), pm_epoch=2016.0,
        parallax=[548.3, 0], rv=[-110.5, 0])
    for i, e in enumerate(expected):
        assert same_double(float(result["hours"][i]), e["hours"])
        assert seconds(result["best"][i]) == e["best"]
        assert same_double(float(result["best_airmass"][i]), e["best_airmass"])
    events = tcl_dict(
        "tolvar::events 17:57:48.97 4:41:36.1 -date 2060-06-14 -epoch J2000 -altitude 20 "
        "-pm {-802.8 10362.4 2016.0 548.3 -110.5}")
    got = tolvar.events("17:57:48.97", "4:41:36.1", date="2060-06-14", altitude=20,
                        pm=(-802.8, 10362.4), pm_epoch=2016.0, parallax=548.3, rv=-110.5)
    for key in ("rise", "transit", "set"):
        assert seconds(got[key][0]) == events[key], key
    assert same_double(float(got["max_altitude"][0]), events["max_altitude"])
    still = tolvar.events("17:57:48.97", "4:41:36.1", date="2060-06-14", altitude=20)
    assert got["transit"][0] != still["transit"][0]
    with pytest.raises(ValueError, match="needs the equinox"):
        tolvar.observable([1], [0], date="2026-12-24", equinox="date", pm=(1, 1))


def test_season_is_the_commands():
    expected = tcl_records(f"tolvar::season {TCL_TARGETS} -year 2025 -epoch J2000 -sort hours")
    result = tolvar.season(RA, DEC, names=NAMES, year=2025, sort="hours")
    for i, e in enumerate(expected):
        r = result[i]
        assert r["name"] == e["name"]
        assert [float(v) for v in e["hours"].split()] == list(r["hours"])
        assert str(r["best_month"]) == e["best_month"]


def test_table_is_the_commands():
    expected = tcl_records(
        "tolvar::table 0 10 0:45 5:35:17 -5:23:28 -at 1798160000 -epoch J2000 -site paranal "
        f"-horizon {TCL_MASK}"
    )
    rows = tolvar.table(0, 10, "0:45", "5:35:17", "-5:23:28", at=1798160000, site="paranal",
                        horizon=MASK)
    assert len(rows) == len(expected)
    for r, e in zip(rows, expected):
        assert set(rows.names) == set(e)
        for key, text in e.items():
            value = r[key]
            if key == "at":
                assert seconds(value) == text
            elif key == "mark":
                assert ("yes" if value else "no") == text
            elif key == "twilight":
                assert value == text
            else:
                assert same_double(float(value), text), key


def test_chart_is_the_commands_svg():
    script = (
        "puts -nonewline [tolvar::chart {{Vega 18:36:56.3 +38:47:01} {M13 16:41:41.3 +36:27:37}} "
        "-date 2024-06-14 -epoch J2000 -yaxis airmass -width 800 -site paranal]"
    )
    expected = tcl(script)
    got = tolvar.chart(["18:36:56.3", "16:41:41.3"], ["+38:47:01", "+36:27:37"],
                       names=["Vega", "M13"], date="2024-06-14", yaxis="airmass", width=800,
                       site="paranal")
    assert got == expected


# --- Values in the Python manner ------------------------------------------------------


def test_degrees_are_the_commands_d_suffix():
    # Text is read by the command's own reader, so "83.8220833d" is the command's place to
    # the bit; a float is taken as it is, within 1e-6 degree of the reader's value.
    expected = tcl_dict("tolvar::events 83.8220833d -5.3911111 -date 2026-12-24 -airmass 2")
    text = tolvar.events("83.8220833d", "-5.3911111", date="2026-12-24", airmass=2, equinox="date")
    for key in ("rise", "transit", "set"):
        assert seconds(text[key][0]) == expected[key]
    assert same_double(float(text["max_altitude"][0]), expected["max_altitude"])
    number = tolvar.events(83.8220833, -5.3911111, date="2026-12-24", airmass=2, equinox="date")
    assert abs(float(number["max_altitude"][0]) - float(expected["max_altitude"])) < 1e-6


def test_degrees_quantities_and_skycoords_give_one_place():
    u = pytest.importorskip("astropy.units")
    coordinates = pytest.importorskip("astropy.coordinates")
    hours = 5 + 35 / 60 + 17.3 / 3600
    by_text = tolvar.events("5:35:17.3", "-5:23:28", date="2026-12-24", airmass=2)
    by_quantity = tolvar.events(hours * u.hourangle, "-5:23:28", date="2026-12-24", airmass=2)
    # The command's sexagesimal reading sums its fields its own way: the same place
    # to some 1e-11 degree.
    assert abs(by_quantity["rise"][0] - by_text["rise"][0]) <= np.timedelta64(1, "s")
    assert abs(by_quantity["max_altitude"][0] - by_text["max_altitude"][0]) < 1e-9
    by_degrees = tolvar.events(hours * 15, -(5 + 23 / 60 + 28 / 3600), date="2026-12-24", airmass=2)
    assert abs(by_degrees["max_altitude"][0] - by_text["max_altitude"][0]) < 1e-9
    sky = coordinates.SkyCoord(ra=hours * 15 * u.deg, dec=-(5 + 23 / 60 + 28 / 3600) * u.deg)
    by_coord = tolvar.events(sky, date="2026-12-24", airmass=2)
    assert abs(by_coord["max_altitude"][0] - by_text["max_altitude"][0]) < 1e-9
    single = tolvar.observable(np.float32(83.82), np.float32(-5.39), date="2026-12-24")
    assert single["hours"][0] > 0


def test_instants_of_every_kind_are_one_second():
    t = 1798160000
    utc = datetime.timezone.utc
    kinds = [
        t,
        float(t) + 0.4,
        np.datetime64(t, "s"),
        np.datetime64(t * 1000 + 400, "ms"),
        np.datetime64(t * 10**9 - 499_999_999, "ns"),
        datetime.datetime.fromtimestamp(t, utc),
        datetime.datetime.fromtimestamp(t, datetime.timezone(datetime.timedelta(hours=-7))),
    ]
    time = pytest.importorskip("astropy.time")
    kinds.append(time.Time(t, format="unix"))
    expected = tolvar.sun(at=t)
    for kind in kinds:
        assert tolvar.sun(at=kind) == expected, kind
    # Halves round up, as the Tcl commands round instants.
    assert tolvar.sun(at=t - 0.5) == expected
    with pytest.raises(ValueError, match="naive datetime"):
        tolvar.sun(at=datetime.datetime(2026, 12, 25, 0, 53, 20))


# --- Errors in the Tcl commands' words ---------------------------------------------------


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: tolvar.night(date="2026-02-30"),
         'bad date "2026-02-30": expected a date YYYY-MM-DD from 1900-01-01 to 2099-12-31'),
        (lambda: tolvar.night(date="2026-12-24", at=1798160000),
         "options at and date exclude each other"),
        (lambda: tolvar.night(at=10**12),
         'bad at "1000000000000": expected integer seconds since 1970 UTC, in the years 1900 to 2099'),
        (lambda: tolvar.events("5:3x", 0, date="2026-12-24"),
         'bad ra "5:3x": expected a sexagesimal number such as 12:30:45'),
        (lambda: tolvar.events("25:00", 0, date="2026-12-24"),
         'bad ra "25:00": right ascension is in hours, 0 to less than 24; write 25:00d for degrees'),
        (lambda: tolvar.events("400d", 0, date="2026-12-24"),
         'bad ra "400d": right ascension in degrees is 0 to less than 360'),
        (lambda: tolvar.events(360, 0, date="2026-12-24"),
         'bad ra "360.0": right ascension in degrees is 0 to less than 360'),
        (lambda: tolvar.events(5, 91, date="2026-12-24"),
         'bad dec "91.0": must be between -90 and 90 degrees'),
        (lambda: tolvar.events(5, 0, date="2026-12-24", airmass=2, altitude=30),
         "options altitude and airmass exclude each other"),
        (lambda: tolvar.observable([1, 2, np.nan], [0, 0, 0], date="2026-12-24"),
         'bad target 2: bad ra "nan": not a finite number'),
        (lambda: tolvar.observable([1], [0], date="2026-12-24", airmass=100),
         'bad airmass "100": expected a number from 1 to 99'),
        (lambda: tolvar.observable([1], [0], date="2026-12-24", dark="dusk"),
         'bad dark "dusk": must be astronomical, nautical, or civil'),
        (lambda: tolvar.observable([1], [0], date="2026-12-24", moonsep=200),
         'bad moonsep "200": must be between 0 and 180 degrees'),
        (lambda: tolvar.observable([1], [0], date="2026-12-24", equinox="B1950"),
         'bad equinox "B1950": expected date, J2000 or a Julian epoch such as J2016.0'),
        (lambda: tolvar.season([1], [0], year=2100),
         'bad year "2100": expected an integer year from 1900 to 2099'),
        (lambda: tolvar.season([1], [0], year="2026"),
         'bad year "2026": expected an integer year from 1900 to 2099'),
        (lambda: tolvar.chart(np.arange(11) * 10.0, np.zeros(11), date="2026-12-24"),
         "too many targets: 11, at most 10"),
        (lambda: tolvar.events(5, 0, date="2026-12-24", threads=-1),
         'bad threads "-1": expected an integer from 0 (one per processor) up'),
        (lambda: tolvar.observable([5], [0], date="2026-12-24", threads=-1),
         'bad threads "-1": expected an integer from 0 (one per processor) up'),
        (lambda: tolvar.site("nowhere"), 'unknown site "nowhere": expected one of tolvar.sites()'),
        (lambda: tolvar.Site(longitude="111:35:45.7", latitude=31),
         'bad longitude "111:35:45.7": give its hemisphere (E or W) or a sign (east positive)'),
        (lambda: tolvar.Site(name="x", longitude=0, latitude=91),
         'bad site "x": latitude 91: expected -90 to 90 degrees'),
        (lambda: tolvar.table(0, 1, 0, 5, 0, at=1798160000), "Invalid step size"),
    ],
)
def test_errors_are_the_commands(call, message):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value) == message


@pytest.mark.parametrize(
    "call",
    [
        lambda: tolvar.events(5, 0, date="2026-12-24", threads="4"),
        lambda: tolvar.season([5], [0], year=2026, threads=2.0),
        lambda: tolvar.observable([5], [0], date="2026-12-24", threads=True),
    ],
)
def test_a_thread_count_is_an_integer(call):
    with pytest.raises(TypeError, match="^threads: expected an integer"):
        call()


def test_tcl_says_the_same_of_too_many_chart_targets():
    triples = " ".join(f"{{t{i} {i * 10}d 0}}" for i in range(11))
    assert tcl(f"catch {{tolvar::chart {{{triples}}} -date 2026-12-24}} m; puts $m").strip() == \
        "too many targets: 11, at most 10"


def test_tcl_says_the_same_of_a_bad_date_and_a_conflict():
    out = tcl(
        "catch {tolvar::night -date 2026-02-30} m; puts $m\n"
        "catch {tolvar::night -date 2026-12-24 -at 1798160000} m; puts $m"
    ).splitlines()
    assert out[0] == 'bad -date "2026-02-30": expected a date YYYY-MM-DD from 1900-01-01 to 2099-12-31'
    assert out[1] == "options -at and -date exclude each other"


# --- Threads, the GIL, pickles -----------------------------------------------------------


def catalogue(count, seed=7):
    rng = np.random.default_rng(seed)
    return rng.uniform(0, 360, count), np.degrees(np.arcsin(rng.uniform(-1, 1, count)))


def test_any_thread_count_gives_the_same_arrays():
    ra, dec = catalogue(5000)
    one = tolvar.observable(ra, dec, date="2026-12-24", moonsep=30, threads=1)
    eight = tolvar.observable(ra, dec, date="2026-12-24", moonsep=30, threads=8)
    for name in one.names:
        assert np.array_equal(one[name], eight[name], equal_nan=one[name].dtype.kind in "fM")
    assert np.array_equal(one.windows, eight.windows)
    assert np.array_equal(one.offsets, eight.offsets)
    e1 = tolvar.events(ra, dec, date="2026-12-24", site="paranal", horizon=MASK, threads=1)
    e8 = tolvar.events(ra, dec, date="2026-12-24", site="paranal", horizon=MASK, threads=8)
    for name in e1.names:
        assert np.array_equal(e1[name], e8[name], equal_nan=e1[name].dtype.kind in "fM")
    assert np.array_equal(e1.windows, e8.windows) and np.array_equal(e1.offsets, e8.offsets)
    s1 = tolvar.season(ra[:300], dec[:300], year=2026, threads=1)
    s8 = tolvar.season(ra[:300], dec[:300], year=2026, threads=8)
    assert np.array_equal(s1["hours"], s8["hours"])
    assert np.array_equal(s1["best_month"], s8["best_month"])


def test_a_chunked_call_is_the_same_as_one():
    ra, dec = catalogue(3000)
    whole = tolvar.observable(ra, dec, date="2026-12-24")
    saved = tolvar.CHUNK
    tolvar.CHUNK = 700
    try:
        chunked = tolvar.observable(ra, dec, date="2026-12-24")
    finally:
        tolvar.CHUNK = saved
    assert np.array_equal(whole["hours"], chunked["hours"])
    assert np.array_equal(whole.windows, chunked.windows)
    assert np.array_equal(whole.offsets, chunked.offsets)


def test_default_names_and_sorted_windows_across_chunks():
    # The compiled search writes the default names (the indices, numpy's text of an
    # int64) chunk after chunk, and a sort moves each target's windows with it.
    ra, dec = catalogue(2500)
    whole = tolvar.observable(ra, dec, date="2026-12-24", moonsep=30)
    assert whole["name"].dtype == np.arange(2500).astype(str).dtype
    assert np.array_equal(whole["name"], np.arange(2500).astype(str))
    saved = tolvar.CHUNK
    tolvar.CHUNK = 700
    try:
        ranked = tolvar.observable(ra, dec, date="2026-12-24", moonsep=30, sort="hours", threads=3)
    finally:
        tolvar.CHUNK = saved
    index = ranked["name"].astype(int)
    assert np.array_equal(np.sort(index), np.arange(2500))
    assert np.array_equal(ranked["hours"], whole["hours"][index])
    assert np.all(np.diff(ranked["hours"]) <= 0)
    assert ranked.offsets[-1] == len(whole.windows)
    for i, j in enumerate(index):
        assert np.array_equal(ranked.windows_of(i), whole.windows_of(j))
    assert np.array_equal(tolvar._names(None, 12), np.arange(12).astype(str))
    assert tolvar._names(None, 0).dtype == np.arange(0).astype(str).dtype


def test_calls_at_once_and_in_a_forked_child_give_the_same_arrays():
    # The runs go to worker threads kept from call to call: calls made at once from
    # several threads share them or start their own, and a child of fork makes its own.
    ra, dec = catalogue(6000)
    one = tolvar.observable(ra, dec, date="2026-12-24", moonsep=30, threads=1)

    def same(r):
        return (r.records.tobytes() == one.records.tobytes()
                and r.windows.tobytes() == one.windows.tobytes()
                and r.offsets.tobytes() == one.offsets.tobytes())

    assert same(tolvar.observable(ra, dec, date="2026-12-24", moonsep=30, threads=8))
    results = []

    def calls(threads):
        for _ in range(5):
            results.append(same(tolvar.observable(ra, dec, date="2026-12-24", moonsep=30,
                                                  threads=threads)))

    workers = [threading.Thread(target=calls, args=(k,)) for k in (2, 3, 5, 8)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    assert results == [True] * 20
    child = os.fork()
    if child == 0:
        os._exit(0 if same(tolvar.observable(ra, dec, date="2026-12-24", moonsep=30, threads=8)) else 1)
    _, status = os.waitpid(child, 0)
    assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0


def test_a_refusal_names_its_target_among_all_whatever_the_threads():
    # The search splits the targets into runs, a batched call each; a target it refuses
    # is still counted among all the call's targets.
    ra, dec = catalogue(3000)
    pmra = np.zeros(3000)
    pmra[2500] = 1e9
    messages = set()
    for threads in (1, 8):
        with pytest.raises(ValueError) as refused:
            tolvar.observable(ra, dec, date="2026-12-24", pm=(pmra, 0), threads=threads)
        messages.add(str(refused.value))
    assert len(messages) == 1 and messages.pop().startswith("target 2500: pmRa 1e+09")


def _records(count, **types):
    fields = {"name": "U8", "hours": "f8", "best": "M8[s]", "best_airmass": "f8",
              "moon_separation": "f8", "sky": "f8"}
    fields.update(types)
    return np.zeros(count, dtype=[(k, v) for k, v in fields.items() if v is not None])


@pytest.mark.parametrize(
    "records, offsets, error",
    [
        (_records(3), np.zeros(4, dtype=np.int64), None),
        (_records(2), np.zeros(4, dtype=np.int64), ValueError),
        (_records(3, sky=None), np.zeros(4, dtype=np.int64), ValueError),
        (_records(3, best="f8"), np.zeros(4, dtype=np.int64), TypeError),
        (_records(3, best="M8[ms]"), np.zeros(4, dtype=np.int64), TypeError),
        (_records(3, hours=">f8"), np.zeros(4, dtype=np.int64), TypeError),
        (np.zeros(3), np.zeros(4, dtype=np.int64), TypeError),
        (_records(3), np.zeros(3, dtype=np.int64), TypeError),
        (_records(3), np.zeros(4), TypeError),
        (_records(3), np.zeros(8, dtype=np.int64)[::2], TypeError),
        (_records(3), None, TypeError),
    ],
)
def test_the_search_fills_only_records_it_can(records, offsets, error):
    window = tolvar._core.choose_night(None, None, (2026, 12, 24), 0)
    constraints = (tolvar._core.altitude_of_airmass(2.0), -18.0, 0.0, math.nan, 300.0)
    ra, dec = np.array([5.588, 18.6, 0.71]), np.array([-5.39, 38.8, 41.27])
    call = lambda: tolvar._core.observable(None, window, ra, dec, 2000.0, constraints, 1, None,  # noqa: E731
                                           records=records, offsets=offsets, base=5, numbered=7)
    if error is None:
        d = call()
        plain = tolvar._core.observable(None, window, ra, dec, 2000.0, constraints, 1, None)
        assert list(records["name"]) == ["7", "8", "9"]
        assert np.array_equal(records["hours"], plain["hours"])
        assert np.array_equal(records["best"].view(np.int64), plain["best"])
        assert np.array_equal(offsets, plain["offsets"] + 5)
        assert np.array_equal(d["windows"]["start"].view(np.int64), plain["window_start"])
        assert np.array_equal(d["windows"]["end"].view(np.int64), plain["window_end"])
        return
    before = (records.copy(), None if offsets is None else offsets.copy())
    with pytest.raises(error):
        call()
    assert records.tobytes() == before[0].tobytes()
    if offsets is not None:
        assert offsets.tobytes() == before[1].tobytes()
    frozen = _records(3)
    frozen.flags.writeable = False
    with pytest.raises(ValueError):
        tolvar._core.observable(None, window, ra, dec, 2000.0, constraints, 1, None,
                                records=frozen, offsets=np.zeros(4, dtype=np.int64))


def test_the_gil_is_released_in_a_search():
    # With a switch interval of an hour, a thread hands the GIL over only when it
    # releases it: the counting thread can advance while the search runs only if the
    # search released it.
    # The compiled call is made directly, so that nothing but it (no numpy work on
    # the inputs, which may release the GIL itself) lies between the two readings.
    ra, dec = catalogue(200000)
    ra_hours = np.ascontiguousarray(ra / 15)
    window = tolvar._core.choose_night(None, None, (2026, 12, 24), 0)
    constraints = (tolvar._core.altitude_of_airmass(2.0), -18.0, 30.0, math.nan, 300.0)
    counter = [0]
    seen = {}
    done = threading.Event()

    def search():
        seen["before"] = counter[0]
        tolvar._core.observable(None, window, ra_hours, dec, 2000.0, constraints, 1, None)
        seen["after"] = counter[0]
        done.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(3600)
    try:
        worker = threading.Thread(target=search)
        worker.start()
        while not done.is_set():
            counter[0] += 1
            done.wait(0.0005)
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert seen["after"] > seen["before"]


def test_sites_and_results_pickle():
    backyard = tolvar.Site(name="backyard", longitude="4:21:07E", latitude="50:51:00N",
                           elevation=60, zone="Europe/Brussels", horizon=MASK)
    for value in (backyard, tolvar.site("paranal")):
        again = pickle.loads(pickle.dumps(value))
        assert again == value and again.horizon == value.horizon and again.aliases == value.aliases
    n = tolvar.night(date="2026-12-24", site=backyard)
    assert pickle.loads(pickle.dumps(n)) == n
    r = tolvar.observable(RA, DEC, names=NAMES, date="2026-12-24", site=backyard)
    again = pickle.loads(pickle.dumps(r))
    assert np.array_equal(again.records, r.records) and np.array_equal(again.windows, r.windows)
    assert np.array_equal(again.offsets, r.offsets)


def test_results_convert_to_tables():
    r = tolvar.observable(RA, DEC, names=NAMES, date="2024-09-15")
    pandas = pytest.importorskip("pandas")
    frame = r.to_pandas()
    assert isinstance(frame, pandas.DataFrame) and list(frame["name"]) == NAMES
    pytest.importorskip("astropy")
    table = r.to_table()
    assert list(table["name"]) == NAMES
    assert len(tolvar.season(RA, DEC, year=2025).to_pandas().columns) == 1 + 12 + 1


def test_sites_and_version():
    assert tolvar.sites()[0] == "default"
    assert tolvar.site("VLT").name == "Paranal"
    assert tolvar.__version__ == tcl("puts [package require tolvar]").strip()
    assert "astroplan" in tolvar.__doc__ and "dask" in tolvar.__doc__


def test_tonight_is_the_night_under_way_or_after_its_sunrise_the_next(monkeypatch):
    # 2026-12-25 at the fixed site (UTC-7): 03:00 local is within the night of the
    # 24th; 11:30 local is past that night's sunrise (07:24), so tonight is the 25th's,
    # the window that opens at today's noon, as tolvar::night without -at or -date.
    local = lambda h, m: 1798182000 + h * 3600 + m * 60  # noqa: E731  2026-12-25 00:00 local
    for instant, date in [(local(3, 0), "2026-12-24"), (local(11, 30), "2026-12-25")]:
        monkeypatch.setattr(tolvar, "_now", lambda: instant)
        assert tolvar.night()["date"] == date
        assert tolvar.night(at=instant)["date"] == "2026-12-24"


def test_every_docstring_example_runs():
    import doctest

    result = doctest.testmod(tolvar, extraglobs={"tolvar": tolvar},
                             optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0 and result.attempted >= 20


def test_events_in_chunks_are_one_call():
    ra, dec = catalogue(2500)
    whole = tolvar.events(ra, dec, date="2026-12-24", site="paranal", horizon=MASK, altitude=10)
    saved = tolvar.CHUNK
    tolvar.CHUNK = 1000
    try:
        chunked = tolvar.events(ra, dec, date="2026-12-24", site="paranal", horizon=MASK,
                                altitude=10)
    finally:
        tolvar.CHUNK = saved
    for name in whole.names:
        assert np.array_equal(whole[name], chunked[name],
                              equal_nan=whole[name].dtype.kind in "fM"), name
    assert np.array_equal(whole.windows, chunked.windows)
    assert np.array_equal(whole.offsets, chunked.offsets)


def test_a_skycoord_brings_its_proper_motion():
    u = pytest.importorskip("astropy.units")
    coordinates = pytest.importorskip("astropy.coordinates")
    time = pytest.importorskip("astropy.time")
    star = coordinates.SkyCoord(
        ra=(17 + 57 / 60 + 48.97 / 3600) * 15 * u.deg, dec=(4 + 41 / 60 + 36.1 / 3600) * u.deg,
        pm_ra_cosdec=-802.8 * u.mas / u.yr, pm_dec=10362.4 * u.mas / u.yr,
        distance=(1000 / 548.3) * u.pc, radial_velocity=-110.5 * u.km / u.s,
        obstime=time.Time(2016.0, format="jyear"))
    by_coord = tolvar.events(star, date="2060-06-14", altitude=20)
    by_hand = tolvar.events(star.ra.deg, star.dec.deg, date="2060-06-14", altitude=20,
                            pm=(-802.8, 10362.4), pm_epoch=2016.0, parallax=548.3, rv=-110.5)
    still = tolvar.events(star.ra.deg, star.dec.deg, date="2060-06-14", altitude=20)
    assert abs(by_coord["transit"][0] - by_hand["transit"][0]) <= np.timedelta64(1, "s")
    assert abs(by_coord["max_altitude"][0] - by_hand["max_altitude"][0]) < 1e-9
    assert abs(by_coord["max_altitude"][0] - still["max_altitude"][0]) > 0.05


def test_a_skycoord_without_a_distance_brings_its_proper_motion():
    # Proper motion on the unit sphere: no parallax and no radial velocity, as pm= alone.
    u = pytest.importorskip("astropy.units")
    coordinates = pytest.importorskip("astropy.coordinates")
    time = pytest.importorskip("astropy.time")
    star = coordinates.SkyCoord(ra=269.4485 * u.deg, dec=4.6653 * u.deg,
                                pm_ra_cosdec=-801.551 * u.mas / u.yr, pm_dec=10362.394 * u.mas / u.yr,
                                obstime=time.Time("J2016.0"))
    by_coord = tolvar.events(star, date="2026-12-24", site="paranal")
    by_hand = tolvar.events(269.4485, 4.6653, date="2026-12-24", site="paranal",
                            pm=(-801.551, 10362.394), pm_epoch=2016.0, parallax=0, rv=0)
    for name in by_hand.names:
        assert np.array_equal(by_coord[name], by_hand[name],
                              equal_nan=by_hand[name].dtype.kind in "fM"), name


def test_a_skycoord_that_cannot_be_placed_in_icrs_says_its_frame():
    u = pytest.importorskip("astropy.units")
    coordinates = pytest.importorskip("astropy.coordinates")
    place = coordinates.SkyCoord(alt=30 * u.deg, az=10 * u.deg, frame="altaz")
    with pytest.raises(ValueError) as error:
        tolvar.events(place, date="2026-12-24")
    assert str(error.value) == 'a SkyCoord in frame "altaz" cannot be transformed to ICRS'


def test_the_readme_example_prints_what_the_readme_says(run_readme_example):
    pytest.importorskip("astropy")
    got, want = run_readme_example("## Python\n", {})
    assert got == want
