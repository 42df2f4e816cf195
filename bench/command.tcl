# command.tcl -- runs the tolvar command in a plain tclsh, for command_cost.sh: under
# callgrind it makes the call whose instructions are counted, on its own it prints the
# wall-clock time per line.
#
# usage: tclsh8.6 command.tcl LIBRARY LINES CALLS ROUNDS
#   LIBRARY  a built libtolvar_linux.so.2.1
#   LINES    lines per call (one-minute steps for a target near the celestial equator)
#   CALLS    calls timed together in a round
#   ROUNDS   rounds; the figure printed is the fastest round's nanoseconds per line
#            (nothing is timed or printed with ROUNDS 0)
#
# A one-line call comes first, so that neither figure holds what only the first call in
# a process costs (binding the library's calls into the math library, first
# allocations). The clock is the real one: this measures, it does not test.

lassign $argv library lines calls rounds
load $library Tolvar

set step [expr {1.0 / 60}]
set end [expr {($lines - 0.5) * $step}]
set command [list tolvar 0 $end $step 5:35:17 -5:23:28]

tolvar 0 0 1 5:35:17 -5:23:28

set best Inf
for {set i 0} {$i < $rounds} {incr i} {
    set microseconds [lindex [time {set table [{*}$command]} $calls] 0]
    set best [expr {min($best, $microseconds)}]
}
if {$rounds == 0} {
    exit
}
set got [llength [split [string trimright $table \n] \n]]
if {$got != $lines} {
    error "expected $lines lines, got $got"
}
puts [format "%.1f" [expr {$best * 1000.0 / $lines}]]
