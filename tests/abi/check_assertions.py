#!/usr/bin/env python3
"""Check where the internal invariants (src/tolvarAssert.h) are compiled in.

usage: check_assertions.py CHECKED FILE...

CHECKED is 1 for the sanitize build, whose library and archive must hold the text an
invariant reports when it fails, and 0 for every other build, whose files must hold
none of it: no report, no condition, no name of the macro. Exits 1 with a line per
file that is wrong.
"""
import sys

# The report's fixed text, and the macro's name, which a condition would bring in.
MARKERS = [b"internal invariant failed", b"TOLVAR_ASSERT"]


def main():
    checked, paths = sys.argv[1] in ("1", "ON", "TRUE", "YES"), sys.argv[2:]
    faults = []
    for path in paths:
        with open(path, "rb") as f:
            data = f.read()
        found = [marker.decode() for marker in MARKERS if marker in data]
        if checked and MARKERS[0].decode() not in found:
            faults.append(f"{path}: a build that checks its invariants holds no report of one")
        if not checked and found:
            faults.append(f"{path}: holds {', '.join(repr(m) for m in found)}, "
                          "though its build compiles the invariants out")
    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(paths)} files: invariants {'checked' if checked else 'compiled out'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
