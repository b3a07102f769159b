#!/usr/bin/env python3
"""Plain output is written line by line: a run whose output goes into a log
file shows there how far it got while it runs, and still after it was
killed. The scan is slowed down with strace (each file opened waits).
"""

import os
import signal
import subprocess
import sys

import harness

# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
] + [["base", f"Base {n}", f"BASE{n}"] for n in range(30)] + [
    ["file", f"DATA/BASE{n}.DIR", "ONE.ZIP", "5", "One"] for n in range(30)
]


@harness.posix_only("strace holds the writes to the log, and strace traces Linux system calls")
class LogProgressTest(harness.BoardTest):
    def test_log_shows_the_progress_while_it_runs_and_after_a_kill(self):
        strace = harness.strace_or_skip()
        root = self.board(BOARD)
        log_path = os.path.join(self.scratch, "zolt.log")
        with open(log_path, "wb") as log:
            traced = subprocess.Popen([strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=openat",
                                       "-e", "inject=openat:delay_enter=150000", harness.ZOLT],
                                      cwd=root, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                      env=harness.environment(ASAN_OPTIONS="detect_leaks=0"))
            try:
                harness.wait_for(lambda: b"Processing: BASE3 " in harness.read(log_path),
                                 "the log to show the scan of BASE3")
                self.assertNotIn(b"Total of", harness.read(log_path), "nothing in the log before the end of the run")
                with open(f"/proc/{traced.pid}/task/{traced.pid}/children") as f:
                    for pid in f.read().split():
                        os.kill(int(pid), signal.SIGKILL)
                traced.wait(timeout=harness.DEADLINE)
            finally:
                if traced.poll() is None:
                    traced.kill()
                    traced.wait()
        lines = harness.read(log_path).split(b"\n")
        self.assertTrue(any(line.startswith(b"Processing: BASE3 ") for line in lines), lines)


if __name__ == "__main__":
    sys.exit(harness.main())
