#!/usr/bin/env python3
"""File names and descriptions are uploaders' text and reach every caller
who reads the bulletin: bytes that a terminal or the board acts on are
written as spaces, and every '%' is followed by its field's colour code so
that the board never takes it for a display code (%P4 would show the
sysop's password). The expected rows are worked out by hand.
"""

import os
import sys

import harness

FILES = [
    # (name, downloads, description as make_board reads it, the row's bytes after "] |03")
    ("%P4.ZIP", "900", "Pass: %P4 %p5 %CL 100%", b"Pass: %|03P4 %|03p5 %|03CL 100%|03"),
    ("BOMB.ZIP", "800", r"\x1b[2J\x07bell\x00nul\x16\x19\x1a\x0d\x0aend\x7f\x01\x03|14ok",
     b" [2J bell nul     end \x01\x03|14ok"),
    ("CTRL.ZIP", "700", r"a\x05b\x08c\x09d\x0be\x0cf\x0eg\x0fh\xcd", b"a b c d e f g h\xcd"),
    ("FULL.ZIP", "600", "%" * 60, b"%|03" * 57),  # 25 bytes before: 57 fit in 255
]


class HostileTextTest(harness.BoardTest):
    def test_rows_of_hostile_names_and_descriptions(self):
        items = [["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"], ["text", "ZOLT.CFG", "TOP", "10"],
                 ["base", "Files", "FILES"]]
        items += [["file", "DATA/FILES.DIR", name, downloads, description]
                  for name, downloads, description, _ in FILES]
        items.append(["file", "DATA/FILES.DIR", r"%%\x1b%%%%.%%%", "500", "ok"])
        root = self.board(items)
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        rows = harness.read(os.path.join(root, "BULL", "TOP.asc")).split(b"\r\n")[5:10]
        wanted = [b"|14%|14P4.ZIP |12[ 900] |03" + FILES[0][3],
                  b"|14BOMB.ZIP |12[ 800] |03" + FILES[1][3],
                  b"|14CTRL.ZIP |12[ 700] |03" + FILES[2][3],
                  b"|14FULL.ZIP |12[ 600] |03" + FILES[3][3],
                  b"|14%|14%|14 %|14%|14%|14%|14.%|14%|14%|14 |12[ 500] |03ok"]
        self.assertEqual(rows, wanted)
        # What callers see of the longest row: the codes take no column.
        visible = wanted[3].replace(b"|03", b"").replace(b"|14", b"").replace(b"|12", b"")
        self.assertLessEqual(len(visible), 90)


if __name__ == "__main__":
    sys.exit(harness.main())
