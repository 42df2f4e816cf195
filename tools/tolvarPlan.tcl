#!/bin/sh
# tolvarPlan.tcl -- tolvar-plan, the night at the site for an observer at a terminal: the
# almanac, each target's events and a table from sunset to sunrise, and a chart on request.
#
# Run by tolvarsh, found beside this script or else on PATH; the shell reads the next line,
# Tcl takes it for part of this comment: \
d=$(dirname "$0"); [ -x "$d/tolvarsh" ] || d=; exec ${d:+"$d/"}tolvarsh "$0" "$@"

namespace eval plan {
    variable usage {usage: tolvar-plan [--date YYYY-MM-DD] [--at SECONDS] [--epoch J2000] [--step MINUTES] [--svg FILE] NAME RA DEC [NAME RA DEC...]}
    variable help {
Prints the night at the observatory (longitude 111.5960278 W, latitude 31.9566389 N; local
time UTC-7): its almanac in local time and UT, then for each target its rise, transit and
set and a table from sunset to sunrise.

  --date YYYY-MM-DD  the night that starts on the evening of this local date
  --at SECONDS       the night that holds this instant (seconds since 1970 UTC, in
                     decimal digits, - first before 1970); without --date or --at,
                     the night that holds now
  --epoch EPOCH      the equinox of RA and DEC: date (the default: coordinates of date),
                     J2000, or a Julian epoch such as J2016.0
  --step MINUTES     minutes between the table's rows, 1 to 720 in decimal digits
                     (default 30); rows fall on whole multiples of the step in local
                     time
  --svg FILE         also write the night's chart (SVG) to FILE; at most 10 targets
  --help             this text

NAME RA DEC: a target's name, right ascension (hours) and declination (degrees), as
sexagesimal numbers such as 18:36:56.3 and +38:47:01 (or decimals).

Table: local time, UT, local sidereal time, hour angle, airmass,
altitude and azimuth (degrees, azimuth from north through east), separation from the
Moon (degrees), twilight phase, and sky_total: the V-band sky brightness towards the target
with moonlight and twilight, mag/arcsec^2 (- with the Sun above -5 degrees). Airmass
and sky_total are "-" while the target is below the horizon. Output is UTF-8; control
characters in names are shown as \xHH.
Exit status: 0, 1 when a file or standard output cannot be written, 2 for a bad argument.}
    variable localOffset -25200  ;# seconds: UTC-7

    # Control characters (C0, DEL, C1) as \xHH: a name printed raw could move the cursor,
    # recolour or retitle the observer's terminal, or split a line.
    variable controlMap {}
    for {set c 0} {$c < 0xa0} {incr c} {
        if {$c < 0x20 || $c >= 0x7f} {
            lappend controlMap [format %c $c] [format {\x%02x} $c]
        }
    }
    unset c
}

# Text given by the user as it is shown on a terminal: its control characters as \xHH.
proc plan::shown {text} {
    variable controlMap
    return [string map $controlMap $text]
}

# Ends the program with status, once standard output is written out: a failure to write
# it (a full disk, a closed descriptor) is one line on standard error and status 1; a
# reader that went away (a pager quit, head) needs no message.
proc plan::finish {status} {
    if {[catch {flush stdout} message options]} {
        if {[lrange [dict get $options -errorcode] 0 1] ne {POSIX EPIPE}} {
            catch {puts stderr "tolvar-plan: [shown $message]"}
        }
        set status 1
    }
    exit $status
}

# A one-line complaint about the command line, and exit status 2.
proc plan::badUsage {message} {
    puts stderr "tolvar-plan: [shown $message] (tolvar-plan --help shows the usage)"
    finish 2
}

# A whole number in decimal digits, "-" first if signed is set, as plain decimal text
# without leading zeros; "" for any other text. Tcl's integers would read 010 as octal,
# 0x1e as hexadecimal and take blanks around them.
proc plan::decimalInteger {text {signed 0}} {
    if {![regexp [expr {$signed ? {^-?[0-9]+$} : {^[0-9]+$}}] $text]} {
        return ""
    }
    regsub {^(-?)0+(?=[0-9])} $text {\1} text
    return $text
}

# The value of an option, from "--name value" or "--name=value"; advances the index.
proc plan::optionValue {name inline argsVar indexVar} {
    upvar 1 $argsVar words $indexVar i
    if {$inline ne ""} {
        return $inline
    }
    incr i
    if {$i >= [llength $words]} {
        badUsage "$name needs a value"
    }
    return [lindex $words $i]
}

# The command line as a dict: date, at, epoch, step, svg and targets ({name ra dec}...).
proc plan::readArguments {words} {
    variable usage
    variable help
    set options [dict create date "" at "" epoch date step 30 svg ""]
    set positional {}
    for {set i 0} {$i < [llength $words]} {incr i} {
        set word [lindex $words $i]
        # A negative number is a declination, not an option.
        if {[regexp {^-[0-9.]} $word] || ![string match -* $word]} {
            lappend positional $word
            continue
        }
        if {$word eq "--"} {
            lappend positional {*}[lrange $words [expr {$i + 1}] end]
            break
        }
        set inline ""
        if {[regexp {^(--[a-z]+)=(.*)$} $word -> word inline] && $inline eq ""} {
            badUsage "$word needs a value"
        }
        switch -- $word {
            --help - -h {
                puts $usage
                puts $help
                finish 0
            }
            --date - --at - --epoch - --step - --svg {
                dict set options [string range $word 2 end] \
                    [optionValue $word $inline words i]
            }
            default {
                badUsage "unknown option \"$word\""
            }
        }
    }
    if {[llength $positional] == 0} {
        puts stderr $usage
        finish 2
    }
    if {[llength $positional] % 3 != 0} {
        badUsage "targets come as NAME RA DEC: [llength $positional] words given"
    }
    set step [decimalInteger [dict get $options step]]
    if {$step eq "" || $step < 1 || $step > 720} {
        badUsage "bad --step \"[dict get $options step]\": expected whole minutes from 1 to 720"
    }
    dict set options step $step
    set at [dict get $options at]
    if {$at ne ""} {
        if {[decimalInteger $at 1] eq ""} {
            badUsage "bad --at \"$at\": expected integer seconds since 1970 UTC in decimal digits"
        }
        dict set options at [decimalInteger $at 1]
    }
    if {[dict get $options date] ne "" && [dict get $options at] ne ""} {
        badUsage "--date and --at exclude each other"
    }
    set targets {}
    foreach {name ra dec} $positional {
        lappend targets [list $name $ra $dec]
    }
    if {[dict get $options svg] ne "" && [llength $targets] > 10} {
        badUsage "--svg draws at most 10 targets: [llength $targets] given"
    }
    dict set options targets $targets
    return $options
}

# Runs a library command whose errors are the user's: a bad value ends the program. The
# library names its options with one dash; the message names this program's.
proc plan::checked {what script} {
    if {[catch {uplevel 1 $script} result]} {
        if {![regsub {^bad -([a-z]+) } $result {bad --\1 } result]} {
            set result "$what: $result"
        }
        badUsage $result
    }
    return $result
}

# "HH:MM" of an instant shifted by offset seconds, to the nearest minute; "-" for none.
proc plan::clockText {secs {offset 0}} {
    if {$secs eq ""} {
        return -
    }
    set minutes [expr {(round(floor($secs + 30)) + $offset) / 60}]
    set ofDay [expr {$minutes % 1440}]
    return [format %02d:%02d [expr {$ofDay / 60}] [expr {$ofDay % 60}]]
}

proc plan::localText {secs} {
    variable localOffset
    return [clockText $secs $localOffset]
}

# Hours as "H:MM", signed when asked, to the nearest minute.
proc plan::hoursText {hours {signed 0}} {
    set minutes [expr {round(abs($hours) * 60)}]
    set sign [expr {$hours < 0 && $minutes > 0 ? "-" : ($signed ? "+" : "")}]
    return [format %s%d:%02d $sign [expr {$minutes / 60}] [expr {$minutes % 60}]]
}

proc plan::printAlmanac {night} {
    puts [format "Night of %s at longitude 111.5960278 W, latitude 31.9566389 N (local time UTC-7)" \
        [dict get $night date]]
    puts ""
    puts [format "  %-20s %5s  %5s" "" local UT]
    foreach {key label} {
        sunset "sunset" civil_dusk "civil dusk" nautical_dusk "nautical dusk"
        astronomical_dusk "astronomical dusk" astronomical_dawn "astronomical dawn"
        nautical_dawn "nautical dawn" civil_dawn "civil dawn" sunrise "sunrise"
        moonrise "moonrise" moonset "moonset"
    } {
        set t [dict get $night $key]
        puts [format "  %-20s %5s  %5s" $label [localText $t] [clockText $t]]
    }
    puts [format "  %-20s %5.0f%%" "Moon illuminated" [expr {100 * [dict get $night moon_illumination]}]]
    puts [format "  %-20s %5.2f hours (Sun below -18 degrees, Moon down)" "dark time" \
        [dict get $night dark_hours]]
}

# One event of a target as "HH:MM (HH:MM UT)", or "-" outside the window.
proc plan::eventText {t} {
    if {$t eq ""} {
        return -
    }
    return "[localText $t] ([clockText $t] UT)"
}

proc plan::printEvents {target events epoch} {
    lassign $target name ra dec
    puts [format "%s: RA %s, Dec %s (%s)" [shown $name] [shown $ra] [shown $dec] \
        [expr {$epoch eq "date" ? "of date" : $epoch}]]
    if {[dict get $events never_up]} {
        puts "  never rises above the horizon tonight"
    } elseif {[dict get $events circumpolar]} {
        puts "  circumpolar: never sets"
    } else {
        puts "  rises [eventText [dict get $events rise]], sets [eventText [dict get $events set]]"
    }
    puts [format "  transits %s at altitude %.1f degrees; %.2f hours up in astronomical darkness" \
        [eventText [dict get $events transit]] [dict get $events max_altitude] \
        [dict get $events hours]]
}

# The rows' instants: whole multiples of the step in local time from sunset to sunrise.
proc plan::rowTimes {night step} {
    variable localOffset
    set from [dict get $night sunset]
    set to [dict get $night sunrise]
    if {$from eq "" || $to eq ""} {
        set from [dict get $night start]
        set to [dict get $night end]
    }
    set seconds [expr {$step * 60}]
    set first [expr {(($from + $localOffset + $seconds - 1) / $seconds) * $seconds - $localOffset}]
    set count [expr {$to < $first ? 0 : ($to - $first) / $seconds + 1}]
    return [list $first $count]
}

proc plan::printTable {target night step epoch} {
    lassign $target name ra dec
    lassign [rowTimes $night $step] first count
    if {$count == 0} {
        return
    }
    set end [expr {($count - 1) * $step / 60.0 + $step / 120.0}]
    set rows [tolvar::table 0 $end 0:$step $ra $dec -at $first -epoch $epoch]
    set format "  %5s  %5s  %5s  %6s  %7s  %5s  %5s  %8s  %-12s  %9s"
    puts [format $format local UT LST HA airmass alt az moon_sep twilight sky_total]
    foreach row [lrange $rows 0 [expr {$count - 1}]] {
        # Below the horizon the airmass is held at 99.9 and the sky means nothing.
        set alt [dict get $row alt]
        set airmass -
        set sky -
        if {$alt > 0} {
            set airmass [format %.3f [dict get $row airmass]]
            if {[dict get $row sky_total] ne ""} {
                set sky [format %.1f [dict get $row sky_total]]
            }
        }
        puts [format $format [localText [dict get $row time]] [clockText [dict get $row time]] \
            [hoursText [dict get $row lst]] [hoursText [dict get $row ha] 1] $airmass \
            [format %.1f $alt] [format %.1f [dict get $row az]] \
            [format %.1f [dict get $row moon_separation]] [dict get $row twilight] $sky]
    }
}

proc plan::main {words} {
    set o [readArguments $words]
    set step [dict get $o step]
    set epoch [dict get $o epoch]
    # One night for every part: the clock, when it is the default, is read once here.
    if {[dict get $o date] ne ""} {
        set night [checked --date {tolvar::night -date [dict get $o date]}]
    } elseif {[dict get $o at] ne ""} {
        set night [checked --at {tolvar::night -at [dict get $o at]}]
    } else {
        set night [tolvar::night]
    }
    # The table's rows must fall in the years served, 1900 to 2099, as the night's first do;
    # the night of 2099-12-31 falls after them, from its sunset on.
    lassign [rowTimes $night $step] first count
    if {$count > 0 && [catch {
        tolvar::sun -at $first
        tolvar::sun -at [expr {$first + ($count - 1) * $step * 60}]
    }]} {
        set why "the night of [dict get $night date] runs past the years 1900 to 2099"
        foreach option {date at} {
            if {[dict get $o $option] ne ""} {
                set why "bad --$option \"[dict get $o $option]\": $why"
            }
        }
        badUsage $why
    }
    # The night's other commands take an instant inside its window: the one given, or the
    # window's start (which for the first instants of 1900 lies before them).
    set at [dict get $o at]
    if {$at eq ""} {
        set at [dict get $night start]
    }
    checked --epoch {tolvar::events 0 0 -at $at -epoch $epoch}
    set allEvents {}
    foreach target [dict get $o targets] {
        lassign $target name ra dec
        lappend allEvents [checked "target \"$name\"" {
            tolvar::events $ra $dec -at $at -epoch $epoch
        }]
    }

    printAlmanac $night
    foreach target [dict get $o targets] events $allEvents {
        puts ""
        printEvents $target $events $epoch
        printTable $target $night $step $epoch
    }
    set svg [dict get $o svg]
    if {$svg ne ""} {
        if {[catch {tolvar::chart [dict get $o targets] -at $at -epoch $epoch -file $svg} message]} {
            puts stderr "tolvar-plan: [shown $message]"
            finish 1
        }
        puts ""
        puts "chart written to [shown $svg]"
    }
}

# The text is UTF-8 whatever the locale, which could encode few names or none.
catch {fconfigure stdout -encoding utf-8}
catch {fconfigure stderr -encoding utf-8}
if {[catch {plan::main $argv} message options]} {
    # A reader that went away (a pager quit, head) needs no message.
    if {[lrange [dict get $options -errorcode] 0 1] ne {POSIX EPIPE}} {
        catch {puts stderr "tolvar-plan: [plan::shown $message]"}
    }
    exit 1
}
plan::finish 0
