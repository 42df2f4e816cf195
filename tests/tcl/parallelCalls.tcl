# parallelCalls.tcl -- the calls that parallel_parsing.test (with the Thread package)
# and the threaded host parallel_parsing.c (under ThreadSanitizer) run on eight threads
# at once, and the procedures that run them and compare each result with a serial run.
# Sourced into every interpreter after the library is loaded.
#
# Even-numbered threads run calls whose arguments are all good, odd-numbered ones calls
# with one bad argument. The tolvar command and the planning commands both read
# sexagesimal arguments, the planning commands outside the command's lock, and the
# planning commands also set the engine's site.

# 2026-12-24 19:00 UTC, an evening at the site.
set at 1798138800

# Calls whose arguments are all good.
set goodCalls [list \
    {tolvar 0 1 0:30 5:35:17 -5:23:28} \
    {tolvar -2 2 1 18:36:56.3 38:47:01} \
    {tolvar 0 0 1 0 0} \
    [list tolvar::table 0 1 0:30 5:35:17 -5:23:28 -at $at] \
    [list tolvar::events 5:35:17.3 -5:23:28 -at $at -altitude 30] \
    [list tolvar::events 0:42:44.3 41:16:09 -at $at -epoch J2000] \
    [list tolvar::sun -at $at] \
]

# Calls with one bad argument, each with the message it must give.
set badCalls [list \
    {tolvar 0 1 0:30 5:35:17x -5:23:28} \
        {bad ra "5:35:17x": expected a sexagesimal number such as 12:30:45} \
    {tolvar 0 1 0:30 5:35:17 -5:23:28:} \
        {bad dec "-5:23:28:": expected a sexagesimal number such as 12:30:45} \
    {tolvar abc 1 0:30 5 5} \
        {bad start "abc": expected a sexagesimal number such as 12:30:45} \
    {tolvar 0 1e39 0:30 5 5} \
        {bad end "1e39": not a finite number} \
    {tolvar 0 1 - 5 5} \
        {bad step "-": expected a sexagesimal number such as 12:30:45} \
    [list tolvar::events 5:35x -5 -at $at] \
        {bad ra "5:35x": expected a sexagesimal number such as 12:30:45} \
    [list tolvar::events 5:35 {} -at $at] \
        {bad dec "": expected a sexagesimal number such as 12:30:45} \
    [list tolvar::events 5:35 -5 -at $at -altitude 30x] \
        {bad -altitude "30x": expected a sexagesimal number such as 12:30:45} \
    [list tolvar::table 0 1 0:30 5:35 -5y -at $at] \
        {bad dec "-5y": expected a sexagesimal number such as 12:30:45} \
    [list tolvar::table 0 1 0:30e 5:35 -5 -at $at] \
        {bad step "0:30e": expected a sexagesimal number such as 12:30:45} \
]

# What thread i runs: element i % 2.
set parallelCalls [list $goodCalls [dict keys $badCalls]]

# runCalls -- every call, rounds times over, each with fresh words, so that no
# argument keeps the value it was read as before.
#
# Returns: {code result} of each call, in order.
proc runCalls {calls rounds} {
    set results {}
    for {set round 0} {$round < $rounds} {incr round} {
        foreach call $calls {
            set words [lmap word $call {string range ".$word" 1 end}]
            set code [catch {{*}$words} result]
            lappend results [list $code $result]
        }
    }
    return $results
}

# differingResults -- how many of a run's results differ from the serial run's.
#
# Given:   calls  what was run; results  runCalls's results, any number of rounds;
#          serial  runCalls's results for one round, run alone.
# Returns: the count, then up to three of the differing results, each as
#          {call got wanted} with the results cut to 200 characters.
proc differingResults {calls results serial} {
    set differing 0
    set examples {}
    set n 0
    foreach got $results {
        set k [expr {$n % [llength $calls]}]
        set wanted [lindex $serial $k]
        if {$got ne $wanted} {
            incr differing
            if {[llength $examples] < 3} {
                lappend examples [list [lindex $calls $k] [string range $got 0 199] \
                                      [string range $wanted 0 199]]
            }
        }
        incr n
    }
    return [list $differing {*}$examples]
}
