#!/bin/sh
# tolvarPlan.tcl -- tolvar-plan, the night at a site for an observer at a terminal: the
# almanac, each target's events and a table from sunset to sunrise, and a chart on request;
# at the fixed site, or at any other (--site) with its own horizon (--horizon).
#
# Run by tolvarsh, found beside this script or else on PATH; the shell reads the next line,
# Tcl takes it for part of this comment: \
d=$(dirname "$0"); [ -x "$d/tolvarsh" ] || d=; exec ${d:+"$d/"}tolvarsh "$0" "$@"

namespace eval plan {
    variable usage {usage: tolvar-plan [options] [NAME RA DEC ...] [--targets FILE]}
    variable help {
Which targets can be observed tonight, when and for how long, at the observatory
(longitude 111.5960278 W, latitude 31.9566389 N; local time UTC-7), or at the site of
--site: the night's almanac in local time and UT, then a summary with one line a target:
its windows (every stretch of the night in which all the constraints hold), their hours,
and the best time (least airmass) with its airmass and Moon separation; a target without
a window says why (never rises, below the limit in darkness, too near the Moon, sky too
bright).

  --targets FILE     targets from FILE (- for standard input), one a line: NAME RA
                     DEC (the last two fields RA and DEC, the name the rest of the
                     line, or in double quotes), or CSV with a header naming its
                     columns: name, ra (or ra_deg, degrees), dec, and optionally pmra,
                     pmdec (mas/yr, pmra with cos dec), pm_epoch, parallax (mas), rv
                     (km/s), duration, priority, earliest, latest, and the target's
                     own airmass, altitude, moonsep, sky, dark (for --schedule);
                     # starts a comment line
  --date YYYY-MM-DD  the night that starts on the evening of this local date
  --at SECONDS       the night that holds this instant (seconds since 1970 UTC, in
                     decimal digits, - first before 1970); without --date or --at,
                     the night that holds now
  --epoch EPOCH      the equinox of RA and DEC: J2000 (the default: ICRS, catalogue
                     coordinates), a Julian epoch such as J2016.0, or date (coordinates
                     of date)
  --airmass X        observable at airmass X or less, 1 to 99 (default 2)
  --altitude DEG     observable at altitude DEG or more, -90 to 90 (not with --airmass)
  --moonsep DEG      observable at least DEG from the Moon, 0 to 180 (default 0)
  --sky MAG          observable where the sky is MAG mag/arcsec^2 or darker, 0 to 30
  --dark LEVEL       darkness: astronomical (Sun below -18 degrees, the default),
                     nautical (-12) or civil (-6)
  --sort ORDER       the summary's order: hours (most first, the default), best (the
                     earliest best time first) or name; targets without a window last
  --utc              the summary's times in UT in place of local time
  --table            also each target's events and a table from sunset to sunrise
  --step MINUTES     minutes between the table's rows, 1 to 720 in decimal digits
                     (default 30); rows fall on whole multiples of the step in local
                     time
  --format FORMAT    text (the default), json (one object) or csv (one row a target)
  --svg FILE         also write the night's chart (SVG) to FILE, first of all; at most
                     10 targets (with --schedule, the schedule: every observation in a
                     band, the curves of the 10 of most weight)
  --schedule         in place of the summary, a schedule of the night: one observation
                     a target, its duration (minutes) and priority from the file's
                     columns, or --duration and priority 1; earliest and latest as
                     --start takes them; then its summary and the targets left out
  --duration MINUTES the duration of a target without one, more than 0 and at most
                     1440 (default 20)
  --method METHOD    dispatch (the default: the best next target, time after time) or
                     optimal (a search, with a bound no schedule can beat)
  --resolution MINUTES
                     optimal's slots, 0.5 to 60 (default 5)
  --slew RATE[,SETTLE]
                     the telescope's slew, degrees a second (default 0.8), and its
                     settling after each slew, seconds (default 0)
  --start TIME, --end TIME
                     nothing observed before or after TIME: HH:MM local time of the
                     night (noon to noon), YYYY-MM-DDTHH:MM[:SS] local time or with an
                     offset (Z, +02:00), or seconds since 1970 UTC
  --done NAME,...    targets observed already, left out (may be given again)
  --site SITE        the night at another site: a name or alias that --sites lists
                     (any case), or LON,LAT[,ELEV[,ZONE]]: the longitude with its
                     hemisphere (111:35:45.7W, 17.88E) or a sign, east positive
                     (-111.596); the latitude likewise (31:57:24N, 24.63S, -24.63);
                     the elevation in metres (0 if left out); ZONE a zone of the
                     system's time zone database (Europe/Berlin) or UTC+5:30 and the
                     like (if left out, the whole hours nearest the longitude's mean
                     solar time, longitude / 15)
  --horizon "AZ ALT ..."
                     the horizon's altitude at azimuths, degrees (azimuth from north
                     through east), pairs in rising azimuth with blanks or commas
                     between; straight between the points and across north
  --sites            list the named sites and exit
  --help             this text

NAME RA DEC: a target's name, right ascension (hours) and declination (degrees), as
sexagesimal numbers such as 18:36:56.3 and +38:47:01 (or decimals); J2000 (ICRS)
unless --epoch says otherwise, as the heading says.

Local time: without --site, UTC-7 all year; with --site, the site's civil time at each
instant, daylight saving time included (from the system's time zone database), under a
heading that names it and any change of it that night. Every time is rounded to the
nearest minute.

Table (--table): local time, UT, local sidereal time, hour angle, airmass, altitude and
azimuth (degrees, azimuth from north through east), separation from the Moon (degrees),
twilight phase, and sky_total: the V-band sky brightness towards the target with
moonlight and twilight, mag/arcsec^2 (- with the Sun above -5 degrees). Airmass and
sky_total are "-" while the target is below the horizon (with --horizon, below the
horizon's altitude at its azimuth). Output is UTF-8; control characters in names are
shown as \xHH.
Exit status: 0; 1 when a file or standard output cannot be written, or for another
failure at run time; 2 for a bad argument or a bad targets file.}
    variable localOffset -25200  ;# seconds: UTC-7
    # The civil time of local times: "" for the fixed site's UTC-7 (localOffset), else
    # the -timezone of Tcl's clock for the site: :Zone, or +HHMM for a site without one.
    variable timezone ""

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

# The command line as a dict: date, at, epoch, step, svg, site, horizon, the constraints
# (airmass, altitude, moonsep, sky, dark: "" when not given), sort, table, utc, format,
# schedule and its options (see readScheduleArguments) and targets, a list of target
# dicts (see readTargets).
proc plan::readArguments {words} {
    variable usage
    variable help
    set options [dict create date "" at "" epoch J2000 step 30 svg "" targetsFiles {} \
        airmass "" altitude "" moonsep "" sky "" dark "" sort hours table 0 utc 0 \
        format text schedule 0 duration "" method "" resolution "" slew "" start "" end "" \
        done {}]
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
            --date - --at - --epoch - --step - --svg - --site - --horizon - --airmass -
            --altitude - --moonsep - --sky - --dark - --sort - --format - --duration -
            --method - --resolution - --slew - --start - --end {
                dict set options [string range $word 2 end] \
                    [optionValue $word $inline words i]
            }
            --done {
                # NAME,NAME...; the option may be given more than once.
                foreach name [split [optionValue $word $inline words i] ,] {
                    if {[string trim $name] ne ""} {
                        dict lappend options done [string trim $name]
                    }
                }
            }
            --targets {
                # Given more than once, every file in the order given; standard input once.
                set path [optionValue $word $inline words i]
                if {$path eq "-" && "-" in [dict get $options targetsFiles]} {
                    badUsage "--targets - reads standard input once: given twice"
                }
                dict lappend options targetsFiles $path
            }
            --table - --utc - --schedule {
                if {$inline ne ""} {
                    badUsage "$word takes no value"
                }
                dict set options [string range $word 2 end] 1
            }
            --sites {
                if {$inline ne ""} {
                    badUsage "--sites takes no value"
                }
                printSites
                finish 0
            }
            default {
                badUsage "unknown option \"$word\""
            }
        }
    }
    if {[llength $positional] == 0 && [llength [dict get $options targetsFiles]] == 0} {
        puts stderr $usage
        finish 2
    }
    # Without --site or --horizon, "": the fixed site as it always was.
    foreach {option read} {site readSite horizon readHorizon} {
        dict set options $option [expr {[dict exists $options $option]
            ? [$read [dict get $options $option]] : ""}]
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
    if {[dict get $options airmass] ne "" && [dict get $options altitude] ne ""} {
        badUsage "--airmass and --altitude exclude each other"
    }
    # The constraints in decimal (Tcl would read 010 as octal 8 and 0x10 as 16), leading
    # zeros dropped; an altitude may be sexagesimal, D:M or D:M:S, passed on in degrees.
    foreach option {airmass altitude moonsep sky} {
        set text [dict get $options $option]
        if {$text eq ""} {
            continue
        }
        if {[isDecimal $text]} {
            regsub {^([+-]?)0+(?=[0-9])} $text {\1} text
        } elseif {$option eq "altitude" && [readAngle $text "" ""] ne ""} {
            set text [lindex [readAngle $text "" ""] 0]
        } else {
            badUsage "bad --$option \"$text\": expected a decimal number[expr {
                $option eq "altitude" ? " of degrees, or D:M:S" : ""}]"
        }
        dict set options $option $text
    }
    foreach {option values} {sort {hours best name} format {text json csv}} {
        if {[dict get $options $option] ni $values} {
            badUsage "bad --$option \"[dict get $options $option]\": expected\
                [join [lrange $values 0 end-1] {, }] or [lindex $values end]"
        }
    }
    readScheduleArguments options
    set targets {}
    foreach {name ra dec} $positional {
        lappend targets [dict create name $name list [list $name $ra $dec] ra $ra dec $dec \
            where ""]
    }
    foreach path [dict get $options targetsFiles] {
        lappend targets {*}[readTargets $path]
    }
    if {[dict get $options svg] ne "" && [llength $targets] > 10 &&
        ![dict get $options schedule]} {
        badUsage "--svg draws at most 10 targets: [llength $targets] given"
    }
    dict set options targets $targets
    return $options
}

# --- Targets files ---------------------------------------------------------------------

# A complaint about a line of a targets file, "FILE:LINE: message", and exit status 2.
proc plan::badTargets {where message} {
    puts stderr "tolvar-plan: [shown $where]: [shown $message]"
    finish 2
}

# The fields of one CSV line (RFC 4180: a field in double quotes may hold commas, and ""
# for a quote), blanks around an unquoted field dropped; "error" and a reason for a quote
# left open or text after a closing quote.
proc plan::csvFields {line} {
    set fields {}
    set i 0
    set n [string length $line]
    while 1 {
        # Blanks before the field.
        while {$i < $n && [string is space [string index $line $i]]} {
            incr i
        }
        if {[string index $line $i] eq "\""} {
            set field ""
            incr i
            while 1 {
                set q [string first \" $line $i]
                if {$q < 0} {
                    return [list error "a quoted field is not closed"]
                }
                append field [string range $line $i [expr {$q - 1}]]
                set i [expr {$q + 1}]
                if {[string index $line $i] ne "\""} {
                    break
                }
                append field \"
                incr i
            }
            while {$i < $n && [string is space [string index $line $i]]} {
                incr i
            }
            if {$i < $n && [string index $line $i] ne ","} {
                return [list error "text after a quoted field's closing quote"]
            }
        } else {
            set comma [string first , $line $i]
            set last [expr {$comma < 0 ? $n - 1 : $comma - 1}]
            set field [string trim [string range $line $i $last]]
            set i [expr {$last + 1}]
        }
        lappend fields $field
        if {$i >= $n} {
            return [list ok $fields]
        }
        # At a comma: the next field follows it.
        incr i
    }
}

# A decimal number as text, a sign allowed: 1, -0.5, .25, 3e-2.
proc plan::isDecimal {text} {
    regexp {^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$} $text
}

# readTargets -- the targets of a file (path, or - for standard input): one a line, blank
# lines and lines whose first non-blank character is # left out. A file whose first such
# line holds a comma and a column "name" is CSV with that line its header; any other is
# NAME RA DEC a line, the last two fields RA and DEC and the name the text before them
# (or, written in double quotes, the text between them).
# Returns a list of target dicts: name; list, the target as tolvar::observable takes it
# ({name ra dec ?pmra pmdec ?pm_epoch? ?parallax? ?rv??}, ra_deg as "DEGREESd"); ra and
# dec as given (ra_deg with its d); where, "FILE:LINE"; and the scheduling columns
# (duration, priority, earliest, latest, and the target's own constraints airmass,
# altitude, moonsep, sky, dark) where the file has them, as written. A file
# that cannot be read, or a bad line, ends the program with status 2.
proc plan::readTargets {path} {
    set label [expr {$path eq "-" ? "standard input" : $path}]
    if {$path eq "-"} {
        set channel stdin
    } elseif {[catch {open $path r} channel]} {
        puts stderr "tolvar-plan: [shown $channel]"
        finish 2
    }
    fconfigure $channel -encoding utf-8
    if {[catch {read $channel} text]} {
        puts stderr "tolvar-plan: $label: [shown $text]"
        finish 2
    }
    if {$channel ne "stdin"} {
        close $channel
    }
    # A byte-order mark, and the carriage returns of CRLF lines, are not text.
    regsub "^\ufeff" $text {} text
    set targets {}
    set columns ""
    set number 0
    foreach line [split $text \n] {
        incr number
        set line [string trimright $line \r]
        set where $label:$number
        set trimmed [string trim $line]
        if {$trimmed eq "" || [string index $trimmed 0] eq "#"} {
            continue
        }
        if {$columns eq "" && [llength $targets] == 0 && [string first , $line] >= 0} {
            lassign [csvFields $line] status fields
            if {$status eq "ok" && "name" in [lmap f $fields {string tolower $f}]} {
                set columns [csvColumns $where $fields]
                continue
            }
        }
        if {$columns eq ""} {
            set columns blank
        }
        if {$columns eq "blank"} {
            lappend targets [blankTarget $where $trimmed]
        } else {
            lappend targets [csvTarget $where $columns $line]
        }
    }
    return $targets
}

# A line NAME RA DEC as a target dict (see readTargets).
proc plan::blankTarget {where line} {
    if {[regexp {^"(.*)"\s+(\S+)\s+(\S+)$} $line -> name ra dec] ||
        [regexp {^(.*\S)\s+(\S+)\s+(\S+)$} $line -> name ra dec]} {
        if {$name ne ""} {
            return [dict create name $name list [list $name $ra $dec] ra $ra dec $dec \
                where $where]
        }
    }
    badTargets $where "expected NAME RA DEC: \"$line\""
}

# The columns of a CSV header, lower case, checked: each known and once, name, dec and one
# of ra and ra_deg among them.
proc plan::csvColumns {where fields} {
    set known {name ra ra_deg dec pmra pmdec pm_epoch parallax rv duration priority
               earliest latest airmass altitude moonsep sky dark}
    set columns {}
    foreach field $fields {
        set column [string tolower $field]
        if {$column ni $known} {
            badTargets $where "unknown column \"$field\": expected name, ra or ra_deg, dec,\
                pmra, pmdec, pm_epoch, parallax, rv, duration, priority, earliest, latest,\
                airmass, altitude, moonsep, sky, dark"
        }
        if {$column in $columns} {
            badTargets $where "column \"$field\" given twice"
        }
        lappend columns $column
    }
    if {("ra" in $columns) == ("ra_deg" in $columns)} {
        badTargets $where "expected one of the columns ra (hours) and ra_deg (degrees)"
    }
    if {"dec" ni $columns} {
        badTargets $where "expected a column dec"
    }
    return $columns
}

# The proper motion's epoch given to the library where a CSV line gives a parallax or a
# radial velocity but leaves pm_epoch empty: empty, the epoch of the equinox (--epoch).
set plan::pmEpochDefault ""

# A CSV line as a target dict (see readTargets), its fields named by columns.
proc plan::csvTarget {where columns line} {
    variable pmEpochDefault
    lassign [csvFields $line] status fields
    if {$status ne "ok"} {
        badTargets $where $fields
    }
    if {[llength $fields] != [llength $columns]} {
        badTargets $where "[llength $fields] fields, the header has [llength $columns]"
    }
    set row [dict create pmra "" pmdec "" pm_epoch "" parallax "" rv ""]
    foreach column $columns field $fields {
        dict set row $column $field
    }
    if {[dict get $row name] eq ""} {
        badTargets $where "the name is empty"
    }
    if {[dict exists $row ra_deg]} {
        set degrees [dict get $row ra_deg]
        if {![isDecimal $degrees]} {
            badTargets $where "bad ra_deg \"$degrees\": expected degrees, a decimal number"
        }
        dict set row ra ${degrees}d
    }
    foreach column {ra dec} {
        if {[dict get $row $column] eq ""} {
            badTargets $where "the $column is empty"
        }
    }
    set motion {}
    foreach column {pmra pmdec pm_epoch parallax rv} {
        set value [dict get $row $column]
        if {$value ne "" && $column ne "pm_epoch" && ![isDecimal $value]} {
            badTargets $where "bad $column \"$value\": expected a decimal number"
        }
        lappend motion $value
    }
    # The trailing fields the line gives, those left empty before them by default.
    while {[llength $motion] > 0 && [lindex $motion end] eq ""} {
        set motion [lrange $motion 0 end-1]
    }
    if {[llength $motion] == 1} {
        lappend motion 0
    }
    set motion [lmap value $motion default [lrange {0 0 "" 0 0} 0 [llength $motion]-1] {
        if {$value ne ""} {
            set value
        } elseif {$default ne ""} {
            set default
        } else {
            set pmEpochDefault
        }
    }]
    set name [dict get $row name]
    set target [dict create name $name \
        list [list $name [dict get $row ra] [dict get $row dec] {*}$motion] \
        ra [dict get $row ra] dec [dict get $row dec] where $where]
    foreach column {duration priority earliest latest airmass altitude moonsep sky dark} {
        if {[dict exists $row $column]} {
            dict set target $column [dict get $row $column]
        }
    }
    return $target
}

# A target as the commands of one place take it (tolvar::events and tolvar::table): ra
# dec, and -pm with its motion where it has one.
proc plan::placeArgs {target} {
    set list [dict get $target list]
    set args [lrange $list 1 2]
    if {[llength $list] > 3} {
        lappend args -pm [lrange $list 3 end]
    }
    return $args
}

# Runs a library command whose errors are the user's: a bad value ends the program. The
# library names its options with one dash; the message names this program's.
proc plan::checked {what script} {
    if {[catch {uplevel 1 $script} result]} {
        if {![regsub {^bad -([a-z]+)([ :])} $result {bad --\1\2} result]} {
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

# "HH:MM" of an instant in local time, to the nearest minute: the fixed site's UTC-7, or
# the site's civil time (Tcl's clock, from the system's time zone database) at the minute
# it rounds to; "-" for none.
proc plan::localText {secs} {
    variable localOffset
    variable timezone
    if {$timezone eq "" || $secs eq ""} {
        return [clockText $secs $localOffset]
    }
    return [clock format [expr {round(floor($secs + 30))}] -format %H:%M -timezone $timezone]
}

# The offset of local time at an instant, seconds east of UTC.
proc plan::localOffsetAt {secs} {
    variable localOffset
    variable timezone
    if {$timezone eq ""} {
        return $localOffset
    }
    scan [clock format [expr {round(floor($secs))}] -format %z -timezone $timezone] \
        %1s%2d%2d sign hours minutes
    return [expr {($sign eq "-" ? -1 : 1) * ($hours * 3600 + $minutes * 60)}]
}

# --- Sites ---------------------------------------------------------------------------

# An angle as written on the command line: degrees as D, D:M or D:M:S (fields before the
# last whole, minutes and seconds below 60, decimals in the last), with a sign before it
# or, not both, a hemisphere letter after it in either case (positive or negative).
# Returns {degrees how}, how being sign, hemisphere or bare; "" for other text.
proc plan::readAngle {text positive negative} {
    if {![regexp {^([+-]?)([0-9.:]+)([A-Za-z]?)$} $text -> sign body letter]} {
        return ""
    }
    set letter [string toupper $letter]
    if {$letter ni [list "" $positive $negative] || ($sign ne "" && $letter ne "")} {
        return ""
    }
    set fields [split $body :]
    set count [llength $fields]
    if {$count > 3} {
        return ""
    }
    set numbers {0 0 0}
    for {set k 0} {$k < $count} {incr k} {
        set field [lindex $fields $k]
        set pattern [expr {$k == $count - 1 ? {^([0-9]+\.?[0-9]*|\.[0-9]+)$} : {^[0-9]+$}}]
        if {![regexp $pattern $field]} {
            return ""
        }
        # scan reads decimal digits as decimal (expr would take 08 for octal).
        scan $field %f number
        if {$k > 0 && $number >= 60} {
            return ""
        }
        lset numbers $k $number
    }
    lassign $numbers d m s
    set value [expr {$d + ($m + $s / 60.0) / 60.0}]
    if {$sign eq "-" || ($letter ne "" && $letter eq $negative)} {
        set value [expr {-$value}]
    }
    return [list $value [expr {$letter ne "" ? "hemisphere" : $sign ne "" ? "sign" : "bare"}]]
}

# Degrees as D:MM:SS to the nearest second of arc, with the hemisphere's letter.
proc plan::angleText {degrees positive negative} {
    set seconds [expr {round(abs($degrees) * 3600)}]
    return [format %d:%02d:%02d%s [expr {$seconds / 3600}] [expr {$seconds / 60 % 60}] \
        [expr {$seconds % 60}] [expr {$degrees < 0 && $seconds > 0 ? $negative : $positive}]]
}

# A civil time's offset, seconds east of UTC, as UTC, UTC-7 or UTC+5:30.
proc plan::offsetText {seconds} {
    if {$seconds == 0} {
        return UTC
    }
    set minutes [expr {abs($seconds) / 60}]
    set text [format UTC%s%d [expr {$seconds < 0 ? "-" : "+"}] [expr {$minutes / 60}]]
    if {$minutes % 60} {
        append text [format :%02d [expr {$minutes % 60}]]
    }
    return $text
}

# A site as one line: name, longitude and latitude with their hemispheres, elevation and
# zone (or, for a site without one, its offset).
proc plan::siteText {info} {
    set zone [dict get $info zone]
    if {$zone eq ""} {
        set zone [offsetText [expr {round([dict get $info utc_offset] * 3600)}]]
    }
    return [format "%s  %s %s  %.0f m  %s" [shown [dict get $info name]] \
        [angleText [dict get $info longitude] E W] [angleText [dict get $info latitude] N S] \
        [dict get $info elevation] [shown $zone]]
}

# --sites: the library's named sites, one a line in columns: name, longitude, latitude,
# elevation, zone and aliases.
proc plan::printSites {} {
    set rows [lmap name [tolvar::site names] {
        set info [tolvar::site get $name]
        list [shown [dict get $info name]] [angleText [dict get $info longitude] E W] \
            [angleText [dict get $info latitude] N S] \
            [format "%.0f m" [dict get $info elevation]] [shown [dict get $info zone]] \
            [shown [join [dict get $info aliases] ", "]]
    }]
    set widths {0 0 0 0 0}
    foreach row $rows {
        for {set k 0} {$k < 5} {incr k} {
            lset widths $k [expr {max([lindex $widths $k], [string length [lindex $row $k]])}]
        }
    }
    lassign $widths name lon lat elevation zone
    foreach row $rows {
        puts [string trimright [format "%-*s  %*s %*s  %*s  %-*s  %s" $name [lindex $row 0] \
            $lon [lindex $row 1] $lat [lindex $row 2] $elevation [lindex $row 3] \
            $zone [lindex $row 4] [lindex $row 5]]]
    }
}

# readSite -- the site of --site: a name or alias of the library's table, or
# LON,LAT[,ELEV[,ZONE]]. Returns a dict: arg (the -site of the library's commands) and
# info (name, longitude, latitude, elevation, zone and utc_offset, as tolvar::site get
# gives them); a bad value ends the program.
proc plan::readSite {text} {
    if {[string first , $text] < 0} {
        if {$text eq "" || [catch {tolvar::site get $text} info]} {
            badUsage "bad --site \"$text\": no site has that name or alias (tolvar-plan\
                --sites lists them), and it is not LON,LAT\[,ELEV\[,ZONE\]\]"
        }
        return [dict create arg $text info $info]
    }
    set fields [split $text ,]
    if {[llength $fields] > 4} {
        badUsage "bad --site \"$text\": expected LON,LAT\[,ELEV\[,ZONE\]\]"
    }
    lassign $fields lonText latText elevationText zone
    set longitude [readAngle $lonText E W]
    if {$longitude eq ""} {
        badUsage "bad --site longitude \"$lonText\": expected degrees such as 111:35:45.7W,\
            17.88E or -111.596 (east positive)"
    }
    lassign $longitude longitude how
    if {$how eq "bare" && $longitude != 0} {
        badUsage "bad --site longitude \"$lonText\": give its hemisphere (${lonText}W or\
            ${lonText}E) or a sign (east positive)"
    }
    if {abs($longitude) > 180} {
        badUsage "bad --site longitude \"$lonText\": expected 180W to 180E"
    }
    set latitude [readAngle $latText N S]
    if {$latitude eq "" || abs([lindex $latitude 0]) > 90} {
        badUsage "bad --site latitude \"$latText\": expected degrees from 90S to 90N, such\
            as 31:57:24N, 24.63S or -24.63"
    }
    set latitude [lindex $latitude 0]
    set elevation 0
    if {$elevationText ne ""} {
        if {![regexp {^([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)) ?m?$} $elevationText -> number]} {
            badUsage "bad --site elevation \"$elevationText\": expected metres above sea level"
        }
        scan $number %f elevation
    }
    set info [dict create name "custom site" longitude $longitude latitude $latitude \
        elevation $elevation zone "" utc_offset ""]
    if {$zone eq ""} {
        # Whole hours nearest the site's mean solar time.
        set hours [expr {round($longitude / 15.0)}]
        dict set info utc_offset [expr {double(max(-12, min(14, $hours)))}]
    } elseif {[regexp {^UTC(?:([+-])([0-9]{1,2})(?::([0-9]{2}))?)?$} $zone -> sign h m]} {
        set hours 0.0
        if {$sign ne ""} {
            scan $h %d h
            scan [expr {$m eq "" ? 0 : $m}] %d m
            set hours [expr {($sign eq "-" ? -1 : 1) * ($h + $m / 60.0)}]
        }
        dict set info utc_offset $hours
    } elseif {[clockZone $zone] eq ""} {
        badUsage "bad --site zone \"$zone\": expected a zone of the system's time zone\
            database such as Europe/Berlin, or UTC+5:30"
    } else {
        dict set info zone $zone
    }
    set arg [dict filter $info script {key value} {expr {$value ne ""}}]
    return [dict create arg $arg info $info]
}

# readHorizon -- the numbers of --horizon, as given but for leading zeros (which Tcl
# would take for octal: 08 is eight); "" for none. A bad value ends the program; the
# library checks the ranges and the order.
proc plan::readHorizon {text} {
    set words {}
    foreach word [regexp -all -inline {[^\s,]+} $text] {
        if {![regexp {^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$} $word]} {
            set words {}
            break
        }
        regsub {^([+-]?)0+(?=[0-9])} $word {\1} word
        lappend words $word
    }
    if {[llength $words] == 0 || [llength $words] % 2} {
        badUsage "bad --horizon \"$text\": expected azimuth altitude pairs, degrees, such as\
            \"0 10 90 5 180 15 270 8\""
    }
    return $words
}

# A zone of the system's database for Tcl's clock: :Zone, or "" when it cannot be read.
# Tcl's clock takes only names of letters, "-" and "_" (not Etc/GMT-8, EST5EDT); a name
# of the database with other characters is read for it from the database's file.
proc plan::clockZone {zone} {
    if {![regexp {^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$} $zone]} {
        return ""
    }
    if {![catch {clock format 0 -timezone :$zone}]} {
        return :$zone
    }
    set path [file join /usr/share/zoneinfo $zone]
    if {[file isfile $path] && [file readable $path] &&
        [info commands ::tcl::clock::ReadZoneinfoFile] ne "" &&
        ![catch {::tcl::clock::ReadZoneinfoFile $zone $path}] &&
        ![catch {clock format 0 -timezone :$zone}]} {
        return :$zone
    }
    return ""
}

# The civil time of a site, for Tcl's clock: :Zone, or +HHMM for a site without a zone.
proc plan::siteTimezone {info} {
    if {[dict get $info zone] ne ""} {
        set timezone [clockZone [dict get $info zone]]
        if {$timezone eq ""} {
            badUsage "site \"[dict get $info name]\": its zone \"[dict get $info zone]\" is not\
                in the system's time zone database"
        }
        return $timezone
    }
    set minutes [expr {round([dict get $info utc_offset] * 60)}]
    return [format %s%02d%02d [expr {$minutes < 0 ? "-" : "+"}] [expr {abs($minutes) / 60}] \
        [expr {abs($minutes) % 60}]]
}

# The name of local time at an instant: its abbreviation and offset, "CEST (UTC+2)", or
# the offset alone where the database has only numbers for it ("-04").
proc plan::localName {secs} {
    variable timezone
    lassign [clock format $secs -format "%Z %z" -timezone $timezone] abbreviation offset
    set offset [offsetText [localOffsetAt $secs]]
    if {[regexp {^[-+0-9]} $abbreviation]} {
        return $offset
    }
    return "$abbreviation ($offset)"
}

# Local time through a night's window: its name at the start, and each change, as
# "CET (UTC+1), CEST (UTC+2) from 01:00 UT". Changes are found by probing every quarter
# hour and halving to the second.
proc plan::localTimeText {from to} {
    variable timezone
    set state [clock format $from -format "%Z %z" -timezone $timezone]
    set text [localName $from]
    for {set t $from} {$t < $to} {} {
        set next [expr {min($t + 900, $to)}]
        if {[clock format $next -format "%Z %z" -timezone $timezone] eq $state} {
            set t $next
            continue
        }
        set same $t
        set changed $next
        while {$changed - $same > 1} {
            set middle [expr {($same + $changed) / 2}]
            if {[clock format $middle -format "%Z %z" -timezone $timezone] eq $state} {
                set same $middle
            } else {
                set changed $middle
            }
        }
        set state [clock format $changed -format "%Z %z" -timezone $timezone]
        append text ", [localName $changed] from [clockText $changed] UT"
        set t $changed
    }
    return $text
}

# Hours as "H:MM", signed when asked, to the nearest minute.
proc plan::hoursText {hours {signed 0}} {
    set minutes [expr {round(abs($hours) * 60)}]
    set sign [expr {$hours < 0 && $minutes > 0 ? "-" : ($signed ? "+" : "")}]
    return [format %s%d:%02d $sign [expr {$minutes / 60}] [expr {$minutes % 60}]]
}

# Sidereal time as "HH:MM", to the nearest minute of a clock that runs from 00:00 to 23:59:
# the last half minute before 24 hours reads 00:00.
proc plan::siderealText {hours} {
    set minutes [expr {round($hours * 60) % 1440}]
    return [format %02d:%02d [expr {$minutes / 60}] [expr {$minutes % 60}]]
}

# What the coordinates are, for the heading: ICRS (J2000), the mean equator and equinox
# of a Julian epoch, or of date.
proc plan::epochText {epoch} {
    if {$epoch in {J2000 J2000.0}} {
        return "ICRS (J2000)"
    }
    if {$epoch eq "date"} {
        return "mean equator and equinox of date"
    }
    return "mean equator and equinox of [shown $epoch]"
}

# The heading and the almanac. moonUp: 1 when the Moon is up at the window's start and
# does not rise in it ("already up" in place of a moonrise). A level of the Sun not crossed
# in the window reads the side of it the Sun stays on ("Sun always up", "Sun always below
# -18 degrees").
proc plan::printAlmanac {night site horizon epoch moonUp} {
    if {$site eq ""} {
        puts [format "Night of %s at longitude 111.5960278 W, latitude 31.9566389 N (local time UTC-7)" \
            [dict get $night date]]
    } else {
        puts [format "Night of %s at %s" [dict get $night date] [siteText [dict get $site info]]]
        puts "local time [localTimeText [dict get $night start] [dict get $night end]]"
    }
    if {$horizon ne ""} {
        set pairs [lmap {az alt} $horizon {shown "$az $alt"}]
        puts "horizon (azimuth altitude, degrees): [join $pairs {, }]"
    }
    puts "coordinates: [epochText $epoch]"
    puts ""
    puts [format "  %-20s %5s  %5s" "" local UT]
    foreach {key label} {
        sunset "sunset" civil_dusk "civil dusk" nautical_dusk "nautical dusk"
        astronomical_dusk "astronomical dusk" astronomical_dawn "astronomical dawn"
        nautical_dawn "nautical dawn" civil_dawn "civil dawn" sunrise "sunrise"
        moonrise "moonrise" moonset "moonset"
    } {
        set t [dict get $night $key]
        if {$key eq "moonrise" && $t eq "" && $moonUp} {
            puts [format "  %-20s %s" $label "already up"]
            continue
        }
        # A level the Sun does not cross in the window (near the poles): which side it
        # stays on, from the night's key for that level.
        if {$t eq "" && [regexp {^(sun|civil|nautical|astronomical)} $key -> level]} {
            set level [expr {$key in {sunset sunrise} ? "sun" : $level}]
            set side ""
            foreach way {above below} {
                if {[dict exists $night ${level}_always_$way] &&
                        [dict get $night ${level}_always_$way]} {
                    set side $way
                }
            }
            if {$side ne ""} {
                set words [expr {$level eq "sun"
                    ? ($side eq "above" ? "Sun always up" : "Sun always down")
                    : "Sun always $side [dict get {civil -6 nautical -12 astronomical -18} \
                        $level] degrees"}]
                puts [format "  %-20s %s" $label $words]
                continue
            }
        }
        puts [format "  %-20s %5s  %5s" $label [localText $t] [clockText $t]]
    }
    puts [format "  %-20s %5.0f%%" "Moon illuminated" [expr {100 * [dict get $night moon_illumination]}]]
    puts [format "  %-20s %5.2f hours (Sun below -18 degrees, Moon down)" "dark time" \
        [dict get $night dark_hours]]
}

# Whether the Moon is up at the start of the night's window without rising in it: the
# night's key moon_up_at_start where it has one; else a Moon that does not rise in the
# window and is not down throughout was up at its start (it sets in the window, or stays
# up); else its altitude there.
proc plan::moonUpAtStart {night at siteArgs} {
    if {[dict exists $night moon_up_at_start]} {
        return [expr {[dict get $night moon_up_at_start] && [dict get $night moonrise] eq ""}]
    }
    if {[dict get $night moonrise] ne "" || [dict exists $night moon_always_below]} {
        return 0
    }
    if {[dict get $night moonset] ne "" || [dict exists $night moon_always_above]} {
        return 1
    }
    set row [lindex [tolvar::table 0 0 1 0 0 -at [dict get $night start] {*}$siteArgs] 0]
    return [expr {[dict get $row moon_alt] > 0}]
}

# Whether a target without a rise in the window is up at its start: the events' key
# up_at_start where they have one, else its altitude at the start from tolvar::table
# against the limit (0) and any horizon mask.
proc plan::upAtStart {target events night epoch siteArgs} {
    if {[dict get $events rise] ne "" || [dict get $events never_up]} {
        return 0
    }
    if {[dict exists $events up_at_start]} {
        return [dict get $events up_at_start]
    }
    set row [lindex [tolvar::table 0 0 1 {*}[placeArgs $target] -at [dict get $night start] \
        -epoch $epoch {*}$siteArgs] 0]
    set alt [dict get $row alt]
    return [expr {$alt > 0 && (![dict exists $row horizon] || $alt >= [dict get $row horizon])}]
}

# One event of a target as "HH:MM (HH:MM UT)", or "-" outside the window.
proc plan::eventText {t} {
    if {$t eq ""} {
        return -
    }
    return "[localText $t] ([clockText $t] UT)"
}

# A target's events: its rise and set above the horizon, its transit, and its hours in
# the summary's constraints (result, its dict of tolvar::observable).
proc plan::printEvents {target events epoch result upAtStart} {
    puts [format "%s: RA %s, Dec %s (%s)" [shown [dict get $target name]] \
        [shown [dict get $target ra]] [shown [dict get $target dec]] \
        [expr {$epoch eq "date" ? "of date" : [shown $epoch]}]]
    if {[dict get $events never_up]} {
        puts "  never rises above the horizon tonight"
    } elseif {[dict get $events circumpolar]} {
        puts "  circumpolar: never sets"
    } else {
        set rise [expr {$upAtStart ? "already up" : "rises [eventText [dict get $events rise]]"}]
        puts "  $rise, sets [eventText [dict get $events set]]"
    }
    puts [format "  transits %s at altitude %.1f degrees; observable %.2f hours" \
        [eventText [dict get $events transit]] [dict get $events max_altitude] \
        [dict get $result hours]]
}

# The rows' instants: whole multiples of the step in local time from sunset to sunrise.
proc plan::rowTimes {night step} {
    set from [dict get $night sunset]
    set to [dict get $night sunrise]
    if {$from eq "" || $to eq ""} {
        set from [dict get $night start]
        set to [dict get $night end]
    }
    set seconds [expr {$step * 60}]
    # In the local time of the first row's hour (daylight saving may change it later on).
    set offset [localOffsetAt $from]
    set first [expr {(($from + $offset + $seconds - 1) / $seconds) * $seconds - $offset}]
    set count [expr {$to < $first ? 0 : ($to - $first) / $seconds + 1}]
    return [list $first $count]
}

# A target's table: a row at each whole multiple of the step in local time from sunset
# to sunrise, from tolvar::table with the target's motion.
proc plan::printTable {target night step epoch siteArgs} {
    lassign [rowTimes $night $step] first count
    if {$count == 0} {
        return
    }
    set end [expr {($count - 1) * $step / 60.0 + $step / 120.0}]
    set rows [tolvar::table 0 $end 0:$step {*}[placeArgs $target] -at $first -epoch $epoch \
        {*}$siteArgs]
    set format "  %5s  %5s  %5s  %6s  %7s  %5s  %5s  %8s  %-12s  %9s"
    puts [format $format local UT LST HA airmass alt az moon_sep twilight sky_total]
    foreach row [lrange $rows 0 [expr {$count - 1}]] {
        # Below the horizon the airmass is held at 99.9 and the sky means nothing; so too
        # behind a horizon mask, whose altitude the row gives.
        set alt [dict get $row alt]
        set airmass -
        set sky -
        if {$alt > 0 && (![dict exists $row horizon] || $alt > [dict get $row horizon])} {
            set airmass [format %.3f [dict get $row airmass]]
            if {[dict get $row sky_total] ne ""} {
                set sky [format %.1f [dict get $row sky_total]]
            }
        }
        puts [format $format [localText [dict get $row time]] [clockText [dict get $row time]] \
            [siderealText [dict get $row lst]] [hoursText [dict get $row ha] 1] $airmass \
            [format %.1f $alt] [format %.1f [dict get $row az]] \
            [format %.1f [dict get $row moon_separation]] [dict get $row twilight] $sky]
    }
}

# --- The summary -------------------------------------------------------------------------

# The instant to the nearest minute, as a whole number of seconds.
proc plan::nearestMinute {secs} {
    set t [expr {round(floor($secs + 30))}]
    return [expr {$t - $t % 60}]
}

# An instant as ISO 8601 local time with its offset, to the nearest minute:
# 2024-06-10T21:12:00-07:00; "" for none.
proc plan::isoText {secs} {
    if {$secs eq ""} {
        return ""
    }
    set t [nearestMinute $secs]
    set offset [localOffsetAt $t]
    set minutes [expr {abs($offset) / 60}]
    return [format %s%s%02d:%02d [clock format [expr {$t + $offset}] \
        -format %Y-%m-%dT%H:%M:%S -gmt 1] [expr {$offset < 0 ? "-" : "+"}] \
        [expr {$minutes / 60}] [expr {$minutes % 60}]]
}

# "HH:MM" of an instant in the summary's time: local, or UT with --utc.
proc plan::summaryTime {secs utc} {
    return [expr {$utc ? [clockText $secs] : [localText $secs]}]
}

# The constraints of tolvar::observable from the command line's, as a list of options.
proc plan::constraintArgs {o} {
    set args {}
    foreach option {airmass altitude moonsep sky dark} {
        if {[dict get $o $option] ne ""} {
            lappend args -$option [dict get $o $option]
        }
    }
    return $args
}

# The constraints in words, for the summary's heading.
proc plan::constraintText {o limit} {
    set dark [expr {[dict get $o dark] eq "" ? "astronomical" : [dict get $o dark]}]
    set level [dict get {astronomical -18 nautical -12 civil -6} $dark]
    if {[dict get $o altitude] ne ""} {
        set words [list [format "altitude at least %s degrees" [shown [dict get $o altitude]]]]
    } else {
        set airmass [expr {[dict get $o airmass] eq "" ? 2 : [dict get $o airmass]}]
        set words [list [format "airmass at most %s (altitude %.1f degrees)" \
            [shown $airmass] $limit]]
    }
    lappend words "Sun below $level degrees"
    if {[dict get $o moonsep] ne ""} {
        lappend words "at least [shown [dict get $o moonsep]] degrees from the Moon"
    }
    if {[dict get $o sky] ne ""} {
        lappend words "sky [shown [dict get $o sky]] mag/arcsec^2 or darker"
    }
    return [join $words ", "]
}

# The summary's order of the targets: indices into results, those with a window first in
# the order asked (hours: most first; best: earliest first; name: byte order), the
# others after them in the same order; equals keep the order given.
proc plan::summaryOrder {results sort} {
    set keyed {}
    set index 0
    foreach result $results {
        set key [switch -- $sort {
            hours {expr {-[dict get $result hours]}}
            best {dict get $result best}
            name {dict get $result name}
        }]
        lappend keyed [list $index $key [expr {[llength [dict get $result windows]] == 0}]]
        incr index
    }
    set how [expr {$sort eq "name" ? "-ascii" : "-real"}]
    if {$sort eq "best"} {
        # The targets without a window, whose best is empty, keep their order.
        set with [lsearch -all -inline -index 2 $keyed 0]
        set without [lsearch -all -inline -index 2 $keyed 1]
        set keyed [concat [lsort -real -index 1 $with] $without]
    } else {
        set keyed [lsort -integer -index 2 [lsort $how -index 1 $keyed]]
    }
    return [lmap entry $keyed {lindex $entry 0}]
}

# Why a target has no window, from runs of tolvar::observable with fewer constraints:
# never above the horizon (or mask) in the night's window; never above the altitude limit
# in darkness; kept away by the Moon's separation; else by the sky's brightness.
# targets, results: of the full run; returns a list of reasons, "" for a target with a
# window.
proc plan::reasons {targets results at epoch siteArgs o} {
    set failing {}
    foreach target $targets result $results {
        if {[llength [dict get $result windows]] == 0} {
            lappend failing [dict get $target list]
        }
    }
    set common [list -at $at -epoch $epoch {*}$siteArgs]
    foreach option {airmass altitude dark} {
        if {[dict get $o $option] ne ""} {
            lappend common -$option [dict get $o $option]
        }
    }
    set darkOnly {}
    set withMoon {}
    if {[llength $failing] > 0} {
        set darkOnly [tolvar::observable $failing {*}$common]
        if {[dict get $o moonsep] ne "" && [dict get $o sky] ne ""} {
            set withMoon [tolvar::observable $failing {*}$common \
                -moonsep [dict get $o moonsep]]
        }
    }
    set k 0
    set reasons {}
    foreach target $targets result $results {
        if {[llength [dict get $result windows]] > 0} {
            lappend reasons ""
            continue
        }
        set events [tolvar::events {*}[placeArgs $target] -at $at -epoch $epoch {*}$siteArgs]
        if {[dict get $events never_up]} {
            set reason "never rises"
        } elseif {[llength [dict get [lindex $darkOnly $k] windows]] == 0} {
            set reason "below the limit in darkness"
        } elseif {[dict get $o moonsep] ne "" &&
                  ([dict get $o sky] eq "" ||
                   [llength [dict get [lindex $withMoon $k] windows]] == 0)} {
            set reason "too near the Moon"
        } elseif {[dict get $o sky] ne ""} {
            set reason "sky too bright"
        } else {
            set reason "below the limit in darkness"
        }
        lappend reasons $reason
        incr k
    }
    return $reasons
}

# The summary as text: a heading naming the constraints and the order, then one line a
# target in the order of order: name, windows, hours, and the best time with its airmass,
# Moon separation and sky, or the reason for no window.
proc plan::printSummary {targets results reasons order o limit} {
    set utc [dict get $o utc]
    set orderText [dict get {hours "most hours first" best "earliest best time first"
        name "by name"} [dict get $o sort]]
    puts "Observable with [constraintText $o $limit]; $orderText:"
    set rows {}
    foreach i $order {
        set result [lindex $results $i]
        set windows [lmap window [dict get $result windows] {
            lassign $window from to
            string cat [summaryTime $from $utc] - [summaryTime $to $utc]
        }]
        set row [list [shown [dict get [lindex $targets $i] name]] \
            [expr {[llength $windows] ? [join $windows ", "] : "-"}] \
            [format %.2f [dict get $result hours]]]
        if {[dict get $result best] eq ""} {
            lappend row [lindex $reasons $i]
        } else {
            set sky [dict get $result sky]
            lappend row [summaryTime [dict get $result best] $utc] \
                [format %.3f [dict get $result best_airmass]] \
                [format %.1f [dict get $result moon_separation]] \
                [expr {$sky eq "" ? "-" : [format %.1f $sky]}]
        }
        lappend rows $row
    }
    set header [list target "windows ([expr {$utc ? "UT" : "local"}])" hours best airmass \
        moon_sep sky]
    set nameWidth [string length [lindex $header 0]]
    set windowWidth [string length [lindex $header 1]]
    foreach row $rows {
        set nameWidth [expr {max($nameWidth, [string length [lindex $row 0]])}]
        set windowWidth [expr {max($windowWidth, [string length [lindex $row 1]])}]
    }
    set format "  %-*s  %-*s  %5s  %5s  %7s  %8s  %5s"
    puts [format $format $nameWidth [lindex $header 0] $windowWidth [lindex $header 1] \
        {*}[lrange $header 2 end]]
    foreach row $rows {
        if {[llength $row] == 4} {
            puts [format "  %-*s  %-*s  %5s  %s" $nameWidth [lindex $row 0] \
                $windowWidth [lindex $row 1] [lindex $row 2] [lindex $row 3]]
        } else {
            puts [format $format $nameWidth [lindex $row 0] $windowWidth [lindex $row 1] \
                {*}[lrange $row 2 end]]
        }
    }
}

# --- JSON and CSV ------------------------------------------------------------------------

# Text as a JSON string: quotes, backslashes and control characters (C0, DEL, C1) escaped.
proc plan::jsonString {text} {
    variable jsonMap
    if {![info exists jsonMap]} {
        set jsonMap [list \\ \\\\ \" \\\"]
        for {set c 0} {$c < 0xa0} {incr c} {
            if {$c < 0x20 || $c >= 0x7f} {
                lappend jsonMap [format %c $c] [format {\u%04x} $c]
            }
        }
    }
    return "\"[string map $jsonMap $text]\""
}

# A number of a result as JSON: null for "", else as Tcl writes it (the library gives no
# nan or infinity).
proc plan::jsonNumber {value} {
    return [expr {$value eq "" ? "null" : $value}]
}

# An instant as a JSON string of isoText, or null for none.
proc plan::jsonIso {secs} {
    return [expr {$secs eq "" ? "null" : [jsonString [isoText $secs]]}]
}

# The night's dict of tolvar::night as a JSON object: each key as it is, each instant
# beside it as key_local (isoText), the site's name and zone as strings.
proc plan::nightJson {night} {
    set members {}
    dict for {key value} $night {
        if {$key in {date site zone}} {
            lappend members "[jsonString $key]: [jsonString $value]"
            continue
        }
        lappend members "[jsonString $key]: [jsonNumber $value]"
        if {$key in {start end sunset sunrise civil_dusk civil_dawn nautical_dusk
                nautical_dawn astronomical_dusk astronomical_dawn moonrise moonset}} {
            lappend members "[jsonString ${key}_local]: [jsonIso $value]"
        }
    }
    return "{[join $members {, }]}"
}

# The site as a JSON object: name, longitude (east positive), latitude, elevation and zone
# (or utc_offset, hours, for a site without one).
proc plan::siteJson {info} {
    set members [list "\"name\": [jsonString [dict get $info name]]"]
    foreach key {longitude latitude elevation} {
        lappend members "[jsonString $key]: [jsonNumber [dict get $info $key]]"
    }
    if {[dict get $info zone] ne ""} {
        lappend members "\"zone\": [jsonString [dict get $info zone]]"
    } else {
        lappend members "\"utc_offset\": [jsonNumber [dict get $info utc_offset]]"
    }
    return "{[join $members {, }]}"
}

# The opening of the --format json objects: "{", then the site, the epoch, the
# constraints (the altitude limit; airmass, moonsep and sky, null where not given; the
# darkness) and the night, a line each.
proc plan::putsJsonHead {siteInfo epoch o limit night} {
    set constraints [list "\"altitude\": $limit"]
    foreach key {airmass moonsep sky} {
        set value [dict get $o $key]
        lappend constraints "[jsonString $key]: [expr {$value eq "" ? "null" :
            [jsonNumber [expr {double($value)}]]}]"
    }
    set dark [expr {[dict get $o dark] eq "" ? "astronomical" : [dict get $o dark]}]
    lappend constraints "\"dark\": [jsonString $dark]"
    puts "\{"
    puts "  \"site\": [siteJson $siteInfo],"
    puts "  \"epoch\": [jsonString $epoch],"
    puts "  \"constraints\": {[join $constraints {, }]},"
    puts "  \"night\": [nightJson $night],"
}

# A member of a --format json object whose value is an array: "key": [] on one line for
# no items, else the items (already indented) a line each between the brackets; indent
# the member's, comma what follows its closing bracket.
proc plan::putsJsonArray {indent key items {comma ""}} {
    if {[llength $items] == 0} {
        puts "$indent\"$key\": \[\]$comma"
    } else {
        puts "$indent\"$key\": \["
        puts [join $items ",\n"]
        puts "$indent\]$comma"
    }
}

# The output of --format json: one object with the site, the epoch, the constraints, the
# night and the targets in the summary's order.
proc plan::printJson {siteInfo epoch o limit night targets results reasons order} {
    set items {}
    foreach i $order {
        set target [lindex $targets $i]
        set result [lindex $results $i]
        set windows [lmap window [dict get $result windows] {
            string cat "\[[join $window {, }]\]"
        }]
        set windowsLocal [lmap window [dict get $result windows] {
            string cat "\[" [jsonString [isoText [lindex $window 0]]] ", " \
                [jsonString [isoText [lindex $window 1]]] "\]"
        }]
        set reason [lindex $reasons $i]
        set members [list "\"name\": [jsonString [dict get $target name]]" \
            "\"ra\": [jsonString [dict get $target ra]]" \
            "\"dec\": [jsonString [dict get $target dec]]" \
            "\"windows\": \[[join $windows {, }]\]" \
            "\"windows_local\": \[[join $windowsLocal {, }]\]" \
            "\"hours\": [dict get $result hours]" \
            "\"best\": [jsonNumber [dict get $result best]]" \
            "\"best_local\": [jsonIso [dict get $result best]]" \
            "\"best_airmass\": [jsonNumber [dict get $result best_airmass]]" \
            "\"moon_separation\": [jsonNumber [dict get $result moon_separation]]" \
            "\"sky\": [jsonNumber [dict get $result sky]]" \
            "\"reason\": [expr {$reason eq "" ? "null" : [jsonString $reason]}]"]
        foreach key {duration priority earliest latest} {
            if {[dict exists $target $key]} {
                lappend members "[jsonString $key]: [jsonString [dict get $target $key]]"
            }
        }
        lappend items "    {[join $members {, }]}"
    }
    putsJsonHead $siteInfo $epoch $o $limit $night
    putsJsonArray "  " targets $items
    puts "\}"
}

# A CSV field: in double quotes (a quote doubled) where it holds a comma, a quote or a line
# break, or starts or ends with a blank.
proc plan::csvField {text} {
    if {[regexp {[",\r\n]|^\s|\s$} $text]} {
        return "\"[string map {\" \"\"} $text]\""
    }
    return $text
}

# The output of --format csv: a header, then one row a target in the summary's order;
# windows as start/end pairs joined by ";".
proc plan::printCsv {targets results reasons order} {
    set keys {name ra dec windows windows_local hours best best_local best_airmass
              moon_separation sky reason}
    puts [join $keys ,]
    foreach i $order {
        set target [lindex $targets $i]
        set result [lindex $results $i]
        set windows [join [lmap window [dict get $result windows] {join $window /}] ";"]
        set windowsLocal [join [lmap window [dict get $result windows] {
            string cat [isoText [lindex $window 0]] / [isoText [lindex $window 1]]
        }] ";"]
        set row [list [dict get $target name] [dict get $target ra] [dict get $target dec] \
            $windows $windowsLocal [dict get $result hours] [dict get $result best] \
            [isoText [dict get $result best]] [dict get $result best_airmass] \
            [dict get $result moon_separation] [dict get $result sky] [lindex $reasons $i]]
        puts [join [lmap field $row {csvField $field}] ,]
    }
}

# --- The schedule ------------------------------------------------------------------------

# The reasons of tolvar::schedule for a block left out, in words.
set plan::unscheduledWords {
    no_window "no window in the night in its constraints"
    window_too_short "every window shorter than its duration"
    outside_range "no window holds it between its earliest and latest and the schedule's\
        start and end"
    lost_to_priority "it fits, but other blocks took its time"
    done "observed already (--done)"
}

# The scheduling options of the command line checked, in the dict of readArguments:
# duration (minutes, 20 by default), method (dispatch by default), resolution (minutes,
# "" for the library's), slew ({rate ?settle?}, "" for the library's), start and end
# (as given, read against the night by scheduleInstant), done (names). Without
# --schedule none of them may be given. A bad value ends the program.
proc plan::readScheduleArguments {optionsVar} {
    upvar 1 $optionsVar options
    if {![dict get $options schedule]} {
        foreach option {duration method resolution slew start end done} {
            if {[dict get $options $option] ne ""} {
                badUsage "--$option needs --schedule"
            }
        }
        return
    }
    foreach {option default low high} {duration 20 0 1440 resolution "" 0.5 60} {
        set text [dict get $options $option]
        if {$text eq ""} {
            dict set options $option $default
            continue
        }
        # A duration is more than its low end; a resolution may be its low end.
        if {![isDecimal $text] || $text > $high ||
            ($option eq "duration" ? $text <= $low : $text < $low)} {
            set range [expr {$option eq "duration" ? "more than 0 and at most 1440" :
                "from 0.5 to 60"}]
            badUsage "bad --$option \"$text\": expected minutes $range, a decimal number"
        }
        regsub {^([+-]?)0+(?=[0-9])} $text {\1} text
        dict set options $option $text
    }
    set method [dict get $options method]
    if {$method eq ""} {
        dict set options method dispatch
    } elseif {$method ni {dispatch optimal}} {
        badUsage "bad --method \"$method\": expected dispatch or optimal"
    }
    set slew [dict get $options slew]
    if {$slew ne ""} {
        set numbers [regexp -all -inline {[^\s,]+} $slew]
        lassign $numbers rate settle
        if {[llength $numbers] < 1 || [llength $numbers] > 2 ||
            ![isDecimal $rate] || !($rate > 0 && $rate <= 180) ||
            ([llength $numbers] == 2 &&
             (![isDecimal $settle] || !($settle >= 0 && $settle <= 3600)))} {
            badUsage "bad --slew \"$slew\": expected DEG_PER_S\[,SETTLE_S\]: degrees a second\
                more than 0 and at most 180, and seconds of settling from 0 to 3600"
        }
        dict set options slew [lmap number $numbers {
            regsub {^([+-]?)0+(?=[0-9])} $number {\1}
        }]
    }
}

# The -timezone of Tcl's clock for local time: the site's, or -0700 for the fixed site.
proc plan::clockTimezone {} {
    variable timezone
    if {$timezone eq ""} {
        return -0700
    }
    return $timezone
}

# scheduleInstant -- an instant of the schedule as written: HH:MM, the first instant of
# the night's window (local noon to local noon) with that local time; YYYY-MM-DDTHH:MM
# with optional :SS and an offset (Z, +HH:MM, -HHMM), local time without one; or integer
# seconds since 1970 UTC in decimal digits. Returns the seconds, or "" for other text.
proc plan::scheduleInstant {text night} {
    set zone [clockTimezone]
    if {[regexp {^([0-9]{1,2}):([0-9]{2})$} $text -> h m]} {
        scan $h %d h
        scan $m %d m
        if {$h > 23 || $m > 59} {
            return ""
        }
        # That time on the night's date, or where it falls before the window opens (local
        # noon of standard time), on the next day.
        set date [dict get $night date]
        set secs [clock scan [format "%s %02d:%02d" $date $h $m] -format "%Y-%m-%d %H:%M" \
            -timezone $zone]
        if {$secs < [dict get $night start]} {
            set next [clock format [clock add [clock scan $date -format %Y-%m-%d -gmt 1] \
                1 day -gmt 1] -format %Y-%m-%d -gmt 1]
            set secs [clock scan [format "%s %02d:%02d" $next $h $m] \
                -format "%Y-%m-%d %H:%M" -timezone $zone]
        }
        return $secs
    }
    set iso {^([0-9]{4}-[0-9]{2}-[0-9]{2})[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?(Z|[+-][0-9]{2}:?[0-9]{2})?$}
    if {[regexp $iso $text -> date h m s offset]} {
        if {$s eq ""} {
            set s 00
        }
        set wall "$date $h:$m:$s"
        if {[catch {clock scan $wall -format "%Y-%m-%d %H:%M:%S" -gmt 1} secs] ||
            [clock format $secs -format "%Y-%m-%d %H:%M:%S" -gmt 1] ne $wall} {
            return ""
        }
        if {$offset eq ""} {
            return [clock scan $wall -format "%Y-%m-%d %H:%M:%S" -timezone $zone]
        }
        if {$offset ne "Z"} {
            regexp {^([+-])([0-9]{2}):?([0-9]{2})$} $offset -> sign oh om
            scan $oh %d oh
            scan $om %d om
            if {$oh > 23 || $om > 59} {
                return ""
            }
            set secs [expr {$secs - ($sign eq "-" ? -1 : 1) * ($oh * 3600 + $om * 60)}]
        }
        return $secs
    }
    return [decimalInteger $text 1]
}

# The blocks of tolvar::schedule for the targets (see readTargets): each target's name,
# place and motion; its duration (minutes) and priority from the file's columns, or the
# default duration of the options and priority 1 where it has none; its earliest and
# latest read by scheduleInstant. A bad cell ends the program naming the file and line.
proc plan::scheduleBlocks {targets o night} {
    set blocks {}
    foreach target $targets {
        set list [dict get $target list]
        set block [dict create name [lindex $list 0] ra [lindex $list 1] dec [lindex $list 2]]
        # The motion's fields as far as the target has them (tolvar::observable's order).
        foreach key [lrange {pmra pmdec pm_epoch parallax rv} 0 [llength $list]-4] \
            value [lrange $list 3 end] {
            dict set block $key $value
        }
        set cells [dict create duration [dict get $o duration] priority 1]
        foreach key {duration priority earliest latest} {
            if {[dict exists $target $key] && [dict get $target $key] ne ""} {
                dict set cells $key [dict get $target $key]
            }
        }
        set where [dict get $target where]
        foreach {key high expected} {
            duration 1440 "minutes more than 0 and at most 1440"
            priority 1000000 "a number more than 0 and at most 1000000"
        } {
            set value [dict get $cells $key]
            if {![isDecimal $value] || !($value > 0 && $value <= $high)} {
                badTargets $where "bad $key \"$value\": expected $expected"
            }
            regsub {^([+-]?)0+(?=[0-9])} $value {\1} value
            dict set block $key $value
        }
        foreach key {earliest latest} {
            if {![dict exists $cells $key]} {
                continue
            }
            set value [dict get $cells $key]
            set secs [scheduleInstant $value $night]
            if {$secs eq ""} {
                badTargets $where "bad $key \"$value\": expected HH:MM of the night,\
                    YYYY-MM-DDTHH:MM\[:SS\]\[ZONE\] or seconds since 1970 UTC"
            }
            dict set block $key $secs
        }
        # The target's own constraints, in place of the command line's; tolvar::schedule
        # checks their ranges. Numbers are decimal (Tcl would read 010 as octal).
        foreach key {airmass altitude moonsep sky dark} {
            if {![dict exists $target $key] || [dict get $target $key] eq ""} {
                continue
            }
            set value [dict get $target $key]
            if {$key eq "dark"} {
                dict set block dark $value
            } elseif {[isDecimal $value]} {
                dict set block $key [regsub {^([+-]?)0+(?=[0-9])} $value {\1}]
            } elseif {$key eq "altitude" && [readAngle $value "" ""] ne ""} {
                dict set block altitude [lindex [readAngle $value "" ""] 0]
            } else {
                badTargets $where "bad $key \"$value\": expected a decimal number"
            }
        }
        lappend blocks $block
    }
    return $blocks
}

# Runs tolvar::schedule for the targets with the command line's options. Returns its
# result; a bad block ends the program naming the file and line (or the target of the
# command line), status 2; a failure of the scheduler, status 1.
proc plan::runSchedule {targets o night at epoch siteArgs} {
    set blocks [scheduleBlocks $targets $o $night]
    set names [lmap block $blocks {dict get $block name}]
    foreach name [dict get $o done] {
        if {$name ni $names} {
            badUsage "bad --done \"$name\": no target has that name"
        }
    }
    set args [list -at $at -epoch $epoch {*}$siteArgs {*}[constraintArgs $o] \
        -method [dict get $o method] -done [dict get $o done]]
    foreach option {resolution slew} {
        if {[dict get $o $option] ne ""} {
            lappend args -$option [dict get $o $option]
        }
    }
    set span {}
    foreach option {start end} {
        set text [dict get $o $option]
        lappend span ""
        if {$text eq ""} {
            continue
        }
        set secs [scheduleInstant $text $night]
        if {$secs eq ""} {
            badUsage "bad --$option \"$text\": expected HH:MM of the night,\
                YYYY-MM-DDTHH:MM\[:SS\]\[ZONE\] or seconds since 1970 UTC"
        }
        lappend args -$option $secs
        lset span end $secs
    }
    if {[catch {tolvar::schedule $blocks {*}$args} result options]} {
        set code [dict get $options -errorcode]
        if {[lrange $code 0 1] eq {TOLVAR BLOCK} && [lindex $code 2] ne ""} {
            set target [lindex $targets [lindex $code 2]]
            regsub {^block [0-9]+: } $result {} result
            if {[regexp {^name "(.*)" is block ([0-9]+)'s too$} $result -> name other]} {
                set first [dict get [lindex $targets $other] where]
                set result "name \"$name\" is given twice[expr {$first eq "" ? "" :
                    " (first at $first)"}]"
            }
            if {[dict get $target where] ne ""} {
                badTargets [dict get $target where] $result
            }
            badUsage "target \"[dict get $target name]\": $result"
        }
        if {[lindex $code 0] eq "TOLVAR" &&
            [lindex $code 1] in {VALUE CONFLICT} || [string match {bad -*} $result]} {
            regsub {^bad -([a-z]+)} $result {bad --\1} result
            regsub -all {(^|\s)-(start|end|altitude|airmass)\M} $result {\1--\2} result
            # A time as written, not as its seconds.
            if {[regexp {^bad --(start|end) "[^"]*"(.*)$} $result -> option rest]} {
                set result "bad --$option \"[dict get $o $option]\"$rest"
            }
            badUsage $result
        }
        puts stderr "tolvar-plan: scheduling failed: [shown $result]"
        finish 1
    }
    # The start and end asked for, for the text ("" for the night's window's).
    dict set result span $span
    return $result
}

# Stretches {{start end} ...} as "HH:MM-HH:MM, ..." in the summary's time; "-" for none.
proc plan::stretchesText {stretches utc} {
    # Stretches shorter than a minute would print as HH:MM-HH:MM of one minute.
    set texts {}
    foreach stretch $stretches {
        lassign $stretch from to
        if {$to - $from >= 60} {
            lappend texts [string cat [summaryTime $from $utc] - [summaryTime $to $utc]]
        }
    }
    if {[llength $texts] == 0} {
        return -
    }
    return [join $texts ", "]
}

# A number of the schedule to digits, or "-" for none.
proc plan::numberText {format value} {
    if {$value eq ""} {
        return -
    }
    return [format $format $value]
}

# The schedule as text: a heading, one line an observation in time order (its start and
# end, name, airmass at start, middle and end, Moon separation, sky, and the seconds of
# slew and settling before it), the summary, and the blocks left out with their reasons.
# result: runSchedule's, with its span.
proc plan::printSchedule {result o limit} {
    variable unscheduledWords
    set utc [dict get $o utc]
    set summary [dict get $result summary]
    set slew [dict get $o slew]
    if {$slew eq ""} {
        set slew {0.8 0}
    }
    lassign $slew rate settle
    if {$settle eq ""} {
        set settle 0
    }
    puts "Schedule ([dict get $o method]) with [constraintText $o $limit];\
        slew rate [shown $rate] deg/s, settling [shown $settle] s:"
    set rows {}
    foreach observation [dict get $result observations] {
        dict with observation {
            lappend rows [list [stretchesText [list [list $start $end]] $utc] [shown $name] \
                [numberText %.3f $airmass_start] [numberText %.3f $airmass_middle] \
                [numberText %.3f $airmass_end] [numberText %.1f $moon_separation] \
                [numberText %.1f $sky] [expr {[llength $rows] ? round($slew) : "-"}]]
        }
    }
    set header [list [expr {$utc ? "UT" : "local"}] target am_start am_mid am_end moon_sep \
        sky slew_s]
    set nameWidth [string length [lindex $header 1]]
    foreach row $rows {
        set nameWidth [expr {max($nameWidth, [string length [lindex $row 1]])}]
    }
    set format "  %-11s  %-*s  %8s  %6s  %6s  %8s  %5s  %6s"
    puts [format $format [lindex $header 0] $nameWidth {*}[lrange $header 1 end]]
    if {[llength $rows] == 0} {
        puts "  (no observation)"
    }
    foreach row $rows {
        puts [format $format [lindex $row 0] $nameWidth {*}[lrange $row 1 end]]
    }
    puts ""
    puts "Summary:"
    set dark [dict get $summary dark_time]
    set darkLevel [dict get {astronomical -18 nautical -12 civil -6} \
        [expr {[dict get $o dark] eq "" ? "astronomical" : [dict get $o dark]}]]
    lassign [dict get $result span] from to
    set span [expr {$from eq "" ? "" : " from [summaryTime $from $utc]"}]
    append span [expr {$to eq "" ? "" : " until [summaryTime $to $utc]"}]
    puts [format "  %-17s %.2f hours (Sun below %d degrees%s)" "usable dark time" $dark \
        $darkLevel [expr {$span eq "" ? "" : ",$span"}]]
    puts [format "  %-17s %.2f hours in %d observations" observed [dict get $summary observed] \
        [dict get $summary placed]]
    puts [format "  %-17s %.1f%%" "fraction filled" [expr {100 * [dict get $summary filled]}]]
    puts [format "  %-17s %.3f (priority x hours)" "weighted total" [dict get $summary weighted]]
    if {[dict exists $summary bound]} {
        puts [format "  %-17s %.3f, gap %.1f%%" bound [dict get $summary bound] \
            [expr {100 * [dict get $summary gap]}]]
    }
    puts [format "  %-17s %s" idle [stretchesText [dict get $summary idle] $utc]]
    puts ""
    set unscheduled [dict get $result unscheduled]
    if {[llength $unscheduled] == 0} {
        puts "Unscheduled: none"
        return
    }
    puts "Unscheduled:"
    set nameWidth 0
    foreach pair $unscheduled {
        set nameWidth [expr {max($nameWidth, [string length [shown [lindex $pair 0]]])}]
    }
    foreach pair $unscheduled {
        lassign $pair name reason
        puts [format "  %-*s  %-16s  %s" $nameWidth [shown $name] $reason \
            [dict get $unscheduledWords $reason]]
    }
}

# The output of --schedule --format json: one object with the site, the epoch, the
# constraints, the night and the schedule: its observations, summary and blocks left out,
# instants as integer seconds with key_local (isoText) beside them.
proc plan::printScheduleJson {siteInfo epoch o limit night result} {
    set observations [lmap observation [dict get $result observations] {
        set members {}
        dict for {key value} $observation {
            if {$key eq "name"} {
                lappend members "\"name\": [jsonString $value]"
                continue
            }
            lappend members "[jsonString $key]: [jsonNumber $value]"
            if {$key in {start end}} {
                lappend members "[jsonString ${key}_local]: [jsonIso $value]"
            }
        }
        string cat "      {" [join $members {, }] "}"
    }]
    set summary [dict get $result summary]
    set members {}
    dict for {key value} $summary {
        if {$key eq "method"} {
            lappend members "\"method\": [jsonString $value]"
        } elseif {$key eq "idle"} {
            lappend members "\"idle\": \[[join [lmap stretch $value {
                string cat "\[" [join $stretch {, }] "\]"
            }] {, }]\]"
            lappend members "\"idle_local\": \[[join [lmap stretch $value {
                string cat "\[" [jsonIso [lindex $stretch 0]] ", " \
                    [jsonIso [lindex $stretch 1]] "\]"
            }] {, }]\]"
        } else {
            lappend members "[jsonString $key]: [jsonNumber $value]"
        }
    }
    foreach key {bound gap} {
        if {![dict exists $summary $key]} {
            lappend members "[jsonString $key]: null"
        }
    }
    set unscheduled [lmap pair [dict get $result unscheduled] {
        lassign $pair name reason
        string cat "      {\"name\": " [jsonString $name] ", \"reason\": " \
            [jsonString $reason] "}"
    }]
    putsJsonHead $siteInfo $epoch $o $limit $night
    puts "  \"schedule\": {"
    foreach {key items comma} [list observations $observations , unscheduled $unscheduled ""] {
        if {$key eq "unscheduled"} {
            puts "    \"summary\": {[join $members {, }]},"
        }
        putsJsonArray "    " $key $items $comma
    }
    puts "  }"
    puts "\}"
}

# The output of --schedule --format csv: a header, one row an observation in time order,
# then one row a block left out, its times and numbers empty and its reason given.
proc plan::printScheduleCsv {result} {
    set keys {name start start_local end end_local airmass_start airmass_middle airmass_end
              moon_separation sky slew reason}
    puts [join $keys ,]
    foreach observation [dict get $result observations] {
        set row [lmap key $keys {
            switch -- $key {
                start_local {isoText [dict get $observation start]}
                end_local {isoText [dict get $observation end]}
                reason {string cat}
                default {dict get $observation $key}
            }
        }]
        puts [join [lmap field $row {csvField $field}] ,]
    }
    foreach pair [dict get $result unscheduled] {
        lassign $pair name reason
        set row [list $name {*}[lrepeat 10 ""] $reason]
        puts [join [lmap field $row {csvField $field}] ,]
    }
}

# The program: the command line read, the night chosen, every target searched at once,
# the chart written, then the output in its format.
proc plan::main {words} {
    variable timezone
    set o [readArguments $words]
    set step [dict get $o step]
    set epoch [dict get $o epoch]
    # The site: -site for the night and the Sun, -site and -horizon for the targets.
    set site [dict get $o site]
    set horizon [dict get $o horizon]
    set nightArgs {}
    if {$site ne ""} {
        lappend nightArgs -site [dict get $site arg]
        set timezone [siteTimezone [dict get $site info]]
    }
    set siteArgs $nightArgs
    if {$horizon ne ""} {
        lappend siteArgs -horizon $horizon
    }
    # A site of one's own is first read by the library here (siteValidate: the elevation's
    # range, the zone's file), and the horizon's ranges and order.
    if {$site ne ""} {
        checked --site {tolvar::sun -at 0 {*}$nightArgs}
    }
    if {$horizon ne ""} {
        checked --horizon {tolvar::events 0 0 -at 0 {*}$siteArgs}
    }
    # One night for every part: the clock, when it is the default, is read once here.
    if {[dict get $o date] ne ""} {
        # The dates served run to 2099-12-30: the night of 2099-12-31 runs into 2100 (at
        # the fixed site and in the west), so it is refused as outside the range.
        set date [dict get $o date]
        set range "expected a date YYYY-MM-DD from 1900-01-01 to 2099-12-30"
        if {[regexp {^[0-9]{4}-[0-9]{2}-[0-9]{2}$} $date] && [string compare $date 2099-12-30] > 0} {
            badUsage "bad --date \"$date\": $range"
        }
        if {[catch {tolvar::night -date $date {*}$nightArgs} night]} {
            regsub {expected a date YYYY-MM-DD from 1900-01-01 to 2099-12-31} $night $range night
            checked --date {error $night}
        }
    } elseif {[dict get $o at] ne ""} {
        set night [checked --at {tolvar::night -at [dict get $o at] {*}$nightArgs}]
    } else {
        set night [tolvar::night {*}$nightArgs]
    }
    # The table's rows must fall in the years served, 1900 to 2099, as the night's first do;
    # the night of 2099-12-31 falls after them, from its sunset on.
    lassign [rowTimes $night $step] first count
    if {$count > 0 && [catch {
        tolvar::sun -at $first {*}$nightArgs
        tolvar::sun -at [expr {$first + ($count - 1) * $step * 60}] {*}$nightArgs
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
    checked --epoch {tolvar::events 0 0 -at $at -epoch $epoch {*}$nightArgs}
    set constraints [constraintArgs $o]
    checked constraints {tolvar::observable {} -at $at {*}$constraints}
    # The altitude limit of the constraints, degrees (that of the airmass limit).
    set limitArgs {}
    foreach option {airmass altitude} {
        if {[dict get $o $option] ne ""} {
            lappend limitArgs -$option [dict get $o $option]
        }
    }
    if {$limitArgs eq ""} {
        set limitArgs {-airmass 2}
    }
    set limit [dict get [tolvar::events 0 0 -at $at {*}$limitArgs] limit]

    # Every target through the library at once; a bad one is named by its line.
    set targets [dict get $o targets]
    if {[catch {
        tolvar::observable [lmap target $targets {dict get $target list}] -at $at \
            -epoch $epoch {*}$siteArgs {*}$constraints
    } results options]} {
        # The target is named by the error code, or for a motion without an equinox
        # (--epoch date) by the message.
        set code [dict get $options -errorcode]
        if {[lrange $code 0 1] eq {TOLVAR TARGET}} {
            set index [lindex $code 2]
        } elseif {[lindex $code 0] eq "TOLVAR" &&
                  [regexp {^target ([0-9]+) (has .*)$} $results -> index why]} {
            set results "it $why"
            regsub -all {(\W)-epoch\M} $results {\1--epoch} results
        } else {
            return -options $options $results
        }
        set target [lindex $targets $index]
        set prefix "bad target $index \"[dict get $target list]\": "
        if {[string first $prefix $results] == 0} {
            set results [string range $results [string length $prefix] end]
        }
        if {[dict get $target where] ne ""} {
            badTargets [dict get $target where] $results
        }
        badUsage "target \"[dict get $target name]\": $results"
    }
    set schedule ""
    if {[dict get $o schedule]} {
        set schedule [runSchedule $targets $o $night $at $epoch $siteArgs]
    }
    # The chart is written before anything is printed, so that a file that cannot be
    # written stops the program before its output.
    set svg [dict get $o svg]
    if {$svg ne ""} {
        # A schedule's chart: its observations in a band, the curves of the ten of most
        # weight (tolvar::chart -schedule).
        set chartArgs [list [lmap target $targets {dict get $target list}] -epoch $epoch]
        if {$schedule ne ""} {
            set chartArgs [list {} -schedule $schedule]
        }
        if {[catch {
            tolvar::chart {*}$chartArgs -at $at {*}$siteArgs -file $svg
        } message]} {
            puts stderr "tolvar-plan: [shown $message]"
            finish 1
        }
    }
    if {$schedule ne ""} {
        switch -- [dict get $o format] {
            json {
                set info [expr {$site eq "" ? [tolvar::site get default] :
                    [dict get $site info]}]
                printScheduleJson $info $epoch $o $limit $night $schedule
                return
            }
            csv {
                printScheduleCsv $schedule
                return
            }
        }
    } else {
        set reasons [reasons $targets $results $at $epoch $siteArgs $o]
        set order [summaryOrder $results [dict get $o sort]]
    }

    switch -- [dict get $o format] {
        json {
            set info [expr {$site eq "" ? [tolvar::site get default] : [dict get $site info]}]
            printJson $info $epoch $o $limit $night $targets $results $reasons $order
            return
        }
        csv {
            printCsv $targets $results $reasons $order
            return
        }
    }
    printAlmanac $night $site $horizon $epoch [moonUpAtStart $night $at $nightArgs]
    puts ""
    if {$schedule ne ""} {
        printSchedule $schedule $o $limit
    } else {
        printSummary $targets $results $reasons $order $o $limit
    }
    if {[dict get $o table]} {
        foreach target $targets result $results {
            set events [tolvar::events {*}[placeArgs $target] -at $at -epoch $epoch {*}$siteArgs]
            puts ""
            printEvents $target $events $epoch $result \
                [upAtStart $target $events $night $epoch $siteArgs]
            printTable $target $night $step $epoch $siteArgs
        }
    }
    if {$svg ne ""} {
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
