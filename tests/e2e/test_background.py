#!/usr/bin/env python3
"""zolt as a background job of an interactive shell (`zolt >> log 2>&1 &`):
with nothing to ask it runs to its end without touching the terminal (no
"Stopped (tty output)"); a set-up in the background whose output goes into
the log is refused at once, the terminal's modes as it found them.

Usage: test_background.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import (Terminal, check, check_equal, ending, finish, make_board, read, same_line_modes,  # noqa: E402
                      tools_or_skip)
from zolt_e2e import skip_on_windows  # noqa: E402

# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]


def main():
    skip_on_windows("job control (SIGTSTP, SIGCONT, SIGTTOU) and a terminal's foreground process group are POSIX's")
    zolt, make_board_tool = tools_or_skip("usage: test_background.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        root = os.path.join(scratch, "board")
        make_board(make_board_tool, root, BOARD)
        log = os.path.join(scratch, "log")

        # Nothing to ask: the whole run in the background, output into the log.
        terminal = Terminal([zolt], root, foreground=False, stdout_path=log)
        try:
            events = []
            while terminal.status is None:
                event = terminal.next_event(10)
                if event is None or event.startswith("stopped"):
                    events.append(event)
                    break
            check_equal("background run: stops", events, [])
            check_equal("background run: ending", ending(terminal.status), "exit 0")
        finally:
            terminal.close()
        check("background run", (read(log) or b"").find(b"Writing output file: BULL/TOPTEN.ASC") >= 0, read(log))

        # The set-up in the background, its output into the log: its questions would go there while its
        # answers are typed blind, so it is refused at once, without stopping for input, saying how to start it.
        terminal = Terminal([zolt, "-C"], root, foreground=False, stdout_path=log)
        try:
            before = terminal.modes_before
            ended = terminal.wait_end(10)
            check("background set-up: ending", ended is not None and os.WIFEXITED(ended), ending(ended))
            check("background set-up", same_line_modes(terminal.modes(), before), "the terminal's modes changed")
            check("background set-up: report", b"Set-up Not Shown: ZOLT.CFG\n" in (read(log) or b""), read(log))
            check("background set-up: advice", b"terminal (zolt -C)" in (read(log) or b""), read(log))
            check_equal("background set-up: configuration", read(os.path.join(root, "ZOLT.CFG")),
                        b"TOPTEN\r\n5\r\n")
        finally:
            terminal.close()
    return finish()


if __name__ == "__main__":
    sys.exit(main())
