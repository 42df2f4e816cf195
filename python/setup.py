"""Builds tolvar._core for pip: the extension's source and the library's Tcl-free core,
compiled here from the source tree (the core's sources are those CMakeLists.txt lists
as TOLVAR_CORE_SOURCES), with ERFA linked in from its archive (liberfa.a, Debian's
liberfa-dev), so that the installed package needs neither Tcl nor ERFA's library.

    python3 -m venv --system-site-packages venv
    venv/bin/pip install --no-build-isolation --no-index ./python
"""

import os
import re
import sysconfig

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def core_sources():
    """The core's sources, as the top-level CMakeLists.txt lists them."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"set\(TOLVAR_CORE_SOURCES\s(.*?)\)", text, re.S).group(1)
    # Relative to this directory: setuptools refuses absolute source paths.
    return [os.path.relpath(os.path.join(ROOT, name), HERE) for name in block.split()]


def core_include_dirs():
    """The core's include directories, as CMakeLists.txt lists them."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"set\(TOLVAR_CORE_INCLUDE_DIRS\s(.*?)\)", text, re.S).group(1)
    return [name.replace("${CMAKE_SOURCE_DIR}", ROOT) for name in block.split()]


def erfa_archive():
    """liberfa.a where the system keeps its archives."""
    candidates = [os.environ.get("ERFA_STATIC_LIBRARY", "")]
    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    for directory in (f"/usr/lib/{multiarch}", "/usr/lib", "/usr/local/lib"):
        candidates.append(os.path.join(directory, "liberfa.a"))
    for path in candidates:
        if path and os.path.exists(path):
            return path
    raise SystemExit("tolvar: liberfa.a not found; install with: apt-get install -y liberfa-dev")


# The library's floating-point rules: plain IEEE double in the order the formulas are
# written, so the package's numbers are the library's to the bit.
FP_FLAGS = ["-ffp-contract=off", "-fno-fast-math", "-O3"]

extension = Pybind11Extension(
    "tolvar._core",
    [os.path.join("src", "coreModule.cpp")] + core_sources(),
    include_dirs=core_include_dirs(),
    cxx_std=20,
    extra_compile_args=FP_FLAGS,
    extra_objects=[erfa_archive()],
    extra_link_args=["-Wl,--exclude-libs,ALL"],
)

# The core's files compiled side by side (TOLVAR_BUILD_JOBS, by default every processor).
ParallelCompile("TOLVAR_BUILD_JOBS", default=0).install()

setup(ext_modules=[extension], cmdclass={"build_ext": build_ext})
