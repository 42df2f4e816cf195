# Thin front end over CMake: no CMake knowledge needed for the everyday commands.
#
#   make            build the library, the shell and the manual pages into build/
#   make demo       build the library and the shell alone, quietly, then show tonight for
#                   two well-known targets (tolvar-plan) and write its chart to build/
#   make chart      build, then draw doc/night.svg and doc/night.png (the README's chart)
#   make test       build and run every test (needs the test frameworks)
#   make sanitize   build and run every test again under ASan and UBSan (build-sanitize/)
#   make test-clang build and run every test again with clang on libstdc++ (build-clang/)
#   make test-libcxx build the library with clang on libc++ (build-libcxx/) and compare
#                   its exports and a night's planning with build/'s
#   make wasm       build the Tcl-free core with emscripten, run a night under node and
#                   compare it with the native core (build-wasm/; skipped without emcc)
#   make bench      build and run the benchmarks (build-bench/); BENCH_ARGS go to them,
#                   BASELINE=REV also times the library of git revision REV side by side
#   make format-check  check that every C and C++ file of src, tests, bench and tools is
#                   as .clang-format lays it out (make format rewrites them so)
#   make install    install under PREFIX (default /usr/local), honouring DESTDIR
#
# These are the project's own builds: warnings are errors here (TOLVAR_WERROR), while a
# plain "cmake" build of a user leaves them warnings.

BUILD    ?= build
SANBUILD ?= build-sanitize
BENCHBUILD ?= build-bench
CLANGBUILD ?= build-clang
LIBCXXBUILD ?= build-libcxx
WASMBUILD ?= build-wasm
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE    ?= cmake
BENCH_ARGS ?=
BASELINE ?=

PROJECT_FLAGS = -DTOLVAR_WERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: all build demo test sanitize bench install clean prerequisites
.PHONY: chart test-clang test-libcxx wasm have-clang have-libcxx format format-check

all: build

# The tools CMake itself needs, each named with the Debian package that has it.
prerequisites:
	@command -v $(CMAKE) >/dev/null 2>&1 || { echo "tolvar: missing cmake; install with: apt-get install -y cmake"; exit 1; }
	@command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 || { echo "tolvar: missing a C++ compiler; install with: apt-get install -y g++"; exit 1; }

# The build directory keeps whatever BUILD_TESTING it had: off when "make" made it,
# on once "make test" has run there.
build: prerequisites
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PROJECT_FLAGS)
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# Only the library and the shell, with the build's output kept in a log that is shown on failure.
demo: prerequisites
	@mkdir -p $(BUILD)
	@{ $(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PROJECT_FLAGS) && \
	   $(CMAKE) --build $(BUILD) -j $(JOBS) --target tolvar tolvarsh; } > $(BUILD)/demo-build.log 2>&1 || \
	 { grep -h 'tolvar: missing' $(BUILD)/demo-build.log || cat $(BUILD)/demo-build.log; exit 1; }
	@tclsh8.6 demo/demo.tcl $(BUILD)/libtolvar_linux.so.2.1

chart: build
	$(CMAKE) --build $(BUILD) --target chart

test: prerequisites
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(PROJECT_FLAGS)
	$(CMAKE) --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: prerequisites
	$(CMAKE) -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTOLVAR_SANITIZE=ON $(PROJECT_FLAGS)
	$(CMAKE) --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS)

# The compilers and runtimes besides g++ and libstdc++, each named with its Debian package.
CLANG_FLAGS = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
LIBCXX_FLAGS = $(CLANG_FLAGS) -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
	-DCMAKE_SHARED_LINKER_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++
have-clang:
	@command -v clang++ >/dev/null 2>&1 || { echo "tolvar: missing clang++; install with: apt-get install -y clang"; exit 1; }
have-libcxx: have-clang
	@echo '#include <vector>' | clang++ -stdlib=libc++ -x c++ -fsyntax-only - 2>/dev/null || { echo "tolvar: missing libc++; install with: apt-get install -y libc++-dev libc++abi-dev"; exit 1; }

test-clang: prerequisites have-clang
	$(CMAKE) -S . -B $(CLANGBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CLANG_FLAGS) $(PROJECT_FLAGS)
	$(CMAKE) --build $(CLANGBUILD) -j $(JOBS)
	cd $(CLANGBUILD) && ctest --output-on-failure -j $(JOBS)

# The test programs link GoogleTest, built for libstdc++: on libc++ only the library and
# the clock preload are built, and compared with those of build/.
test-libcxx: prerequisites have-libcxx
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(PROJECT_FLAGS)
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target tolvar fakeclock
	$(CMAKE) -S . -B $(LIBCXXBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(LIBCXX_FLAGS) $(PROJECT_FLAGS)
	$(CMAKE) --build $(LIBCXXBUILD) -j $(JOBS) --target tolvar fakeclock
	tests/runtimes/compare.sh $(BUILD) $(LIBCXXBUILD)

wasm: prerequisites
	JOBS=$(JOBS) CMAKE=$(CMAKE) tests/wasm/run.sh $(WASMBUILD)

bench: prerequisites
	$(CMAKE) -S . -B $(BENCHBUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVAR_BENCH=ON $(PROJECT_FLAGS)
	$(CMAKE) --build $(BENCHBUILD) -j $(JOBS) --target tolvar_bench planning_bench observe_bench sites_bench horizon_bench batch_bench tolvar fixedclock
	$(BENCHBUILD)/bench/tolvar_bench $(BENCH_ARGS)
	$(BENCHBUILD)/bench/planning_bench $(BENCH_ARGS)
	$(BENCHBUILD)/bench/observe_bench $(BENCH_ARGS)
	$(BENCHBUILD)/bench/sites_bench $(BENCH_ARGS)
	$(BENCHBUILD)/bench/horizon_bench $(BENCH_ARGS)
	$(BENCHBUILD)/bench/batch_bench $(BENCH_ARGS)
	$(CMAKE) --build $(BENCHBUILD) --target night_cache_bench
	BENCH_ARGS="$(BENCH_ARGS)" $(CMAKE) --build $(BENCHBUILD) --target python_observable_bench
	BENCH_ARGS="$(BENCH_ARGS)" $(CMAKE) --build $(BENCHBUILD) --target schedule_bench
	JOBS=$(JOBS) bench/command_cost.sh $(BENCHBUILD) $(BASELINE)

install: build
	DESTDIR=$(DESTDIR) $(CMAKE) --install $(BUILD) --prefix $(PREFIX)

# The C and C++ files that .clang-format governs (embedded Tcl scripts are .tcl files).
FORMATTED = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'src/*.c' 'tests/*.cpp' 'tests/*.c' \
                'tests/*.h' 'bench/*.cpp' 'bench/*.c' 'bench/*.h' 'tools/*.cpp' 2>/dev/null)

format-check:
	@command -v clang-format >/dev/null 2>&1 || { echo "tolvar: missing clang-format; install with: apt-get install -y clang-format"; exit 1; }
	@clang-format --dry-run -Werror $(FORMATTED) && echo "tolvar: every C and C++ file as .clang-format lays it out"

format:
	clang-format -i $(FORMATTED)

clean:
	rm -rf $(BUILD) $(SANBUILD) $(BENCHBUILD) $(CLANGBUILD) $(LIBCXXBUILD) $(WASMBUILD)
