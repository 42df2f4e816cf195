# night.tcl -- everything a night's planning prints, for fixed instants, so that two
# builds of the library (another compiler, another C++ runtime) can be compared line by
# line: the almanac of a few nights, a target's events, the table as dicts, the Sun, the
# observable windows of a grid of targets, a year's months, the chart's SVG and its
# drawing list, and tables of the tolvar command itself. Every value is printed as Tcl
# holds it (a double to the digits that give it back exactly), so any difference of a
# bit shows.
#
# usage: LD_PRELOAD=.../libfakeclock.so TOLVAR_TEST_TIME=1718000000 \
#            tclsh8.6 night.tcl LIBRARY
# (the tolvar command counts its look-ahead from the clock, which the preload freezes).

load [lindex $argv 0] Tolvar

proc show {label value} {
    puts "$label: $value"
}

set dates {2024-06-14 2024-12-14 2026-03-15}
set targets {
    {Vega    18:36:56.3  +38:47:01}
    {Antares 16:29:24.4  -26:25:55}
    {M42     5:35:17.3   -5:23:28}
    {Polaris 2:31:49.1   +89:15:51}
    {Canopus 6:23:57.1   -52:41:44}
    {M31     0:42:44.3   +41:16:09}
}

foreach date $dates {
    show "night $date" [tolvar::night -date $date]
    foreach t $targets {
        lassign $t name ra dec
        show "events $date $name" [tolvar::events $ra $dec -date $date -epoch J2000]
        show "events $date $name airmass 1.5" \
            [tolvar::events $ra $dec -date $date -epoch J2000 -airmass 1.5]
        show "events $date $name altitude -10" \
            [tolvar::events $ra $dec -date $date -altitude -10]
    }
}

foreach at {1718000000 1734200000 1773600000} {
    show "night at $at" [tolvar::night -at $at]
    show "sun $at" [tolvar::sun -at $at]
    foreach row [tolvar::table 0 14 0:20 18:36:56.3 +38:47:01 -at $at -epoch J2000] {
        show "table $at" $row
    }
}

# A grid over the sky: every two hours of right ascension, every 20 degrees of
# declination.
set grid {}
for {set h 0} {$h < 24} {incr h 2} {
    for {set d -80} {$d <= 80} {incr d 20} {
        lappend grid [list "g$h/$d" $h $d]
    }
}
foreach date $dates {
    foreach options {
        {}
        {-moonsep 30 -sort hours}
        {-dark nautical -altitude 20 -sky 20.5 -step 2}
        {-dark civil -airmass 3 -sort best}
    } {
        foreach record [tolvar::observable $grid -date $date {*}$options] {
            show "observable $date $options" $record
        }
    }
    foreach record [tolvar::observable $targets -date $date -epoch J2000 -moonsep 20] {
        show "observable $date targets" $record
    }
}
foreach record [tolvar::season $targets -year 2025 -epoch J2000] {
    show "season 2025" $record
}
foreach record [tolvar::season [lrange $grid 0 17] -year 2026 -moonsep 30] {
    show "season 2026 moonsep" $record
}

set chartTargets [lrange $targets 0 2]
show "chart 2024-06-14" [tolvar::chart $chartTargets -date 2024-06-14 -epoch J2000]
show "chart 2024-12-14 airmass" \
    [tolvar::chart $chartTargets -date 2024-12-14 -yaxis airmass -width 900 -height 640]
foreach item [dict get [tolvar::chart::items $chartTargets -date 2026-03-15] items] {
    show "chart items" $item
}

foreach arguments {
    {0 12 0:10 5:35:17 -5:23:28}
    {-2 10 0:07 18:36:56 38:47:01}
    {0 24 1 2:31:49 89:15:51}
    {0 6 0:01 16:29:24 -26:25:55}
} {
    puts "tolvar $arguments:"
    puts -nonewline [tolvar {*}$arguments]
}
