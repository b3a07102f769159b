#!/usr/bin/env python3
"""End-to-end checks of the whole run: boards written by make_board, zolt run
in their main directory with a pipe for standard output (plain text, no
escape sequences), and the bulletin compared byte for byte with the bytes
that the layout rules give, worked out by hand below.

The board's directories are also given as absolute paths in the form of
the system zolt runs on (ZOLT_TARGET_OS): "/..." on POSIX; on Windows a
drive letter and backslashes (Wine's drive Z: is the root directory).

Usage: test_bulletin.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import subprocess
import sys
import tempfile

failures = []

SEPARATOR = b"|03" + b"\xcd" * 79
TITLES = b"|11FileName     |11Times  |11Description"
# The credit text is 60 characters: centred in 92 it starts after 46 - 30 = 16 spaces.
CREDIT = b" " * 16 + b"|09Popular Files list created with |15ZOLT |09version |152.0"


def bulletin(header, board_line, rows):
    lines = [b"%AO%CL" + header, board_line, SEPARATOR, TITLES, SEPARATOR, *rows, SEPARATOR, CREDIT]
    return b"".join(line + b"\r\n" for line in lines) + b"%PA"


def make_board(make_board_tool, root, items):
    """Writes a board from description items (lists of fields)."""
    description = root + ".txt"
    with open(description, "w", encoding="latin-1") as f:
        for item in items:
            f.write("\t".join(item) + "\n")
    subprocess.run([make_board_tool, description, root], check=True)


def run(zolt, root, arguments=()):
    env = dict(os.environ, LC_ALL="C")
    result = subprocess.run([zolt, *arguments], cwd=root, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def check_equal(name, got, wanted):
    check(name, got == wanted, f"\n  got:    {got!r}\n  wanted: {wanted!r}")


def after_title(out):
    """The output from the scan's first line on (the title line belongs to the start-up)."""
    start = out.find(b"Processing: ")
    return out[start:] if start >= 0 else out


# Five bases: colour codes in their names, one list in its own directory (with
# a decoy of the same name in the data directory), one excluded, one list
# missing, one empty list with a 12-character name. Ties on 12 downloads and
# a five-digit count.
MAIN_BOARD = [
    ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "10"],
    ["text", "ZOLT.OFF", "PRIVATE"],
    ["text", "TWO.CFG", "TopTwo.txt", "2"],
    ["base", "|10Uploads", "UPLOADS"],
    ["base", "|14Games ^3and more", "GAMES", "4", "GAMES/"],
    ["base", "^3Private", "PRIVATE"],
    ["base", "CD-ROM", "CDROM"],
    ["base", "Empty", "EMPTYEMPTYXX"],
    ["file", "DATA/UPLOADS.DIR", "NEW.ZIP", "3", "New things"],
    ["file", "DATA/UPLOADS.DIR", "OLD.ZIP", "0", "Never fetched"],
    ["file", "DATA/UPLOADS.DIR", "BIG.ARJ", "65535", "Five digits"],
    ["file", "GAMES/GAMES.DIR", "ALPHA.ZIP", "12", "tie a"],
    ["file", "GAMES/GAMES.DIR", "DOOM.ZIP", "12", "Doom \\xB3 shareware"],
    ["file", "GAMES/GAMES.DIR", "BETA.ZIP", "12", "tie b"],
    ["file", "DATA/GAMES.DIR", "DECOY.ZIP", "5000", "not the list of this base"],
    ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Only when included"],
    ["text", "DATA/EMPTYEMPTYXX.DIR"],
]


def check_main_board(zolt, make_board_tool, scratch):
    root = os.path.join(scratch, "main")
    make_board(make_board_tool, root, MAIN_BOARD)

    code, out = run(zolt, root)
    check_equal("main board: status", code, 0)
    # "Files: " starts at column 28 whatever the length of the list name.
    check_equal("main board: console", after_title(out),
                b"Processing: UPLOADS        Files: 3\n"
                b"Processing: GAMES          Files: 3\n"
                b"Processing: PRIVATE        Files: Not Processed\n"
                b"Processing: CDROM          Files: None\n"
                b"Processing: EMPTYEMPTYXX   Files: 0\n"
                b"\n"
                b"Total of 4 file bases.\n"
                b"1 file bases were not included in your file list.\n"
                b"\n"
                b"Writing output file: BULL/TOPTEN.ASC\n"
                b"\n"
                b"\n")
    # Five files were downloaded, so the 10 asked for become 5. The header
    # "|09Top |155 |09Popular Files" is 28 characters: 46 - 14 = 32 spaces
    # before it in 92 columns. "|10Downloaded from Cool BBS" is 27: 42 - 13
    # = 29 spaces in 84 columns.
    check_equal("main board: bulletin", read(os.path.join(root, "BULL", "TOPTEN.asc")),
                bulletin(b" " * 32 + b"|09Top |155 |09Popular Files",
                         b" " * 29 + b"|10Downloaded from Cool BBS",
                         [b"|14BIG.ARJ |12[65535] |03Five digits",
                          b"|14DOOM.ZIP |12[  12] |03Doom \xb3 shareware",
                          b"|14BETA.ZIP |12[  12] |03tie b",
                          b"|14ALPHA.ZIP |12[  12] |03tie a",
                          b"|14NEW.ZIP |12[   3] |03New things"]))

    # Another configuration of the same board: no exclusion file of its own,
    # so the private base counts; two files asked for.
    code, out = run(zolt, root, ["two"])
    check_equal("second configuration: status", code, 0)
    check("second configuration: console",
          b"Processing: PRIVATE        Files: 1\n" in out and b"\nTotal of 5 file bases.\n\n" in out
          and b"not included" not in out and b"Writing output file: BULL/TOPTWO.ASC\n" in out, repr(out))
    check_equal("second configuration: bulletin", read(os.path.join(root, "BULL", "TopTwo.asc")),
                bulletin(b" " * 32 + b"|09Top |152 |09Popular Files",
                         b" " * 29 + b"|10Downloaded from Cool BBS",
                         [b"|14BIG.ARJ |12[65535] |03Five digits",
                          b"|14SECRET.ZIP |12[ 999] |03Only when included"]))
    check_equal("only the bulletins are left in BULL", sorted(os.listdir(os.path.join(root, "BULL"))),
                ["TOPTEN.asc", "TopTwo.asc"])


def check_nothing_downloaded(zolt, make_board_tool, scratch):
    # A 70-character board name (after its colour codes are removed) and not
    # one download: "Top 0", no rows, and line 2 cut at 84 characters with no
    # room for leading spaces: "|10Downloaded from " (19) and 65 characters
    # of the name, the last of which is a space and is trimmed.
    name = "The Extraordinarily Long Named Bulletin Board System of Zoltmark Town"
    assert len(name) == 69
    name += "!"
    root = os.path.join(scratch, "none")
    make_board(make_board_tool, root, [
        ["system", "DATA/", "BULL/", "|15" + name.replace("Long", "^3Long")],
        ["dir", "BULL"],
        ["text", "ZOLT.CFG", "NOTHING", "5"],
        ["base", "Files", "FILES"],
        ["file", "DATA/FILES.DIR", "A.ZIP", "0", "nobody"],
    ])
    code, out = run(zolt, root)
    check_equal("nothing downloaded: status", code, 0)
    check("nothing downloaded: console", b"Files: 1\n\nTotal of 1 file bases.\n\nWriting" in out, repr(out))
    check_equal("nothing downloaded: bulletin", read(os.path.join(root, "BULL", "NOTHING.asc")),
                bulletin(b" " * 32 + b"|09Top |150 |09Popular Files",
                         b"|10Downloaded from The Extraordinarily Long Named Bulletin Board System of Zoltmark",
                         []))


def check_broken_list(zolt, make_board_tool, scratch):
    # A file list that ends in part of a record is a fatal read error: the run
    # stops before the bulletin stage, so the old bulletin stays.
    root = os.path.join(scratch, "broken")
    make_board(make_board_tool, root, [
        ["system", "DATA/", "BULL/", "Board"],
        ["text", "BULL/TOPTEN.asc", "the old bulletin"],
        ["text", "ZOLT.CFG", "TOPTEN", "10"],
        ["base", "Files", "FILES"],
        ["file", "DATA/FILES.DIR", "A.ZIP", "4", "fine"],
        ["bytes", "DATA/FILES.DIR", "part of a record"],
    ])
    code, out = run(zolt, root)
    check_equal("cut-short file list: status", code, 100)
    check("cut-short file list: report", b"Processing: FILES          Files: \nRuntime error 100" in out, repr(out))
    check_equal("cut-short file list: old bulletin", read(os.path.join(root, "BULL", "TOPTEN.asc")),
                b"the old bulletin\r\n")


def system_path(path, directory=True):
    """`path` as the system under test writes it, ending in its separator
    when it is a directory."""
    if os.environ.get("ZOLT_TARGET_OS") == "windows":
        path = "Z:" + path.replace("/", "\\")
        return path + "\\" if directory else path
    return path + "/" if directory else path


def check_absolute_paths(zolt, make_board_tool, scratch):
    # The data, bulletin and list directories as absolute paths of the
    # system, used whole; zolt runs in the main directory all the same.
    root = os.path.join(scratch, "abs")
    data, bull, lists = (system_path(os.path.join(root, name)) for name in ("DATA", "BULL", "LISTS"))
    if len(data) > 40:
        print("SKIP absolute paths: the scratch directory's path is too long for the record's field")
        return
    escape = lambda text: text.replace("\\", "\\\\")
    make_board(make_board_tool, root, [
        ["system", escape(data), escape(bull), "Board"],
        ["dir", "BULL"],
        ["text", "ZOLT.CFG", "TOPTEN", "10"],
        ["base", "Files", "FILES"],
        ["base", "Own list", "OWN", "4", escape(lists)],
        ["file", escape(data + "FILES.DIR"), "A.ZIP", "4", "in the data directory"],
        ["file", escape(lists + "OWN.DIR"), "B.ZIP", "7", "in its own directory"],
    ])
    code, out = run(zolt, root)
    check_equal("absolute paths: status", code, 0)
    check("absolute paths: console", ("Writing output file: " + bull.upper() + "TOPTEN.ASC\n").encode() in out,
          repr(out))
    # "|10Downloaded from Board" is 24 characters: 42 - 12 = 30 spaces in 84 columns.
    check_equal("absolute paths: bulletin", read(os.path.join(root, "BULL", "TOPTEN.asc")),
                bulletin(b" " * 32 + b"|09Top |152 |09Popular Files",
                         b" " * 30 + b"|10Downloaded from Board",
                         [b"|14B.ZIP |12[   7] |03in its own directory",
                          b"|14A.ZIP |12[   4] |03in the data directory"]))


def main():
    if len(sys.argv) < 3 or not sys.argv[2]:
        print("test_bulletin.py: needs the zolt and make_board binaries", file=sys.stderr)
        return 125
    zolt, make_board_tool = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
    try:
        check_main_board(zolt, make_board_tool, scratch)
        check_nothing_downloaded(zolt, make_board_tool, scratch)
        check_broken_list(zolt, make_board_tool, scratch)
        check_absolute_paths(zolt, make_board_tool, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
