# The tolvar-plan command line and the README's chart.
#
# tolvar-plan is a Tcl script run by tolvarsh, which it finds beside itself: the build
# tree gets a copy next to build/tolvarsh, "make install" puts it in PREFIX/bin with its
# manual page in PREFIX/share/man/man1.
#
# The target "chart" (make chart) draws a fixed night for a few well-known targets into
# doc/night.svg and converts it to doc/night.png with rsvg-convert (Debian's
# librsvg2-bin), the picture the README shows; and a schedule of that night
# (tolvar::chart -schedule) into doc/schedule.svg and doc/schedule.png.

configure_file(tools/tolvarPlan.tcl ${CMAKE_BINARY_DIR}/tolvar-plan COPYONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
install(PROGRAMS tools/tolvarPlan.tcl DESTINATION bin RENAME tolvar-plan)
install(FILES doc/tolvar-plan.1 DESTINATION share/man/man1)

find_program(RSVG_CONVERT rsvg-convert)
set(chart_svg ${CMAKE_SOURCE_DIR}/doc/night.svg)
set(schedule_svg ${CMAKE_SOURCE_DIR}/doc/schedule.svg)
if(RSVG_CONVERT)
  add_custom_target(chart
    COMMAND $<TARGET_FILE:tolvarsh> ${CMAKE_SOURCE_DIR}/doc/night.tcl ${chart_svg}
    COMMAND ${RSVG_CONVERT} --output ${CMAKE_SOURCE_DIR}/doc/night.png ${chart_svg}
    COMMAND $<TARGET_FILE:tolvarsh> ${CMAKE_SOURCE_DIR}/doc/schedule.tcl ${schedule_svg}
    COMMAND ${RSVG_CONVERT} --output ${CMAKE_SOURCE_DIR}/doc/schedule.png ${schedule_svg}
    DEPENDS tolvarsh
    COMMENT "Drawing doc/night.svg, doc/night.png, doc/schedule.svg and doc/schedule.png"
    VERBATIM)
else()
  add_custom_target(chart
    COMMAND ${CMAKE_COMMAND} -E echo "rsvg-convert not found: apt-get install librsvg2-bin"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
