#!/usr/bin/env python3
"""Times the built zolt on large boards: one with the names on disk exactly as
stored, and the same board as a DOS emulator leaves it (DOS paths, a drive
found from the current directory, every name on disk in lower case).

Usage: tools/time_boards.py ZOLT MAKE_BOARD [BASES [FILES_PER_BASE [RUNS]]]
Prints the best wall-clock time of RUNS runs of each board.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time


def write_description(path, bases, files, dos):
    data = "C:\\\\BBS\\\\DATA\\\\" if dos else "DATA/"
    bull = "C:\\\\BBS\\\\BULL\\\\" if dos else "BULL/"
    with open(path, "w", encoding="latin-1") as f:
        f.write(f"system\t{data}\t{bull}\tTimed Board\n")
        f.write("dir\tBULL\ntext\tZOLT.CFG\tTOPTEN\t100\n")
        f.write("baselist\tDATA/FBASES.DAT\n")
        for b in range(bases):
            f.write(f"base\tBase {b}\tB{b}\n")
        for b in range(bases):
            for i in range(files):
                f.write(f"file\tDATA/B{b}.DIR\tF{b}X{i}.ZIP\t{(b * 7919 + i * 104729) % 65536}\tFile {i} of base {b}\n")


def lower_case_names(top):
    for here, dirs, names in os.walk(top, topdown=False):
        for name in dirs + names:
            if name != name.lower():
                os.rename(os.path.join(here, name), os.path.join(here, name.lower()))


def best_time(zolt, cwd, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run([zolt], cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit(f"zolt ended with status {result.returncode} in {cwd}")
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    zolt, make_board = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    bases = int(sys.argv[3]) if len(sys.argv) > 3 else 5000
    files = int(sys.argv[4]) if len(sys.argv) > 4 else 20
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 5
    scratch = tempfile.mkdtemp(prefix="zolt-time-")
    try:
        for dos in (False, True):
            board = os.path.join(scratch, "dos" if dos else "native", "BBS")
            description = board + ".txt"
            os.makedirs(os.path.dirname(board))
            write_description(description, bases, files, dos)
            subprocess.run([make_board, description, board], check=True)
            if dos:
                lower_case_names(os.path.dirname(board))
                board = os.path.join(os.path.dirname(board), "bbs")
            seconds = best_time(zolt, board, runs)
            kind = "DOS paths, lower-case names" if dos else "names as stored"
            print(f"{bases} bases x {files} files, {kind}: best of {runs}: {seconds:.3f} s")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
