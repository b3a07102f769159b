#!/usr/bin/env python3
"""End-to-end checks of the boards that later host releases write: one board
description written by make_board in each of the three layouts (1990s,
Y2K-fixed, 1.x) must give the same screen and the same bulletin, worked out
by hand below; 32-bit counts of the 1.x layout rank past five digits and never
at 0 or below; a layout named on the command line wants its own record size.

Usage: test_layouts.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import subprocess
import sys
import tempfile

from zolt_e2e import make_board, read, check, check_equal, finish

SEPARATOR = b"|03" + b"\xcd" * 79
TITLES = b"|11FileName     |11Times  |11Description"
# The credit text is 60 characters: centred in 92 it starts after 46 - 30 = 16 spaces.
CREDIT = b" " * 16 + b"|09Popular Files list created with |15ZOLT |09version |152.0"


def bulletin(header, board_line, rows):
    lines = [b"%AO%CL" + header, board_line, SEPARATOR, TITLES, SEPARATOR, *rows, SEPARATOR, CREDIT]
    return b"".join(line + b"\r\n" for line in lines) + b"%PA"


def run(zolt, root, arguments=()):
    env = dict(os.environ, LC_ALL="C")
    result = subprocess.run([zolt, *arguments], cwd=root, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout


def after_title(out):
    start = out.find(b"Processing: ")
    return out[start:] if start >= 0 else out


# Every text fits the smallest capacities of any layout (list names of 8,
# descriptions of 50, the board name of 40).
BOARD = [
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["text", "ZOLT.OFF", "PRIVATE"],
    ["base", "|10Uploads", "UPLOADS"],
    ["base", "|14Games ^3and more", "GAMES", "4", "GAMES/"],
    ["base", "^3Private", "PRIVATE"],
    ["base", "CD-ROM", "CDROM"],
    ["base", "Empty", "EMPTYXX"],
    ["file", "DATA/UPLOADS.DIR", "NEW.ZIP", "3", "New things"],
    ["file", "DATA/UPLOADS.DIR", "OLD.ZIP", "0", "Never fetched"],
    ["file", "DATA/UPLOADS.DIR", "BIG.ARJ", "65535", "Five digits"],
    ["file", "GAMES/GAMES.DIR", "ALPHA.ZIP", "12", "tie a"],
    ["file", "GAMES/GAMES.DIR", "DOOM.ZIP", "12", "Doom \\xB3 shareware"],
    ["file", "GAMES/GAMES.DIR", "BETA.ZIP", "12", "tie b"],
    ["file", "DATA/GAMES.DIR", "DECOY.ZIP", "5000", "not the list of this base"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Only when included"],
    ["text", "DATA/EMPTYXX.DIR"],
]

BOARD_SCREEN = (b"Processing: UPLOADS        Files: 3\n"
                b"Processing: GAMES          Files: 3\n"
                b"Processing: PRIVATE        Files: Not Processed\n"
                b"Processing: CDROM          Files: None\n"
                b"Processing: EMPTYXX        Files: 0\n"
                b"\n"
                b"Total of 4 file bases.\n"
                b"1 file bases were not included in your file list.\n"
                b"\n"
                b"Writing output file: BULL/TOPTEN.ASC\n"
                b"\n"
                b"\n")

# Five files downloaded: "|09Top |155 |09Popular Files" is 28 characters, so
# 46 - 14 = 32 spaces before it in 92 columns; "|10Downloaded from Cool BBS"
# is 27, so 42 - 13 = 29 spaces in 84 columns.
BOARD_BULLETIN = bulletin(b" " * 32 + b"|09Top |155 |09Popular Files",
                          b" " * 29 + b"|10Downloaded from Cool BBS",
                          [b"|14BIG.ARJ |12[65535] |03Five digits",
                           b"|14DOOM.ZIP |12[  12] |03Doom \xb3 shareware",
                           b"|14BETA.ZIP |12[  12] |03tie b",
                           b"|14ALPHA.ZIP |12[  12] |03tie a",
                           b"|14NEW.ZIP |12[   3] |03New things"])

# The size of RENEGADE.DAT that each layout writes by default, and the size of
# one file record.
SIZES = {"1990": (9471, 146), "y2k": (9473, 148), "1.x": (11323, 124)}


def check_same_board_in_every_layout(zolt, make_board_tool, scratch):
    for layout, (system_size, file_size) in SIZES.items():
        root = os.path.join(scratch, "board-" + layout)
        make_board(make_board_tool, root, BOARD, layout)
        name = f"layout {layout}"
        check_equal(name + ": RENEGADE.DAT size", os.path.getsize(os.path.join(root, "RENEGADE.DAT")), system_size)
        check_equal(name + ": UPLOADS.DIR size", os.path.getsize(os.path.join(root, "DATA", "UPLOADS.DIR")),
                    3 * file_size)
        code, out = run(zolt, root)
        check_equal(name + ": status", code, 0)
        check_equal(name + ": screen", after_title(out), BOARD_SCREEN)
        check_equal(name + ": bulletin", read(os.path.join(root, "BULL", "TOPTEN.asc")), BOARD_BULLETIN)


def check_wide_counts(zolt, make_board_tool, scratch):
    # The file of a current release (11,392 bytes) and of 1.30 on (11,473).
    for size in ("11392", "11473"):
        root = os.path.join(scratch, "wide-" + size)
        make_board(make_board_tool, root, [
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
        ])
        code, out = run(zolt, root)
        name = f"wide counts, {size} bytes"
        check_equal(name + ": status", code, 0)
        check(name + ": screen", b"Processing: FILES          Files: 6\n" in out, repr(out))
        # Three files above 0: "Top 3" as before; "|10Downloaded from Wide Board"
        # is 29 characters, so 42 - 14 = 28 spaces in 84 columns. The count
        # widens its brackets as far as it needs.
        check_equal(name + ": bulletin", read(os.path.join(root, "BULL", "WIDE.asc")),
                    bulletin(b" " * 32 + b"|09Top |153 |09Popular Files",
                             b" " * 28 + b"|10Downloaded from Wide Board",
                             [b"|14HUGE.ZIP |12[2147483647] |03The most there can be",
                              b"|14MID.ZIP |12[100000] |03Six digits",
                              b"|14LOW.ZIP |12[99999] |03Five digits"]))


def check_named_layout(zolt, make_board_tool, scratch):
    root = os.path.join(scratch, "named")
    make_board(make_board_tool, root, BOARD, "1990")
    code, out = run(zolt, root, ["--layout=1.x"])
    check_equal("named layout, file too short: status", code, 1)
    check("named layout, file too short: report",
          b"Unable To Read File: RENEGADE.DAT\n\nThe file is most like the wrong size.\n"
          b"It should be 11323 bytes long.\n" in out, repr(out))
    code, out = run(zolt, root, ["--layout=1990"])
    check_equal("named layout, its own board: status", code, 0)
    check_equal("named layout, its own board: screen", after_title(out), BOARD_SCREEN)


def main():
    if len(sys.argv) < 3 or not sys.argv[2]:
        print("test_layouts.py: needs the zolt and make_board binaries", file=sys.stderr)
        return 125
    zolt, make_board_tool = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
    try:
        check_same_board_in_every_layout(zolt, make_board_tool, scratch)
        check_wide_counts(zolt, make_board_tool, scratch)
        check_named_layout(zolt, make_board_tool, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
