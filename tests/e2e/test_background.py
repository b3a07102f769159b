#!/usr/bin/env python3
"""zolt as a background job of an interactive shell (`zolt >> log 2>&1 &`):
with nothing to ask it runs to its end without touching the terminal (no
"Stopped (tty output)"); a set-up in the background stops for input like
any job, and goes on once brought to the foreground, handing the terminal's
modes back as it found them.
"""

import os
import signal
import sys

import harness

# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]


@harness.posix_only("job control (SIGTSTP, SIGCONT, SIGTTOU) and a terminal's foreground process group are POSIX's")
class BackgroundTest(harness.BoardTest):
    def test_run_with_nothing_to_ask_never_stops(self):
        root = self.board(BOARD)
        log = os.path.join(self.scratch, "log")
        job = self.zolt_as_job(root, foreground=False, stdout_path=log)
        events = []
        while job.status is None:
            events.append(job.next_event("the background run to end"))
        self.assertEqual([event for event in events if event.startswith("stopped")], [])
        self.assertEqual(harness.ending(job.status), "exit 0")
        self.assertIn(b"Writing output file: BULL/TOPTEN.ASC", harness.read(log))

    def test_setup_stops_for_input_and_goes_on_in_the_foreground(self):
        root = self.board(BOARD)
        job = self.zolt_as_job(root, "-C", foreground=False, stdout_path=os.path.join(self.scratch, "log"))
        self.assertEqual(job.next_event("the set-up to stop for input"), "stopped %d" % signal.SIGTTIN)
        job.foreground()
        self.assertEqual(job.next_event("the set-up to continue in the foreground"), "continued")
        job.type("TOP\r3\rY")
        self.assertEqual(harness.ending(job.wait_end()), "exit 0")
        self.assertTrue(harness.same_line_modes(job.modes(), job.modes_before), "the terminal's modes changed")
        self.assertEqual(harness.read(os.path.join(root, "ZOLT.CFG")), b"TOP\r\n3\r\n")


if __name__ == "__main__":
    sys.exit(harness.main())
