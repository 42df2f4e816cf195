#!/bin/sh
# tolvarPlan.tcl -- tolvar-plan, the night at a site for an observer at a terminal: the
# almanac, each target's events and a table from sunset to sunrise, and a chart on request;
# at the fixed site, or at any other (--site) with its own horizon (--horizon).
#
# Run by tolvarsh, found beside this script or else on PATH; the shell reads the next line,
# Tcl takes it for part of this comment: \
d=$(dirname "$0"); [ -x "$d/tolvarsh" ] || d=; exec ${d:+"$d/"}tolvarsh "$0" "$@"

namespace eval plan {
    variable usage {usage: tolvar-plan [--date YYYY-MM-DD] [--at SECONDS] [--epoch J2000] [--step MINUTES] [--svg FILE] NAME RA DEC [NAME RA DEC...]}
    variable help {
Prints the night at the observatory (longitude 111.5960278 W, latitude 31.9566389 N; local
time UTC-7), or at the site of --site: its almanac in local time and UT, then for each
target its rise, transit and set and a table from sunset to sunrise.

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
sexagesimal numbers such as 18:36:56.3 and +38:47:01 (or decimals).

Local time: without --site, UTC-7 all year; with --site, the site's civil time at each
instant, daylight saving time included (from the system's time zone database), under a
heading that names it and any change of it that night.

Table: local time, UT, local sidereal time, hour angle, airmass, altitude and azimuth
(degrees, azimuth from north through east), separation from the Moon (degrees),
twilight phase, and sky_total: the V-band sky brightness towards the target with
moonlight and twilight, mag/arcsec^2 (- with the Sun above -5 degrees). Airmass and
sky_total are "-" while the target is below the horizon (with --horizon, below the
horizon's altitude at its azimuth). Output is UTF-8; control characters in names are
shown as \xHH.
Exit status: 0, 1 when a file or standard output cannot be written, 2 for a bad argument.}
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
            --date - --at - --epoch - --step - --svg - --site - --horizon {
                dict set options [string range $word 2 end] \
                    [optionValue $word $inline words i]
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
    if {[llength $positional] == 0} {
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

# Sidereal time as "H:MM", to the nearest minute of a clock that runs from 0:00 to 23:59:
# the last half minute before 24 hours reads 0:00.
proc plan::siderealText {hours} {
    set minutes [expr {round($hours * 60) % 1440}]
    return [format %d:%02d [expr {$minutes / 60}] [expr {$minutes % 60}]]
}

proc plan::printAlmanac {night site horizon} {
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

proc plan::printTable {target night step epoch siteArgs} {
    lassign $target name ra dec
    lassign [rowTimes $night $step] first count
    if {$count == 0} {
        return
    }
    set end [expr {($count - 1) * $step / 60.0 + $step / 120.0}]
    set rows [tolvar::table 0 $end 0:$step $ra $dec -at $first -epoch $epoch {*}$siteArgs]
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
        set night [checked --date {tolvar::night -date [dict get $o date] {*}$nightArgs}]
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
    set allEvents {}
    foreach target [dict get $o targets] {
        lassign $target name ra dec
        lappend allEvents [checked "target \"$name\"" {
            tolvar::events $ra $dec -at $at -epoch $epoch {*}$siteArgs
        }]
    }

    printAlmanac $night $site $horizon
    foreach target [dict get $o targets] events $allEvents {
        puts ""
        printEvents $target $events $epoch
        printTable $target $night $step $epoch $siteArgs
    }
    set svg [dict get $o svg]
    if {$svg ne ""} {
        if {[catch {
            tolvar::chart [dict get $o targets] -at $at -epoch $epoch {*}$siteArgs -file $svg
        } message]} {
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
