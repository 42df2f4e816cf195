#!/usr/bin/env python3
"""Check the shared library's file name, SONAME, recorded dependencies and its exact
set of exported (defined, dynamic) symbols.

usage: check_library.py LIBRARY SANITIZED
"""
import os
import subprocess
import sys

# Every name the library exports, and nothing else.
EXPECTED = """
    Tolvar_Init tolvarGetVersion _eprintf tolvarAppInit tolvar
    twoPi pi piOverTwo meanSiderealRate radNormalize radianDiff sincos
    hmsvalue hmsprint phms phm pdisplay
    getMJD getUTrads getStime getSTrads ha2ra ra2ha
    coordSysInit coordSysLat coordSysLong coordNew coordFree
    coordSetTime coordSetHaDec coordSetRaDec coordSetAzAlt coordCopy coordTime
    coordHa coordRa coordDec coordAz coordAlt coordZenDist taskLock taskUnlock coordLongLat
    coordConv
    coordDiffPolar coordDiffCart coordAddPolar coordAddCart coordAdd coordMultScalar
    coordDivideScalar coordIsEqual coordDump coordDotProduct coordSeparation
    coordAirmass coordMassPredict coordZenAngle coordTimeAdv
    coordCollim coordUnCollim coordXYDiff
    mjd2TropCent moonLong moonLat moonParallax moonSemiDia moonDist
    moonGeoCoord moonTopoCoord moonPhase
    bmoonBright bmoonSky bmoonDeltaV
    Tcl_Main
    sunGeoCoord sunDistance sunTtMinusUtc precessToDate
    twilightExcess twilightSkyTotal crossingSearch
    nightAt nightOfDate eventsOfTarget eventsAltitudeOfAirmass
    observeConstraintsDefault observeNightNew observeNightFree observeNightWindows
    observeWindows observeSeason
    siteInit siteValidate siteMaskAltitude siteEngineLongLat siteUtcOffsetOfDate
    siteLocalTime siteCount siteGet siteFind siteAlias siteSource
    nightAtSite nightOfDateAtSite eventsOfTargetAtSite observeNightNewAtSite
    observeWindowsAtSite observeSeasonAtSite eventsWindowsAtSite
    batchObservable batchEvents batchTableInstants batchTableTargets batchNightsOfDates
    batchNightsAt batchSeason
    scheduleOptionsDefault scheduleNightAtSite
""".split()

DATA_NAMES = {"twoPi", "pi", "piOverTwo", "meanSiderealRate", "coordLongLat"}


def run(*argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def defined_dynamic_symbols(path):
    """Name -> nm type letter of every defined symbol in the dynamic table."""
    symbols = {}
    for line in run("nm", "-D", "--defined-only", path).splitlines():
        fields = line.split()
        if len(fields) == 3:
            symbols[fields[2].split("@")[0]] = fields[1]
    return symbols


def undefined_dynamic_symbols(path):
    """Every undefined name of the dynamic table, without its version."""
    names = []
    for line in run("nm", "-D", "--undefined-only", path).splitlines():
        fields = line.split()
        if len(fields) == 2:
            names.append(fields[1].split("@")[0])
    return names


def runtime_names(names):
    """The names among these that only a C++ runtime would define: C++ names, the
    runtime's ABI routines and the unwinder (libc's own __cxa_atexit and
    __cxa_finalize aside), and the dynamic loader's thread-local lookup."""
    libc = {"__cxa_atexit", "__cxa_finalize", "__cxa_thread_atexit_impl"}
    return sorted(n for n in names
                  if n.startswith(("_Z", "_Unwind_", "__gxx_", "__tls_get_addr"))
                  or (n.startswith("__cxa_") and n not in libc))


def dynamic_section(path):
    """(SONAME, [NEEDED...]) from the dynamic section."""
    soname, needed = None, []
    for line in run("readelf", "-d", path).splitlines():
        if "(SONAME)" in line:
            soname = line.split("[")[1].rstrip("]")
        elif "(NEEDED)" in line:
            needed.append(line.split("[")[1].rstrip("]"))
    return soname, needed


def main():
    path, sanitized = sys.argv[1], sys.argv[2] in ("1", "ON", "TRUE", "true")
    failures = []

    if os.path.basename(path) != "libtolvar_linux.so.2.1":
        failures.append(f"library file is {os.path.basename(path)}, not libtolvar_linux.so.2.1")

    soname, needed = dynamic_section(path)
    if soname != "libtolvar_linux.so.2.1":
        failures.append(f"SONAME is {soname!r}")
    # Only the C and math libraries; an instrumented build also needs the sanitizers'.
    allowed = {"libc.so.6", "libm.so.6"}
    banned = [n for n in needed
              if n not in allowed and not (sanitized and n.startswith(("libasan", "libubsan")))]
    if banned:
        failures.append(f"records dependencies it must not: {banned}")
    # The C++ runtime is linked in whole, whichever it is (libstdc++ or libc++): the
    # library leaves none of its names for a host to supply.
    left = runtime_names(undefined_dynamic_symbols(path))
    if left:
        failures.append(f"leaves C++ runtime names undefined: {left}")

    symbols = defined_dynamic_symbols(path)
    # An instrumented build carries the sanitizers' own hooks; only ours count then.
    if sanitized:
        symbols = {n: t for n, t in symbols.items() if not n.startswith("__")}
    missing = sorted(set(EXPECTED) - set(symbols))
    extra = sorted(set(symbols) - set(EXPECTED))
    if missing:
        failures.append(f"missing exports: {missing}")
    if extra:
        failures.append(f"unexpected exports: {extra}")
    for name in DATA_NAMES & set(symbols):
        if symbols[name] not in "BDGR":
            failures.append(f"{name} is exported as type {symbols[name]}, not as data")
    for name in (set(EXPECTED) - DATA_NAMES) & set(symbols):
        if symbols[name] != "T":
            failures.append(f"{name} is exported as type {symbols[name]}, not as code")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(EXPECTED)} names expected, {len(symbols)} exported, NEEDED {needed}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
