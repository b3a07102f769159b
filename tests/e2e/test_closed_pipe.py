#!/usr/bin/env python3
"""Output into a pipe whose reader has gone (`zolt | head -c 10`): the run
goes on silently, writes the bulletin and ends with status 0; with keys
from a terminal, the terminal's modes are handed back.
"""

import os
import subprocess
import sys

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["text", "BULL/TOPTEN.asc", "old bulletin"],
    ["base", "Files", "FILES"],
] + [["base", f"Base {n}", f"BASE{n}"] for n in range(300)] + [
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]


@harness.posix_only("a closed pipe is met through SIGPIPE and EPIPE, which are POSIX's")
class ClosedPipeTest(harness.BoardTest):
    def assertNewBulletin(self, path):
        data = harness.read(path)
        self.assertTrue(data.endswith(b"%PA") and b"ONE.ZIP" in data, "not the new bulletin: %r" % data[-200:])

    def closed_pipe(self):
        """The write end of a pipe whose read end is closed already."""
        read_end, write_end = os.pipe()
        os.close(read_end)
        self.addCleanup(os.close, write_end)
        return write_end

    def test_reader_goes_after_ten_bytes(self):
        # zolt still has 300 lines to write when the reader goes.
        root = self.board(BOARD)
        run = harness.run(["bash", "-c", 'LC_ALL=C "$0" | head -c 10 >/dev/null; echo "${PIPESTATUS[0]}"',
                           harness.ZOLT], root)
        self.assertEqual(run.stdout.strip(), b"0", run)
        self.assertNewBulletin(os.path.join(root, "BULL", "TOPTEN.asc"))
        self.assertEqual(harness.temp_files(root), [])

    def test_reader_gone_before_the_start(self):
        root = self.board(BOARD)
        out = self.closed_pipe()
        child = subprocess.Popen([harness.ZOLT], cwd=root, stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                 env=harness.environment())
        self.assertEqual(child.wait(timeout=harness.DEADLINE), 0)
        self.assertNewBulletin(os.path.join(root, "BULL", "TOPTEN.asc"))

    def test_terminal_keys_output_into_a_closed_pipe(self):
        # The set-up's raw modes are handed back.
        root = self.board(BOARD)
        job = self.zolt_as_job(root, "-C", stdout_fd=self.closed_pipe())
        job.type("TOP\r3\r" + "Y" * 301)
        self.assertEqual(harness.ending(job.wait_end()), "exit 0")
        self.assertTrue(harness.same_line_modes(job.modes(), job.modes_before), "the modes were not handed back")
        self.assertNewBulletin(os.path.join(root, "BULL", "TOP.asc"))


if __name__ == "__main__":
    sys.exit(harness.main())
