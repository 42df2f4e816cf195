"""tolvar.dask: the searches over a Dask DataFrame's partitions, on a local cluster of two
worker processes, give what one call of tolvar.observable (or season) gives for the
whole catalogue, row for row and to the bit, with a site defined here shipped to the
workers."""

import doctest

import numpy as np
import pytest

dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
pandas = pytest.importorskip("pandas")

import tolvar  # noqa: E402
import tolvar.dask as td  # noqa: E402

# A site of no table: only a pickled Site brings it to the workers.
BACKYARD = tolvar.Site(name="backyard", longitude="4:21:07E", latitude="50:51:00N", elevation=60,
                       zone="Europe/Brussels", horizon=[(0, 5), (90, 25), (180, 10), (270, 15)])


def catalogue(n, seed=3):
    rng = np.random.default_rng(seed)
    ra = rng.uniform(0, 360, n)
    dec = np.degrees(np.arcsin(rng.uniform(-1, 1, n)))
    return pandas.DataFrame({"name": [f"t{i}" for i in range(n)], "ra": ra, "dec": dec},
                            index=pandas.RangeIndex(100, 100 + n))


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address=None)
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


def test_observable_on_a_cluster_as_one_call(client):
    frame = catalogue(3000)
    keywords = dict(date="2026-03-20", site=BACKYARD, airmass=2.5, moonsep=20)
    result = td.observable(dd.from_pandas(frame, npartitions=6), **keywords).compute()
    assert client.run(lambda: 1) and len(client.scheduler_info()["workers"]) == 2
    whole = tolvar.observable(frame["ra"].to_numpy(), frame["dec"].to_numpy(), names=frame["name"].to_numpy(),
                              threads=1, **keywords)
    assert list(result.index) == list(frame.index)
    assert list(result.columns) == ["name", "hours", "best", "best_airmass", "moon_separation", "sky", "windows"]
    assert list(result["name"]) == list(whole["name"])
    for key in ("hours", "best_airmass", "moon_separation", "sky"):
        assert np.array_equal(result[key].to_numpy(), whole[key], equal_nan=True), key
    assert np.array_equal(result["best"].to_numpy().astype("M8[s]"), whole["best"], equal_nan=True)
    for i in (0, 1, 2, 1500, 2999):
        w = whole.windows_of(i)
        expected = " ".join(f"{np.datetime_as_string(a, 's')}/{np.datetime_as_string(b, 's')}" for a, b in w)
        assert result["windows"].iloc[i] == expected
    # The mask and the sky matter: some targets have no hours, some several windows.
    assert (result["hours"] == 0).any() and result["windows"].str.count("/").max() >= 2


def test_a_night_of_tolvar_night(client):
    # A Night (a dict with its site) reaches the workers whole.
    frame = catalogue(500, seed=9)
    night = tolvar.night(date="2027-01-10", site=BACKYARD)
    result = td.observable(dd.from_pandas(frame, npartitions=3), night=night, windows=None).compute()
    whole = tolvar.observable(frame["ra"], frame["dec"], night=night)
    assert list(result.columns) == ["name", "hours", "best", "best_airmass", "moon_separation", "sky"]
    assert np.array_equal(result["hours"].to_numpy(), whole["hours"]) and (result["hours"] > 0).any()


def test_windows_as_lists_and_an_empty_partition(client):
    frame = catalogue(10, seed=5)
    parts = dd.from_pandas(frame, npartitions=2)
    # A partition left empty by a filter.
    filtered = parts[parts["name"].isin(["t0", "t1", "t2", "t3"])]
    assert filtered.npartitions == 2 and len(filtered.partitions[1].compute()) == 0
    result = td.observable(filtered, date="2026-03-20", site=BACKYARD, windows="list").compute()
    whole = tolvar.observable(frame["ra"][:4], frame["dec"][:4], date="2026-03-20", site=BACKYARD)
    assert len(result) == 4
    for i in range(4):
        assert [(a.to_datetime64(), b.to_datetime64()) for a, b in result["windows"].iloc[i]] == \
            [(a.astype("M8[ns]"), b.astype("M8[ns]")) for a, b in whole.windows_of(i)]


def test_season_on_a_cluster_as_one_call(client):
    frame = catalogue(200, seed=11).drop(columns="name")
    result = td.season(dd.from_pandas(frame, npartitions=3), year=2027, site=BACKYARD, name=None).compute()
    whole = tolvar.season(frame["ra"], frame["dec"], year=2027, site=BACKYARD)
    assert list(result["name"]) == [str(i) for i in frame.index]
    assert np.array_equal(result[[f"hours_{m}" for m in range(1, 13)]].to_numpy(), whole["hours"])
    assert np.array_equal(result["best_month"].to_numpy(), whole["best_month"])


def test_refusals():
    frame = dd.from_pandas(catalogue(4), npartitions=1)
    with pytest.raises(ValueError, match="sort"):
        td.observable(frame, date="2026-03-20", sort="hours")
    with pytest.raises(ValueError, match="name="):
        td.observable(frame, date="2026-03-20", names=["a", "b", "c", "d"])
    with pytest.raises(ValueError, match="bad windows"):
        td.observable(frame, date="2026-03-20", windows="json").compute(scheduler="sync")


def test_docstring_examples():
    result = doctest.testmod(td, extraglobs={"tolvar": tolvar},
                             optionflags=doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE)
    assert result.failed == 0 and result.attempted >= 10
