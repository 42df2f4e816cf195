"""brokenPipe.py -- a child tclsh writing to a pipe whose reader goes away meanwhile.

Usage: brokenPipe.py TCLSH SCRIPT PRELOAD

Runs "TCLSH SCRIPT FD" with the write end of a pipe as descriptor FD and the preloads in
LD_PRELOAD. The pipe holds one page and is never read: once the child has filled it, and
so is blocked in a write, its read end is closed, and the child's write meets a reader
gone. Prints the child's standard output, then "exit N" or "signal N".
"""

import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)


def queued(fd):
    """The bytes waiting in a pipe."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def main():
    tclsh, script, preload = sys.argv[1:4]
    read_end, write_end = os.pipe()
    capacity = fcntl.fcntl(write_end, F_SETPIPE_SZ, 4096)
    child = subprocess.Popen([tclsh, script, str(write_end)], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, pass_fds=(write_end,),
                             env=dict(os.environ, LD_PRELOAD=preload))
    os.close(write_end)
    deadline = time.monotonic() + 60
    while queued(read_end) < capacity and child.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    os.close(read_end)
    out, _ = child.communicate(timeout=60)
    sys.stdout.write(out.decode("utf-8"))
    code = child.returncode
    print(f"exit {code}" if code >= 0 else f"signal {-code}")


if __name__ == "__main__":
    main()
