#!/usr/bin/env python3
"""--ansi and --html never replace a file of the run: the board's own files
(its SCHEME.DAT too, there or not yet), the configuration, the exclusions, the single files left out, the bulletin or
the history's files (wherever --history puts them), reached through links,
letter case, ".." or a DOS drive, are refused with status 2, naming both,
before anything is written.
"""

import os
import sys

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["text", "ZOLT.OFF", "NONE"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "A.ZIP", "3", "a"],
    ["bytes", "BULL/TOPTEN.asc", "the old bulletin"],
    ["text", "ZOLT.SKP", "*.NFO"],
    ["scheme", "DATA/SCHEME.DAT", "15,7,13,11,9,14,31,12,142,10"],
]


class OutputPathsTest(harness.BoardTest):
    def assertRefused(self, root, option, path, named, use, *arguments):
        before = harness.file_states(root)
        run = self.zolt(root, "%s=%s" % (option, path), *arguments)
        self.assertEqual(run.status, 2, run)
        self.assertIn(("zolt: %s=%s is %s, which the run %s\n" % (option, path, named, use)).encode(), run.stdout)
        self.assertEqual(harness.file_states(root), before, "a file changed")

    def test_files_of_the_run_by_any_path(self):
        cases = [("--html", "RENEGADE.DAT", "RENEGADE.DAT", "reads"),
                 ("--ansi", "DATA/../DATA/FBASES.DAT", "DATA/FBASES.DAT", "reads"),
                 ("--html", "./DATA/FILES.DIR", "DATA/FILES.DIR", "reads"),
                 ("--html", "ZOLT.CFG", "ZOLT.CFG", "reads"),
                 ("--html", "ZOLT.OFF", "ZOLT.OFF", "reads"),
                 ("--ansi", "DATA/./SCHEME.DAT", "DATA/SCHEME.DAT", "reads"),
                 ("--ansi", "BULL/TOPTEN.asc", "BULL/TOPTEN.asc", "writes")]
        if harness.ON_WINDOWS:
            cases.append(("--html", "renegade.dat", "RENEGADE.DAT", "reads"))  # one file there
        root = self.board(BOARD)
        for option, path, named, use in cases:
            with self.subTest(path):
                self.assertRefused(root, option, path, named, use)
        # A board without its scheme: the run would read one put there, so that name is refused too.
        without = self.board([item for item in BOARD if item[0] != "scheme"], "without-scheme")
        self.assertRefused(without, "--html", "DATA/SCHEME.DAT", "DATA/SCHEME.DAT", "reads")

    def test_files_the_run_keeps(self):
        # The history, its lock and what it keeps aside, there or not yet, and a segment of 2.0.2's
        # beside it; with --history, those beside that file instead.
        cases = [("--html", "ZOLT.SKP", "ZOLT.SKP", "reads", ()),
                 ("--html", "ZOLT.HST", "ZOLT.HST", "keeps", ()),
                 ("--ansi", "./ZOLT.LCK", "ZOLT.LCK", "keeps", ()),
                 ("--html", "ZOLT.BAD", "ZOLT.BAD", "keeps", ()),
                 ("--ansi", "ZOLT.H07", "ZOLT.H07", "reads", ()),
                 ("--html", "KEEP/NIGHTS.BAD", "KEEP/NIGHTS.BAD", "keeps", ("--history=KEEP/NIGHTS.HST",)),
                 ("--html", "KEEP/ZOLT.H00", "KEEP/ZOLT.H00", "reads", ("--history=KEEP/NIGHTS.HST",))]
        root = self.board(BOARD + [["bytes", "ZOLT.HST", "a history"], ["bytes", "ZOLT.H07", "a segment"],
                                   ["dir", "KEEP"]])
        for option, path, named, use, arguments in cases:
            with self.subTest(path):
                self.assertRefused(root, option, path, named, use, *arguments)
        # Kept elsewhere, or not at all, ZOLT.HST is no file of the run.
        for arguments in (("--history=KEEP/NIGHTS.HST",), ("--no-history",)):
            with self.subTest(arguments):
                run = self.zolt(self.copy(root, "elsewhere" + str(len(arguments[0]))), "--html=ZOLT.HST", *arguments)
                self.assertEqual(run.status, 0, run)

    @harness.posix_only("symbolic links and DOS drive mapping are POSIX cases")
    def test_through_links_and_drives(self):
        root = self.board(BOARD)
        os.symlink(os.path.join(root, "RENEGADE.DAT"), os.path.join(self.scratch, "page.html"))
        self.assertRefused(root, "--html", "../page.html", "RENEGADE.DAT", "reads")

        # A board under an emulator, its names on disk in lower case: C: is found from the directory c/rg.
        top = self.directory("emulated")
        os.makedirs(os.path.join(top, "c"))
        board = harness.make_board([
            ["system", "C:\\\\RG\\\\DATA\\\\", "C:\\\\RG\\\\BULL\\\\", "Board"], ["dir", "bull"],
            ["baselist", "data/fbases.dat"], ["text", "ZOLT.CFG", "TOPTEN", "5"],
            ["base", "Files", "FILES"], ["file", "data/files.dir", "A.ZIP", "3", "a"]], os.path.join(top, "c", "rg"))
        self.assertRefused(board, "--html", "data/files.dir", "C:\\RG\\DATA\\FILES.DIR", "reads")
        self.assertRefused(board, "--ansi", "bull/./TOPTEN.asc", "C:\\RG\\BULL\\TOPTEN.asc", "writes")


if __name__ == "__main__":
    sys.exit(harness.main())
