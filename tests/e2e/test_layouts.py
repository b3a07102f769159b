#!/usr/bin/env python3
"""End-to-end checks of the boards that later host releases write: one board
description written by make_board in each of the three layouts (1990s,
Y2K-fixed, 1.x) must give the same screen and the same bulletin, worked out
by hand below; 32-bit counts of the 1.x layout rank past five digits and never
at 0 or below; a layout named on the command line wants its own record size.
"""

import os
import sys

import harness
from bulletins import after_title, bulletin

# Every text fits the smallest capacities of any layout (list names of 8,
# descriptions of 50, the board name of 40).
BOARD = [
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["text", "ZOLT.OFF", "PRIVATE"],
    ["base", "|10Uploads", "UPLOADS"],
    ["base", "|14Games ^3and more", "GAMES", "4", "GAMES/"],
    ["base", "^3Private", "PRIVATE"],
    ["base", "CD-ROM", "CDROM"],
    ["base", "Empty", "EMPTYXX"],
    ["file", "DATA/UPLOADS.DIR", "NEW.ZIP", "3", "New things"],
    ["file", "DATA/UPLOADS.DIR", "OLD.ZIP", "0", "Never fetched"],
    ["file", "DATA/UPLOADS.DIR", "BIG.ARJ", "65535", "Five digits"],
    ["file", "GAMES/GAMES.DIR", "ALPHA.ZIP", "12", "tie a"],
    ["file", "GAMES/GAMES.DIR", "DOOM.ZIP", "12", "Doom \\xB3 shareware"],
    ["file", "GAMES/GAMES.DIR", "BETA.ZIP", "12", "tie b"],
    ["file", "DATA/GAMES.DIR", "DECOY.ZIP", "5000", "not the list of this base"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Only when included"],
    ["text", "DATA/EMPTYXX.DIR"],
]

BOARD_SCREEN = (b"Processing: UPLOADS        Files: 3\n"
                b"Processing: GAMES          Files: 3\n"
                b"Processing: PRIVATE        Files: Not Processed\n"
                b"Processing: CDROM          Files: None\n"
                b"Processing: EMPTYXX        Files: 0\n"
                b"\n"
                b"Total of 4 file bases.\n"
                b"1 file bases were not included in your file list.\n"
                b"\n"
                b"Writing output file: BULL/TOPTEN.ASC\n"
                b"\n"
                b"\n")

# Five files downloaded: "|09Top |155 |09Popular Files" is 28 characters, so
# 46 - 14 = 32 spaces before it in 92 columns; "|10Downloaded from Cool BBS"
# is 27, so 42 - 13 = 29 spaces in 84 columns.
BOARD_BULLETIN = bulletin(b" " * 32 + b"|09Top |155 |09Popular Files",
                          b" " * 29 + b"|10Downloaded from Cool BBS",
                          [b"|14BIG.ARJ |12[65535] |03Five digits",
                           b"|14DOOM.ZIP |12[  12] |03Doom \xb3 shareware",
                           b"|14BETA.ZIP |12[  12] |03tie b",
                           b"|14ALPHA.ZIP |12[  12] |03tie a",
                           b"|14NEW.ZIP |12[   3] |03New things"])

# The size of RENEGADE.DAT that each layout writes by default, and the size of
# one file record.
SIZES = {"1990": (9471, 146), "y2k": (9473, 148), "1.x": (11323, 124)}


class LayoutsTest(harness.BoardTest):
    def test_same_board_in_every_layout(self):
        for layout, (system_size, file_size) in SIZES.items():
            with self.subTest(layout=layout):
                root = self.board(BOARD, "board-" + layout, layout)
                self.assertEqual(os.path.getsize(os.path.join(root, "RENEGADE.DAT")), system_size)
                self.assertEqual(os.path.getsize(os.path.join(root, "DATA", "UPLOADS.DIR")), 3 * file_size)
                run = self.zolt(root)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(after_title(run.stdout), BOARD_SCREEN)
                self.assertEqual(harness.read(os.path.join(root, "BULL", "TOPTEN.asc")), BOARD_BULLETIN)

    def test_wide_counts(self):
        # The file of a current release (11,392 bytes) and of 1.30 on (11,473).
        for size in ("11392", "11473"):
            with self.subTest(system_size=size):
                root = self.board([
                    ["layout", "1.x"],
                    ["system", "DATA/", "BULL/", "Wide Board", size],
                    ["dir", "BULL"],
                    ["text", "ZOLT.CFG", "WIDE", "5"],
                    ["base", "Files", "FILES"],
                    ["file", "DATA/FILES.DIR", "HUGE.ZIP", "2147483647", "The most there can be"],
                    ["file", "DATA/FILES.DIR", "NEG.ZIP", "-1", "Below zero"],
                    ["file", "DATA/FILES.DIR", "MID.ZIP", "100000", "Six digits"],
                    ["file", "DATA/FILES.DIR", "LOW.ZIP", "99999", "Five digits"],
                    ["file", "DATA/FILES.DIR", "ZERO.ZIP", "0", "Nobody"],
                    ["file", "DATA/FILES.DIR", "MIN.ZIP", "-2147483648", "The least there can be"],
                ], "wide-" + size)
                run = self.zolt(root)
                self.assertEqual(run.status, 0, run)
                self.assertIn(b"Processing: FILES          Files: 6\n", run.stdout)
                # Three files above 0: "Top 3" as before; "|10Downloaded from Wide Board" is 29 characters,
                # so 42 - 14 = 28 spaces in 84 columns. The count widens its brackets as far as it needs.
                self.assertEqual(harness.read(os.path.join(root, "BULL", "WIDE.asc")),
                                 bulletin(b" " * 32 + b"|09Top |153 |09Popular Files",
                                          b" " * 28 + b"|10Downloaded from Wide Board",
                                          [b"|14HUGE.ZIP |12[2147483647] |03The most there can be",
                                           b"|14MID.ZIP |12[100000] |03Six digits",
                                           b"|14LOW.ZIP |12[99999] |03Five digits"]))

    def test_named_layout(self):
        root = self.board(BOARD, layout="1990")
        run = self.zolt(root, "--layout=1.x")
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"Unable To Read File: RENEGADE.DAT\n\nThe file is most like the wrong size.\n"
                      b"It should be 11323 bytes long.\n", run.stdout)
        run = self.zolt(root, "--layout=1990")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(after_title(run.stdout), BOARD_SCREEN)


if __name__ == "__main__":
    sys.exit(harness.main())
