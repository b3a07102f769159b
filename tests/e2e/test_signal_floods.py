#!/usr/bin/env python3
"""Floods of stop and continue signals at a set-up on a terminal: the run
neither crashes (a stop handler that nests runs out of stack: zolt gets a
small one here, so that nesting shows quickly) nor leaves the terminal raw;
it ends normally once the answers come, with the terminal's modes as it
found them.

Usage: test_signal_floods.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import (Terminal, check, check_equal, ending, finish, make_board, same_line_modes,  # noqa: E402
                      tools_or_skip)
from zolt_e2e import skip_on_windows  # noqa: E402

# No base, so the set-up asks the name and the count only.
# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

BOARD = [["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"], ["bytes", "DATA/FBASES.DAT", ""]]
STACK_BYTES = 96 * 1024
# A sanitizer build's leak check at the end stops the program's threads with
# ptrace, which a flood of signals can keep from ever finishing: left out.
ENV = {"ASAN_OPTIONS": "detect_leaks=0"}


def flood(pid, numbers, seconds):
    """Sends the signals from one process each, as fast as they go, for `seconds`."""
    senders = []
    for number in numbers:
        sender = os.fork()
        if sender == 0:
            end = time.monotonic() + seconds
            try:
                while time.monotonic() < end:
                    for _ in range(100):
                        os.kill(pid, number)
            except ProcessLookupError:
                pass
            os._exit(0)
        senders.append(sender)
    for sender in senders:
        os.waitpid(sender, 0)


def main():
    skip_on_windows("POSIX signals sent to the process")
    zolt, make_board_tool = tools_or_skip("usage: test_signal_floods.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        root = os.path.join(scratch, "board")
        make_board(make_board_tool, root, BOARD)

        # Stops and continues while the set-up waits for its first key.
        for run in range(5):
            terminal = Terminal([zolt, "-C"], root, stack_bytes=STACK_BYTES, env=ENV)
            try:
                terminal.wait_shown("I need to know the name")
                flood(terminal.pid, [signal.SIGTSTP, signal.SIGCONT] * 3, 1.0)
                for _ in range(20):  # whatever came last, it runs again
                    time.sleep(0.01)
                    if terminal.status is None:
                        try:
                            os.kill(terminal.pid, signal.SIGCONT)
                        except ProcessLookupError:
                            pass
                terminal.type("TOP\r1\r")
                check_equal(f"stop flood {run}: ending", ending(terminal.wait_end(20)), "exit 0")
                check(f"stop flood {run}", same_line_modes(terminal.modes(), terminal.modes_before),
                      "the terminal was left raw")
            finally:
                terminal.close()

        # Continues flooding in while the run ends and hands the terminal back.
        for run in range(20):
            terminal = Terminal([zolt, "-C"], root, stack_bytes=STACK_BYTES, env=ENV)
            try:
                terminal.wait_shown("I need to know the name")
                terminal.type("TOP\r1")
                time.sleep(0.05)
                terminal.type("\r")
                flood(terminal.pid, [signal.SIGCONT] * 4, 0.3)
                check_equal(f"continue flood {run}: ending", ending(terminal.wait_end(20)), "exit 0")
                check(f"continue flood {run}", same_line_modes(terminal.modes(), terminal.modes_before),
                      "the terminal was left raw")
            finally:
                terminal.close()
    return finish()


if __name__ == "__main__":
    sys.exit(main())
