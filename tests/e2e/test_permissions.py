#!/usr/bin/env python3
"""Only "does not exist" counts as missing: a directory the run may not
search, or a path through a file, is a run-time error with its number,
never a base shown as "None" or a "File Not Found" that exits 0. Run as a
second user when the tests run as root (root may search any directory).

Usage: test_permissions.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import check, check_equal, finish, make_board, run, tools_or_skip, skip_on_windows  # noqa: E402

BOARD_USER = 65534


def board(list_dir="LISTS/"):
    return [
        ["system", "DATA/", "BULL/", "Board"],
        ["dir", "BULL"],
        ["text", "ZOLT.CFG", "TOPTEN", "5"],
        ["base", "Files", "FILES"],
        ["base", "Own", "OWN", "4", list_dir],
        ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
    ] + ([["file", "LISTS/OWN.DIR", "TWO.ZIP", "7", "Two"]] if list_dir == "LISTS/" else [])


def main():
    skip_on_windows("POSIX permission bits and other users (setpriv)")
    zolt, make_board_tool = tools_or_skip("usage: test_permissions.py ZOLT MAKE_BOARD")
    as_root = os.geteuid() == 0
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        os.chmod(scratch, 0o755)
        cases = [
            ("unsearchable data directory", board(), "DATA", 5, "Runtime error 5: File access denied (opening DATA/FBASES.DAT)"),
            ("unsearchable list directory", board(), "LISTS", 5, "Runtime error 5: File access denied (opening LISTS/OWN.DIR)"),
            ("a file as the list directory", board("ZOLT.CFG/"), None, 3,
             "Runtime error 3: Path not found (opening ZOLT.CFG/OWN.DIR)"),
        ]
        for number, (label, items, locked, status_wanted, report) in enumerate(cases):
            root = os.path.join(scratch, f"board{number}")
            make_board(make_board_tool, root, items)
            if as_root:
                for top, dirs, names in os.walk(root):
                    for name in dirs + names:
                        os.chown(os.path.join(top, name), BOARD_USER, BOARD_USER)
                os.chown(root, BOARD_USER, BOARD_USER)
            if locked:
                os.chmod(os.path.join(root, locked), 0)
            as_user = (lambda: (os.setgroups([]), os.setgid(BOARD_USER), os.setuid(BOARD_USER))) if as_root else None
            status, out = run(zolt, root, preexec_fn=as_user)
            check_equal(f"{label}: status", status, status_wanted)
            check(label, report in out, out)
            check(label, "None" not in out and "File Not Found" not in out, out)
            if locked:
                os.chmod(os.path.join(root, locked), 0o755)
        shutil.rmtree(scratch, ignore_errors=True)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
