#!/usr/bin/env python3
"""Floods of stop and continue signals at a set-up on a terminal: the run
neither crashes (a stop handler that nests runs out of stack: zolt gets a
small one here, so that nesting shows quickly) nor leaves the terminal raw;
it ends normally once the answers come, with the terminal's modes as it
found them.
"""

import os
import signal
import sys
import time

import harness

# Held system calls and signals sent meanwhile: run alone, not beside other tests.
CTEST_RUN_SERIAL = True

# No base, so the set-up asks the name and the count only.
BOARD = [["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"], ["bytes", "DATA/FBASES.DAT", ""]]
STACK_BYTES = 96 * 1024
# A sanitizer build's leak check at the end stops the program's threads with
# ptrace, which a flood of signals can keep from ever finishing: left out.
ENV = {"ASAN_OPTIONS": "detect_leaks=0"}


def stack_bytes():
    """STACK_BYTES, or four times as much for a sanitizer build: its frames are several times as large, so
    that the program's own calls, not a nesting handler, would run out of the smaller stack."""
    with open(harness.ZOLT, "rb") as program:
        sanitized = b"__asan_init" in program.read()
    return STACK_BYTES * 4 if sanitized else STACK_BYTES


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


@harness.posix_only("POSIX signals sent to the process")
class SignalFloodsTest(harness.BoardTest):
    def setup_job(self, root):
        job = self.zolt_as_job(root, "-C", stack_bytes=stack_bytes(), env=ENV)
        job.wait_shown("I need to know the name")
        return job

    def assertEndedWellOnItsTerminal(self, job):
        self.assertEqual(harness.ending(job.wait_end()), "exit 0")
        self.assertTrue(harness.same_line_modes(job.modes(), job.modes_before), "the terminal was left raw")
        job.close()

    def test_stops_and_continues_while_waiting_for_the_first_key(self):
        root = self.board(BOARD)
        for run in range(5):
            with self.subTest(run=run):
                job = self.setup_job(root)
                flood(job.pid, [signal.SIGTSTP, signal.SIGCONT] * 3, 1.0)
                for _ in range(20):  # whatever came last, it runs again
                    time.sleep(0.01)
                    if job.status is None:
                        try:
                            os.kill(job.pid, signal.SIGCONT)
                        except ProcessLookupError:
                            pass
                job.type("TOP\r1\r")
                self.assertEndedWellOnItsTerminal(job)

    def test_continues_while_the_run_ends_and_hands_the_terminal_back(self):
        root = self.board(BOARD)
        for run in range(20):
            with self.subTest(run=run):
                job = self.setup_job(root)
                job.type("TOP\r1")
                time.sleep(0.05)
                job.type("\r")
                flood(job.pid, [signal.SIGCONT] * 4, 0.3)
                self.assertEndedWellOnItsTerminal(job)


if __name__ == "__main__":
    sys.exit(harness.main())
