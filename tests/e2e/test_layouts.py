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
from bulletins import COOL_BOARD_BULLETIN, after_title, bulletin, cool_board, cool_board_screen

# List names of 8 characters at most, as every layout holds.
BOARD = cool_board("EMPTYXX")
BOARD_SCREEN = cool_board_screen("EMPTYXX")
BOARD_BULLETIN = COOL_BOARD_BULLETIN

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
