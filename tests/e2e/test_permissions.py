#!/usr/bin/env python3
"""Only "does not exist" counts as missing: a directory the run may not
search, or a path through a file, is a run-time error with its number,
never a base shown as "None" or a "File Not Found" that exits 0. Run as a
second user when the tests run as root (root may search any directory).
"""

import os
import sys

import harness


def board(list_dir="LISTS/"):
    return [
        ["system", "DATA/", "BULL/", "Board"],
        ["dir", "BULL"],
        ["text", "ZOLT.CFG", "TOPTEN", "5"],
        ["base", "Files", "FILES"],
        ["base", "Own", "OWN", "4", list_dir],
        ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
    ] + ([["file", "LISTS/OWN.DIR", "TWO.ZIP", "7", "Two"]] if list_dir == "LISTS/" else [])


@harness.posix_only("POSIX permission bits and other users")
class PermissionsTest(harness.BoardTest):
    def test_only_a_missing_file_counts_as_missing(self):
        as_root = os.geteuid() == 0
        user = harness.OTHER_USER
        program = self.zolt_for(user) if as_root else harness.ZOLT
        for number, (label, items, locked, status_wanted, report) in enumerate([
                ("unsearchable data directory", board(), "DATA", 5,
                 b"Runtime error 5: File access denied (opening DATA/FBASES.DAT)"),
                ("unsearchable list directory", board(), "LISTS", 5,
                 b"Runtime error 5: File access denied (opening LISTS/OWN.DIR)"),
                ("a file as the list directory", board("ZOLT.CFG/"), None, 3,
                 b"Runtime error 3: Path not found (opening ZOLT.CFG/OWN.DIR)")]):
            with self.subTest(label):
                root = self.board(items, f"board{number}")
                if as_root:
                    for top, dirs, names in os.walk(root):
                        for name in dirs + names:
                            os.chown(os.path.join(top, name), user, user)
                    os.chown(root, user, user)
                if locked:
                    os.chmod(os.path.join(root, locked), 0)
                    self.addCleanup(os.chmod, os.path.join(root, locked), 0o755)
                run = harness.run([program], root, before_exec=harness.as_user(user) if as_root else None)
                self.assertEqual(run.status, status_wanted, run)
                self.assertIn(report, run.output)
                self.assertNotIn(b"None", run.output)
                self.assertNotIn(b"File Not Found", run.output)


if __name__ == "__main__":
    sys.exit(harness.main())
