#!/usr/bin/env bash
# compare.sh -- the library of one build against that of another (built by another
# compiler or on another C++ runtime): its exported names, recorded dependencies and
# undefined names (tests/abi/check_library.py), then everything night.tcl prints,
# which must be the same to the byte.
#
# usage: tests/runtimes/compare.sh REFERENCE_BUILD OTHER_BUILD
# Each build directory holds libtolvar_linux.so.2.1 and tests/libfakeclock.so (the
# targets tolvar and fakeclock of a build configured with -DBUILD_TESTING=ON).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
reference=$1
other=$2
python=${PYTHON:-python3}

for build in "$reference" "$other"; do
  for file in libtolvar_linux.so.2.1 tests/libfakeclock.so; do
    if [ ! -f "$build/$file" ]; then
      echo "runtimes: $build/$file is missing (build the targets tolvar and fakeclock)" >&2
      exit 1
    fi
  done
done

"$python" "$here/../abi/check_library.py" "$other/libtolvar_linux.so.2.1" 0

# night.tcl -- run it on the library of a build, its output into that build.
night() {
  LD_PRELOAD="$1/tests/libfakeclock.so" TOLVAR_TEST_TIME=1718000000 \
    tclsh8.6 "$here/night.tcl" "$1/libtolvar_linux.so.2.1" > "$1/runtimes-night.txt"
}
night "$reference"
night "$other"
if ! cmp -s "$reference/runtimes-night.txt" "$other/runtimes-night.txt"; then
  echo "runtimes: $other prints otherwise than $reference:"
  diff -u "$reference/runtimes-night.txt" "$other/runtimes-night.txt" > "$other/runtimes-night.diff" || true
  sed -n 1,40p "$other/runtimes-night.diff"
  exit 1
fi
echo "runtimes: $other prints the same $(wc -l < "$other/runtimes-night.txt") lines as $reference"
