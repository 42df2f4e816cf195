#!/usr/bin/env python3
"""Loads the library into Python's tkinter, whose Tcl library is private to it (no Tcl
symbol is global there), and prints the package version and one table.

usage: tkinter_load.py LIBRARY START END STEP RA DEC
"""
import sys
import tkinter


def main(argv):
    tcl = tkinter.Tcl()
    tcl.call("load", argv[1], "Tolvar")
    print(tcl.call("package", "present", "tolvar"))
    sys.stdout.write(tcl.call("tolvar", *argv[2:7]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
