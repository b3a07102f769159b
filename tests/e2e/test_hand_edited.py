#!/usr/bin/env python3
"""Configuration and exclusion files as an editor may leave them: trailing
blanks and a UTF-8 byte-order mark are not part of a line, so the bulletin
keeps its name and the exclusions still exclude.
"""

import os
import sys

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Files", "FILES"],
    ["base", "Private", "PRIVATE"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "9", "Secret"],
]


class HandEditedTest(harness.BoardTest):
    def test_blanks_and_byte_order_marks_are_not_part_of_a_line(self):
        for number, (label, config, exclusions) in enumerate([
                ("trailing blanks", b"TOPTEN \t\r\n10 \r\n", b"PRIVATE \r\n"),
                ("byte-order marks", b"\xef\xbb\xbfTOPTEN\r\n10\r\n", b"\xef\xbb\xbfPRIVATE\r\n"),
                ("both, LF line ends", b"\xef\xbb\xbfTOPTEN  \n10\n", b"\xef\xbb\xbfPRIVATE\t\n")]):
            with self.subTest(label):
                root = self.board(BOARD, f"board{number}")
                for name, data in (("ZOLT.CFG", config), ("ZOLT.OFF", exclusions)):
                    with open(os.path.join(root, name), "wb") as f:
                        f.write(data)
                run = self.zolt(root)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(sorted(os.listdir(os.path.join(root, "BULL"))), ["TOPTEN.asc"])
                bulletin = harness.read(os.path.join(root, "BULL", "TOPTEN.asc"))
                self.assertIn(b"ONE.ZIP", bulletin)
                self.assertNotIn(b"SECRET.ZIP", bulletin)
                self.assertIn(b"Processing: PRIVATE        Files: Not Processed", run.output)


if __name__ == "__main__":
    sys.exit(harness.main())
