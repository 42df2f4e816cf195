"""The package installed: by the build's install rules into a staging directory
(DESTDIR), and by pip into a scratch virtual environment, offline. Each installed
package, imported from a fresh interpreter outside the build tree, gives the build's
numbers."""

import os
import shutil
import subprocess
import sys

import pytest

import tolvar

pytestmark = pytest.mark.install

PROBE = (
    "import tolvar, sys; n = tolvar.night(date='2026-12-24'); "
    "r = tolvar.observable(['5:35:17'], ['-5:23:28'], date='2026-12-24'); "
    "print(tolvar.__file__); print(int(n['sunset'].astype('int64')), repr(float(r['hours'][0])))"
)


def expected_probe():
    n = tolvar.night(date="2026-12-24")
    r = tolvar.observable(["5:35:17"], ["-5:23:28"], date="2026-12-24")
    return f"{int(n['sunset'].astype('int64'))} {float(r['hours'][0])!r}"


def clean_environment():
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    return env


def run_probe(python, cwd, env):
    """The lines PROBE prints, run by python in cwd with env: the package's file, then
    its numbers."""
    return subprocess.run(
        [python, "-c", PROBE],
        env=env,
        cwd=cwd,
        check=True,
        capture_output=True,
        text=True,
    ).stdout.splitlines()


def test_install_into_a_staging_directory(tmp_path):
    build = os.environ["TOLVAR_TEST_BUILD"]
    stage = tmp_path / "stage"
    subprocess.run(
        ["cmake", "--install", build, "--prefix", "/usr/local"],
        env=dict(clean_environment(), DESTDIR=str(stage)),
        check=True,
        capture_output=True,
    )
    packages = stage / "usr/local/lib/python3/dist-packages"
    for name in ("__init__.py", "_core.pyi", "py.typed"):
        assert (packages / "tolvar" / name).exists(), name
    out = run_probe(os.environ.get("TOLVAR_TEST_PYTHON", sys.executable), tmp_path,
                    dict(clean_environment(), PYTHONPATH=str(packages)))
    assert out[0].startswith(str(packages))
    assert out[1] == expected_probe()


def test_pip_install_into_a_virtual_environment(tmp_path):
    source = os.environ["TOLVAR_TEST_SOURCE"]
    # A copy of what the build reads, so that pip's build leaves the source tree as it is.
    tree = tmp_path / "tree"
    tree.mkdir()
    shutil.copy(os.path.join(source, "CMakeLists.txt"), tree)
    shutil.copytree(os.path.join(source, "src"), tree / "src")
    shutil.copytree(os.path.join(source, "python"), tree / "python",
                    ignore=shutil.ignore_patterns("build", "*.egg-info", "__pycache__", "tests"))
    python = os.environ.get("TOLVAR_TEST_PYTHON", sys.executable)
    venv = tmp_path / "venv"
    subprocess.run([python, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    subprocess.run(
        [str(venv / "bin/pip"), "install", "-q", "--no-build-isolation", "--no-index", "./python"],
        cwd=tree,
        env=clean_environment(),
        check=True,
        capture_output=True,
    )
    out = run_probe(str(venv / "bin/python"), tmp_path, clean_environment())
    assert out[0].startswith(str(venv))
    assert out[1] == expected_probe()
