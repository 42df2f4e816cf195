#!/usr/bin/env python3
"""tolvar::schedule -method optimal against scipy.optimize.milp on small nights.

usage: schedule_reference.py --tclsh TCLSH --library LIBRARY

For each of a few instances of eight blocks on the night of 2026-03-15 at the fixed site,
the library's optimal schedule (at a resolution of 30 minutes) is set beside two integer
programmes that this script builds on its own, from the blocks' windows as
tolvar::observable gives them and the slews as the haversine separation over the rate:

  - the slotted problem: observations start on the edges of 30-minute slots, and a block
    c may start after block b once the slots of b's duration and the slew from b to c,
    each rounded up to whole slots, have passed;
  - its relaxation: an observation in the slot its start falls in, the duration and slew
    rounded down; every schedule in continuous time is one of its solutions.

Each programme: a binary variable for each block and slot it may start in, at most one
start for each block, and for each two starts that neither order allows, at most one of
them. The checks: slotted optimum <= found <= relaxed optimum <= the library's bound
(found and bound the library's weighted total and bound), and dispatch <= found. Exits 1
with a line per fault; without scipy, says so and exits 77 (skipped).
"""
import argparse
import math
import random
import subprocess
import sys

try:
    import numpy as np
    from scipy.optimize import Bounds, LinearConstraint, milp
    from scipy.sparse import lil_matrix
except ImportError:
    print("scipy is not installed: skipped")
    sys.exit(77)

DATE = "2026-03-15"
RESOLUTION = 1800.0  # seconds
RATE = 0.8  # degrees a second
SETTLE = 30.0  # seconds

DRIVER = r"""
load [lindex $argv 0] Tolvar
set blocks [lindex $argv 1]
foreach method {dispatch optimal} {
    set r [tolvar::schedule $blocks -date %(date)s -method $method -resolution 30 \
               -slew {%(rate)s %(settle)s}]
    puts [list $method [dict get $r summary weighted] \
              [expr {$method eq "optimal" ? [dict get $r summary bound] : 0}]]
}
foreach b $blocks {
    set t [list [dict get $b name] [dict get $b ra] [dict get $b dec]]
    set w [dict get [lindex [tolvar::observable [list $t] -date %(date)s] 0] windows]
    puts [list windows {*}[concat {*}$w]]
}
""" % {"date": DATE, "rate": RATE, "settle": SETTLE}


def separation(ra1, dec1, ra2, dec2):
    """Degrees between two places (hours, degrees): the haversine form."""
    a1, a2 = math.radians(ra1 * 15), math.radians(ra2 * 15)
    d1, d2 = math.radians(dec1), math.radians(dec2)
    h = math.sin((d2 - d1) / 2) ** 2 + math.cos(d1) * math.cos(d2) * math.sin((a2 - a1) / 2) ** 2
    return math.degrees(2 * math.asin(math.sqrt(min(1.0, h))))


def tcl_list(items):
    return " ".join("{" + str(i) + "}" for i in items)


def solve(blocks, windows, relaxed, margin):
    """The optimum of the slotted problem (relaxed False) or of its relaxation; margin
    seconds widen each window (negative: narrow it)."""
    r = RESOLUTION
    starts = []  # (block, slot, weight)
    for i, b in enumerate(blocks):
        d = b["duration"] * 60
        slots = set()
        for ws, we in windows[i]:
            a = math.ceil(ws - margin)
            z = math.floor(we + margin - d)
            if z < a:
                continue
            if relaxed:
                slots.update(range(math.floor(a / r), math.floor(z / r) + 1))
            else:
                slots.update(range(math.ceil(a / r), math.floor(z / r) + 1))
        for k in sorted(slots):
            starts.append((i, k, b["priority"] * d / 3600))
    if not starts:
        return 0.0

    def length(b, c):
        s = separation(blocks[b]["ra"], blocks[b]["dec"], blocks[c]["ra"], blocks[c]["dec"])
        slew = s / RATE + SETTLE
        d = blocks[b]["duration"] * 60
        if relaxed:
            return max(1, math.floor((d + slew) / r + 1e-9))
        return math.ceil(d / r - 1e-9) + math.ceil(slew / r - 1e-9)

    n = len(blocks)
    lengths = [[length(b, c) if b != c else 0 for c in range(n)] for b in range(n)]
    rows = []
    for i in range(n):
        rows.append([j for j, s in enumerate(starts) if s[0] == i])
    for j1, (b, k, _) in enumerate(starts):
        for j2 in range(j1 + 1, len(starts)):
            c, m, _ = starts[j2]
            if b == c:
                continue
            if not (m - k >= lengths[b][c] or k - m >= lengths[c][b]):
                rows.append([j1, j2])
    a = lil_matrix((len(rows), len(starts)))
    for row, cols in enumerate(rows):
        for col in cols:
            a[row, col] = 1
    weights = np.array([s[2] for s in starts])
    result = milp(-weights, constraints=LinearConstraint(a.tocsr(), -np.inf, 1),
                  integrality=np.ones(len(starts)), bounds=Bounds(0, 1))
    if result.status != 0:
        raise RuntimeError(f"milp: {result.message}")
    return -result.fun


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tclsh", required=True)
    parser.add_argument("--library", required=True)
    args = parser.parse_args()
    faults = []
    for seed in range(1, 6):
        rng = random.Random(seed)
        blocks = []
        for i in range(8):
            blocks.append({"name": f"b{i}", "ra": round(rng.uniform(7, 15), 4),
                           "dec": round(rng.uniform(-10, 60), 3),
                           "duration": rng.choice([30, 60, 90]),
                           "priority": rng.choice([1, 2, 3])})
        blocks_tcl = tcl_list(tcl_list(x for kv in b.items() for x in kv) for b in blocks)
        out = subprocess.run([args.tclsh, "/dev/stdin", args.library, blocks_tcl],
                             input=DRIVER, capture_output=True, text=True, check=True).stdout
        lines = [line for line in out.splitlines() if line != "Tolvar_Init"]
        dispatch = float(lines[0].split()[1])
        found, bound = float(lines[1].split()[1]), float(lines[1].split()[2])
        windows = []
        for line in lines[2:]:
            edges = [float(x) for x in line.split()[1:]]
            windows.append(list(zip(edges[0::2], edges[1::2])))
        slotted = solve(blocks, windows, relaxed=False, margin=-1)
        relaxed_wide = solve(blocks, windows, relaxed=True, margin=1)
        relaxed_narrow = solve(blocks, windows, relaxed=True, margin=-1)
        tol = 1e-7
        print(f"seed {seed}: dispatch {dispatch:.4f} found {found:.4f} bound {bound:.4f}; "
              f"milp slotted {slotted:.4f} relaxed {relaxed_narrow:.4f}")
        if slotted > found + tol:
            faults.append(f"seed {seed}: found {found} below the slotted optimum {slotted}")
        if found > relaxed_wide + tol:
            faults.append(f"seed {seed}: found {found} above the relaxation {relaxed_wide}")
        if relaxed_narrow > bound + tol:
            faults.append(f"seed {seed}: bound {bound} below the relaxation {relaxed_narrow}")
        if dispatch > found + tol:
            faults.append(f"seed {seed}: dispatch {dispatch} above optimal {found}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
