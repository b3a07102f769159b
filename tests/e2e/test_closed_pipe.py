#!/usr/bin/env python3
"""Output into a pipe whose reader has gone (`zolt | head -c 10`): the run
goes on silently, writes the bulletin and ends with status 0; with keys
from a terminal, the terminal's modes are handed back.

Usage: test_closed_pipe.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import (Terminal, check, check_equal, ending, finish, make_board, read, same_line_modes,  # noqa: E402
                      temp_files, tools_or_skip)
from zolt_e2e import skip_on_windows  # noqa: E402

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["text", "BULL/TOPTEN.asc", "old bulletin"],
    ["base", "Files", "FILES"],
] + [["base", f"Base {n}", f"BASE{n}"] for n in range(300)] + [
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]


def is_new_bulletin(path):
    data = read(path)
    return data is not None and data.endswith(b"%PA") and b"ONE.ZIP" in data


def main():
    skip_on_windows("a closed pipe is met through SIGPIPE and EPIPE, which are POSIX's")
    zolt, make_board_tool = tools_or_skip("usage: test_closed_pipe.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        template = os.path.join(scratch, "template")
        make_board(make_board_tool, template, BOARD)

        # The reader reads ten bytes and goes; zolt still has 300 lines to write.
        root = os.path.join(scratch, "head")
        shutil.copytree(template, root)
        result = subprocess.run(["bash", "-c", 'LC_ALL=C "$0" | head -c 10 >/dev/null; echo "${PIPESTATUS[0]}"', zolt],
                                cwd=root, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, timeout=30)
        check_equal("zolt | head -c 10: status", result.stdout.strip(), b"0")
        check("zolt | head -c 10", is_new_bulletin(os.path.join(root, "BULL", "TOPTEN.asc")), "bulletin not replaced")
        check_equal("zolt | head -c 10: temporary files", temp_files(root), [])

        # The reader is gone before zolt starts.
        root = os.path.join(scratch, "closed")
        shutil.copytree(template, root)
        read_end, write_end = os.pipe()
        os.close(read_end)
        child = subprocess.Popen([zolt], cwd=root, stdin=subprocess.DEVNULL, stdout=write_end, stderr=write_end)
        os.close(write_end)
        check_equal("closed pipe: status", child.wait(timeout=30), 0)
        check("closed pipe", is_new_bulletin(os.path.join(root, "BULL", "TOPTEN.asc")), "bulletin not replaced")

        # Keys from a terminal, the output into a closed pipe: the set-up's
        # raw modes are handed back.
        root = os.path.join(scratch, "terminal")
        shutil.copytree(template, root)
        read_end, write_end = os.pipe()
        os.close(read_end)
        terminal = Terminal([zolt, "-C"], root, stdout_fd=write_end)
        os.close(write_end)
        try:
            before = terminal.modes_before
            terminal.type("TOP\r3\r" + "Y" * 301)
            check_equal("terminal keys, closed pipe: ending", ending(terminal.wait_end(20)), "exit 0")
            check("terminal keys, closed pipe", same_line_modes(terminal.modes(), before), "the modes were not handed back")
        finally:
            terminal.close()
        check("terminal keys, closed pipe", is_new_bulletin(os.path.join(root, "BULL", "TOP.asc")), "no bulletin")
    return finish()


if __name__ == "__main__":
    sys.exit(main())
