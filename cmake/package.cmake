# Install rules and the demo target of the Tcl package.
#
# "make install" (cmake --install, honouring --prefix and DESTDIR) puts, with the
# directories of GNUInstallDirs:
#   LIBDIR/libtolvar_linux.so.2.1   the library, where the dynamic linker and ldconfig
#   LIBDIR/libtolvar_linux.so       look, and its link for linkers (-ltolvar_linux)
#   LIBDIR/pkgconfig/tolvar.pc      compiler and linker flags for C programs of the C
#                                   routines (no Tcl)
#   LIBDIR/pkgconfig/tolvar-tcl.pc  the same with Tcl's, for programs that include
#                                   tolvar.h (the command, the shell main)
#   lib/tcltk/tolvar2.1/pkgIndex.tcl  the Tcl package, which loads the library above
#                                   ("package require tolvar" finds it when
#                                   PREFIX/lib/tcltk is on auto_path, as it is for /usr
#                                   and /usr/local on Debian)
#   INCLUDEDIR/tolvar/              the public headers
#   MANDIR/mann/tolvar.n, MANDIR/man3/tolvar.3  the manual pages of the command and
#                                   of the C interface
#   DOCDIR/LICENSE, DOCDIR/THIRD-PARTY-NOTICES  the licence, and that of ERFA, which
#                                   the library links in (DOCDIR: share/doc/tolvar)

install(TARGETS tolvar LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${TOLVAR_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvar)
install(FILES doc/tolvar.n DESTINATION ${CMAKE_INSTALL_MANDIR}/mann)
install(FILES doc/tolvar.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
install(FILES LICENSE doc/THIRD-PARTY-NOTICES DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The installed index finds the library by a path relative to its own directory, so the
# tree still works when staged under DESTDIR or moved. In the build tree it waits under
# another name, pkgIndex.tcl only once installed: Tcl's package search reads the
# pkgIndex.tcl of every directory on auto_path and of each one's subdirectories, and a
# parent of the build directory on auto_path would otherwise find this index, whose
# path leads to no library there, and let it override the build tree's own.
file(RELATIVE_PATH tolvar_pkg_to_lib /prefix/${TOLVAR_PKG_DIR} /prefix/${CMAKE_INSTALL_LIBDIR})
string(REGEX REPLACE "/$" "" tolvar_pkg_to_lib "${tolvar_pkg_to_lib}")
file(REMOVE ${CMAKE_BINARY_DIR}/install/pkgIndex.tcl)
file(WRITE ${CMAKE_BINARY_DIR}/install/pkgIndex.tcl.in
"package ifneeded tolvar 2.1 [list load [file normalize [file join $dir ${tolvar_pkg_to_lib} libtolvar_linux.so.2.1]] Tolvar]\n")
install(FILES ${CMAKE_BINARY_DIR}/install/pkgIndex.tcl.in DESTINATION ${TOLVAR_PKG_DIR}
        RENAME pkgIndex.tcl)

# tolvar.pc names its directories relative to its own place (pkg-config's pcfiledir),
# for the same reason. The C routines need nothing of Tcl, and tolvar.pc gives none of
# its flags. tolvar.h includes tcl.h, and a program that embeds the shell links Tcl:
# tolvar-tcl.pc requires tolvar and Tcl, in that order, so that Tcl's flags come after
# the library's.
file(RELATIVE_PATH tolvar_pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" tolvar_pc_to_prefix "${tolvar_pc_to_prefix}")
configure_file(cmake/tolvar.pc.in ${CMAKE_BINARY_DIR}/install/tolvar.pc @ONLY)
configure_file(cmake/tolvar-tcl.pc.in ${CMAKE_BINARY_DIR}/install/tolvar-tcl.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/tolvar.pc ${CMAKE_BINARY_DIR}/install/tolvar-tcl.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# "make demo": the next eight hours of a well-known star, from now, with a header.
add_custom_target(demo
  COMMAND ${TCLSH} ${CMAKE_SOURCE_DIR}/demo/demo.tcl $<TARGET_FILE:tolvar>
  DEPENDS tolvar
  USES_TERMINAL
  VERBATIM)
