#!/usr/bin/env python3
"""Long paths are used whole: a long bulletin directory and name write the
file the screen names, a long configuration name keeps its .CFG and .OFF
apart, and a path the system refuses is a run-time error with its number.

Usage: test_long_paths.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import (check, check_equal, finish, make_board, read, run, skipped_on_windows, temp_files,  # noqa: E402
                      tools_or_skip)


def board_items(bulletin_dir, config_lines=None):
    items = [["system", "DATA/", bulletin_dir, "Board"], ["dir", bulletin_dir.rstrip("/")],
             ["base", "Files", "FILES"], ["base", "Private", "PRIVATE"],
             ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
             ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "9", "Secret"]]
    if config_lines:
        items.append(["text", "ZOLT.CFG", *config_lines])
    return items


def main():
    zolt, make_board_tool = tools_or_skip("usage: test_long_paths.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        # Directory and name together well past 79 characters.
        long_dir = "BULLETINS/" + "D" * 70 + "/"
        root = os.path.join(scratch, "long")
        make_board(make_board_tool, root, board_items(long_dir, ["TOPDOWNLOADS", "5"]))
        status, out = run(zolt, root)
        check_equal("long bulletin path: status", status, 0)
        wanted = long_dir + "TOPDOWNLOADS.asc"
        check("long bulletin path", os.path.isfile(os.path.join(root, wanted)),
              f"{wanted} not written; the directory holds {os.listdir(os.path.join(root, long_dir))}")
        check("long bulletin path", os.listdir(os.path.join(root, long_dir)) == ["TOPDOWNLOADS.asc"],
              f"the directory holds {os.listdir(os.path.join(root, long_dir))}")
        check("long bulletin path", ("Writing output file: " + wanted.upper()) in out.replace("\n", ""),
              f"the screen does not name {wanted.upper()}:\n{out}")

        # A configuration name of 85 characters: its .CFG and .OFF stay two files.
        name = "N" * 85
        root = os.path.join(scratch, "longname")
        make_board(make_board_tool, root, board_items("BULL/"))
        status, out = run(zolt, root, [name], "TOPTEN\n5\nYN\n")
        check_equal("long configuration name: status", status, 0)
        check_equal("long configuration name: .CFG", read(os.path.join(root, name + ".CFG")), b"TOPTEN\r\n5\r\n")
        check_equal("long configuration name: .OFF", read(os.path.join(root, name + ".OFF")), b"PRIVATE\r\n")
        bulletin = read(os.path.join(root, "BULL", "TOPTEN.asc")) or b""
        check("long configuration name", b"SECRET.ZIP" not in bulletin and b"ONE.ZIP" in bulletin,
              "the excluded base was listed, or the other one was not")

        # A bulletin name longer than a file name may be: refused by the
        # system, reported with its number, and nothing written.
        long_name = "B" * 300
        if not skipped_on_windows("refused path", "Wine reports a name past the file system's limit as a missing "
                                  "file, not as a name the system refuses"):
            root = os.path.join(scratch, "refused")
            make_board(make_board_tool, root, board_items("BULL/", [long_name, "5"]))
            status, out = run(zolt, root)
            check_equal("refused path: status", status, 3)
            check("refused path", f"Runtime error 3: Path not found (opening BULL/{long_name}.asc)" in out.replace("\n", ""), out)
            check_equal("refused path: bulletin directory", os.listdir(os.path.join(root, "BULL")), [])
        check_equal("temporary files", temp_files(scratch), [])
    return finish()


if __name__ == "__main__":
    sys.exit(main())
