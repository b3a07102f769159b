#!/usr/bin/env python3
"""A set-up cut short during its questions (the input ends, Ctrl-C, Ctrl-\\,
SIGTERM, SIGHUP) saves nothing: the configuration and exclusion files stay
as they were (or absent), so the next nightly run never lists a base that
was just answered No, and no temporary file is left.

Usage: test_interrupted_setup.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import (Terminal, check, check_equal, ending, finish, make_board, skip_on_windows,  # noqa: E402
                      snapshot, temp_files, tools_or_skip, wait_for)

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Files", "FILES"],
    ["base", "Private", "PRIVATE"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]
OLD_FILES = [["text", "ZOLT.CFG", "OLD", "3"], ["text", "ZOLT.OFF", "FILES"]]
QUESTION = "Should the list include Private?"


def interrupted_on_pipe(zolt, root, how):
    """Answers the name, the count and the first base through a pipe, then,
    at the second base question, ends the input or sends a signal. Gives the
    exit status (negative: the signal that ended zolt)."""
    child = subprocess.Popen([zolt, "-C"], cwd=root, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, env=dict(os.environ, LC_ALL="C"))
    child.stdin.write(b"NEW\n5\nY")
    child.stdin.flush()
    out = b""
    while QUESTION.encode() not in out:
        chunk = os.read(child.stdout.fileno(), 4096)
        if not chunk:
            break
        out += chunk
    if how == "end of input":
        child.stdin.close()
    else:
        child.send_signal(how)
    try:
        status = child.wait(timeout=10)
    except subprocess.TimeoutExpired:
        child.kill()
        status = None
    if not child.stdin.closed:
        child.stdin.close()
    child.stdout.close()
    return status


def main():
    skip_on_windows("POSIX signals and a pseudo-terminal's line discipline; and under Wine the closed pipe of the "
                    "end-of-input case is not seen as the end of the input")
    zolt, make_board_tool = tools_or_skip("usage: test_interrupted_setup.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        for old in (True, False):
            template = os.path.join(scratch, "old" if old else "new")
            make_board(make_board_tool, template, BOARD + (OLD_FILES if old else []))
            cases = [("end of input", 100), (signal.SIGINT, 255), (signal.SIGTERM, -signal.SIGTERM),
                     (signal.SIGHUP, -signal.SIGHUP), (signal.SIGQUIT, -signal.SIGQUIT)]
            for number, (how, wanted) in enumerate(cases):
                label = f"{'old files' if old else 'no files'}, {how}"
                root = f"{template}{number}"
                shutil.copytree(template, root)
                before = snapshot(root)
                check_equal(f"{label}: status", interrupted_on_pipe(zolt, root, how), wanted)
                check_equal(f"{label}: files", snapshot(root), before)
                check_equal(f"{label}: temporary files", temp_files(root), [])

        # On a terminal: Ctrl-C and Ctrl-\ typed at the second question.
        for key, wanted in (("\x03", "exit 255"), ("\x1c", f"signal {signal.SIGQUIT}")):
            root = os.path.join(scratch, f"tty{ord(key)}")
            shutil.copytree(os.path.join(scratch, "old"), root)
            before = snapshot(root)
            terminal = Terminal([zolt, "-C"], root)
            try:
                terminal.type("NEW\r")
                terminal.type("5\r")
                terminal.wait_shown("Should the list include Files?")
                terminal.type("y")
                check(f"typed {key!r}", terminal.wait_shown(QUESTION), "the second question never came")
                terminal.type(key)
                status = terminal.wait_end(10)
                check_equal(f"typed {key!r}: ending", ending(status), wanted)
            finally:
                terminal.close()
            check_equal(f"typed {key!r}: files", snapshot(root), before)
            check_equal(f"typed {key!r}: temporary files", temp_files(root), [])
    return finish()


if __name__ == "__main__":
    sys.exit(main())
