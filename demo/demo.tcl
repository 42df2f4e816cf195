# demo.tcl -- tonight at the site for two well-known targets: the almanac, the targets'
# events and tables from sunset to sunrise (tolvar-plan), and the night's chart.
#
# usage: tclsh8.6 demo.tcl ?LIBRARY?
#   LIBRARY  the built libtolvar_linux.so.2.1 ("make demo" passes it): tolvar-plan is taken
#            from beside it and the chart written there; without it the installed package
#            and tolvar-plan on PATH are taken, and the chart goes to the current directory.
#
# The library announces itself with a line "Tolvar_Init" when it loads.

if {$argc > 0} {
    load [lindex $argv 0] Tolvar
    set dir [file dirname [file normalize [lindex $argv 0]]]
    set plan [file join $dir tolvar-plan]
} else {
    package require tolvar
    set dir [pwd]
    set plan tolvar-plan
}

# Bright and famous, spread around the sky (J2000); the two that stay longest above
# 30 degrees in tonight's astronomical darkness are shown.
set candidates {
    {Vega           18:36:56.3 +38:47:01}
    {"Orion Nebula" 05:35:17.3 -05:23:28}
    {"Andromeda Galaxy" 00:42:44.3 +41:16:09}
    {Arcturus       14:15:39.7 +19:10:57}
    {Sirius         06:45:08.9 -16:42:58}
    {Regulus        10:08:22.3 +11:58:02}
    {Altair         19:50:47.0 +08:52:06}
    {Capella        05:16:41.4 +45:59:53}
    {Spica          13:25:11.6 -11:09:41}
    {Pleiades       03:47:24.0 +24:07:00}
}
set night [tolvar::night]
set ranked {}
foreach target $candidates {
    lassign $target name ra dec
    set hours [dict get [tolvar::events $ra $dec -at [dict get $night start] -epoch J2000 \
        -altitude 30] hours]
    lappend ranked [list $hours $target]
}
set words {}
foreach pick [lrange [lsort -real -decreasing -index 0 $ranked] 0 1] {
    lappend words {*}[lindex $pick 1]
}

set chart [file join $dir tonight.svg]
exec $plan --at [dict get $night start] --epoch J2000 --table --step 60 --svg $chart {*}$words \
    >@ stdout 2>@ stderr
