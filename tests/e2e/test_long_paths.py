#!/usr/bin/env python3
"""Long paths are used whole: a long bulletin directory and name write the
file the screen names, a long configuration name keeps its .CFG and .OFF
apart, and a path the system refuses is a run-time error with its number.
"""

import os
import sys

import harness


def board_items(bulletin_dir, config_lines=None):
    items = [["system", "DATA/", bulletin_dir, "Board"], ["dir", bulletin_dir.rstrip("/")],
             ["base", "Files", "FILES"], ["base", "Private", "PRIVATE"],
             ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
             ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "9", "Secret"]]
    if config_lines:
        items.append(["text", "ZOLT.CFG", *config_lines])
    return items


class LongPathsTest(harness.BoardTest):
    def tearDown(self):
        self.assertEqual(harness.temp_files(self.scratch), [])

    def test_long_bulletin_path(self):
        # Directory and name together well past 79 characters.
        long_dir = "BULLETINS/" + "D" * 70 + "/"
        root = self.board(board_items(long_dir, ["TOPDOWNLOADS", "5"]))
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertEqual(os.listdir(os.path.join(root, long_dir)), ["TOPDOWNLOADS.asc"])
        wanted = long_dir + "TOPDOWNLOADS.asc"
        self.assertIn(("Writing output file: " + wanted.upper()).encode(), run.output.replace(b"\n", b""))

    def test_long_configuration_name_keeps_its_two_files_apart(self):
        # A configuration name of 85 characters.
        name = "N" * 85
        root = self.board(board_items("BULL/"))
        run = self.zolt(root, name, answers=b"TOPTEN\n5\nYN\n")
        self.assertEqual(run.status, 0, run)
        self.assertEqual(harness.read(os.path.join(root, name + ".CFG")), b"TOPTEN\r\n5\r\n")
        self.assertEqual(harness.read(os.path.join(root, name + ".OFF")), b"PRIVATE\r\n")
        bulletin = harness.read(os.path.join(root, "BULL", "TOPTEN.asc"))
        self.assertIn(b"ONE.ZIP", bulletin)
        self.assertNotIn(b"SECRET.ZIP", bulletin)

    @harness.posix_only("Wine reports a name past the file system's limit as a missing file, not as a name the "
                        "system refuses")
    def test_name_the_system_refuses(self):
        # Longer than a file name may be: reported with its number, and nothing written.
        long_name = "B" * 300
        root = self.board(board_items("BULL/", [long_name, "5"]))
        run = self.zolt(root)
        self.assertEqual(run.status, 3, run)
        self.assertIn(f"Runtime error 3: Path not found (opening BULL/{long_name}.asc)".encode(),
                      run.output.replace(b"\n", b""))
        self.assertEqual(os.listdir(os.path.join(root, "BULL")), [])


if __name__ == "__main__":
    sys.exit(harness.main())
