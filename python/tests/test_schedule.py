"""tolvar.schedule against tolvar::schedule of the same build: the same blocks and options
give the same observations (names, order, instants, slews, airmasses to the bit), the same
summary (dark time, weighted total, bound, gap, idle stretches) and the same unscheduled
blocks with their reasons; the same errors' texts, options named as the keywords."""

import math
import pickle
import threading

import numpy as np
import pytest

import tolvar
from conftest import tcl

DATE = "2026-03-15"
# Twelve blocks of a March night at the fixed site: evening and morning targets, a low
# southern one (Omega Cen, whose window is shorter than its block), one down all night
# (M31), one held between an earliest and a latest, blocks with constraints of their own.
BLOCKS = [
    {"name": "M42", "ra": "5:35:17", "dec": "-5:23:28", "duration": 40, "priority": 2},
    {"name": "M1", "ra": "5:34:32", "dec": "22:00:52", "duration": 30, "priority": 1},
    {"name": "NGC2392", "ra": "7:29:11", "dec": "20:54:42", "duration": 25, "priority": 3},
    {"name": "M44", "ra": "8:40:24", "dec": "19:40:00", "duration": 60, "priority": 1.5},
    {"name": "M81", "ra": "9:55:33", "dec": "69:03:55", "duration": 90, "priority": 2,
     "airmass": 1.5},
    {"name": "M87", "ra": "12:30:49", "dec": "12:23:28", "duration": 45, "priority": 4,
     "moonsep": 30},
    {"name": "M104", "ra": "12:39:59", "dec": "-11:37:23", "duration": 50, "priority": 2.5},
    {"name": "M51", "ra": "13:29:53", "dec": "47:11:43", "duration": 75, "priority": 3,
     "earliest": 1773640800, "latest": 1773658800},
    {"name": "OmegaCen", "ra": "13:26:47", "dec": "-47:28:46", "duration": 300, "priority": 5,
     "altitude": 5},
    {"name": "M3", "ra": "13:42:11", "dec": "28:22:38", "duration": 35, "priority": 1,
     "dark": "nautical"},
    {"name": "M13", "ra": "16:41:41", "dec": "36:27:37", "duration": 60, "priority": 2},
    {"name": "M31", "ra": "0:42:44", "dec": "41:16:09", "duration": 30, "priority": 5},
]


def tcl_block(block):
    return "{" + " ".join(f"{k} {{{v}}}" for k, v in block.items()) + "}"


def tcl_schedule(blocks, options):
    """tolvar::schedule's result as (observations, summary, idle, unscheduled), each
    value as Tcl's text."""
    script = f"""
set r [tolvar::schedule [list {' '.join(tcl_block(b) for b in blocks)}] {options}]
foreach o [dict get $r observations] {{
    set line O
    foreach k {{name start end airmass_start airmass_middle airmass_end moon_separation sky slew priority}} {{
        append line \\t [dict get $o $k]
    }}
    puts $line
}}
dict for {{k v}} [dict get $r summary] {{
    if {{$k ne "idle"}} {{puts "S\\t$k\\t$v"}}
}}
foreach i [dict get $r summary idle] {{puts "I\\t[lindex $i 0]\\t[lindex $i 1]"}}
foreach u [dict get $r unscheduled] {{puts "U\\t[lindex $u 0]\\t[lindex $u 1]"}}
"""
    observations, summary, idle, unscheduled = [], {}, [], []
    for line in tcl(script).splitlines():
        fields = line.split("\t")
        if fields[0] == "O":
            observations.append(fields[1:])
        elif fields[0] == "S":
            summary[fields[1]] = fields[2]
        elif fields[0] == "I":
            idle.append(fields[1:])
        elif fields[0] == "U":
            unscheduled.append(fields[1:])
    return observations, summary, idle, unscheduled


def seconds(value):
    return str(int(value.astype("datetime64[s]").astype(np.int64)))


def same_double(python, text):
    if text == "":
        return math.isnan(python)
    return float(text) == python


def assert_same(got, expected):
    observations, summary, idle, unscheduled = expected
    assert [str(n) for n in got.observations["name"]] == [o[0] for o in observations]
    for row, o in zip(got.observations, observations):
        assert seconds(row["start"]) == o[1] and seconds(row["end"]) == o[2], o[0]
        for k, key in enumerate(("airmass_start", "airmass_middle", "airmass_end",
                                 "moon_separation", "sky", "slew", "priority")):
            assert same_double(float(row[key]), o[3 + k]), (o[0], key)
    for key in ("dark_time", "observed", "filled", "weighted", "bound", "gap"):
        if key in summary:
            assert same_double(got.summary[key], summary[key]), key
        else:
            assert math.isnan(got.summary[key]), key
    assert got.summary["placed"] == int(summary["placed"])
    assert got.summary["method"] == summary["method"]
    assert [[seconds(i["start"]), seconds(i["end"])] for i in got.summary["idle"]] == idle
    assert [[str(u["name"]), str(u["reason"])] for u in got.unscheduled] == unscheduled


CASES = [
    ({}, ""),
    ({"method": "optimal"}, "-method optimal"),
    ({"method": "optimal", "resolution": 2, "slew": (0.5, 20), "site": "paranal"},
     "-method optimal -resolution 2 -slew {0.5 20} -site paranal"),
    ({"slew": 2, "start": 1773630000, "end": 1773662000, "done": ["M87", "M13"], "moonsep": 20,
      "dark": "nautical"},
     "-slew 2 -start 1773630000 -end 1773662000 -done {M87 M13} -moonsep 20 -dark nautical"),
    ({"airmass": 1.8, "step": 10, "equinox": "date"}, "-airmass 1.8 -step 10"),
    ({"altitude": 35, "horizon": [(0, 10), (90, 30), (180, 20), (270, 15)]},
     "-altitude 35 -horizon {0 10 90 30 180 20 270 15}"),
]


@pytest.mark.parametrize("kwargs, options", CASES)
def test_schedule_is_the_commands(kwargs, options):
    if kwargs.get("equinox") != "date":
        options += " -epoch J2000"
    expected = tcl_schedule(BLOCKS, f"-date {DATE} {options}")
    got = tolvar.schedule(BLOCKS, date=DATE, **kwargs)
    assert_same(got, expected)
    # Something to compare: observations, and (but for -done) blocks left out.
    assert len(got) > 3


def test_the_sample_night_has_each_kind_of_block():
    got = tolvar.schedule(BLOCKS, date=DATE, method="optimal")
    reasons = dict(zip(got.unscheduled["name"], got.unscheduled["reason"]))
    assert reasons["M31"] == "no_window"
    assert reasons["OmegaCen"] == "window_too_short"
    assert got.summary["bound"] >= got.summary["weighted"] > 0
    assert 0 <= got.summary["gap"] < 1


def test_moving_blocks_and_instants_as_the_package_takes_them():
    # A star of high proper motion (Barnard's) from the epoch of its position, and the
    # earliest and latest as datetime64 in place of Unix seconds.
    blocks = [dict(b) for b in BLOCKS[:6]]
    blocks.append({"name": "Barnard", "ra": "17:57:48.5", "dec": "4:41:36", "duration": 30,
                   "priority": 3, "pmra": -801.551, "pmdec": 10362.394, "pm_epoch": "J2016.0",
                   "parallax": 546.98, "rv": -110.5})
    expected = tcl_schedule(blocks + [dict(BLOCKS[7])], f"-date {DATE} -epoch J2000")
    m51 = dict(BLOCKS[7])
    m51["earliest"] = np.datetime64(m51["earliest"], "s")
    m51["latest"] = np.datetime64(m51["latest"] * 1000, "ms")
    got = tolvar.schedule(blocks + [m51], date=DATE)
    assert_same(got, expected)
    assert "Barnard" in list(got.observations["name"])


def tables():
    """The blocks as the other forms a caller may hold them in: a structured array, a
    pandas DataFrame and an astropy Table of the same rows (missing values NaN)."""
    keys = ["name", "ra", "dec", "duration", "priority", "earliest", "latest", "airmass",
            "altitude", "moonsep", "dark"]
    rows = [[b.get(k) for k in keys] for b in BLOCKS]
    floats = {"duration", "priority", "earliest", "latest", "airmass", "altitude", "moonsep"}
    dtype = [(k, "f8" if k in floats else "U16") for k in keys]
    # Missing values: NaN in a column of numbers, an empty text in one of texts.
    array = np.array([tuple((math.nan if k in floats else "") if v is None else v
                            for k, v in zip(keys, r)) for r in rows], dtype=dtype)
    out = [("structured", array)]
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame(BLOCKS)
    frame["earliest"] = pandas.to_datetime(frame["earliest"], unit="s")
    frame["latest"] = pandas.to_datetime(frame["latest"], unit="s")
    out.append(("pandas", frame))
    table = pytest.importorskip("astropy.table")
    masked = table.Table(rows=rows, names=keys, masked=True)
    for k in keys:
        masked[k].mask = [r[keys.index(k)] is None for r in rows]
    out.append(("astropy", masked))
    return out


def test_tables_give_the_lists_schedule():
    expected = tolvar.schedule(BLOCKS, date=DATE, method="optimal")
    for kind, blocks in tables():
        got = tolvar.schedule(blocks, date=DATE, method="optimal")
        assert got.observations.tolist() == expected.observations.tolist(), kind
        assert got.unscheduled.tolist() == expected.unscheduled.tolist(), kind
        assert got.summary["weighted"] == expected.summary["weighted"], kind


def tcl_error(blocks, options):
    return tcl(f"catch {{tolvar::schedule [list {' '.join(tcl_block(b) for b in blocks)}] "
               f"-date {DATE} {options}}} message; puts $message").strip()


GOOD = {"name": "M42", "ra": "5:35:17", "dec": "-5:23:28", "duration": 40}


@pytest.mark.parametrize(
    "block",
    [
        {"duration": -5},
        {"duration": 0.001},
        {"duration": 0.01},
        {"duration": 2000},
        {"duration": "nan"},
        {"priority": 0},
        {"ra": "25:00:00"},
        {"ra": "nan"},
        {"dec": "95"},
        {"earliest": 1773680000, "latest": 1773640000},
        {"earliest": "soon"},
        {"airmass": 1.5, "altitude": 40},
        {"airmass": 0.5},
        {"moonsep": 200},
        {"sky": 40},
        {"dark": "dusk"},
        {"pmra": 10},
        {"pmra": 10, "pmdec": 1e6},
        {"pmra": 10, "pmdec": 5, "pm_epoch": "B1950"},
        {"colour": "red"},
    ],
)
def test_a_bad_block_is_the_commands_error(block):
    bad = dict(GOOD)
    bad.update(block)
    bad["name"] = "bad"
    blocks = [GOOD, bad]
    expected = tcl_error(blocks, "-epoch J2000")
    assert expected.startswith("block 1: ")
    with pytest.raises(ValueError) as e:
        tolvar.schedule(blocks, date=DATE)
    assert str(e.value) == expected


def test_errors_of_the_blocks_as_a_whole_and_the_options():
    missing = {k: v for k, v in GOOD.items() if k != "duration"}
    assert tcl_error([missing], "") == 'block 0: missing key "duration"'
    with pytest.raises(ValueError, match='^block 0: missing key "duration"$'):
        tolvar.schedule([missing], date=DATE)
    assert tcl_error([GOOD, GOOD], "") == "block 1: name \"M42\" is block 0's too"
    with pytest.raises(ValueError, match="^block 1: name \"M42\" is block 0's too$"):
        tolvar.schedule([GOOD, GOOD], date=DATE)
    nameless = dict(GOOD, name="")
    assert tcl_error([nameless], "") == "block 0: the name is empty: a block needs a name"
    with pytest.raises(ValueError, match="^block 0: the name is empty: a block needs a name$"):
        tolvar.schedule([nameless], date=DATE)
    # NaN where a number is required, in a table too.
    for key in ("ra", "dec", "duration"):
        row = dict(GOOD)
        row[key] = math.nan
        with pytest.raises(ValueError, match=f'^block 0: bad {key} "nan"'):
            tolvar.schedule([row], date=DATE)
    frame = np.array([("M42", 83.82, math.nan, 40.0)],
                     dtype=[("name", "U8"), ("ra", "f8"), ("dec", "f8"), ("duration", "f8")])
    with pytest.raises(ValueError, match='^block 0: bad dec "nan": not a finite number$'):
        tolvar.schedule(frame, date=DATE)
    unknown = np.array([("M42", 83.82, -5.4, 40.0, 1.0)],
                       dtype=[("name", "U8"), ("ra", "f8"), ("dec", "f8"), ("duration", "f8"),
                              ("colour", "f8")])
    with pytest.raises(ValueError, match='^block 0: unknown key "colour": must be name, ra, '):
        tolvar.schedule(unknown, date=DATE)
    # A motion with coordinates of date.
    moving = dict(GOOD, pmra=10, pmdec=5)
    text = tcl_error([moving], "")
    assert text.startswith("block 0 has a proper motion, which needs the equinox")
    with pytest.raises(ValueError, match="^block 0 has a proper motion, which needs the equinox"):
        tolvar.schedule([moving], date=DATE, equinox="date")
    # The options, named as the keywords.
    for kwargs, options in [
        ({"slew": (0, 5)}, "-slew {0 5}"),
        ({"slew": (1, 4000)}, "-slew {1 4000}"),
        ({"method": "best"}, "-method best"),
        ({"resolution": 0.1}, "-resolution 0.1"),
        ({"start": 1773662000, "end": 1773630000}, "-start 1773662000 -end 1773630000"),
        ({"start": 5000000000000}, "-start 5000000000000"),
        ({"start": 1, "end": 2}, "-start 1 -end 2"),
        ({"start": 4000000000}, "-start 4000000000"),
        ({"airmass": 1.5, "altitude": 30}, "-airmass 1.5 -altitude 30"),
        ({"sky": 31}, "-sky 31"),
    ]:
        expected = tcl_error([GOOD], options)
        for word in ("slew", "method", "resolution", "start", "end", "sky", "airmass", "altitude"):
            expected = expected.replace("-" + word, word)
        with pytest.raises(ValueError) as e:
            tolvar.schedule([GOOD], date=DATE, **kwargs)
        assert str(e.value) == expected, kwargs


def test_the_result_pickles():
    got = tolvar.schedule(BLOCKS, date=DATE, method="optimal")
    back = pickle.loads(pickle.dumps(got))
    assert back.observations.tolist() == got.observations.tolist()
    assert back.unscheduled.tolist() == got.unscheduled.tolist()
    assert back.summary["idle"].tolist() == got.summary["idle"].tolist()
    assert {k: v for k, v in back.summary.items() if k != "idle"} == {
        k: v for k, v in got.summary.items() if k != "idle"}


def test_threads_at_once_give_each_the_same_schedule():
    # The routine runs with the GIL released: calls on several threads overlap, each
    # schedule its own and the same.
    expected = tolvar.schedule(BLOCKS, date=DATE, method="optimal").observations.tolist()
    results = [None] * 8

    def work(k):
        results[k] = tolvar.schedule(BLOCKS, date=DATE, method="optimal").observations.tolist()

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == expected for r in results)


def test_a_night_and_no_blocks():
    n = tolvar.night(date=DATE, site="paranal")
    a = tolvar.schedule(BLOCKS, night=n)
    b = tolvar.schedule(BLOCKS, date=DATE, site="paranal")
    assert a.observations.tolist() == b.observations.tolist()
    empty = tolvar.schedule([], date=DATE)
    assert len(empty) == 0 and len(empty.unscheduled) == 0
    assert empty.summary["dark_time"] > 0 and len(empty.summary["idle"]) == 1
    assert list(empty.to_pandas().columns)[:3] == ["name", "start", "end"]


def test_the_readme_schedule_example_prints_what_the_readme_says(run_readme_example):
    got, want = run_readme_example("`tolvar.schedule` is `tolvar::schedule`", {"tolvar": tolvar})
    assert got == want
