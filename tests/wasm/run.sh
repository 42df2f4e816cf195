#!/usr/bin/env bash
# run.sh -- the WebAssembly smoke run. smoke.c (a night and the observability of a grid
# of targets through the Tcl-free core's C API) is built twice: natively, on the core's
# archive from a CMake build of this tree, and with emscripten, on the core's sources
# and ERFA's C sources, into a module that node runs. compare.py then requires the
# two outputs to agree: every printed instant and count exactly, every double within
# 1e-12 of its own size, and it lists the doubles whose bits differ.
#
# usage: tests/wasm/run.sh BUILD_DIR
# Environment: JOBS, parallel compilations (default: the processors); CMAKE, CC, CXX
# for the native build.
#
# Without emcc or node it prints one line and succeeds. ERFA's C sources come from
# Debian's source package ("apt-get source erfa", which needs dpkg-dev and a deb-src
# entry in the apt sources; .ci/run sets both up), unpacked once into BUILD_DIR/erfa-src
# and never into the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
here=$root/tests/wasm
mkdir -p "$1"
build=$(cd "$1" && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake=${CMAKE:-cmake}

for tool in emcc em++ emar node; do
  if ! command -v "$tool" > /dev/null 2>&1; then
    echo "wasm: skipped, no $tool (apt-get install -y emscripten nodejs)"
    exit 0
  fi
done
# Debian's emcc runs its JavaScript tools under the system's node, which finds their
# modules (acorn among them) only on this path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- ERFA's C sources: those of the installed liberfa-dev where the archive still
# has them, else the archive's current ones.
erfa=$build/erfa-src
if [ ! -f "$erfa/src/erfa.h" ]; then
  version=$(dpkg-query -W -f='${source:Version}' liberfa-dev 2> /dev/null || true)
  rm -rf "$build/erfa-fetch" "$erfa"
  mkdir -p "$build/erfa-fetch"
  fetch() { (cd "$build/erfa-fetch" && apt-get source "$1") >> "$build/erfa-fetch.log" 2>&1; }
  : > "$build/erfa-fetch.log"
  if ! { [ -n "$version" ] && fetch "erfa=$version"; } && ! fetch erfa; then
    echo "wasm: cannot fetch ERFA's sources: apt-get source erfa needs dpkg-dev and a" \
         "deb-src entry in the apt sources, then apt-get update (see $build/erfa-fetch.log)" >&2
    exit 1
  fi
  mv "$build"/erfa-fetch/erfa-*/ "$erfa"
  rm -rf "$build/erfa-fetch"
fi

# --- Native: the core's archive, as the project builds it, and smoke.c over it.
native=$build/native
mkdir -p "$native"
if ! { "$cmake" -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVAR_WERROR=ON &&
       "$cmake" --build "$native" -j "$jobs" --target tolvar_core; } > "$native/build.log" 2>&1; then
  cat "$native/build.log"
  exit 1
fi
erfa_archive=$(sed -n 's/^ERFA_STATIC_LIBRARY:FILEPATH=//p' "$native/CMakeCache.txt")
includes=(-I"$root/src" -I"$root/src/ephem" -I"$root/src/plan")
"${CC:-cc}" -std=c99 -O2 -Wall -Wextra -Werror -pedantic "${includes[@]}" \
  -c "$here/smoke.c" -o "$native/smoke.o"
# The archive holds C++ objects: the C++ compiler links it, with its runtime.
"${CXX:-c++}" "$native/smoke.o" "$native/libtolvar_core.a" "$erfa_archive" -lm -o "$native/smoke"
"$native/smoke" > "$build/native.txt"

# --- WebAssembly: the same sources through emcc, as make rules so that only what
# changed is compiled again. The core takes the flags of the library's own objects
# (CMakeLists.txt, tolvar_library_objects): C++20, IEEE double in the order written, no
# exceptions or RTTI, warnings as errors.
wasm=$build/wasm
mkdir -p "$wasm/core" "$wasm/erfa"
{
  echo "CORE_FLAGS = -std=c++20 -O3 -ffp-contract=off -fno-fast-math -fno-exceptions -fno-rtti" \
       "-fvisibility=hidden -Wall -Wextra -Werror -I$root/src -I$root/src/ephem" \
       "-I$root/src/plan -I$root/src/chart -I$erfa/src"
  echo "ERFA_FLAGS = -std=c99 -O2 -ffp-contract=off -fno-fast-math -I$erfa/src"
  echo "SMOKE_FLAGS = -std=c99 -O2 -Wall -Wextra -Werror -pedantic -I$root/src -I$root/src/ephem -I$root/src/plan"
  # ERFA's C sources but its own tests and erfaversion.c, whose version text the
  # package's configure script would define (nothing here asks for it).
  echo "ERFA_OBJECTS = \$(patsubst $erfa/src/%.c,erfa/%.o,\$(filter-out %/t_erfa_c.c %/erfaversion.c,\$(wildcard $erfa/src/*.c)))"
  objects=()
  while IFS= read -r source; do
    [ -n "$source" ] || continue
    object=core/$(echo "${source%.*}" | tr / _).o
    objects+=("$object")
    printf '%s: %s\n\tem++ $(CORE_FLAGS) -MMD -c $< -o $@\n' "$object" "$root/$source"
  done < "$native/tolvar_core_sources.txt"
  echo "CORE_OBJECTS = ${objects[*]}"
  cat <<'RULES'
erfa/%.o: ERFA_SOURCE_DIR/src/%.c
	emcc $(ERFA_FLAGS) -c $< -o $@
liberfa.a: $(ERFA_OBJECTS)
	rm -f $@ && emar rcs $@ $^
smoke.o: SMOKE_SOURCE
	emcc $(SMOKE_FLAGS) -MMD -c $< -o $@
# One JavaScript file with the module inside it: node loads it without fetching.
smoke.js: smoke.o $(CORE_OBJECTS) liberfa.a
	em++ -O2 -sSINGLE_FILE=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 $^ -o $@
-include core/*.d smoke.d
RULES
} | sed -e "s|ERFA_SOURCE_DIR|$erfa|" -e "s|SMOKE_SOURCE|$here/smoke.c|" > "$wasm/Makefile"
if ! make -C "$wasm" -j "$jobs" smoke.js > "$wasm/build.log" 2>&1; then
  cat "$wasm/build.log"
  exit 1
fi
node "$wasm/smoke.js" > "$build/wasm.txt"

# --- The comparison.
if ! python3 "$here/compare.py" "$build/native.txt" "$build/wasm.txt" > "$build/compare.txt"; then
  cat "$build/compare.txt"
  exit 1
fi
bits=$(grep -c '^bits differ' "$build/compare.txt" || true)
awk '/^bits differ/ && shown++ < 10' "$build/compare.txt"
[ "$bits" -le 10 ] || echo "... and $((bits - 10)) more in $build/compare.txt"
echo "wasm: $(tail -1 "$build/compare.txt")"
