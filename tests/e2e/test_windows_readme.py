#!/usr/bin/env python3
"""The Windows zips' README.txt, made from the manual (doc/manual.md) by
tools/readme_text.py: what is marked as not for Windows is left out, what is
left stands on its own (no link to a section left out or to a file), and the
manual made so holds what a Windows sysop needs and no build command.
"""

import os
import subprocess
import sys

import harness

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "tools", "readme_text.py")


class WindowsReadmeTest(harness.BoardTest):
    def convert(self, markdown):
        """The status, the text (CR LF made LF) and the error of the script on `markdown`."""
        source = os.path.join(self.scratch, "in.md")
        target = os.path.join(self.scratch, "out.txt")
        if os.path.exists(target):
            os.remove(target)
        with open(source, "w", encoding="utf-8") as f:
            f.write(markdown)
        done = subprocess.run([sys.executable, SCRIPT, source, target, "T"], capture_output=True,
                              timeout=harness.DEADLINE)
        text = ""
        if os.path.exists(target):
            with open(target, "rb") as f:
                text = f.read().decode("utf-8-sig").replace("\r\n", "\n")
        return done.returncode, text, done.stderr.decode()

    def test_what_is_left_out_and_what_stops_it(self):
        # Each case: the manual, then the text it gives (the title "T" first), or a part of the error.
        for name, markdown, text, error in [
            ("a marked section goes with its subsections, down to the next of its level",
             "# M\n\n## A\n\na\n\n## B\n<!-- not for Windows -->\n\nb\n\n### B1\n\nb1\n\n## C\n\nc\n",
             "T\n=\n\nA\n=\n\na\n\nC\n=\n\nc\n", None),
            ("the lines between begin and end go, the comments too",
             "# M\n\nkept\n<!-- not for Windows: begin -->\ngone\n<!-- not for Windows: end -->\n<!-- note -->\n"
             "also kept\n",
             "T\n=\n\nkept\nalso kept\n", None),
            ("a link to a section that stays is its heading in quotes",
             "# M\n\n## The set-up\n\nsee [the set-up](#the-set-up)\n",
             "T\n=\n\nThe set-up\n==========\n\nsee \"the set-up\"\n", None),
            ("a link to a section left out", "# M\n\n## A\n<!-- not for Windows -->\n\n## B\n\nsee [A](#a)\n",
             None, "line 8: \"A\" links to #a, a section left out"),
            ("a link to a file", "# M\n\nsee [the format](history-format.md)\n",
             None, "links to the file history-format.md"),
            ("a begin without its end", "# M\n\n<!-- not for Windows: begin -->\ngone\n", None,
             "a begin without its end"),
        ]:
            with self.subTest(name):
                status, shown, stderr = self.convert(markdown)
                if error is None:
                    self.assertEqual((status, shown), (0, text), stderr)
                else:
                    self.assertNotEqual(status, 0)
                    self.assertIn(error, stderr)

    def test_the_manual_for_windows(self):
        with open(os.path.join(SOURCE, "doc", "manual.md"), encoding="utf-8") as f:
            status, text, stderr = self.convert(f.read())
        self.assertEqual(status, 0, stderr)
        # The Windows set-up and nightly event, the options, the single files left out, the hot lists and the
        # history, the exit statuses.
        for part in ("\nOn Windows\n", "\nOptions\n", "--board=DIR\n", "schtasks /create", "ZOLT.SKP", "HOT=DAYS",
                     "ZOLT.HST", "ERRORLEVEL", "\nExit statuses\n", "MIT License"):
            self.assertTrue(part in text, part)
        # Nothing of the sources, of Linux's own set-up or of the terminal's.
        for part in ("tools/", "cmake", "doc/", "crontab", "apt install", "\nOn a terminal\n", "`"):
            self.assertFalse(part in text, part)


if __name__ == "__main__":
    sys.exit(harness.main())
