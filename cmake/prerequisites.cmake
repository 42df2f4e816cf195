# What the build needs from the system, looked for only where it is used: the library,
# the shell and the demo need a C++ compiler, Tcl 8.6 and ERFA; the tests (BUILD_TESTING) and
# the benchmarks (TOLVAR_BENCH) need their frameworks as well.
#
# Nothing here stops the configuration: each missing piece is added to TOLVAR_MISSING
# (what it is) and TOLVAR_MISSING_PACKAGES (the Debian package that provides it), and
# CMakeLists.txt then stops with one line naming every package to install.

set(TOLVAR_MISSING "")
set(TOLVAR_MISSING_PACKAGES "")

# tolvar_need(FOUND WHAT PACKAGE) -- note WHAT, from PACKAGE, as missing unless FOUND.
function(tolvar_need found what package)
  if(NOT found)
    set(TOLVAR_MISSING ${TOLVAR_MISSING} "${what}" PARENT_SCOPE)
    list(APPEND TOLVAR_MISSING_PACKAGES ${package})
    list(REMOVE_DUPLICATES TOLVAR_MISSING_PACKAGES)
    set(TOLVAR_MISSING_PACKAGES ${TOLVAR_MISSING_PACKAGES} PARENT_SCOPE)
  endif()
endfunction()

# tolvar_python_with(RESULT MODULES) -- the first of the Python 3 found so far and the
# system's that imports MODULES ("a, b"), or "".
function(tolvar_python_with result modules)
  set(${result} "" PARENT_SCOPE)
  foreach(candidate ${Python3_EXECUTABLE} /usr/bin/python3)
    execute_process(COMMAND ${candidate} -c "import ${modules}"
      RESULT_VARIABLE has_modules OUTPUT_QUIET ERROR_QUIET)
    if(has_modules EQUAL 0)
      set(${result} ${candidate} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# --- Tcl 8.6: headers, the stubs archive, the library for the shell, tclsh ----------
find_path(TCL_INCLUDE_DIR tcl.h PATHS /usr/include/tcl8.6 /usr/include/tcl)
find_library(TCL_STUB_LIBRARY NAMES tclstub8.6 tclstub)
find_library(TCL_LIBRARY NAMES tcl8.6 tcl)
find_program(TCLSH NAMES tclsh8.6 tclsh)
tolvar_need("${TCL_INCLUDE_DIR}" "Tcl 8.6 headers (tcl.h)" tcl8.6-dev)
tolvar_need("${TCL_STUB_LIBRARY}" "Tcl 8.6 stubs library (libtclstub8.6.a)" tcl8.6-dev)
tolvar_need("${TCL_LIBRARY}" "Tcl 8.6 library (libtcl8.6.so)" tcl8.6-dev)
tolvar_need("${TCLSH}" "tclsh8.6" tcl8.6)

# --- ERFA, the IAU's standard routines (the Sun, precession, time scales) -----------
# Linked into the library as an archive, its names hidden, so the library records no
# dependency on it; the tolerance tests take it as their reference as well.
find_path(ERFA_INCLUDE_DIR erfa.h)
find_library(ERFA_STATIC_LIBRARY NAMES liberfa.a)
tolvar_need("${ERFA_INCLUDE_DIR}" "ERFA headers (erfa.h)" liberfa-dev)
tolvar_need("${ERFA_STATIC_LIBRARY}" "ERFA archive (liberfa.a)" liberfa-dev)

# --- The tests --------------------------------------------------------------------
if(BUILD_TESTING)
  find_package(GTest QUIET)
  tolvar_need("${GTest_FOUND}" "GoogleTest" libgtest-dev)

  find_program(PKG_CONFIG_EXECUTABLE NAMES pkg-config pkgconf)
  tolvar_need("${PKG_CONFIG_EXECUTABLE}" "pkg-config" pkgconf)
  find_program(READELF NAMES readelf)
  tolvar_need("${READELF}" "readelf" binutils)

  if(TCLSH)
    execute_process(COMMAND ${TCLSH}
      INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/has_tcltest.tcl
      RESULT_VARIABLE tcltest_missing OUTPUT_QUIET ERROR_QUIET)
    if(tcltest_missing EQUAL 0)
      set(tcltest_found TRUE)
    endif()
    tolvar_need("${tcltest_found}" "tcltest 2.5" tcl8.6)
    # One suite runs the commands on several threads with the Thread package.
    execute_process(COMMAND ${TCLSH}
      INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/has_tcl_thread.tcl
      RESULT_VARIABLE tcl_thread_missing OUTPUT_QUIET ERROR_QUIET)
    if(tcl_thread_missing EQUAL 0)
      set(tcl_thread_found TRUE)
    endif()
    tolvar_need("${tcl_thread_found}" "the Tcl Thread package" tcl-thread)
  endif()

  # The shell tests drive a terminal with pexpect, and one load test runs inside
  # tkinter: take the first Python 3 that has both, the one on PATH or the system's.
  find_package(Python3 QUIET COMPONENTS Interpreter)
  tolvar_need("${Python3_Interpreter_FOUND}" "Python 3" python3)
  tolvar_python_with(tolvar_python "pexpect, tkinter")
  if(Python3_Interpreter_FOUND)
    tolvar_need("${tolvar_python}" "Python 3 with pexpect and tkinter"
                "python3-pexpect;python3-tk")
    set(Python3_EXECUTABLE ${tolvar_python})
  endif()

  # The reference tests compare with PyEphem and pyerfa, which Debian packages for the
  # system's Python: the first Python 3 that has both, the one above or the system's.
  tolvar_python_with(TOLVAR_REFERENCE_PYTHON "ephem, erfa")
  tolvar_need("${TOLVAR_REFERENCE_PYTHON}" "Python 3 with ephem and erfa"
              "python3-ephem;python3-erfa")

  # The chart tests: an XML checker, a browser, a virtual X server with Tk's shell, and
  # the face the chart asks for.
  find_program(TOLVAR_XMLLINT xmllint)
  tolvar_need("${TOLVAR_XMLLINT}" "xmllint" libxml2-utils)
  find_program(TOLVAR_CHROMIUM chromium)
  tolvar_need("${TOLVAR_CHROMIUM}" "chromium" chromium)
  find_program(TOLVAR_XVFB_RUN xvfb-run)
  tolvar_need("${TOLVAR_XVFB_RUN}" "xvfb-run" xvfb)
  find_program(TOLVAR_WISH NAMES wish8.6)
  tolvar_need("${TOLVAR_WISH}" "wish8.6" tk8.6)
  execute_process(COMMAND fc-list "DejaVu Sans" OUTPUT_VARIABLE dejavu_faces ERROR_QUIET)
  tolvar_need("${dejavu_faces}" "the DejaVu Sans face" fonts-dejavu-core)
endif()

# --- The benchmarks -----------------------------------------------------------------
if(TOLVAR_BENCH)
  find_package(benchmark QUIET)
  tolvar_need("${benchmark_FOUND}" "Google Benchmark" libbenchmark-dev)
  # The night cache's figures beside PyEphem's, through tkinter's Tcl.
  find_package(Python3 QUIET COMPONENTS Interpreter)
  tolvar_python_with(TOLVAR_BENCH_PYTHON "ephem, tkinter")
  tolvar_need("${TOLVAR_BENCH_PYTHON}" "Python 3 with ephem and tkinter"
              "python3-ephem;python3-tk")
endif()
