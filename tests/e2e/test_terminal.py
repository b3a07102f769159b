#!/usr/bin/env python3
"""zolt on a pseudo-terminal, in an empty directory: the title row in its
colours, the empty rows under it, and the terminal handed back as it was
found. A terminal smaller than 80x25 gets the plain line-by-line output.

With ZOLT_TARGET_OS=windows (a Windows zolt under Wine, whose console host
draws the console on the terminal) the check that the small terminal gets
not one escape sequence is skipped, saying so: the console host sends
sequences of its own whatever the program writes.

The set-up is answered on the terminal too, key by key: a name edited with
Backspace, an arrow key that is no text, Y and N, and Ctrl-C at a question.

Usage: test_terminal.py ZOLT_BINARY [MAKE_BOARD]"""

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


def run_on_terminal(binary, rows, columns, locale, cwd=None, typing=(), arguments=()):
    """Runs zolt with a pseudo-terminal as its controlling terminal, in `cwd`
    (an empty directory when None); types each (marker, keys) of `typing` once
    the marker has shown since the keys before. Gives the exit status, the
    bytes it sent and the terminal modes before and after."""
    master, slave = os.openpty()
    try:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        before = termios.tcgetattr(slave)
        env = {"TERM": "xterm", "LC_ALL": locale, "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        with tempfile.TemporaryDirectory() as empty:
            child = subprocess.Popen(
                [binary, *arguments], stdin=slave, stdout=slave, stderr=slave, cwd=cwd or empty, env=env,
                start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
            sent = b""
            typed_at = 0  # what was sent when the last keys were typed
            pending = list(typing)
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                ready, _, _ = select.select([master], [], [], 0.1)
                if ready:
                    sent += os.read(master, 65536)
                elif child.poll() is not None:
                    break  # ended, and nothing more to read
                if pending and pending[0][0] in sent[typed_at:]:
                    typed_at = len(sent)
                    os.write(master, pending.pop(0)[1])
            else:
                child.kill()
                raise AssertionError("zolt did not end within 30 seconds; sent %r" % sent[-200:])
        return child.wait(), sent, before, termios.tcgetattr(slave)
    finally:
        os.close(master)
        os.close(slave)


def make_board(make_board_tool, root):
    """A board with two bases, GAMES with one file downloaded."""
    description = root + ".txt"
    with open(description, "w") as f:
        f.write("system\tDATA/\tBULL/\tBoard\ndir\tBULL\nbase\tGames\tGAMES\nbase\tUploads\tUPLOADS\n"
                "file\tDATA/GAMES.DIR\tDOOM.ZIP\t12\tDoom\n")
    subprocess.run([make_board_tool, description, root], check=True)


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


def check_typed_setup(failures, make_board_tool, binary):
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "board")
        make_board(make_board_tool, root)
        # "TOPX", Backspace, "TEN", Up (ignored), Enter; then 3; then Y for
        # Games and N for Uploads.
        status, sent, before, after = run_on_terminal(
            binary, 25, 80, "C.UTF-8", root, [(b"BULLETMP", b"TOPX\x7fTEN\x1b[A\r"), (b"files", b"3\r"),
                                              (b"Games", b"y"), (b"Uploads", b"n")])
        check(failures, status == 0, "typed set-up: exit status %d" % status)
        with open(os.path.join(root, "ZOLT.CFG"), "rb") as f:
            check(failures, f.read() == b"TOPTEN\r\n3\r\n", "typed set-up: ZOLT.CFG")
        with open(os.path.join(root, "ZOLT.OFF"), "rb") as f:
            check(failures, f.read() == b"UPLOADS\r\n", "typed set-up: ZOLT.OFF")
        check(failures, os.path.exists(os.path.join(root, "BULL", "TOPTEN.asc")), "typed set-up: no bulletin")
        check(failures, after == before, "typed set-up: terminal modes not restored")

        # Ctrl-C at a question of the set-up run again ends the run: "^C" and
        # status 255. It is typed once zolt has shown the text in its colour
        # (yellow), not when the terminal's own echo shows it.
        status, sent, before, after = run_on_terminal(binary, 25, 80, "C.UTF-8", root,
                                                      [(b"BULLETMP", b"TOP"), (b"\x1b[93mTOP", b"\x03")], ["-C"])
        vt = VtScreen(25, 80)
        vt.feed(sent.decode("utf-8", errors="replace"))
        check(failures, status == 255, "Ctrl-C: exit status %d" % status)
        check(failures, any(vt.text(row).startswith(": TOP^C") for row in range(1, 26)),
              "Ctrl-C: no ^C after the typed text: %r" % [vt.text(row).rstrip() for row in range(5, 10)])
        check(failures, vt.colour is None and vt.cursor_shown, "Ctrl-C: colour or cursor left changed")
        check(failures, after == before, "Ctrl-C: terminal modes not restored")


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
    if os.environ.get("ZOLT_TARGET_OS") == "windows":
        print("SKIP: 60x20: plain output without escape sequences (not on Windows)")
    else:
        check(failures, b"\x1b" not in sent, "60x20: escape sequences sent: %r" % sent[:80])
        check(failures, sent.startswith(TITLE.encode() + b"\r\n"), "60x20: output starts %r" % sent[:40])
    check(failures, after == before, "60x20: terminal modes not restored")

    if len(sys.argv) > 2 and sys.argv[2]:
        check_typed_setup(failures, os.path.abspath(sys.argv[2]), binary)
    else:
        print("SKIP: the set-up typed on the terminal (no make_board)")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
