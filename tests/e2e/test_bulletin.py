#!/usr/bin/env python3
"""The whole run on small boards, with a pipe for standard output (plain
text, no escape sequences): the console's lines, and the bulletin compared
byte for byte with the bytes that the layout rules give, worked out by hand
below. Also the bulletin's replacement: complete or not at all, keeping the
old one's permission bits.

The board's directories are also given as absolute paths in the form of
the system zolt runs on (ZOLT_TARGET_OS): "/..." on POSIX; on Windows a
drive letter and backslashes (Wine's drive Z: is the root directory).
"""

import os
import resource
import signal
import sys

import harness
from bulletins import after_title, bulletin, top

# "|10Downloaded from Cool BBS" is 27 characters: 42 - 13 = 29 spaces before it in 84 columns.
COOL_BBS = b" " * 29 + b"|10Downloaded from Cool BBS"


# Five bases: colour codes in their names, one list in its own directory (with
# a decoy of the same name in the data directory), one excluded, one list
# missing, one empty list with a 12-character name. Ties on 12 downloads and
# a five-digit count.
MAIN_BOARD = [
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["text", "ZOLT.OFF", "PRIVATE"],
    ["text", "TWO.CFG", "TopTwo.txt", "2"],
    ["base", "|10Uploads", "UPLOADS"],
    ["base", "|14Games ^3and more", "GAMES", "4", "GAMES/"],
    ["base", "^3Private", "PRIVATE"],
    ["base", "CD-ROM", "CDROM"],
    ["base", "Empty", "EMPTYEMPTYXX"],
    ["file", "DATA/UPLOADS.DIR", "NEW.ZIP", "3", "New things"],
    ["file", "DATA/UPLOADS.DIR", "OLD.ZIP", "0", "Never fetched"],
    ["file", "DATA/UPLOADS.DIR", "BIG.ARJ", "65535", "Five digits"],
    ["file", "GAMES/GAMES.DIR", "ALPHA.ZIP", "12", "tie a"],
    ["file", "GAMES/GAMES.DIR", "DOOM.ZIP", "12", "Doom \\xB3 shareware"],
    ["file", "GAMES/GAMES.DIR", "BETA.ZIP", "12", "tie b"],
    ["file", "DATA/GAMES.DIR", "DECOY.ZIP", "5000", "not the list of this base"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Only when included"],
    ["text", "DATA/EMPTYEMPTYXX.DIR"],
]


class BulletinTest(harness.BoardTest):
    def test_main_board(self):
        root = self.board(MAIN_BOARD)
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        # "Files: " starts at column 28 whatever the length of the list name.
        self.assertEqual(after_title(run.stdout),
                         b"Processing: UPLOADS        Files: 3\n"
                         b"Processing: GAMES          Files: 3\n"
                         b"Processing: PRIVATE        Files: Not Processed\n"
                         b"Processing: CDROM          Files: None\n"
                         b"Processing: EMPTYEMPTYXX   Files: 0\n"
                         b"\n"
                         b"Total of 4 file bases.\n"
                         b"1 file bases were not included in your file list.\n"
                         b"\n"
                         b"Writing output file: BULL/TOPTEN.ASC\n"
                         b"\n"
                         b"\n")
        # Five files were downloaded, so the 10 asked for become 5.
        self.assertEqual(harness.read(os.path.join(root, "BULL", "TOPTEN.asc")),
                         bulletin(top(5), COOL_BBS,
                                  [b"|14BIG.ARJ |12[65535] |03Five digits",
                                   b"|14DOOM.ZIP |12[  12] |03Doom \xb3 shareware",
                                   b"|14BETA.ZIP |12[  12] |03tie b",
                                   b"|14ALPHA.ZIP |12[  12] |03tie a",
                                   b"|14NEW.ZIP |12[   3] |03New things"]))
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["TOPTEN.asc"])

    def test_second_configuration_of_the_same_board(self):
        # No exclusion file of its own, so the private base counts; two files asked for.
        root = self.board(MAIN_BOARD)
        run = self.zolt(root, "two")
        self.assertEqual(run.status, 0, run)
        for line in (b"Processing: PRIVATE        Files: 1\n", b"\nTotal of 5 file bases.\n\n",
                     b"Writing output file: BULL/TOPTWO.ASC\n"):
            self.assertIn(line, run.stdout)
        self.assertNotIn(b"not included", run.stdout)
        self.assertEqual(harness.read(os.path.join(root, "BULL", "TopTwo.asc")),
                         bulletin(top(2), COOL_BBS,
                                  [b"|14BIG.ARJ |12[65535] |03Five digits",
                                   b"|14SECRET.ZIP |12[ 999] |03Only when included"]))
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["TopTwo.asc"])

    def test_nothing_downloaded(self):
        # A 70-character board name (after its colour codes are removed) and not
        # one download: "Top 0", no rows, and line 2 cut at 84 characters with no
        # room for leading spaces: "|10Downloaded from " (19) and 65 characters
        # of the name, the last of which is a space and is trimmed.
        name = "The Extraordinarily Long Named Bulletin Board System of Zoltmark Town"
        self.assertEqual(len(name), 69)
        name += "!"
        root = self.board([
            ["system", "DATA/", "BULL/", "|15" + name.replace("Long", "^3Long")],
            ["dir", "BULL"],
            ["text", "ZOLT.CFG", "NOTHING", "5"],
            ["base", "Files", "FILES"],
            ["file", "DATA/FILES.DIR", "A.ZIP", "0", "nobody"],
        ])
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Files: 1\n\nTotal of 1 file bases.\n\nWriting", run.stdout)
        board_line = b"|10Downloaded from The Extraordinarily Long Named Bulletin Board System of Zoltmark"
        self.assertEqual(harness.read(os.path.join(root, "BULL", "NOTHING.asc")), bulletin(top(0), board_line, []))

    def test_cut_short_file_list(self):
        # A file list that ends in part of a record is a fatal read error: the run
        # stops before the bulletin stage, so the old bulletin stays.
        root = self.board([
            ["system", "DATA/", "BULL/", "Board"],
            ["text", "BULL/TOPTEN.asc", "the old bulletin"],
            ["text", "ZOLT.CFG", "TOPTEN", "10"],
            ["base", "Files", "FILES"],
            ["file", "DATA/FILES.DIR", "A.ZIP", "4", "fine"],
            ["bytes", "DATA/FILES.DIR", "part of a record"],
        ])
        run = self.zolt(root)
        self.assertEqual(run.status, 100, run)
        self.assertIn(b"Processing: FILES          Files: \nRuntime error 100", run.stdout)
        self.assertEqual(harness.read(os.path.join(root, "BULL", "TOPTEN.asc")), b"the old bulletin\r\n")

    def test_absolute_paths(self):
        # The data, bulletin and list directories as absolute paths of the
        # system, used whole; zolt runs in the main directory all the same.
        root = os.path.join(self.scratch, "abs")
        data, bull, lists = (system_path(os.path.join(root, name)) for name in ("DATA", "BULL", "LISTS"))
        if len(data) > 40:
            self.skipTest("the scratch directory's path is too long for the record's field")

        def escape(text):
            return text.replace("\\", "\\\\")

        harness.make_board([
            ["system", escape(data), escape(bull), "Board"],
            ["dir", "BULL"],
            ["text", "ZOLT.CFG", "TOPTEN", "10"],
            ["base", "Files", "FILES"],
            ["base", "Own list", "OWN", "4", escape(lists)],
            ["file", escape(data + "FILES.DIR"), "A.ZIP", "4", "in the data directory"],
            ["file", escape(lists + "OWN.DIR"), "B.ZIP", "7", "in its own directory"],
        ], root)
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertIn(("Writing output file: " + bull.upper() + "TOPTEN.ASC\n").encode(), run.stdout)
        # "|10Downloaded from Board" is 24 characters: 42 - 12 = 30 spaces in 84 columns.
        self.assertEqual(harness.read(os.path.join(root, "BULL", "TOPTEN.asc")),
                         bulletin(top(2), b" " * 30 + b"|10Downloaded from Board",
                                  [b"|14B.ZIP |12[   7] |03in its own directory",
                                   b"|14A.ZIP |12[   4] |03in the data directory"]))


def system_path(path, directory=True):
    """`path` as the system under test writes it, ending in its separator
    when it is a directory."""
    if harness.ON_WINDOWS:
        path = "Z:" + path.replace("/", "\\")
        return path + "\\" if directory else path
    return path + "/" if directory else path


# A board whose bulletin is well over 1 KiB: twelve rows with long descriptions.
LONG_BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "12"],
    ["base", "Files", "FILES"],
] + [["file", "DATA/FILES.DIR", "FILE%02d.ZIP" % i, str(100 - i),
      "A description that fills most of the sixty columns %02d" % i] for i in range(1, 13)]


def new_file_mode():
    os.umask(0o022)


def full_disk():
    """Writes beyond 1 KiB fail with EFBIG (instead of the signal), as on a full disk."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))


class ReplacementTest(harness.BoardTest):
    def bulletin_board(self, *items):
        """The long board with `items` added; sets the bulletin's path."""
        root = self.board(LONG_BOARD + list(items))
        self.bulletin = os.path.join(root, "BULL", "TOPTEN.asc")
        return root

    @harness.posix_only("Windows files have no POSIX permission bits")
    def test_first_bulletin_gets_the_mode_of_a_new_file(self):
        root = self.bulletin_board()
        run = self.zolt(root, before_exec=new_file_mode)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(os.stat(self.bulletin).st_mode & 0o777, 0o644)

    @harness.posix_only("a file-size limit stands for the full disk, and Wine reports a write beyond it as a "
                        "general failure; the permission bits kept are POSIX ones")
    def test_full_disk_leaves_the_previous_bulletin(self):
        root = self.bulletin_board(["text", "BULL/TOPTEN.asc", "the previous bulletin"])
        os.chmod(self.bulletin, 0o640)
        run = self.zolt(root, before_exec=full_disk)
        self.assertEqual(run.status, 101, run)
        self.assertRegex(run.output, rb"(?m)^Runtime error 101")
        self.assertEqual(harness.read(self.bulletin), b"the previous bulletin\r\n")
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["TOPTEN.asc"])

        # With room again the bulletin is replaced and keeps the old one's mode.
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        written = harness.read(self.bulletin)
        self.assertTrue(written.endswith(b"\r\n%PA"), written[-20:])
        self.assertIn(b"FILE01.ZIP |12[  99]", written)
        self.assertEqual(os.stat(self.bulletin).st_mode & 0o777, 0o640)
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), ["TOPTEN.asc"])

    def test_missing_bulletin_directory(self):
        # Path not found, and nothing written elsewhere.
        root = self.bulletin_board()
        os.rmdir(os.path.join(root, "BULL"))
        run = self.zolt(root)
        self.assertEqual(run.status, 3, run)
        self.assertFalse(os.path.exists(os.path.join(root, "BULL")))


if __name__ == "__main__":
    sys.exit(harness.main())
