"""What the package's tests share: the build's Tcl package, run in tclsh8.6, to get
the Tcl commands' answers for the same arguments, and the README's examples run."""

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


def readme_example(start, namespace):
    """The README's Python example in the part that begins with start: what its first
    ```python block prints, run in namespace, and what the README says it prints (the
    indented block after "prints (UTC)", its four spaces taken off), each without a
    final newline."""
    import contextlib
    import io

    with open(os.path.join(os.environ["TOLVAR_TEST_SOURCE"], "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = text[text.index(start):]
    code = section.split("```python\n", 1)[1].split("```", 1)[0]
    printed = section.split("prints (UTC)\n\n", 1)[1].split("\n\n", 1)[0]
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code, "README.md", "exec"), namespace)
    return out.getvalue().rstrip("\n"), "\n".join(line[4:] for line in printed.splitlines())


def pytest_configure(config):
    config.addinivalue_line("markers", "install: installs the package (a staging directory, a virtual environment)")


@pytest.fixture
def run_tcl():
    return tcl


@pytest.fixture
def run_readme_example():
    return readme_example
