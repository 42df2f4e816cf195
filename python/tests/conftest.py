"""What the package's tests share: the build's Tcl package, run in tclsh8.6, to get
the Tcl commands' answers for the same arguments."""

import os
import subprocess

import pytest


def tcl(script):
    """The standard output of a Tcl script run with the build's library loaded (its
    load line, "Tolvar_Init", left out)."""
    library = os.environ["TOLVAR_TEST_LIBRARY"]
    text = f"load {{{library}}} Tolvar\n{script}\n"
    out = subprocess.run(
        [os.environ.get("TOLVAR_TEST_TCLSH", "tclsh8.6")],
        input=text,
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    lines = out.split("\n")
    if lines and lines[0] == "Tolvar_Init":
        lines = lines[1:]
    return "\n".join(lines)


def tcl_value(script):
    """A Tcl script's result as Python values: a dict or list of dicts is printed by
    the script as lines of key and value."""
    return tcl(script).strip()


def pytest_configure(config):
    config.addinivalue_line("markers", "install: installs the package (a staging directory, a virtual environment)")


@pytest.fixture
def run_tcl():
    return tcl
