#!/usr/bin/env python3
"""zolt on a pseudo-terminal, in an empty directory: the title row in its
colours, the empty rows under it, and the terminal handed back as it was
found. A terminal smaller than 80x25 gets the plain line-by-line output.

Usage: test_terminal.py ZOLT_BINARY"""

import fcntl
import os
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vt_screen import VtScreen  # noqa: E402

YELLOW, CYAN, LIGHT_RED = 93, 36, 91  # PC colours 14, 3 and 12
TITLE = "Zoltmark - Version 2.0"


def run_on_terminal(binary, rows, columns, locale):
    """Runs zolt with a pseudo-terminal as its controlling terminal; gives
    the exit status, the bytes it sent and the terminal modes before and after."""
    master, slave = os.openpty()
    try:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        before = termios.tcgetattr(slave)
        env = {"TERM": "xterm", "LC_ALL": locale, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        with tempfile.TemporaryDirectory() as empty:
            child = subprocess.Popen(
                [binary], stdin=slave, stdout=slave, stderr=slave, cwd=empty, env=env,
                start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
            sent = b""
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                ready, _, _ = select.select([master], [], [], 0.1)
                if ready:
                    sent += os.read(master, 65536)
                elif child.poll() is not None:
                    break  # ended, and nothing more to read
            else:
                child.kill()
                raise AssertionError("zolt did not end within 30 seconds; sent %r" % sent[-200:])
        return child.wait(), sent, before, termios.tcgetattr(slave)
    finally:
        os.close(master)
        os.close(slave)


def check(failures, condition, message):
    if not condition:
        failures.append(message)


def check_screen(failures, label, rows, columns, locale, status, sent):
    vt = VtScreen(rows, columns)
    vt.feed(sent.decode("utf-8" if "UTF-8" in locale else "latin-1", errors="replace"))
    check(failures, not vt.errors, "%s: not plain VT output: %s" % (label, vt.errors[:3]))
    check(failures, status == 0, "%s: exit status %d" % (label, status))
    row1 = vt.text(1)
    check(failures, row1 == TITLE.ljust(columns), "%s: row 1 is %r" % (label, row1.rstrip()))
    for start, word, colour in ((1, "Zoltmark", YELLOW), (10, "-", CYAN), (12, "Version", LIGHT_RED),
                                (20, "2.0", LIGHT_RED)):
        for offset in range(len(word)):
            got = vt.colour_at(start + offset, 1)
            check(failures, got == colour,
                  "%s: %r of the title in SGR %s, not %d" % (label, word[offset], got, colour))
    for row in (2, 3, 4):
        check(failures, not vt.text(row).strip(), "%s: row %d is %r" % (label, row, vt.text(row).rstrip()))
    # Handed back: scroll region and colour reset, cursor shown, at the start
    # of a row below everything written.
    check(failures, vt.top == 1 and vt.bottom == rows, "%s: scroll region left at %d-%d" % (label, vt.top, vt.bottom))
    check(failures, vt.colour is None, "%s: colour left at SGR %s" % (label, vt.colour))
    check(failures, vt.cursor_shown, "%s: cursor left hidden" % label)
    check(failures, vt.column == 1 and vt.row > vt.last_used_row(),
          "%s: cursor left at %d,%d with text down to row %d" % (label, vt.column, vt.row, vt.last_used_row()))


def main():
    binary = sys.argv[1]
    failures = []
    for rows, columns, locale in ((25, 80, "C.UTF-8"), (25, 80, "C"), (40, 100, "C.UTF-8")):
        label = "%dx%d %s" % (columns, rows, locale)
        status, sent, before, after = run_on_terminal(binary, rows, columns, locale)
        check_screen(failures, label, rows, columns, locale, status, sent)
        check(failures, after == before, "%s: terminal modes not restored" % label)

    # Too small for the screen: plain lines, no controls at all.
    status, sent, before, after = run_on_terminal(binary, 20, 60, "C.UTF-8")
    check(failures, status == 0, "60x20: exit status %d" % status)
    check(failures, b"\x1b" not in sent, "60x20: escape sequences sent: %r" % sent[:80])
    check(failures, sent.startswith(TITLE.encode() + b"\r\n"), "60x20: output starts %r" % sent[:40])
    check(failures, after == before, "60x20: terminal modes not restored")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
