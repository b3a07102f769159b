#!/usr/bin/env python3
"""End-to-end checks of the command line: the options beside "-C" and a
configuration name, usage and version on standard output before any screen,
refusals on standard error with status 2 and nothing read or written, and
every option of the usage (made from the options table) in the man page's
OPTIONS and the manual's table of options, and nothing more there.
"""

import os
import re
import sys

import harness

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Games", "GAMES"],
    ["base", "Misc", "MISC"],
    ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "9", "Doom"],
]


class OptionsTest(harness.BoardTest):
    def usage(self, root):
        run = self.zolt(root, "--help")
        self.assertEqual((run.status, run.stderr), (0, b""), run)
        self.assertTrue(run.stdout.startswith(b"Usage: zolt "), run)
        return run.stdout

    def test_usage_and_version(self):
        root = self.board(BOARD)
        usage = self.usage(root)
        for arguments in (["-h"], ["/?"], ["-?"], ["-C", "-H"], ["--layout=y2k", "--help"]):
            with self.subTest(arguments=arguments):
                run = self.zolt(root, *arguments)
                self.assertEqual((run.status, run.stdout, run.stderr), (0, usage, b""))
        run = self.zolt(root, "--version")
        self.assertEqual((run.status, run.stdout, run.stderr),
                         (0, b"zolt 2.0.3\nCopyright (c) the zolt authors. MIT License.\n", b""))

    def test_refusals_read_and_write_nothing(self):
        root = self.board(BOARD)
        usage = self.usage(root)
        before = harness.file_states(root)
        root_file = os.path.exists("/?.CFG")
        for arguments, message in [
            (["--bogus"], b"zolt: unknown option --bogus; see zolt --help\n"),
            (["TOP10", "-C", "--layout=2013"], b"zolt: --layout takes 1990, y2k or 1.x, not '2013'; see zolt --help\n"),
            (["--drive", "/srv/c"], b"zolt: --drive takes LETTER=DIRECTORY, such as C=/srv/dosbox/c, not '/srv/c';"
                                    b" see zolt --help\n"),
            (["--board"], b"zolt: --board needs a value (--board=DIR); see zolt --help\n"),
        ]:
            with self.subTest(arguments=arguments):
                run = self.zolt(root, *arguments)
                self.assertEqual((run.status, run.stdout, run.stderr), (2, b"", message))
        for name in ["/TOP", "lists\\TOP", ".CFG"]:
            with self.subTest(configuration_name=name):
                run = self.zolt(root, name)
                self.assertEqual((run.status, run.stdout), (2, b""), run)
                self.assertTrue(run.stderr.endswith(b"\n\n" + usage), run)
                self.assertIn(b"is not a configuration name", run.stderr.splitlines()[0])
        self.assertEqual(harness.file_states(root), before)
        self.assertEqual(os.path.exists("/?.CFG"), root_file, "/?.CFG appeared")

    def test_options_beside_the_classic_arguments(self):
        # The options anywhere; "-C" and the name keep their meaning.
        root = self.board(BOARD)
        run = self.zolt(root, "--layout=1990", "top10", "--board", root, "-c", answers=b"WEEK\n5\nyn\n")
        self.assertEqual((run.status, run.stderr), (0, b""), run)
        self.assertIn(b"Should the list include Misc?  (Y/N) : No\n", run.stdout)
        self.assertEqual(harness.read(os.path.join(root, "TOP10.CFG")), b"WEEK\r\n5\r\n")
        # A later run from elsewhere: the saved configuration, and no questions.
        run = self.zolt(self.scratch, "TOP10", "--board=" + root)
        self.assertEqual(run.status, 0, run)
        self.assertNotIn(b"Should the list", run.stdout)
        self.assertIn(b"Processing: MISC           Files: Not Processed\n", run.stdout)
        self.assertTrue(os.path.exists(os.path.join(root, "BULL", "WEEK.asc")), run)
        # "-C" right after an option's value is still the set-up switch.
        run = self.zolt(root, "--drive", "C=/srv/c", "-C", answers=b"ZOLT\n3\nyy\n")
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"I need to know", run.stdout)
        self.assertTrue(os.path.exists(os.path.join(root, "ZOLT.CFG")), run)

    def test_every_option_is_documented(self):
        # The usage is made from the options table, so its option names are the program's. The man page's
        # OPTIONS section (each an entry of its own, .TP then the option) and the manual's table of options
        # must name each of them, and none that the program lacks.
        usage = self.usage(self.board(BOARD)).decode("latin-1")
        options = set(re.findall(r"^  (--[a-z-]+)", usage, re.M))
        self.assertTrue({"--board", "--help", "--version"} <= options, options)  # the usage as this reads it
        with open(os.path.join(SOURCE, "doc/zolt.1"), encoding="utf-8") as f:
            page = f.read()
        section = page.split("\n.SH OPTIONS\n", 1)[1].split("\n.SH ", 1)[0].replace("\\-", "-")
        man_entries = re.findall(r"^\.TP\n\.[BIR]+ \"?(--[a-z-]+)", section, re.M)
        with open(os.path.join(SOURCE, "doc/manual.md"), encoding="utf-8") as f:
            manual = f.read()
        table = manual.split("\n### Options\n", 1)[1].split("\n#", 1)[0]
        manual_rows = re.findall(r"^\| `(--[a-z-]+)", table, re.M)
        for document, entries in (("doc/zolt.1 OPTIONS", man_entries), ("doc/manual.md Options", manual_rows)):
            with self.subTest(document=document):
                self.assertEqual(sorted(set(entries)), sorted(options), "options of --help against " + document)
                self.assertEqual(len(entries), len(set(entries)), "an option given twice in " + document)
        sections = re.findall(r"^\.SH (.+)$", page, re.M)
        for name in ("SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
            self.assertIn(name, sections)


if __name__ == "__main__":
    sys.exit(harness.main())
