# chartCommon.tcl -- what the chart suites share: the environment of tests/tcl, the
# library loaded, the chart's SVG read back through an outside XML parser, and the
# chart's axes turned back into times, altitudes, airmasses and magnitudes.

source [file join [file dirname [file normalize [info script]]] .. tcl common.tcl]
set chartHere [file dirname [file normalize [info script]]]
load $library Tolvar

set xmllint  $env(TOLVAR_XMLLINT)
set chromium $env(TOLVAR_CHROMIUM)
set xvfbRun  $env(TOLVAR_XVFB_RUN)
set wish     $env(TOLVAR_WISH)
set plan     $env(TOLVAR_PLAN)

# The files of the temporary directory before the suite: finishChart removes the others.
set filesBefore [glob -nocomplain -directory [temporaryDirectory] *]

proc finishChart {} {
    foreach path [glob -nocomplain -directory [temporaryDirectory] *] {
        if {$path ni $::filesBefore} {
            file delete -force $path
        }
    }
    finish
}

# A summer night with the Moon in the evening sky, and three bright targets (J2000): one
# that culminates near the zenith, one low in the south that rises and sets within the night,
# one in between.
set chartDate 2024-06-10
set chartTargets {
    {Vega    18:36:56.3 +38:47:01}
    {Shaula  17:33:36.5 -37:06:14}
    {Altair  19:50:47.0 +08:52:06}
}

# Writes text to a file of the suite's temporary directory as UTF-8; returns its path.
proc writeUtf8 {name text} {
    set path [file join [temporaryDirectory] $name]
    set f [open $path w]
    fconfigure $f -encoding utf-8 -translation lf
    puts -nonewline $f $text
    close $f
    return $path
}

# The elements of an SVG document as dicts: layer tag class value colour coords text.
proc svgItems {svg} {
    set path [writeUtf8 items.svg $svg]
    set lines [exec env -u LD_PRELOAD $::python [file join $::chartHere svgItems.py] $path]
    set items {}
    foreach line [split $lines \n] {
        lassign [split $line \t] layer tag class value colour coords text
        set text [encoding convertfrom utf-8 [binary decode hex $text]]
        lappend items [dict create layer $layer tag $tag class $class value $value \
            colour $colour coords $coords text $text]
    }
    return $items
}

# The items whose class names include every one of the words given.
proc itemsOfClass {items args} {
    set found {}
    foreach item $items {
        set classes [dict get $item class]
        set all 1
        foreach word $args {
            if {$word ni $classes} {
                set all 0
            }
        }
        if {$all} {
            lappend found $item
        }
    }
    return $found
}

# The linear map from pixels to a quantity, from the chart's ticks of one kind (their
# data-value against their x for time ticks, their y for the others): {offset scale}.
proc axisMap {items kind} {
    set ticks [itemsOfClass $items tick $kind]
    set index [expr {$kind in {ut local} ? 0 : 1}]
    set first [lindex $ticks 0]
    set last [lindex $ticks end]
    set p0 [lindex [dict get $first coords] $index]
    set p1 [lindex [dict get $last coords] $index]
    set v0 [dict get $first value]
    set v1 [dict get $last value]
    set scale [expr {double($v1 - $v0) / ($p1 - $p0)}]
    return [list [expr {$v0 - $scale * $p0}] $scale]
}

proc mapped {map pixel} {
    lassign $map offset scale
    return [expr {$offset + $scale * $pixel}]
}

# The pixel of a value under a map.
proc unmapped {map value} {
    lassign $map offset scale
    return [expr {($value - $offset) / $scale}]
}

# The points of a polyline or line as {x y} pairs.
proc points {item} {
    set pairs {}
    foreach {x y} [dict get $item coords] {
        lappend pairs [list $x $y]
    }
    return $pairs
}

# One row of tolvar::table at an instant (seconds, may be fractional).
proc rowAt {ra dec t {epoch J2000}} {
    set whole [expr {entier(floor($t))}]
    set ahead [format %.9f [expr {($t - $whole) / 3600.0}]]
    return [lindex [tolvar::table $ahead $ahead 1 $ra $dec -at $whole -epoch $epoch] 0]
}

# The class name of a plain target name: its letters and digits, lower case, with dashes.
proc targetClass {name} {
    return target-[string tolower [regsub -all {[^A-Za-z0-9]+} $name -]]
}

# Twelve blocks for the night of chartDate that tolvar::schedule places all of (J2000;
# minutes, priority), and their schedule: a night's chart of twelve observations.
set scheduleBlocks [lmap {name ra dec duration priority} {
    Vega               18:36:56.3 +38:47:01 30 2
    Antares            16:29:24.4 -26:25:55 30 3
    M13                16:41:41.3 +36:27:37 25 1
    Altair             19:50:47.0 +08:52:06 30 1
    Deneb              20:41:25.9 +45:16:49 35 2
    Arcturus           14:15:39.7 +19:10:57 25 1
    Spica              13:25:11.6 -11:09:41 20 1
    {NGC 6543}         17:58:33.4 +66:37:59 30 1.5
    {M57 Ring Nebula}  18:53:35.1 +33:01:45 25 2
    Albireo            19:30:43.3 +27:57:35 20 1
    M31                00:42:44.3 +41:16:09 30 2
    M27                19:59:36.3 +22:43:16 15 1
} {
    dict create name $name ra $ra dec $dec duration $duration priority $priority
}]
set chartSchedule [tolvar::schedule $scheduleBlocks -date $chartDate -epoch J2000]
