#!/usr/bin/env python3
"""Times the bulletin's other forms on the largest bulletin zolt writes: a
board of 65535 downloaded files. Prints the wall time and peak memory of the
run alone, the run with --ansi and --html (and the sizes they write), and
the preview alone into a file; then the preview alone of the same bulletin
with a pause code in every row (a page per row, the case that would cost
memory by the square of the rows if every page held its whole screen).

Usage: tools/time_render.py ZOLT MAKE_BOARD
"""

import os
import subprocess
import sys
import tempfile
import time

ROWS = 65535


def write_board(make_board, root):
    listing = root + ".txt"
    with open(listing, "w", encoding="latin-1") as f:
        f.write("system\tDATA/\tBULL/\tCool BBS\ndir\tBULL\n")
        f.write("text\tZOLT.CFG\tTOPTEN\t%d\ntext\tZOLT.OFF\nbase\tFiles\tFILES\n" % ROWS)
        for i in range(ROWS):
            f.write("file\tDATA/FILES.DIR\tF%05d.ZIP\t%d\t|10A |15description of fifty characters or so.\n" %
                    (i, ROWS - i))
    subprocess.run([make_board, listing, root], check=True, stdout=subprocess.DEVNULL)


def measure(command, cwd, out=subprocess.DEVNULL):
    start = time.monotonic()
    child = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))
    return time.monotonic() - start, usage.ru_maxrss / 1024


def report(label, seconds, megabytes):
    print("%-32s %6.2f s  %7.1f MB peak" % (label, seconds, megabytes))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    zolt, make_board = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "board")
        write_board(make_board, root)
        report("run", *measure([zolt], root))
        report("run --ansi --html", *measure([zolt, "--ansi=top.ans", "--html=top.html"], root))
        for path in ("BULL/TOPTEN.asc", "top.ans", "top.html"):
            print("%-32s %7.1f MB" % (path, os.path.getsize(os.path.join(root, path)) / 1e6))
        with open(os.path.join(scratch, "preview.txt"), "wb") as out:
            report("--preview alone", *measure([zolt, "--preview"], root, out))
        bulletin = os.path.join(root, "BULL", "TOPTEN.asc")
        with open(bulletin, "rb") as f:
            rows = f.read().split(b"\r\n")
        with open(bulletin, "wb") as f:
            f.write(b"\r\n".join(row + b"%PA" if row.startswith(b"|14") else row for row in rows))
        with open(os.path.join(scratch, "preview.txt"), "wb") as out:
            report("--preview alone, a pause a row", *measure([zolt, "--preview"], root, out))


if __name__ == "__main__":
    main()
