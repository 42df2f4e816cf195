#!/usr/bin/env bash
# command_cost.sh -- what a line of the tolvar command costs in a plain tclsh: instructions
# (callgrind, repeatable) and wall-clock time, per line for 100, 1,000 and 10,000 lines,
# and a one-line call counted in lines (what a call costs beyond its line).
#
# usage: bench/command_cost.sh BUILD_DIR [BASELINE_REV]
#   BUILD_DIR     a build tree holding libtolvar_linux.so.2.1 and bench/libfixedclock.so
#   BASELINE_REV  a git revision to compare with, side by side in the same run: its
#                 library is built in BUILD_DIR/baseline and timed in turn with this one
#
# Every run sees the same instant through the preload fixedclock.c: 2023-11-14 22:13:20
# UTC, with the Moon up at the first line (the dearer kind of line; within the 10,000
# minutes of the longest table it sets and rises again). Instructions are those executed
# inside the command procedure: a run that makes only the first, warming call is
# subtracted from one that makes calls of so many lines. Wall clock: each figure is the
# median over several processes of the fastest of a few rounds, the libraries taking
# turns, so that a machine whose speed drifts shows in both alike; shared machines still
# vary by 10% or more between runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
baselineRev=${2:-}
tclsh=${TCLSH:-tclsh8.6}
script=$here/command.tcl
processes=5
clock=$build/bench/libfixedclock.so
instant=1700000000
[ -f "$clock" ] || { echo "command_cost.sh: no $clock; build the fixedclock target" >&2; exit 1; }

libraries=("$build/libtolvar_linux.so.2.1")
names=("this build")
if [ -n "$baselineRev" ]; then
  top=$(git -C "$here" rev-parse --show-toplevel)
  commit=$(git -C "$top" rev-parse --short "$baselineRev")
  src=$build/baseline/src
  rm -rf "$src" && mkdir -p "$src"
  git -C "$top" archive "$commit" | tar -x -C "$src"
  cmake -S "$src" -B "$build/baseline/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build/baseline/build" -j "${JOBS:-4}" --target tolvar >/dev/null
  libraries+=("$build/baseline/build/libtolvar_linux.so.2.1")
  names+=("baseline $commit")
fi

# The command in tclsh at the benchmark's instant: command.tcl LIBRARY LINES CALLS ROUNDS.
run() {
  LD_PRELOAD=$clock TOLVAR_BENCH_TIME=$instant "$@"
}

# Instructions of everything that runs inside the command procedure "tolvar".
instructions() {  # library lines calls rounds
  run valgrind --tool=callgrind --toggle-collect=tolvar --callgrind-out-file=/dev/null \
    "$tclsh" "$script" "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# Instructions of one call of so many lines, the mean of calls making at least 10,000
# lines in all.
callInstructions() {  # library lines
  local calls=$(((10000 + $2 - 1) / $2)) warm timed
  warm=$(instructions "$1" "$2" "$calls" 0)
  timed=$(instructions "$1" "$2" "$calls" 1)
  echo $(((timed - warm) / calls))
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

printf 'The tolvar command in %s, one-minute steps, a target near the equator, at %s\n\n' \
  "$tclsh" "$(date -u -d "@$instant" '+%Y-%m-%d %H:%M UTC')"
printf '%-40s' ""
for name in "${names[@]}"; do printf '%20s' "$name"; done
printf '\n'

if command -v valgrind >/dev/null; then
  declare -A perLine
  for lines in 100 1000 10000; do
    printf '%-40s' "instructions per line, $lines lines"
    for i in "${!libraries[@]}"; do
      total=$(callInstructions "${libraries[$i]}" "$lines")
      perLine[$i,$lines]=$((total / lines))
      printf '%20s' "${perLine[$i,$lines]}"
    done
    printf '\n'
  done
  # A one-line call against a line at the same instant (the first ten minutes' lines,
  # the Moon in the same place), and against the mean line of the longest table.
  declare -A one nearby
  for i in "${!libraries[@]}"; do
    one[$i]=$(callInstructions "${libraries[$i]}" 1)
    eleven=$(callInstructions "${libraries[$i]}" 11)
    nearby[$i]=$(((eleven - one[$i]) / 10))
  done
  printf '%-40s' "one-line call, instructions"
  for i in "${!libraries[@]}"; do printf '%20s' "${one[$i]}"; done
  printf '\n%-40s' "  in lines at the same instant"
  for i in "${!libraries[@]}"; do
    printf '%20s' "$(awk -v a="${one[$i]}" -v b="${nearby[$i]}" 'BEGIN {printf "%.2f", a / b}') (${nearby[$i]})"
  done
  printf '\n%-40s' "  in lines of the 10,000-line table"
  for i in "${!libraries[@]}"; do
    printf '%20s' "$(awk -v a="${one[$i]}" -v b="${perLine[$i,10000]}" 'BEGIN {printf "%.2f", a / b}')"
  done
  printf '\n'
else
  printf 'valgrind not found: no instruction counts\n'
fi

# Wall clock: lines per call, calls per round (about 20,000 lines a round).
declare -A samples
for round in $(seq "$processes"); do
  for lines in 1 100 1000 10000; do
    calls=$((20000 / lines))
    for i in "${!libraries[@]}"; do
      samples[$i,$lines]+="$(run "$tclsh" "$script" "${libraries[$i]}" "$lines" "$calls" 5 | tail -n 1) "
    done
  done
done
for lines in 100 1000 10000; do
  printf '%-40s' "wall clock per line, $lines lines (ns)"
  for i in "${!libraries[@]}"; do
    printf '%20s' "$(echo ${samples[$i,$lines]} | tr ' ' '\n' | median)"
  done
  printf '\n'
done
printf '%-40s' "one-line call (ns)"
for i in "${!libraries[@]}"; do printf '%20s' "$(echo ${samples[$i,1]} | tr ' ' '\n' | median)"; done
printf '\n%-40s' "  in lines of the 10,000-line table"
for i in "${!libraries[@]}"; do
  oneWall=$(echo ${samples[$i,1]} | tr ' ' '\n' | median)
  many=$(echo ${samples[$i,10000]} | tr ' ' '\n' | median)
  printf '%20s' "$(awk -v a="$oneWall" -v b="$many" 'BEGIN {printf "%.2f", a / b}')"
done
printf '\n'
