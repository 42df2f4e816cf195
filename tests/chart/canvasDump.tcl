# canvasDump.tcl -- draws a chart on a Tk canvas with tolvar::chart::canvas and writes
# the canvas's items, for canvas.test; run by wish under a virtual X server.
#
# usage: wish canvasDump.tcl LIBRARY REQUEST OUTPUT
#   REQUEST  a file holding the words after the canvas: targets and options
#   OUTPUT   where the items go, one a line, five tab-separated fields:
#            layer  type  colour  coords  text
#            colour is -fill (the stroke of lines), coords as the SVG places them: text on
#            its baseline, which the canvas item sits below by the font's descent.
# Also runs the procedure a second time, and prints how many items each run drew and how
# many items other than the chart's the canvas holds, so that replacing can be checked.

lassign $argv library requestFile outputFile
load $library Tolvar
wm withdraw .
canvas .c
.c create line 0 0 10 10 -tags mine
set f [open $requestFile]
fconfigure $f -encoding utf-8
set request [read $f]
close $f

set drawn [tolvar::chart::canvas .c {*}$request]
set again [tolvar::chart::canvas .c {*}$request]

set out [open $outputFile w]
fconfigure $out -encoding utf-8 -translation lf
puts $out "runs $drawn $again [llength [.c find withtag mine]]"
foreach id [.c find withtag tolvar-chart] {
    set tags [.c gettags $id]
    set layer [lindex $tags 1]
    set type [.c type $id]
    set coords [.c coords $id]
    set text ""
    if {$type eq "text"} {
        set descent [font metrics [.c itemcget $id -font] -descent]
        lassign $coords x y
        if {[.c itemcget $id -angle] == 0} {
            set y [expr {$y - $descent}]
        } else {
            set x [expr {$x - $descent}]
        }
        set coords [list $x $y]
        set text [.c itemcget $id -text]
    }
    set coords [lmap c $coords {format %.2f $c}]
    puts $out [join [list $layer $type [.c itemcget $id -fill] $coords \
        [binary encode hex [encoding convertto utf-8 $text]]] \t]
}
close $out
exit
