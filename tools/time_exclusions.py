#!/usr/bin/env python3
"""Times the built zolt on a board with many bases and a long exclusion file:
half of its lines name a base, the other half none (those the run names on
the screen, each looked up for a list name it may have meant).

Usage: tools/time_exclusions.py ZOLT MAKE_BOARD [BASES [LINES [RUNS]]]
Prints the best wall-clock time of RUNS runs.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from time_boards import best_time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    zolt, make_board = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    bases = int(sys.argv[3]) if len(sys.argv) > 3 else 300000
    lines = int(sys.argv[4]) if len(sys.argv) > 4 else 100000
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    scratch = tempfile.mkdtemp(prefix="zolt-time-")
    try:
        board = os.path.join(scratch, "BBS")
        description = board + ".txt"
        with open(description, "w", encoding="latin-1") as f:
            f.write("system\tDATA/\tBULL/\tTimed Board\ndir\tBULL\ntext\tZOLT.CFG\tTOPTEN\t10\n")
            f.write("baselist\tDATA/FBASES.DAT\n")
            for b in range(bases):
                f.write(f"base\tBase {b}\tB{b}\n")
            # Every other line names a base (the last ones, so that a lookup one by one goes far); the others
            # name none.
            names = [f"B{bases - 1 - i // 2}" if i % 2 == 0 else f"X{i}" for i in range(lines)]
            f.write("text\tZOLT.OFF\t" + "\t".join(names) + "\n")
        subprocess.run([make_board, description, board], check=True)
        best = best_time(zolt, board, runs)
        print(f"{bases} bases, {lines} exclusion lines: best of {runs}: {best:.3f} s")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
