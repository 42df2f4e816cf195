# demo.tcl -- Vega over the next eight hours, every 30 minutes, from now.
#
# usage: tclsh8.6 demo.tcl ?LIBRARY?
#   LIBRARY  the built libtolvar_linux.so.2.1 ("make demo" passes it); without it the
#            installed package is taken with "package require tolvar".
#
# The library announces itself with a line "Tolvar_Init" when it loads.

if {$argc > 0} {
    load [lindex $argv 0] Tolvar
} else {
    package require tolvar
}

# Vega (alpha Lyrae), J2000.
set name "Vega (alpha Lyrae)"
set ra   18:36:56.3
set dec  +38:47:01

# Two header lines over the columns of the table (a line reads, for example,
# "  0:00  17:09  15:48  -2:49   1.2184  34.87  66.67 no    21.8  -31  0.91").
set header {
    { ahead     UT    LST     HA  airmass zenith   azim X>=    sky moon moon}
    {  h:mm   h:mm   h:mm   h:mm             deg    deg 2.15   mag  deg frac}
}

puts "$name, RA $ra, Dec $dec"
puts "Seen from longitude 111.5960278 W, latitude 31.9566389 N; [clock format [clock seconds] -format {%Y-%m-%d %H:%M UTC} -timezone :UTC]"
puts ""
puts [join $header \n]
puts -nonewline [tolvar 0 8 0:30 $ra $dec]
puts ""
puts "ahead: hours from now; UT, LST, HA: universal, local sidereal time and hour angle"
puts "(negative east of the meridian); zenith: zenith distance; azim: azimuth from north"
puts "through east; X>=2.15: airmass 2.15 or more; sky: V magnitudes per square arc second"
puts "(dark sky plus moonlight); moon: elevation and illuminated fraction."
