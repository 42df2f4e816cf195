#!/usr/bin/env python3
"""Compares the smoke program's output of two builds (smoke.c): "int" lines exactly,
"raw" lines within a relative tolerance, "span" lines (hours between two of the
night's instants) within the same tolerance of those instants; prints every raw or span
value whose bits differ, and a last line that sums it up.

usage: compare.py NATIVE_OUTPUT OTHER_OUTPUT

Two math libraries may round a sine or a power the other way in the last bit, so the
doubles of two builds need not be the same bits. An instant some 1.7e9 s from 1970 then
moves by a unit in its last place (2.4e-7 s); a length of time taken between two such
instants moves by as much, which is far more than 1e-12 of a short length: it is held to
1e-12 of the instants it comes from.
"""
import sys

TOLERANCE = 1e-12
# The instants of the smoke program's nights are below this many seconds since 1970.
INSTANT_SCALE = 2e9
SPAN_TOLERANCE_HOURS = TOLERANCE * INSTANT_SCALE / 3600


def main(native_path, other_path):
    native = open(native_path).read().splitlines()
    other = open(other_path).read().splitlines()
    if len(native) != len(other):
        print(f"line counts differ: {len(native)} against {len(other)}")
        return 1
    failures = bits = 0
    for number, (a, b) in enumerate(zip(native, other), 1):
        kind = a.split(" ", 1)[0]
        if kind in ("raw", "span") and b.startswith(kind + " "):
            key_a, value_a = a.rsplit(" ", 1)
            key_b, value_b = b.rsplit(" ", 1)
            x, y = float(value_a), float(value_b)
            if kind == "raw":
                allowed = TOLERANCE * max(abs(x), abs(y), 1e-300)
            else:
                allowed = SPAN_TOLERANCE_HOURS
            if key_a != key_b or abs(x - y) > allowed:
                print(f"line {number}: {a!r} against {b!r} beyond {allowed:g}")
                failures += 1
            elif x != y:
                bits += 1
                print(f"bits differ, line {number}: {key_a} {value_a} against {value_b}")
        elif a != b:
            print(f"line {number}: {a!r} against {b!r}")
            failures += 1
    print(f"{len(native)} lines compared; {failures} disagree; "
          f"{bits} raw or span values differ in their last bits")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
