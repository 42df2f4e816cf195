# night.tcl -- the chart the README shows: a fixed night and four well-known targets.
#
# usage: tolvarsh doc/night.tcl FILE    ("make chart" runs it, then converts FILE to PNG)

set targets {
    {Vega    18:36:56.3 +38:47:01}
    {Antares 16:29:24.4 -26:25:55}
    {M13     16:41:41.3 +36:27:37}
    {Altair  19:50:47.0 +08:52:06}
}
tolvar::chart $targets -date 2024-06-14 -epoch J2000 -file [lindex $argv 0]
exit
