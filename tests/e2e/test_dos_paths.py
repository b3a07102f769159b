#!/usr/bin/env python3
"""End-to-end checks of a board that runs under a DOS emulator: its files
store DOS paths (F:\\RG\\DATA\\, a base on G:), and its names on disk are in
lower case. The drives come from --drive or, for the board's own drive, from
the current directory; a drive that nothing maps stops the run with a report
that names the option to add.

Usage: test_dos_paths.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import subprocess
import sys
import tempfile

from zolt_e2e import read, check, check_equal, finish

SEPARATOR = b"|03" + b"\xcd" * 79
TITLES = b"|11FileName     |11Times  |11Description"
CREDIT = b" " * 16 + b"|09Popular Files list created with |15ZOLT |09version |152.0"

# Two files downloaded: "|09Top |152 |09Popular Files" is 28 characters, 32
# spaces before it in 92 columns; "|10Downloaded from Emulated BBS" is 31, so
# 42 - 15 = 27 spaces in 84 columns.
BULLETIN = b"".join(line + b"\r\n" for line in [
    b"%AO%CL" + b" " * 32 + b"|09Top |152 |09Popular Files",
    b" " * 27 + b"|10Downloaded from Emulated BBS",
    SEPARATOR, TITLES, SEPARATOR,
    b"|14DOOM.ZIP |12[70000] |03Doom shareware",
    b"|14TETRIS.ZIP |12[  40] |03Falling blocks",
    SEPARATOR, CREDIT]) + b"%PA"


def make_board(make_board_tool, root, items):
    description = os.path.join(os.path.dirname(os.path.dirname(root)), "board.txt")
    with open(description, "w", encoding="latin-1") as f:
        for item in items:
            f.write("\t".join(item) + "\n")
    subprocess.run([make_board_tool, description, root], check=True)


def lower_case_names(top):
    """Renames everything under `top` to lower case, as a DOS copy onto Linux leaves it."""
    for here, dirs, files in os.walk(top, topdown=False):
        for name in dirs + files:
            if name != name.lower():
                os.rename(os.path.join(here, name), os.path.join(here, name.lower()))


def run(zolt, cwd, arguments=()):
    env = dict(os.environ, LC_ALL="C")
    result = subprocess.run([zolt, *arguments], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout


def build(make_board_tool, scratch):
    """Drive F: is scratch/f, with the board in F:\\RG; drive G: is scratch/g."""
    board = os.path.join(scratch, "f", "RG")
    make_board(make_board_tool, board, [
        ["layout", "1.x"],
        ["system", "F:\\\\RG\\\\DATA\\\\", "F:\\\\RG\\\\MISC\\\\", "|09Emulated ^3BBS", "11392"],
        ["dir", "MISC"],
        ["text", "ZOLT.CFG", "TOPTEN", "10"],
        ["text", "ZOLT.OFF", "PRIVATE"],
        ["baselist", "DATA/FBASES.DAT"],
        ["base", "Games", "GAMES"],
        ["base", "Private", "PRIVATE"],
        ["base", "Uploads", "UPLOADS", "4", "G:\\\\FILES\\\\UPLOADS\\\\"],
        ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "70000", "Doom shareware"],
        ["file", "DATA/GAMES.DIR", "CHESS.ZIP", "-2", "A count below zero"],
        ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Not for the list"],
        ["file", "../../g/FILES/UPLOADS/UPLOADS.DIR", "TETRIS.ZIP", "40", "Falling blocks"],
    ])
    lower_case_names(os.path.join(scratch, "f"))
    lower_case_names(os.path.join(scratch, "g"))
    return os.path.join(scratch, "f", "rg")


SCREEN = (b"Processing: GAMES          Files: 2\n"
          b"Processing: PRIVATE        Files: Not Processed\n"
          b"Processing: UPLOADS        Files: 1\n"
          b"\n"
          b"Total of 2 file bases.\n"
          b"1 file bases were not included in your file list.\n"
          b"\n"
          b"Writing output file: F:\\RG\\MISC\\TOPTEN.ASC\n")


def check_mapped_and_inferred(zolt, board, scratch):
    g = os.path.join(scratch, "g")
    bulletin = os.path.join(board, "misc", "TOPTEN.asc")  # a new file takes the name the rules give

    # In the board's directory, F: is the directory above "rg"; G: is given.
    code, out = run(zolt, board, ["--drive", "g=" + g])
    check_equal("inferred F:: status", code, 0)
    check("inferred F:: screen", SCREEN in out, repr(out))
    check_equal("inferred F:: bulletin", read(bulletin), BULLETIN)
    check_equal("inferred F:: files in misc", os.listdir(os.path.join(board, "misc")), ["TOPTEN.asc"])

    # From anywhere, with --board and both drives given (relative to where zolt starts).
    if os.path.exists(bulletin):
        os.remove(bulletin)
    code, out = run(zolt, scratch, ["--board=f/rg", "--drive=F=f", "--drive", "G=g"])
    check_equal("mapped drives: status", code, 0)
    check("mapped drives: screen", SCREEN in out, repr(out))
    check_equal("mapped drives: bulletin", read(bulletin), BULLETIN)

    # A bulletin already there in another letter case is replaced, not doubled.
    if os.path.exists(bulletin):
        os.rename(bulletin, os.path.join(board, "misc", "topten.asc"))
    code, out = run(zolt, board, ["--drive", "G=" + g])
    check_equal("replaced bulletin: status", code, 0)
    check_equal("replaced bulletin: files in misc", os.listdir(os.path.join(board, "misc")), ["topten.asc"])
    check_equal("replaced bulletin: bulletin", read(os.path.join(board, "misc", "topten.asc")), BULLETIN)


def check_unmapped(zolt, board, scratch):
    before = read(os.path.join(board, "misc", "topten.asc"))

    # G: holds a base's list: the scan stops at that base.
    code, out = run(zolt, board)
    check_equal("unmapped G:: status", code, 1)
    check("unmapped G:: report",
          b"Processing: UPLOADS        Files: \n"
          b"Drive Not Mapped: G:\n"
          b"\n"
          b"The board names G:\\FILES\\UPLOADS\\UPLOADS.DIR.\n"
          b"Start zolt with --drive G=DIRECTORY, the directory mounted as G:.\n" in out, repr(out))
    check_equal("unmapped G:: old bulletin", read(os.path.join(board, "misc", "topten.asc")), before)

    # A copy of the board whose directory reveals nothing: F: is told before anything else.
    copy = os.path.join(scratch, "copy")
    shutil.copytree(board, copy)
    code, out = run(zolt, copy)
    check_equal("unmapped F:: status", code, 1)
    check("unmapped F:: report",
          b"Drive Not Mapped: F:\n\nThe board names F:\\RG\\DATA\\.\n"
          b"Start zolt with --drive F=DIRECTORY, the directory mounted as F:.\n" in out
          and b"Processing" not in out, repr(out))


def main():
    if os.environ.get("ZOLT_TARGET_OS") == "windows":
        print("SKIP test_dos_paths.py: not on Windows: drive letters and backslashes are Windows' own paths: no drive mapping is done there")
        return 125
    if len(sys.argv) < 3 or not sys.argv[2]:
        print("test_dos_paths.py: needs the zolt and make_board binaries", file=sys.stderr)
        return 125
    zolt, make_board_tool = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
    try:
        board = build(make_board_tool, scratch)
        check_mapped_and_inferred(zolt, board, scratch)
        check_unmapped(zolt, board, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
