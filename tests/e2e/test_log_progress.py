#!/usr/bin/env python3
"""Plain output is written line by line: a run whose output goes into a log
file shows there how far it got while it runs, and still after it was
killed. The scan is slowed down with strace (each file opened waits).

Usage: test_log_progress.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import check, finish, make_board, read, tools_or_skip, wait_for, skip_on_windows  # noqa: E402

# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
] + [["base", f"Base {n}", f"BASE{n}"] for n in range(30)] + [
    ["file", f"DATA/BASE{n}.DIR", "ONE.ZIP", "5", "One"] for n in range(30)
]


def main():
    skip_on_windows("strace holds the writes to the log, and strace traces Linux system calls")
    zolt, make_board_tool = tools_or_skip("usage: test_log_progress.py ZOLT MAKE_BOARD")
    if shutil.which("strace") is None or subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"]).returncode:
        print("strace cannot run here")
        return 125
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        root = os.path.join(scratch, "board")
        make_board(make_board_tool, root, BOARD)
        log_path = os.path.join(scratch, "zolt.log")
        with open(log_path, "wb") as log:
            traced = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=openat",
                                       "-e", "inject=openat:delay_enter=150000", zolt],
                                      cwd=root, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                      env=dict(os.environ, LC_ALL="C", ASAN_OPTIONS="detect_leaks=0"))
            shown = wait_for(lambda: b"Processing: BASE3 " in (read(log_path) or b""), 20)
            so_far = read(log_path) or b""
            check("while it runs", shown and b"Total of" not in so_far,
                  f"the log holds {so_far!r}: nothing before the end of the run")
            with open(f"/proc/{traced.pid}/task/{traced.pid}/children") as f:
                for pid in f.read().split():
                    os.kill(int(pid), signal.SIGKILL)
            traced.wait()
        lines = (read(log_path) or b"").split(b"\n")
        check("after a kill", any(line.startswith(b"Processing: BASE3 ") for line in lines), f"the log holds {lines}")
    return finish()


if __name__ == "__main__":
    sys.exit(main())
