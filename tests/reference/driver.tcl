# driver.tcl -- serves the planning commands to a reference test over a pipe.
#
# usage: tclsh driver.tcl LIBRARY
# Loads the library, prints "ready", then reads one Tcl command a line from stdin and
# answers each with one line of JSON: a dict as an object, a list of dicts as an array
# of objects; an empty value is null, a number is written as Tcl prints it, anything
# else as a string. An error answers {"error": "message"}.

load [lindex $argv 0] Tolvar

proc jsonString {text} {
    return "\"[string map {\\ \\\\ \" \\\" \n \\n} $text]\""
}

proc jsonValue {value} {
    if {$value eq ""} {
        return null
    }
    if {[string is entier -strict $value] ||
        ([string is double -strict $value] && [regexp {^[-+0-9.eE]+$} $value])} {
        return $value
    }
    return [jsonString $value]
}

proc jsonDict {dict} {
    set members {}
    dict for {key value} $dict {
        lappend members "[jsonString $key]: [jsonValue $value]"
    }
    return "\{[join $members {, }]\}"
}

# A result is a dict (an even list whose first word is not itself a list) or a list of
# dicts.
proc jsonResult {result} {
    if {[llength $result] > 0 && [llength [lindex $result 0]] > 1} {
        return "\[[join [lmap row $result {jsonDict $row}] {, }]\]"
    }
    return [jsonDict $result]
}

puts ready
flush stdout
while {[gets stdin line] >= 0} {
    if {[catch {uplevel #0 $line} result]} {
        puts [jsonDict [list error $result]]
    } else {
        puts [jsonResult $result]
    }
    flush stdout
}
