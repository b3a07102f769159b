#!/usr/bin/env python3
"""End-to-end checks of a board that runs under a DOS emulator: its files
store DOS paths (F:\\RG\\DATA\\, a base on G:), and its names on disk are in
lower case. The drives come from --drive or, for the board's own drive, from
the current directory; a drive that nothing maps stops the run with a report
that names the option to add.
"""

import os
import sys

import harness
from bulletins import CREDIT, SEPARATOR, TITLES

# Two files downloaded: "|09Top |152 |09Popular Files" is 28 characters, 32
# spaces before it in 92 columns; "|10Downloaded from Emulated BBS" is 31, so
# 42 - 15 = 27 spaces in 84 columns.
BULLETIN = b"".join(line + b"\r\n" for line in [
    b"%AO%CL" + b" " * 32 + b"|09Top |152 |09Popular Files",
    b" " * 27 + b"|10Downloaded from Emulated BBS",
    SEPARATOR, TITLES, SEPARATOR,
    b"|14DOOM.ZIP |12[70000] |03Doom shareware",
    b"|14TETRIS.ZIP |12[  40] |03Falling blocks",
    SEPARATOR, CREDIT]) + b"%PA"


def lower_case_names(top):
    """Renames everything under `top` to lower case, as a DOS copy onto Linux leaves it."""
    for here, dirs, files in os.walk(top, topdown=False):
        for name in dirs + files:
            if name != name.lower():
                os.rename(os.path.join(here, name), os.path.join(here, name.lower()))


SCREEN = (b"Processing: GAMES          Files: 2\n"
          b"Processing: PRIVATE        Files: Not Processed\n"
          b"Processing: UPLOADS        Files: 1\n"
          b"\n"
          b"Total of 2 file bases.\n"
          b"1 file bases were not included in your file list.\n"
          b"\n"
          b"Writing output file: F:\\RG\\MISC\\TOPTEN.ASC\n")


@harness.posix_only("drive letters and backslashes are Windows' own paths: no drive mapping is done there")
class DosPathsTest(harness.BoardTest):
    def dos_board(self, name):
        """Drive F: is NAME/f, with the board in F:\\RG; drive G: is NAME/g. Gives NAME."""
        top = self.directory(name)
        os.makedirs(os.path.join(top, "f"))
        self.board_at(os.path.join(top, "f", "RG"))
        lower_case_names(os.path.join(top, "f"))
        lower_case_names(os.path.join(top, "g"))
        return top

    def board_at(self, root):
        harness.make_board([
            ["layout", "1.x"],
            ["system", "F:\\\\RG\\\\DATA\\\\", "F:\\\\RG\\\\MISC\\\\", "|09Emulated ^3BBS", "11392"],
            ["dir", "MISC"],
            ["text", "ZOLT.CFG", "TOPTEN", "10"],
            ["text", "ZOLT.OFF", "PRIVATE"],
            ["baselist", "DATA/FBASES.DAT"],
            ["base", "Games", "GAMES"],
            ["base", "Private", "PRIVATE"],
            ["base", "Uploads", "UPLOADS", "4", "G:\\\\FILES\\\\UPLOADS\\\\"],
            ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "70000", "Doom shareware"],
            ["file", "DATA/GAMES.DIR", "CHESS.ZIP", "-2", "A count below zero"],
            ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Not for the list"],
            ["file", "../../g/FILES/UPLOADS/UPLOADS.DIR", "TETRIS.ZIP", "40", "Falling blocks"],
        ], root)

    def test_drives_inferred_or_mapped(self):
        # In the board's directory, F: is the directory above "rg" and G: is given; from anywhere, --board
        # and both drives given (relative to where zolt starts).
        for label, where, arguments in (
                ("inferred F:", os.path.join("f", "rg"), ["--drive", "g=@/g"]),
                ("mapped drives", ".", ["--board=f/rg", "--drive=F=f", "--drive", "G=g"])):
            with self.subTest(label):
                top = self.dos_board(label.replace(" ", "_").replace(":", ""))
                board = os.path.join(top, "f", "rg")
                run = self.zolt(os.path.join(top, where), *[word.replace("@", top) for word in arguments])
                self.assertEqual(run.status, 0, run)
                self.assertIn(SCREEN, run.stdout)
                # A new file takes the name the rules give.
                self.assertEqual(harness.read(os.path.join(board, "misc", "TOPTEN.asc")), BULLETIN)
                self.assertEqual(os.listdir(os.path.join(board, "misc")), ["TOPTEN.asc"])

    def test_bulletin_in_another_letter_case_is_replaced_not_doubled(self):
        top = self.dos_board("board")
        board = os.path.join(top, "f", "rg")
        with open(os.path.join(board, "misc", "topten.asc"), "wb") as f:
            f.write(b"old bulletin\r\n")
        run = self.zolt(board, "--drive", "G=" + os.path.join(top, "g"))
        self.assertEqual(run.status, 0, run)
        self.assertEqual(os.listdir(os.path.join(board, "misc")), ["topten.asc"])
        self.assertEqual(harness.read(os.path.join(board, "misc", "topten.asc")), BULLETIN)

    def test_unmapped_list_drive_stops_the_scan_at_that_base(self):
        top = self.dos_board("board")
        board = os.path.join(top, "f", "rg")
        old = os.path.join(board, "misc", "topten.asc")
        with open(old, "wb") as f:
            f.write(b"old bulletin\r\n")
        run = self.zolt(board)
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"Processing: UPLOADS        Files: \n"
                      b"Drive Not Mapped: G:\n"
                      b"\n"
                      b"The board names G:\\FILES\\UPLOADS\\UPLOADS.DIR.\n"
                      b"Start zolt with --drive G=DIRECTORY, the directory mounted as G:.\n", run.stdout)
        self.assertEqual(harness.read(old), b"old bulletin\r\n")

    def test_unmapped_board_drive_is_told_before_anything_else(self):
        # A copy of the board whose directory reveals nothing.
        top = self.dos_board("board")
        copy = self.copy(os.path.join(top, "f", "rg"), "copy")
        run = self.zolt(copy)
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"Drive Not Mapped: F:\n\nThe board names F:\\RG\\DATA\\.\n"
                      b"Start zolt with --drive F=DIRECTORY, the directory mounted as F:.\n", run.stdout)
        self.assertNotIn(b"Processing", run.stdout)


if __name__ == "__main__":
    sys.exit(harness.main())
