#!/usr/bin/env python3
"""End-to-end tests of the event-driven shell: tolvarsh and a driver with the same
Tcl_Main, fed through pipes and through a pseudo-terminal.

usage: test_shell.py --shell TOLVARSH --driver SHELL_DRIVER --no-tcl NO_TCL_MAIN
                     --hide-tcl HIDE_TCL --library LIBRARY [--preload LIBS]
                     [--cmake CMAKE --build-dir DIR] [--cc CC --cflags FLAGS
                     --pkg-config PKG_CONFIG --libdir LIBDIR]
                     [unittest arguments, e.g. a test class name]

Every run has its own temporary HOME (so no real ~/.tolvarshrc is read), a time limit,
and is killed if it outlives it.
"""
import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
import time
import unittest

import pexpect

CONFIG = None
RUN_LIMIT = 30  # seconds any one run of a program may take before it is killed


def shell_env(home, **extra):
    """Environment for a run: ours, HOME replaced (or removed when home is None), the
    driver's init script cleared, then the given variables."""
    env = dict(os.environ)
    env.pop("TOLVAR_SHELL_INIT", None)
    env.pop("HOME", None)
    if home is not None:
        env["HOME"] = home
    env.update(extra)
    return env


class ShellCase(unittest.TestCase):
    """A test with a fresh temporary HOME, and helpers to run a shell through pipes."""

    def setUp(self):
        self.home = self.enterContext(tempfile.TemporaryDirectory())

    def write_file(self, name, text):
        path = os.path.join(self.home, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run_program(self, program, args=(), stdin="", env=None):
        """Run a program to its end with the given input; killed at RUN_LIMIT."""
        return subprocess.run([program, *args], input=stdin, capture_output=True, text=True,
                              env=env if env is not None else shell_env(self.home),
                              timeout=RUN_LIMIT)

    def run_shell(self, args=(), stdin="", env=None):
        return self.run_program(CONFIG.shell, args, stdin, env)


class PipeInput(ShellCase):
    """Commands from a pipe: only failures are printed, and the end of input leaves the
    event loop running."""

    def test_prints_results_of_failed_commands_only(self):
        cases = [
            ("set x 5\nexit\n", ""),
            ("error boom\nexit\n", "boom\n"),
            ("set x 5\nerror boom\nset y [expr {$x * 2}]\nputs $y\nexit\n", "boom\n10\n"),
            ("puts first\nerror second\nputs third\nexit\n", "first\nsecond\nthird\n"),
            ("nosuchcommand\nexit 0\n", 'invalid command name "nosuchcommand"\n'),
            ("proc p {} {\nreturn 1\n}\nputs [p]\nexit\n", "1\n"),
        ]
        for stdin, stdout in cases:
            with self.subTest(stdin=stdin):
                result = self.run_shell(stdin=stdin)
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(result.returncode, 0)

    def test_commands_see_non_interactive_shell(self):
        result = self.run_shell(stdin="puts $tcl_interactive\nexit\n")
        self.assertEqual(result.stdout, "0\n")

    def test_exit_status_comes_from_exit(self):
        result = self.run_shell(stdin="exit 7\nputs never\n")
        self.assertEqual((result.returncode, result.stdout), (7, ""))

    def test_timer_fires_after_end_of_input(self):
        # Tcl's own main program would exit at the end of this input, before the timer.
        result = self.run_shell(stdin='after 100 {puts "fired, eof [eof stdin]"; exit 3}\n')
        self.assertEqual(result.stdout, "fired, eof 1\n")
        self.assertEqual(result.returncode, 3)

    def test_file_event_served_after_end_of_input(self):
        stdin = ("set pipe [open {|echo from-child}]\n"
                 "fileevent $pipe readable {puts [gets $pipe]; exit 0}\n")
        result = self.run_shell(stdin=stdin)
        self.assertEqual((result.stdout, result.returncode), ("from-child\n", 0))

    def test_timer_served_while_input_waits(self):
        # A nested event loop inside a command: vwait serves the timer.
        stdin = "after 10 {set done yes}\nvwait done\nputs $done\nexit\n"
        self.assertEqual(self.run_shell(stdin=stdin).stdout, "yes\n")

    def test_incomplete_command_at_end_of_input_is_evaluated_once(self):
        cases = [
            ("set x {abc\n", "missing close-brace\n"),
            ('puts "abc\n', 'missing "\n'),
            ("if {1} {\nputs inside\n", "missing close-brace\n"),
            ("set x [list a\n", "missing close-bracket\n"),
        ]
        timer = "after 300 {puts timer; exit 5}\n"
        for pending, message in cases:
            with self.subTest(pending=pending):
                result = self.run_shell(stdin=timer + "puts start\n" + pending)
                self.assertEqual(result.stdout, "start\n" + message + "timer\n")
                self.assertEqual(result.returncode, 5)

    def test_final_line_without_newline_is_evaluated(self):
        result = self.run_shell(stdin="after 100 {exit 2}\nerror last")
        self.assertEqual((result.stdout, result.returncode), ("last\n", 2))

    def test_closing_stdin_in_a_command(self):
        stdin = "after 100 {puts later; exit 4}\nclose stdin\nputs never\n"
        result = self.run_shell(stdin=stdin)
        self.assertEqual((result.stdout, result.returncode), ("later\n", 4))

    def test_half_a_line_on_non_blocking_input_is_not_the_end(self):
        shell = subprocess.Popen([CONFIG.shell], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, env=shell_env(self.home))
        try:
            shell.stdin.write("fconfigure stdin -blocking 0; puts ready; flush stdout\n")
            shell.stdin.flush()
            self.assertEqual(shell.stdout.readline(), "ready\n")
            # The shell reads the first half alone, finds no end of line, and must wait
            # for the rest instead of taking it for the end of input.
            shell.stdin.write("puts [string cat a")
            shell.stdin.flush()
            time.sleep(0.2)
            stdout, _ = shell.communicate(" b]\nexit 0\n", timeout=RUN_LIMIT)
            self.assertEqual((stdout, shell.returncode), ("ab\n", 0))
        finally:
            shell.kill()
            shell.wait()

    def test_prompt_variables_unused_without_terminal(self):
        stdin = "set tcl_prompt1 {puts P1}\nset tcl_prompt2 {puts P2}\nproc p {} {\n}\nexit\n"
        result = self.run_shell(stdin=stdin)
        self.assertEqual((result.stdout, result.stderr), ("", ""))


class Arguments(ShellCase):
    """The command line: an optional "-file" word, a script file, argv, argc, argv0."""

    SHOW = "puts [list $argv $argc $argv0 $tcl_interactive]\nexit\n"

    def shown(self, args, program=None):
        result = self.run_program(program or CONFIG.shell, args, stdin=self.SHOW)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_words_without_script_file(self):
        prog = CONFIG.shell
        cases = [
            ([], "{} 0 %s 0\n" % prog),
            (["-x", "a"], "{-x a} 2 %s 0\n" % prog),
            (["-filex"], "-filex 1 %s 0\n" % prog),
            (["-"], "- 1 %s 0\n" % prog),
            (["-F"], "-F 1 %s 0\n" % prog),
            (["-file"], "{} 0 -file 0\n"),
            (["-f"], "{} 0 -f 0\n"),
            (["-fil", "-x", "y z"], "{-x {y z}} 2 -fil 0\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.shown(args), expected)

    def test_script_file_arguments(self):
        script = self.write_file("show.tcl", self.SHOW)
        cases = [
            ([script], "{} 0 %s 0\n" % script),
            ([script, "a", "b"], "{a b} 2 %s 0\n" % script),
            (["-f", script, "a", "b"], "{a b} 2 %s 0\n" % script),
            (["-file", script, "-x"], "-x 1 %s 0\n" % script),
            (["-fi", script, "-f", "x"], "{-f x} 2 %s 0\n" % script),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                result = self.run_shell(args, stdin="puts from-stdin\n")
                self.assertEqual((result.stdout, result.returncode), (expected, 0))


class ScriptFile(ShellCase):
    """A script file named on the command line."""

    def test_events_served_after_the_script(self):
        script = self.write_file("later.tcl", "after 50 {puts later; exit 4}\nputs now\n")
        result = self.run_shell(["-f", script], stdin="puts from-stdin\n")
        self.assertEqual((result.stdout, result.returncode), ("now\nlater\n", 4))

    def test_failing_script_prints_error_info_and_exits_1(self):
        script = self.write_file("fails.tcl", "puts before\nproc f {} {error deep}\nf\n")
        result = self.run_shell([script])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "before\n")
        expected = ('deep\n    while executing\n"error deep"\n    (procedure "f" line 1)\n'
                    '    invoked from within\n"f"\n    (file "%s" line 3)\n' % script)
        self.assertEqual(result.stderr, expected)

    def test_missing_script_file(self):
        missing = os.path.join(self.home, "absent.tcl")
        result = self.run_shell([missing])
        self.assertEqual(result.returncode, 1)
        self.assertIn('couldn\'t read file "%s"' % missing, result.stderr)

    def test_no_startup_file_with_a_script(self):
        self.write_file(".tolvarshrc", "puts rc-ran\n")
        script = self.write_file("quiet.tcl", "puts script\nexit\n")
        self.assertEqual(self.run_shell([script]).stdout, "script\n")


DIRECTORY = object()  # a start-up "file" that is a directory


class StartupFile(ShellCase):
    """The file named by tcl_rcFileName (~/.tolvarshrc), read before standard input."""

    def test_startup_file_cases(self):
        cases = [
            # (contents, None for no file or DIRECTORY, HOME set, stdout, stderr)
            ("set fromRc yes\nputs rc-ran\n", True, "rc-ran\nyes\n", ""),
            (None, True, "unset\n", ""),
            ("puts partly\nerror {rc failed}\n", True, "partly\nunset\n", "rc failed\n"),
            ("set fromRc yes\n", False, "unset\n",
             "couldn't find HOME environment variable to expand path\n"),
            # A directory opens for reading but cannot be evaluated.
            (DIRECTORY, True, "unset\n",
             'couldn\'t read file "{home}/.tolvarshrc": illegal operation on a directory\n'),
        ]
        stdin = "if {[info exists fromRc]} {puts $fromRc} else {puts unset}\nexit\n"
        for contents, home_set, stdout, stderr in cases:
            with self.subTest(contents=contents, home_set=home_set):
                home = self.enterContext(tempfile.TemporaryDirectory())
                rc_path = os.path.join(home, ".tolvarshrc")
                if contents is DIRECTORY:
                    os.mkdir(rc_path)
                elif contents is not None:
                    with open(rc_path, "w") as f:
                        f.write(contents)
                env = shell_env(home if home_set else None)
                result = self.run_shell(stdin=stdin, env=env)
                self.assertEqual((result.stdout, result.stderr),
                                 (stdout, stderr.format(home=home)))
                self.assertEqual(result.returncode, 0)


class Initialisation(ShellCase):
    """The application's initialisation procedure, through the test driver."""

    def test_failure_is_reported_and_the_shell_carries_on(self):
        env = shell_env(self.home, TOLVAR_SHELL_INIT="proc added {} {return ok}; error {no luck}")
        result = self.run_program(CONFIG.driver, stdin="puts [added]\nexit\n", env=env)
        self.assertEqual(result.stderr, "application-specific initialization failed: no luck\n")
        self.assertEqual((result.stdout, result.returncode), ("ok\n", 0))

    def test_init_sees_arguments_and_interactive_flag(self):
        init = "set seen [list $argv $argc $argv0 $tcl_interactive]"
        env = shell_env(self.home, TOLVAR_SHELL_INIT=init)
        result = self.run_program(CONFIG.driver, ["-x"], stdin="puts $seen\nexit\n", env=env)
        self.assertEqual(result.stdout, "-x 1 %s 0\n" % CONFIG.driver)

    def test_init_may_set_the_prompt(self):
        env = shell_env(self.home, TOLVAR_SHELL_INIT="set tcl_prompt1 {puts -nonewline {? }}")
        child = spawn(self, CONFIG.driver, env=env)
        child.expect_exact("? ")
        child.sendeof()
        child.expect(pexpect.EOF)


def spawn(case, program, args=(), env=None):
    """Start a program on a pseudo-terminal; it is killed when the test ends."""
    child = pexpect.spawn(program, list(args), env=env or shell_env(case.home),
                          encoding="utf-8", timeout=RUN_LIMIT)
    case.addCleanup(child.close, force=True)
    return child


# Line ends as the terminal passes them on: the shell prints results with a plain
# newline, which the terminal turns into "\r\n"; Tcl's channels write "\r\n" to a
# terminal already, which comes out as "\r\r\n".
RESULT_END = "\r\n"
CHANNEL_END = "\r\r\n"


class Terminal(ShellCase):
    """Standard input a terminal: prompts, printed results, end of input exits."""

    def start(self, args=()):
        child = spawn(self, CONFIG.shell, args)
        child.expect_exact("% ")
        self.assertEqual(child.before, "")
        return child

    def exchange(self, child, typed, shown):
        """Type a line and check everything written up to the next prompt."""
        child.sendline(typed)
        child.expect_exact(typed + "\r\n" + shown + "% ")
        self.assertEqual(child.before, "")

    def test_results_and_prompts(self):
        child = self.start()
        cases = [
            ("set x 5", "5\r\n"),
            ("set y {}", ""),
            ("puts -nonewline {}", ""),
            ("error boom", "boom\r\n"),
            ("puts $tcl_interactive", "1" + CHANNEL_END),
            ("expr {$x * 3}", "15\r\n"),
            ("", ""),
        ]
        for typed, shown in cases:
            with self.subTest(typed=typed):
                self.exchange(child, typed, shown)

    def test_no_prompt_for_incomplete_command_without_prompt2(self):
        child = self.start()
        for typed in ("proc p {} {", "return hi"):
            child.sendline(typed)
            child.expect_exact(typed + "\r\n")
        self.exchange(child, "}", "")
        self.assertEqual(child.before, "")
        self.exchange(child, "p", "hi\r\n")

    def test_prompt2_for_incomplete_command(self):
        child = self.start()
        self.exchange(child, "set tcl_prompt2 {puts -nonewline {> }}", "puts -nonewline {> }\r\n")
        child.sendline("list a {")
        child.expect_exact("list a {\r\n> ")
        self.exchange(child, "b}", "a {\r\nb}\r\n")

    def test_failing_prompt1_reports_and_falls_back(self):
        child = self.start()
        self.exchange(child, "set tcl_prompt1 {error oops}", "error oops\r\noops" + CHANNEL_END)
        self.exchange(child, "set errorInfo",
                      'oops\r\n    while executing\r\n"error oops"\r\n'
                      "    (script that generates prompt)\r\noops" + CHANNEL_END)

    def test_startup_file_sets_prompt1(self):
        self.write_file(".tolvarshrc", "set tcl_prompt1 {puts -nonewline {tv> }}\n")
        child = spawn(self, CONFIG.shell)
        child.expect_exact("tv> ")
        self.assertEqual(child.before, "")

    def test_timer_served_while_waiting_for_a_line(self):
        child = self.start()
        self.exchange(child, "after 50 {puts tick}", "after#0\r\n")
        child.expect_exact("tick" + CHANNEL_END)
        self.assertEqual(child.before, "")

    def test_end_of_input_exits_0(self):
        child = self.start()
        self.exchange(child, "after 100000 {puts never}", "after#0\r\n")
        child.sendeof()
        child.expect(pexpect.EOF)
        self.assertNotIn("never", child.before)
        child.close()
        self.assertEqual(child.exitstatus, 0)

    def test_end_of_input_with_incomplete_command(self):
        child = self.start()
        child.sendline("set x {abc")
        child.expect_exact("set x {abc\r\n")
        child.sendeof()
        child.expect_exact("missing close-brace\r\n")
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 0)

    def test_exit_command(self):
        child = self.start()
        child.sendline("exit 6")
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 6)

    def test_script_file_at_terminal_is_not_interactive(self):
        script = self.write_file("s.tcl", "puts $tcl_interactive\nafter 50 {exit 0}\n")
        child = spawn(self, CONFIG.shell, [script])
        child.expect(pexpect.EOF)
        self.assertEqual(child.before, "0" + CHANNEL_END)


class Tolvarsh(ShellCase):
    """What the tolvarsh executable adds: Tcl's script library, the package, the
    command and its start-up file name."""

    def test_initialisation(self):
        stdin = "\n".join([
            "puts $tcl_rcFileName",
            "puts [package require tolvar]",
            "puts [info commands tolvar]",
            "array set a {k v}",
            "parray a",
            "puts [info exists auto_path]",
            "set x 5",
            "puts [history event -1]",
            "exit",
        ]) + "\n"
        result = self.run_shell(stdin=stdin)
        expected = "~/.tolvarshrc\n2.1\ntolvar\na(k) = v\n1\nset x 5\n"
        self.assertEqual((result.stdout, result.stderr, result.returncode), (expected, "", 0))

    def test_tolvar_command_reports_wrong_arguments(self):
        result = self.run_shell(stdin="tolvar 1 2\nexit\n")
        self.assertEqual(result.stdout, 'wrong # args: should be "tolvar start end step ra dec"\n')


class AppInitShell(ShellCase):
    """The README's embedding program, whose shell tolvarAppInit alone sets up (no Tcl
    script library), fed through a pipe."""

    def run_readme_shell(self, stdin):
        return self.run_program(CONFIG.readme_shell, stdin=stdin)

    def test_package_is_provided(self):
        stdin = ("puts [package require tolvar]\n"
                 "puts [package require tolvar 2.1]\n"
                 "puts [package present tolvar]\n"
                 "puts [info loaded]\n"
                 "exit\n")
        result = self.run_readme_shell(stdin)
        self.assertEqual((result.stdout, result.stderr, result.returncode),
                         ("2.1\n2.1\n2.1\n\n", "", 0))

    def test_failed_commands_do_not_stop_the_input(self):
        # Each complete command is evaluated, a failure's message printed, and the
        # lines after it are read: exit among them ends the shell with its status.
        cases = [
            ("error boom\nputs after\nexit 3\n", "boom\nafter\n"),
            ("package require nosuch\nputs after\nexit 3\n",
             "can't find package nosuch\nafter\n"),
            ("tolvar 1 2\nerror again\nputs after\nexit 3\n",
             'wrong # args: should be "tolvar start end step ra dec"\nagain\nafter\n'),
            ("proc p {} {\nerror inside\n}\np\nputs after\nexit 3\n", "inside\nafter\n"),
        ]
        for program in (CONFIG.readme_shell, CONFIG.shell):
            for stdin, stdout in cases:
                with self.subTest(program=os.path.basename(program), stdin=stdin):
                    result = self.run_program(program, stdin=stdin)
                    self.assertEqual((result.stdout, result.returncode), (stdout, 3))

    def test_failed_command_then_input_arriving_later(self):
        # The rest of the input comes after the failure has been handled.
        shell = subprocess.Popen([CONFIG.readme_shell], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 env=shell_env(self.home))
        try:
            shell.stdin.write("error boom\nputs mark; flush stdout\n")
            shell.stdin.flush()
            self.assertEqual(shell.stdout.readline(), "boom\n")
            self.assertEqual(shell.stdout.readline(), "mark\n")
            stdout, _ = shell.communicate("puts after\nexit 3\n", timeout=RUN_LIMIT)
            self.assertEqual((stdout, shell.returncode), ("after\n", 3))
        finally:
            shell.kill()
            shell.wait()


class Linkage(ShellCase):
    """Which Tcl_Main a program reaches, and a library that loads without Tcl."""

    def needed(self, path):
        out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True,
                             check=True, timeout=RUN_LIMIT).stdout
        return [line.split("[")[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]

    def test_library_comes_before_tcl(self):
        for program in (CONFIG.shell, CONFIG.driver):
            with self.subTest(program=program):
                needed = self.needed(program)
                ours = needed.index("libtolvar_linux.so.2.1")
                tcl = next(i for i, name in enumerate(needed) if name.startswith("libtcl"))
                self.assertLess(ours, tcl, needed)

    def test_without_tcl_linked_opens_it(self):
        # Linked without libtcl (as a linker that drops libraries nothing refers to by
        # name does to -ltcl8.6): Tcl_Main opens Tcl itself, and serves events after the
        # end of input as always.
        result = self.run_program(CONFIG.no_tcl, stdin="puts hi\nafter 100 {puts timer; exit 3}\n")
        self.assertEqual((result.stdout, result.stderr, result.returncode), ("hi\ntimer\n", "", 3))

    def test_without_tcl_anywhere_reports_and_fails(self):
        env = shell_env(self.home)
        env["LD_PRELOAD"] = ":".join(p for p in (CONFIG.preload, CONFIG.hide_tcl) if p)
        result = self.run_program(CONFIG.no_tcl, stdin="puts hi\n", env=env)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "Tcl_Main: there is no Tcl library in this process; "
                                        "link the program with libtcl8.6\n")
        self.assertEqual(result.stdout, "")

    def test_loads_where_tcl_symbols_are_not_global(self):
        # Python loads its Tcl privately; the library's weak references to Tcl stay null
        # there, and it must load all the same.
        probe = (
            "import ctypes, sys, tkinter\n"
            "tcl = tkinter.Tcl()\n"
            "print(hasattr(ctypes.CDLL(None), 'Tcl_CreateInterp'))\n"
            "print(tcl.eval('list [catch {load %s Tolvar} msg] $msg'))\n"
            "print(tcl.eval('info commands tolvar'))\n" % CONFIG.library
        )
        env = dict(os.environ)
        if CONFIG.preload:
            env["LD_PRELOAD"] = CONFIG.preload
        result = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True,
                                env=env, timeout=RUN_LIMIT)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        for expected in ("False", "0 {}", "tolvar"):
            self.assertIn(expected, lines)


class Installed(ShellCase):
    """The installed tolvarsh finds the installed library, not the build tree's."""

    def test_installed_shell_runs(self):
        if not CONFIG.cmake:
            self.skipTest("no --cmake given")
        prefix = os.path.join(self.home, "prefix")
        subprocess.run([CONFIG.cmake, "--install", CONFIG.build_dir, "--prefix", prefix],
                       check=True, capture_output=True, timeout=RUN_LIMIT * 4)
        shell = os.path.join(prefix, "bin", "tolvarsh")
        self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "man", "man1", "tolvarsh.1")))
        stdin = ("puts [package require tolvar]\n"
                 "set maps [read [set f [open /proc/self/maps]]]; close $f\n"
                 "regexp {/\\S*libtolvar_linux\\S*} $maps path; puts $path\n"
                 "exit\n")
        env = shell_env(self.home)
        env.pop("LD_LIBRARY_PATH", None)
        result = self.run_program(shell, stdin=stdin, env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        version, mapped = result.stdout.splitlines()
        self.assertEqual(version, "2.1")
        self.assertTrue(os.path.realpath(mapped).startswith(os.path.realpath(prefix)), mapped)


class Embedding(ShellCase):
    """A program of a user's own that embeds the shell, built against an installed tree
    exactly as the README tells: the compiler's default flags, pkg-config's flags, the
    run-time path of a prefix outside the loader's search path."""

    MAIN = ("#include \"tolvar.h\"\n"
            "\n"
            "int main(int argc, char **argv)\n"
            "{\n"
            "    Tcl_Main(argc, argv, tolvarAppInit);\n"
            "    return 0;\n"
            "}\n")

    def setUp(self):
        super().setUp()
        if not (CONFIG.cmake and CONFIG.cc and CONFIG.pkg_config):
            self.skipTest("no --cmake, --cc or --pkg-config given")
        self.prefix = os.path.join(self.home, "prefix")
        subprocess.run([CONFIG.cmake, "--install", CONFIG.build_dir, "--prefix", self.prefix],
                       check=True, capture_output=True, timeout=RUN_LIMIT * 4)
        self.source = self.write_file("main.c", self.MAIN)
        self.libdir = os.path.join(self.prefix, CONFIG.libdir)

    def build(self, link_line):
        """Runs a README link line through the shell, with CC and the prefix's paths."""
        env = shell_env(self.home, CC=CONFIG.cc, CFLAGS=CONFIG.cflags, PREFIX=self.prefix,
                        PKG_CONFIG_PATH=os.path.join(self.libdir, "pkgconfig"),
                        PATH=os.path.dirname(CONFIG.pkg_config) + os.pathsep + os.environ["PATH"])
        env.pop("LD_PRELOAD", None)
        result = subprocess.run(["sh", "-c", link_line], cwd=self.home, env=env,
                                capture_output=True, text=True, timeout=RUN_LIMIT * 2)
        self.assertEqual(result.returncode, 0, result.stderr)
        return os.path.join(self.home, "myshell")

    def check_shell(self, program):
        env = shell_env(self.home)
        env.pop("LD_LIBRARY_PATH", None)
        stdin = ("puts [info commands tolvar]\n"
                 "tolvar 1 2\n"
                 "after 100 {puts timer; exit 3}\n")
        result = self.run_program(program, stdin=stdin, env=env)
        expected = 'tolvar\nwrong # args: should be "tolvar start end step ra dec"\ntimer\n'
        self.assertEqual((result.stdout, result.stderr, result.returncode), (expected, "", 3))

    def test_pkg_config_link_line(self):
        self.check_shell(self.build(
            '$CC $CFLAGS main.c $(pkg-config --cflags --libs tolvar-tcl) '
            '-Wl,-rpath,$PREFIX/lib -o myshell'))

    def test_plain_link_line(self):
        self.check_shell(self.build(
            '$CC $CFLAGS main.c -I$PREFIX/include/tolvar -I/usr/include/tcl8.6 '
            '-L$PREFIX/lib -ltolvar_linux -ltcl8.6 -Wl,-rpath,$PREFIX/lib -o myshell'))


def main():
    global CONFIG
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--readme-shell", dest="readme_shell", required=True)
    parser.add_argument("--no-tcl", dest="no_tcl", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--hide-tcl", dest="hide_tcl", required=True)
    parser.add_argument("--preload", default="")
    parser.add_argument("--cc", default="")
    parser.add_argument("--cflags", default="")
    parser.add_argument("--pkg-config", dest="pkg_config", default="")
    parser.add_argument("--libdir", default="lib")
    parser.add_argument("--cmake", default="")
    parser.add_argument("--build-dir", dest="build_dir", default="")
    CONFIG, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
