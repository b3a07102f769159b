#!/usr/bin/env python3
"""A set-up cut short during its questions (the input ends, Ctrl-C, Ctrl-\\,
SIGTERM, SIGHUP) saves nothing: the configuration and exclusion files stay
as they were (or absent), so the next nightly run never lists a base that
was just answered No, and no temporary file is left.
"""

import os
import select
import signal
import subprocess
import sys
import time

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Files", "FILES"],
    ["base", "Private", "PRIVATE"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]
OLD_FILES = [["text", "ZOLT.CFG", "OLD", "3"], ["text", "ZOLT.OFF", "FILES"]]
QUESTION = b"Should the list include Private?"


@harness.posix_only("POSIX signals and a pseudo-terminal's line discipline; and under Wine the closed pipe of the "
                    "end-of-input case is not seen as the end of the input")
class InterruptedSetupTest(harness.BoardTest):
    def interrupted_on_pipe(self, root, how):
        """Answers the name, the count and the first base through a pipe, then, at the second base question,
        ends the input or sends a signal. Gives the exit status (negative: the signal that ended zolt)."""
        child = subprocess.Popen([harness.ZOLT, "-C"], cwd=root, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, env=harness.environment())
        try:
            child.stdin.write(b"NEW\n5\nY")
            child.stdin.flush()
            out = b""
            deadline = time.monotonic() + harness.DEADLINE
            while QUESTION not in out:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([child.stdout], [], [], left)[0]:
                    raise AssertionError("waited %d seconds for the second question; zolt showed %r" %
                                         (harness.DEADLINE, out))
                chunk = os.read(child.stdout.fileno(), 4096)
                if not chunk:
                    raise AssertionError("zolt ended before the second question; it showed %r" % out)
                out += chunk
            if how == "end of input":
                child.stdin.close()
            else:
                child.send_signal(how)
            return child.wait(timeout=harness.DEADLINE)
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
            if not child.stdin.closed:
                child.stdin.close()
            child.stdout.close()

    def test_cut_short_through_a_pipe(self):
        for old in (True, False):
            for how, wanted in [("end of input", 100), (signal.SIGINT, 255), (signal.SIGTERM, -signal.SIGTERM),
                                (signal.SIGHUP, -signal.SIGHUP), (signal.SIGQUIT, -signal.SIGQUIT)]:
                label = f"{'old files' if old else 'no files'}, {how}"
                with self.subTest(label):
                    root = self.board(BOARD + (OLD_FILES if old else []), label.replace(" ", "_"))
                    before = harness.file_states(root)
                    self.assertEqual(self.interrupted_on_pipe(root, how), wanted)
                    self.assertEqual(harness.file_states(root), before)
                    self.assertEqual(harness.temp_files(root), [])

    def test_key_typed_on_a_terminal_at_the_second_question(self):
        for key, wanted in (("\x03", "exit 255"), ("\x1c", f"signal {signal.SIGQUIT}")):
            with self.subTest(f"typed {key!r}"):
                root = self.board(BOARD + OLD_FILES, f"tty{ord(key)}")
                before = harness.file_states(root)
                job = self.zolt_as_job(root, "-C")
                job.type("NEW\r")
                job.type("5\r")
                job.wait_shown("Should the list include Files?")
                job.type("y")
                job.wait_shown(QUESTION)
                job.type(key)
                self.assertEqual(harness.ending(job.wait_end()), wanted)
                self.assertEqual(harness.file_states(root), before)
                self.assertEqual(harness.temp_files(root), [])


if __name__ == "__main__":
    sys.exit(harness.main())
