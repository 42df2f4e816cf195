if {[catch {package require tcltest 2.5}]} {exit 1}
