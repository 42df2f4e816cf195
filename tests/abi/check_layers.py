#!/usr/bin/env python3
"""Check that the library's layers include downwards only.

usage: check_layers.py SOURCE_DIR CORE_SOURCE...

The Tcl-free core is the engine (the CORE_SOURCEs in src/ and the headers they include
there), the ephemerides (src/ephem), the planning (src/plan), the scheduling (src/schedule),
the chart (src/chart) and the batched C API (src/batch).
Following every quoted include as the compiler finds it, through header after header,
no file of the core may reach Tcl's or Tk's headers, tolvarInternal.h or tolvar.h (the
Tcl-bound headers of the module tolvar), or a header of src/tcl; and a file includes
only headers of its own layer or of the layers below it: the engine nothing above
itself, the ephemerides the engine, the planning the ephemerides and the engine, the
scheduling all three, the chart all four, the batched C API all five. Exits 1 with one
line per fault, naming the chain of includes.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# Angle includes of Tcl and Tk: tcl.h, tclDecls.h, tk.h, tkPlatDecls.h...
TCL_SYSTEM_HEADER = re.compile(r"^(tcl|tk)[A-Za-z0-9]*\.h$")
TCL_BOUND_HEADERS = {"tolvarInternal.h", "tolvar.h"}

# The core's folders below src/, lowest layer first ("" is src/ itself, the engine).
LAYERS = ["", "ephem", "plan", "schedule", "chart", "batch"]
LAYER_NAMES = {"": "the engine", "ephem": "the ephemerides layer", "plan": "the planning layer",
               "schedule": "the scheduling layer", "chart": "the chart",
               "batch": "the batched C API"}


def read_includes(path):
    """[(kind, name)] of a file's include lines, kind '<' or '"'."""
    with open(path, encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def main():
    top, core_sources = os.path.abspath(sys.argv[1]), sys.argv[2:]
    src = os.path.join(top, "src")
    core_dirs = [os.path.normpath(os.path.join(src, layer)) for layer in LAYERS]
    tcl_dir = os.path.join(src, "tcl")
    faults = []

    def layer_of(path):
        folder = os.path.dirname(path)
        for layer, directory in zip(LAYERS, core_dirs):
            if folder == directory:
                return layer
        return None

    def resolve(name, including):
        """The file a quoted include names, as the core's compile finds it: beside the
        including file, then along the core's include path; else the header of the Tcl
        layer it would be (which the core's compile does not find), else None."""
        for directory in [os.path.dirname(including)] + core_dirs:
            candidate = os.path.normpath(os.path.join(directory, name))
            if os.path.isfile(candidate):
                return candidate
        candidate = os.path.normpath(os.path.join(tcl_dir, name))
        return candidate if os.path.isfile(candidate) else None

    def rel(path):
        return os.path.relpath(path, top)

    # The files to start from: every core source, and everything in the core's folders
    # above the engine.
    starts = []
    for source in core_sources:
        path = os.path.normpath(os.path.join(top, source))
        if not os.path.isfile(path):
            faults.append(f"{source}: no such core source")
            continue
        if layer_of(path) is None:
            faults.append(f"{source}: a core source outside src/, src/ephem, src/plan, "
                          "src/schedule, src/chart, src/batch")
        starts.append(path)
    for layer in LAYERS[1:]:
        directory = os.path.join(src, layer)
        for name in sorted(os.listdir(directory)):
            if name.endswith((".cpp", ".h", ".c")):
                starts.append(os.path.join(directory, name))
    if not core_sources or len(starts) < len(LAYERS):
        faults.append("too few files to check: is SOURCE_DIR the top of the source tree?")

    for start in sorted(set(starts)):
        # Depth first along quoted includes, each file once per start.
        seen = set()
        stack = [(start, [rel(start)])]
        while stack:
            path, chain = stack.pop()
            if path in seen:
                continue
            seen.add(path)
            for kind, name in read_includes(path):
                here = " -> ".join(chain + [f"{kind}{name}{'>' if kind == '<' else kind}"])
                if kind == "<":
                    if TCL_SYSTEM_HEADER.match(os.path.basename(name)):
                        faults.append(f"{here}: Tcl's headers in the Tcl-free core")
                    continue
                target = resolve(name, path)
                if target is None:
                    faults.append(f"{here}: no such header in the core's folders")
                    continue
                if os.path.basename(target) in TCL_BOUND_HEADERS:
                    faults.append(f"{here}: a Tcl-bound header in the Tcl-free core")
                    continue
                if os.path.dirname(target) == tcl_dir:
                    faults.append(f"{here}: a header of the Tcl commands (src/tcl) in the core")
                    continue
                from_layer, target_layer = layer_of(path), layer_of(target)
                if (target_layer is not None and from_layer is not None and
                        LAYERS.index(target_layer) > LAYERS.index(from_layer)):
                    faults.append(f"{here}: {LAYER_NAMES[from_layer]} includes "
                                  f"{LAYER_NAMES[target_layer]}, a layer above it")
                    continue
                stack.append((target, chain + [name]))

    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{len(set(starts))} files of the core include downwards only, and no Tcl")
    return 0


if __name__ == "__main__":
    sys.exit(main())
