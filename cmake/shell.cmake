# The tolvarsh executable.
#
# tolvarsh links the library and Tcl itself. Both export a routine named Tcl_Main; the
# dynamic linker takes the first one it finds in the order of the executable's
# recorded libraries, so the library comes before Tcl on the link line and its
# event-driven Tcl_Main is the one tolvarsh reaches. The build-tree binary finds the
# library through CMake's build RPATH; the installed one through an RPATH entry relative
# to itself, BINDIR/../LIBDIR, so that a tree staged under DESTDIR or moved still runs.

file(RELATIVE_PATH tolvar_bin_to_lib /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})

add_executable(tolvarsh tools/tolvarsh.cpp)
target_link_libraries(tolvarsh PRIVATE tolvar ${TCL_LIBRARY})
target_compile_options(tolvarsh PRIVATE ${TOLVAR_WARN_FLAGS} -fno-exceptions -fno-rtti)
# No C++ runtime is used; do not record one.
target_link_options(tolvarsh PRIVATE -Wl,--as-needed)
set_target_properties(tolvarsh PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  INSTALL_RPATH "$ORIGIN/${tolvar_bin_to_lib}")

install(TARGETS tolvarsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/tolvarsh.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
