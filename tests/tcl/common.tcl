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

# The lines the library must print for "tolvar {*}$args" with the clock at the instant
# now in TOLVAR_TEST_TIME, from the reference implementation. It does not load the
# library, so it runs without the preloads.
proc expectedTable {args} {
    exec -keepnewline env -u LD_PRELOAD $::python $::reference $::env(TOLVAR_TEST_TIME) {*}$args
}

# The sky at the instant now in TOLVAR_TEST_TIME, from the reference implementation:
# {lst moonRa moonDec moonElevation}, hours and degrees.
proc referenceSky {} {
    exec env -u LD_PRELOAD $::python $::reference --sky $::env(TOLVAR_TEST_TIME)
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

# Ends the suite: the summary, then exit status 1 when any case failed.
proc finish {} {
    set failed $::tcltest::numTests(Failed)
    cleanupTests
    exit [expr {$failed > 0}]
}
