# Install rules and the demo target of the Tcl package.
#
# "make install" (cmake --install, honouring --prefix and DESTDIR) puts:
#   PREFIX/lib/tcltk/tolvar2.1/   the library and its pkgIndex.tcl, a Tcl package
#                                 directory ("package require tolvar" finds it when
#                                 PREFIX/lib/tcltk is on auto_path, as it is for
#                                 /usr and /usr/local on Debian)
#   PREFIX/lib/libtolvar_linux.so a link to the library for linkers (-ltolvar_linux)
#   PREFIX/include/tolvar/        the public headers
#   PREFIX/share/man/mann/        the manual page of the command, tolvar.n

install(TARGETS tolvar LIBRARY DESTINATION ${TOLVAR_PKG_DIR} NAMELINK_SKIP)
install(FILES ${CMAKE_BINARY_DIR}/pkgIndex.tcl DESTINATION ${TOLVAR_PKG_DIR})
install(FILES ${TOLVAR_PUBLIC_HEADERS} DESTINATION include/tolvar)
install(FILES doc/tolvar.n DESTINATION share/man/mann)

# The link for linkers is relative, so that it still points at the library when the tree
# is staged under DESTDIR or moved.
file(RELATIVE_PATH tolvar_link_target /prefix/lib
     /prefix/${TOLVAR_PKG_DIR}/libtolvar_linux.so.2.1)
install(CODE "
  set(tolvar_libdir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib\")
  message(STATUS \"Installing: \${tolvar_libdir}/libtolvar_linux.so\")
  file(MAKE_DIRECTORY \"\${tolvar_libdir}\")
  file(REMOVE \"\${tolvar_libdir}/libtolvar_linux.so\")
  file(CREATE_LINK \"${tolvar_link_target}\" \"\${tolvar_libdir}/libtolvar_linux.so\" SYMBOLIC)
")

# "make demo": the next eight hours of a well-known star, from now, with a header.
add_custom_target(demo
  COMMAND ${TCLSH} ${CMAKE_SOURCE_DIR}/demo/demo.tcl $<TARGET_FILE:tolvar>
  DEPENDS tolvar
  USES_TERMINAL
  VERBATIM)
