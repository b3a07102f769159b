#!/usr/bin/env python3
"""zolt with its output going into a pipe, in an empty directory: plain text
lines and not one escape byte, whether the keys come from a pipe or from a
terminal (whose modes are handed back as found).

Usage: test_pipe_output.py ZOLT_BINARY"""

import os
import subprocess
import sys
import tempfile
import termios

TITLE = b"Zoltmark - Version 2.0"


def run(binary, stdin):
    with tempfile.TemporaryDirectory() as empty:
        env = {"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        done = subprocess.run([binary], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=empty, env=env, timeout=30)
    return done.returncode, done.stdout + done.stderr


def main():
    binary = sys.argv[1]
    failures = []
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    for label, stdin in (("keys from a pipe", subprocess.DEVNULL), ("keys from a terminal", slave)):
        status, out = run(binary, stdin)
        if status != 0:
            failures.append("%s: exit status %d" % (label, status))
        if b"\x1b" in out:
            failures.append("%s: escape byte at %d in %r" % (label, out.index(b"\x1b"), out[:80]))
        if out.split(b"\n")[0] != TITLE:
            failures.append("%s: first line %r" % (label, out.split(b"\n")[0]))
        if not out.endswith(b"\n"):
            failures.append("%s: last line not ended: %r" % (label, out[-40:]))
    if termios.tcgetattr(slave) != before:
        failures.append("keys from a terminal: terminal modes not restored")
    os.close(master)
    os.close(slave)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
