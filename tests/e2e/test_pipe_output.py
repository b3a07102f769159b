#!/usr/bin/env python3
"""zolt with its output going into a pipe, in an empty directory: plain text
lines and not one escape byte, whether the keys come from a pipe or from a
terminal (whose modes are handed back as found).
"""

import os
import sys
import termios

import harness

TITLE = b"Zoltmark - Version 2.0"


class PipeOutputTest(harness.BoardTest):
    def check_plain(self, run):
        self.assertEqual(run.status, 1, run)  # no board here: a stop told on the screen
        self.assertNotIn(b"\x1b", run.output)
        self.assertEqual(run.output.split(b"\n")[0], TITLE)
        self.assertTrue(run.output.endswith(b"\n"), run.output[-40:])

    def test_keys_from_a_pipe(self):
        self.check_plain(self.zolt(self.directory("empty"), env=harness.environment("C.UTF-8")))

    def test_keys_from_a_terminal(self):
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        before = termios.tcgetattr(slave)
        self.check_plain(self.zolt(self.directory("empty"), stdin=slave, env=harness.environment("C.UTF-8")))
        self.assertEqual(termios.tcgetattr(slave), before, "terminal modes not restored")


if __name__ == "__main__":
    sys.exit(harness.main())
