#!/usr/bin/env python3
"""--ansi and --html never replace a file of the run: the board's own files,
the configuration, the exclusions or the bulletin, reached through links,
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
]


class OutputPathsTest(harness.BoardTest):
    def assertRefused(self, root, option, path, named, use):
        before = harness.file_states(root)
        run = self.zolt(root, "%s=%s" % (option, path))
        self.assertEqual(run.status, 2, run)
        self.assertIn(("zolt: %s=%s is %s, which the run %s\n" % (option, path, named, use)).encode(), run.stdout)
        self.assertEqual(harness.file_states(root), before, "a file changed")

    def test_files_of_the_run_by_any_path(self):
        cases = [("--html", "RENEGADE.DAT", "RENEGADE.DAT", "reads"),
                 ("--ansi", "DATA/../DATA/FBASES.DAT", "DATA/FBASES.DAT", "reads"),
                 ("--html", "./DATA/FILES.DIR", "DATA/FILES.DIR", "reads"),
                 ("--html", "ZOLT.CFG", "ZOLT.CFG", "reads"),
                 ("--html", "ZOLT.OFF", "ZOLT.OFF", "reads"),
                 ("--ansi", "BULL/TOPTEN.asc", "BULL/TOPTEN.asc", "writes")]
        if harness.ON_WINDOWS:
            cases.append(("--html", "renegade.dat", "RENEGADE.DAT", "reads"))  # one file there
        root = self.board(BOARD)
        for option, path, named, use in cases:
            with self.subTest(path):
                self.assertRefused(root, option, path, named, use)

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
