# Thin front end over CMake: no CMake knowledge needed for the everyday commands.
#
#   make            build into build/
#   make demo       build, then print the next eight hours for a well-known target
#   make test       build and run every test
#   make sanitize   build and run every test again under ASan and UBSan (build-sanitize/)
#   make bench      build and run the benchmarks (build-bench/)
#   make install    install under PREFIX (default /usr/local), honouring DESTDIR

BUILD    ?= build
SANBUILD ?= build-sanitize
BENCHBUILD ?= build-bench
PREFIX   ?= /usr/local
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE    ?= cmake

.PHONY: all build demo test sanitize bench install clean

all: build

build:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	$(CMAKE) --build $(BUILD) -j $(JOBS)

demo: build
	@tclsh8.6 demo/demo.tcl $(BUILD)/libtolvar_linux.so.2.1

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize:
	$(CMAKE) -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=Debug -DTOLVAR_SANITIZE=ON
	$(CMAKE) --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	$(CMAKE) -S . -B $(BENCHBUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVAR_BENCH=ON
	$(CMAKE) --build $(BENCHBUILD) -j $(JOBS) --target tolvar_bench
	$(BENCHBUILD)/bench/tolvar_bench

install: build
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	DESTDIR=$(DESTDIR) $(CMAKE) --install $(BUILD)

clean:
	rm -rf $(BUILD) $(SANBUILD) $(BENCHBUILD)
