# common.tcl -- what every tcltest suite of the package shares: the paths it is given
# through its environment, child processes, the reference implementation, and an exit
# status that reports failed cases (tcltest itself exits 0 whatever happened).

package require tcltest 2.5
namespace import ::tcltest::*
configure {*}$argv

set library  $env(TOLVAR_LIBRARY)
set buildDir $env(TOLVAR_BUILD_DIR)
set tclsh    $env(TOLVAR_TCLSH)
set python   $env(TOLVAR_PYTHON)
set cmake    $env(TOLVAR_CMAKE)
set here      [file dirname [file normalize [info script]]]
set reference [file join $here reference.py]

# The reference implementation answers a suite from one process, started at the first
# request (reference.py --serve); every answer is kept, so a request made again costs
# nothing. It does not load the library, so it runs without the preloads.
set referenceChannel {}
array set referenceAnswers {}

# What "reference.py WORD..." prints, verbatim. The words go on one line, so none may
# hold a blank.
proc referenceAnswer {args} {
    foreach word $args {
        if {$word eq "" || [regexp {\s} $word]} {
            error "a reference request takes words without blanks, not \"$word\""
        }
    }
    set request [join $args " "]
    if {[info exists ::referenceAnswers($request)]} {
        return $::referenceAnswers($request)
    }
    if {$::referenceChannel eq ""} {
        set ::referenceChannel \
            [open |[list env -u LD_PRELOAD $::python $::reference --serve] r+]
        fconfigure $::referenceChannel -buffering line -translation lf -encoding utf-8
    }
    puts $::referenceChannel $request
    set answer ""
    while {[gets $::referenceChannel line] >= 0 && $line ne "."} {
        append answer $line \n
    }
    if {[eof $::referenceChannel]} {
        error "the reference implementation ended while answering \"$request\""
    }
    if {[string match "error: *" $answer]} {
        error "reference.py $request: [string trimright $answer \n]"
    }
    set ::referenceAnswers($request) $answer
}

# The lines the library must print for "tolvar {*}$args" with the clock at the instant
# now in TOLVAR_TEST_TIME, from the reference implementation.
proc expectedTable {args} {
    referenceAnswer $::env(TOLVAR_TEST_TIME) {*}$args
}

# The sky at the instant now in TOLVAR_TEST_TIME, from the reference implementation:
# {lst moonRa moonDec moonElevation}, hours and degrees.
proc referenceSky {} {
    string trimright [referenceAnswer --sky $::env(TOLVAR_TEST_TIME)] \n
}

# Runs body with the clock of this process (frozen by the preload) at the instant secs.
proc at {secs body} {
    set saved $::env(TOLVAR_TEST_TIME)
    set ::env(TOLVAR_TEST_TIME) $secs
    try {
        uplevel 1 $body
    } finally {
        set ::env(TOLVAR_TEST_TIME) $saved
    }
}

# Runs script in a child tclsh (which inherits the preloads and the frozen clock) and
# returns {stdout stderr exitcode}, each stream verbatim.
proc childTclsh {script} {
    set scriptFile [makeFile $script child.tcl]
    set errFile [file join [temporaryDirectory] child.err]
    set code [catch {exec -keepnewline -ignorestderr $::tclsh $scriptFile 2> $errFile} out opts]
    set exitCode 0
    if {$code} {
        set status [lindex [dict get $opts -errorcode] 0]
        if {$status eq "CHILDSTATUS"} {
            set exitCode [lindex [dict get $opts -errorcode] 2]
            regsub {\n?child process exited abnormally$} $out {} out
        } else {
            error $out
        }
    }
    set f [open $errFile]
    set err [read $f]
    close $f
    file delete $errFile
    return [list $out $err $exitCode]
}

# The words of one line of the table.
proc fields {line} {
    return [regexp -all -inline {\S+} $line]
}

# --- Checks that show what they compared ---------------------------------------------
# A case whose body returns what these give reports, when it fails, the values it
# compared, not a bare 0 or 1.

# "same" when got and want are the same text, else both; long ones (an SVG document)
# from a little before the first character where they part.
proc expectSame {got want} {
    if {$got eq $want} {
        return same
    }
    if {[string length $got] + [string length $want] <= 4000} {
        return "got:\n$got\nwant:\n$want"
    }
    set i 0
    while {[string index $got $i] eq [string index $want $i]} {
        incr i
    }
    set from [expr {max(0, $i - 200)}]
    set to [expr {$i + 200}]
    return "got [string length $got] characters, want [string length $want], the same up to\
            character $i; from character $from, got:\n[string range $got $from $to]\nwant:\n[string range $want $from $to]"
}

# "ok" when got lies within tolerance of want (|got - want| <= tolerance), else the
# three of them.
proc expectWithin {got want tolerance} {
    if {[string is double -strict $got] && abs($got - $want) <= $tolerance} {
        return ok
    }
    return "got $got, want $want within $tolerance"
}

# "ok" when every condition, an expression evaluated in the caller, holds; else, a line
# for each that fails, the condition and the same with the caller's variables and
# commands substituted, so that the values it compared show.
proc expectTrue {args} {
    set failed {}
    foreach condition $args {
        if {![uplevel 1 [list expr $condition]]} {
            if {[catch {uplevel 1 [list subst $condition]} values]} {
                set values "($values)"
            }
            lappend failed "not $condition: $values"
        }
    }
    if {$failed eq ""} {
        return ok
    }
    return [join $failed \n]
}

# Ends the suite: the summary, then exit status 1 when any case failed.
proc finish {} {
    if {$::referenceChannel ne ""} {
        close $::referenceChannel
        set ::referenceChannel {}
    }
    set failed $::tcltest::numTests(Failed)
    cleanupTests
    exit [expr {$failed > 0}]
}
