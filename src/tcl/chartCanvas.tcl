# chartCanvas.tcl -- ::tolvar::chart::canvas, the Tk canvas back-end of the night chart,
# defined in every interpreter that registers the chart commands. It asks for Tk only when
# it runs, so the library itself never needs it. The build embeds this file in the
# library (cmake/embedText.cmake) and chartCommands.cpp evaluates it.

namespace eval ::tolvar::chart {}

# ::tolvar::chart::canvas -- draw the night chart on a Tk canvas from the drawing list
# of ::tolvar::chart::items. Every item is tagged tolvar-chart, with its layer and its
# class names; a chart already on the canvas is replaced, other items are left alone.
# Text is placed on its baseline, as the SVG document places it. Returns the number of
# items drawn.
proc ::tolvar::chart::canvas {canvas targets args} {
    if {[info commands ::winfo] eq ""} {
        return -code error "Tk is not loaded: package require Tk first"
    }
    if {![winfo exists $canvas] || [winfo class $canvas] ne "Canvas"} {
        return -code error "bad canvas \"$canvas\": no such canvas widget"
    }
    set chart [::tolvar::chart::items $targets {*}$args]
    $canvas delete tolvar-chart
    set width [dict get $chart width]
    set height [dict get $chart height]
    $canvas configure -width $width -height $height -scrollregion [list 0 0 $width $height]
    set anchors {start sw middle s end se}
    foreach item [dict get $chart items] {
        set tags [list tolvar-chart [dict get $item layer] {*}[dict get $item class]]
        set coords [dict get $item coords]
        set fill [dict get $item fill]
        set stroke [dict get $item stroke]
        set width [dict get $item width]
        switch -- [dict get $item kind] {
            rect {
                set options [list -fill $fill -outline $stroke -width $width]
                set opacity [dict get $item opacity]
                if {$opacity < 1} {
                    lappend options -stipple [Stipple $opacity]
                }
                $canvas create rectangle {*}$coords {*}$options -tags $tags
            }
            line {
                $canvas create line {*}$coords -fill $stroke -width $width \
                    -dash [dict get $item dash] -capstyle round -joinstyle round -tags $tags
            }
            circle {
                lassign $coords x y r
                $canvas create oval [expr {$x - $r}] [expr {$y - $r}] [expr {$x + $r}] \
                    [expr {$y + $r}] -fill $fill -outline $stroke -width $width -tags $tags
            }
            text {
                set font [list {DejaVu Sans} [expr {-round([dict get $item size])}] \
                    [dict get $item weight]]
                # Tk anchors the bottom of the text's box, below the baseline by the
                # font's descent: move the anchor by as much, across the text.
                set descent [font metrics $font -descent]
                lassign $coords x y
                set angle [dict get $item angle]
                if {$angle == 0} {
                    set y [expr {$y + $descent}]
                } else {
                    set x [expr {$x + $descent}]
                }
                $canvas create text $x $y -text [dict get $item text] \
                    -anchor [dict get $anchors [dict get $item anchor]] \
                    -font $font -fill $fill -angle $angle -tags $tags
            }
        }
    }
    return [llength [$canvas find withtag tolvar-chart]]
}

# The stipple of X11 nearest to a fill's opacity, since canvas items have no opacity.
proc ::tolvar::chart::Stipple {opacity} {
    foreach {below stipple} {0.25 gray12 0.375 gray25 0.625 gray50} {
        if {$opacity < $below} {
            return $stipple
        }
    }
    return gray75
}
