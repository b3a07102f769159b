#!/usr/bin/env python3
"""Configuration and exclusion files as an editor may leave them: trailing
blanks and a UTF-8 byte-order mark are not part of a line, so the bulletin
keeps its name and the exclusions still exclude.

Usage: test_hand_edited.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import check, check_equal, finish, make_board, read, run, tools_or_skip, write  # noqa: E402

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Files", "FILES"],
    ["base", "Private", "PRIVATE"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "9", "Secret"],
]


def main():
    zolt, make_board_tool = tools_or_skip("usage: test_hand_edited.py ZOLT MAKE_BOARD")
    cases = [
        ("trailing blanks", b"TOPTEN \t\r\n10 \r\n", b"PRIVATE \r\n"),
        ("byte-order marks", b"\xef\xbb\xbfTOPTEN\r\n10\r\n", b"\xef\xbb\xbfPRIVATE\r\n"),
        ("both, LF line ends", b"\xef\xbb\xbfTOPTEN  \n10\n", b"\xef\xbb\xbfPRIVATE\t\n"),
    ]
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        for number, (label, config, exclusions) in enumerate(cases):
            root = os.path.join(scratch, f"board{number}")
            make_board(make_board_tool, root, BOARD)
            write(os.path.join(root, "ZOLT.CFG"), config)
            write(os.path.join(root, "ZOLT.OFF"), exclusions)
            status, out = run(zolt, root)
            check_equal(f"{label}: status", status, 0)
            check_equal(f"{label}: bulletin directory", sorted(os.listdir(os.path.join(root, "BULL"))), ["TOPTEN.asc"])
            bulletin = read(os.path.join(root, "BULL", "TOPTEN.asc")) or b""
            check(label, b"ONE.ZIP" in bulletin and b"SECRET.ZIP" not in bulletin,
                  f"the private base is listed, or the other one is not:\n{bulletin!r}")
            check(label, "Processing: PRIVATE        Files: Not Processed" in out, out)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
