# schedule.tcl -- the schedule's chart the README shows: twelve blocks on the night of the
# README's chart, scheduled by tolvar::schedule and drawn by tolvar::chart -schedule.
#
# usage: tolvarsh doc/schedule.tcl FILE    ("make chart" runs it, then converts FILE to PNG)

set blocks {
    {name Vega              ra 18:36:56.3 dec +38:47:01 duration 30 priority 2}
    {name Antares           ra 16:29:24.4 dec -26:25:55 duration 30 priority 3}
    {name M13               ra 16:41:41.3 dec +36:27:37 duration 25 priority 1}
    {name Altair            ra 19:50:47.0 dec +08:52:06 duration 30 priority 1}
    {name Deneb             ra 20:41:25.9 dec +45:16:49 duration 35 priority 2}
    {name Arcturus          ra 14:15:39.7 dec +19:10:57 duration 25 priority 1}
    {name Spica             ra 13:25:11.6 dec -11:09:41 duration 20 priority 1}
    {name {NGC 6543}        ra 17:58:33.4 dec +66:37:59 duration 30 priority 1.5}
    {name {M57 Ring Nebula} ra 18:53:35.1 dec +33:01:45 duration 25 priority 2}
    {name Albireo           ra 19:30:43.3 dec +27:57:35 duration 20 priority 1}
    {name M31               ra 00:42:44.3 dec +41:16:09 duration 30 priority 2}
    {name M27               ra 19:59:36.3 dec +22:43:16 duration 15 priority 1}
}
set plan [tolvar::schedule $blocks -date 2024-06-14 -epoch J2000 -slew {0.8 30}]
tolvar::chart {} -schedule $plan -file [lindex $argv 0]
exit
