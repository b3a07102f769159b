#!/usr/bin/env python3
"""A board under a DOS emulator whose stored paths try to leave their drive:
".." stops at the drive's root, a path that starts with a backslash is on
the board's own drive, and a drive that only a base's path names is never
taken for the board's.
"""

import os
import sys

import harness

FILES = [["text", "ZOLT.CFG", "TOPTEN", "5"], ["base", "Games", "GAMES"],
         ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "7", "Doom"]]


@harness.posix_only("drive letters are Windows' own paths: no drive mapping is done there")
class DriveBoundsTest(harness.BoardTest):
    def emulated(self, top, bulletin_dir, extra=()):
        """A board in C:\\RG, drive C: being top/c (as named with --drive, or found from the board's
        directory); top/c/OUT, and beside the drive top/OUT."""
        os.makedirs(os.path.join(top, "c"))
        board = harness.make_board([["system", "C:\\\\RG\\\\DATA\\\\", bulletin_dir, "Board"], ["dir", "BULL"],
                                    ["dir", "../OUT"], ["baselist", "DATA/FBASES.DAT"]] + FILES + list(extra),
                                   os.path.join(top, "c", "RG"))
        os.makedirs(os.path.join(top, "OUT"))
        return board

    def test_stored_paths_stay_on_their_drive(self):
        cases = (("C:\\\\..\\\\OUT\\\\", ["--drive", "C=" + os.path.join("..")]),
                 ("C:\\\\RG\\\\..\\\\..\\\\..\\\\OUT\\\\", []),
                 ("\\\\OUT\\\\", []),
                 ("..\\\\..\\\\..\\\\OUT\\\\", []))
        for number, (bulletin_dir, options) in enumerate(cases):
            with self.subTest(bulletin_dir):
                top = os.path.join(self.scratch, str(number))
                board = self.emulated(top, bulletin_dir)
                run = self.zolt(board, *options)
                self.assertEqual(run.status, 0, run)
                self.assertEqual(os.listdir(os.path.join(top, "c", "OUT")), ["TOPTEN.asc"])
                self.assertEqual(os.listdir(os.path.join(top, "OUT")), [])

    def test_a_base_on_another_drive_needs_its_mapping(self):
        board = self.emulated(self.scratch, "C:\\\\RG\\\\BULL\\\\",
                              [["base", "CD-ROM", "CDROM", "4", "D:\\\\RG\\\\CDROM\\\\"],
                               ["file", "CDROM/CDROM.DIR", "DECOY.ZIP", "1", "Where C: would take it"],
                               ["file", "../../d/RG/CDROM/CDROM.DIR", "CD.ZIP", "9", "On the CD"]])
        run = self.zolt(board)
        self.assertEqual(run.status, 1, run)
        self.assertIn(b"Drive Not Mapped: D:\n\nThe board names D:\\RG\\CDROM\\CDROM.DIR.\n", run.stdout)
        self.assertEqual(os.listdir(os.path.join(board, "BULL")), [])
        run = self.zolt(board, "--drive", "D=" + os.path.join(self.scratch, "d"))
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"Processing: CDROM          Files: 1\n", run.stdout)
        bulletin = harness.read(os.path.join(board, "BULL", "TOPTEN.asc"))
        self.assertIn(b"CD.ZIP", bulletin)
        self.assertNotIn(b"DECOY.ZIP", bulletin)


if __name__ == "__main__":
    sys.exit(harness.main())
