if {[catch {package require Thread}]} {exit 1}
