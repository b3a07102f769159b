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

    def test_callers_without_ansi_see_the_codes_as_text(self):
        # The board takes the colour codes out for such a caller before it reads %PA and %D: the space after
        # the guard keeps every '%' shown. Worked out by hand: "%|14DE" is written "%|03 |14DE", which that
        # caller gets as "% DE".
        items = [["system", "DATA/", "BULL/", "Board"], ["dir", "BULL"], ["text", "ZOLT.CFG", "TOP", "10"],
                 ["base", "Files", "FILES"],
                 ["file", "DATA/FILES.DIR", "A.ZIP", "3", "pause %PA now"],
                 ["file", "DATA/FILES.DIR", "B.ZIP", "2", "%|14DElay %^3Dx"],
                 ["file", "DATA/FILES.DIR", "C.ZIP", "1", r"ctrl-S\x13Ahidden"]]
        root = self.board(items)
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        rows = harness.read(os.path.join(root, "BULL", "TOP.asc")).split(b"\r\n")[5:8]
        self.assertEqual(rows, [b"|14A.ZIP |12[   3] |03pause %|03 PA now",
                                b"|14B.ZIP |12[   2] |03%|03 |14DElay %|03 ^3Dx",
                                b"|14C.ZIP |12[   1] |03ctrl-S Ahidden"])
        preview = self.zolt(root, "--preview", env=harness.environment("C.UTF-8"))
        self.assertEqual(preview.status, 0, preview)
        lines = preview.stdout.decode("utf-8", "replace").split("\n")
        self.assertIn("A.ZIP [   3] pause % PA now", lines)
        self.assertIn("B.ZIP [   2] % DElay % Dx", lines)
        self.assertIn("C.ZIP [   1] ctrl-S Ahidden", lines)
        self.assertEqual(lines.count("-- pause --"), 1)  # the bulletin's own %PA at its end
        self.assertEqual(lines[-2:], ["-- pause --", ""])


if __name__ == "__main__":
    sys.exit(harness.main())
