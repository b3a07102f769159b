#!/usr/bin/env python3
"""Times the built zolt on a board whose every file enters the table (its
counts rise from the first file to the last) with a NAME.SKP of many
patterns, nearly all of which match none of them: names without a wildcard,
names and extensions with a literal start, extensions alone, patterns that
start with '?', and patterns of one list only. A few of them do match, so
the bulletin also shows that the patterns were applied.

Usage: tools/time_left_out.py ZOLT MAKE_BOARD [FILES [PATTERNS [RUNS [BULLETIN]]]]
Prints the size of the .SKP file and the best wall-clock time of RUNS runs,
with the patterns and without the file; copies the bulletin written with the
patterns to BULLETIN when given (to compare two builds' results).
"""

import os
import shutil
import subprocess
import sys
import tempfile

from time_boards import best_time

BASES = 100
EXTENSIONS = ["ZIP", "ARJ", "LZH", "TXT", "EXE", "NFO", "GIF", "RAR"]


def file_name(serial):
    return f"F{serial:07d}.{EXTENSIONS[serial % len(EXTENSIONS)]}"


def patterns(count, files):
    """`count` patterns, cycling through the kinds; the last ones match files."""
    matching = [file_name(files - 1), f"F{files // 10 - 1:06d}*.ZIP", "*.RAR", f"b{BASES - 1:03d}:*.NFO"]
    kinds = [
        lambda n: f"E{n:06d}.ZIP",  # no wildcard
        lambda n: f"P{n:05d}*.*",  # a literal start of the name
        lambda n: f"Q{n:04d}?.Z*",  # a literal start, a '?', a wildcard extension
        lambda n: f"*.{n % 46656:03X}"[:5],  # an extension alone
        lambda n: f"?{n:05d}.ZIP",  # a '?' first
        lambda n: f"B{n % BASES:03d}:W{n:04d}",  # one list's
    ]
    lines = [kinds[n % len(kinds)](n) for n in range(count - len(matching))]
    return lines + matching


def write_description(path, files, skp, pattern_count):
    per_base = files // BASES
    with open(path, "w", encoding="latin-1") as f:
        f.write("layout\t1.x\nsystem\tDATA/\tBULL/\tTimed Board\ndir\tBULL\ntext\tZOLT.CFG\tTOPTEN\t10\n")
        f.write("text\tZOLT.OFF\n")
        for b in range(BASES):
            f.write(f"base\tBase {b}\tB{b:03d}\n")
        for serial in range(per_base * BASES):
            f.write(f"file\tDATA/B{serial // per_base:03d}.DIR\t{file_name(serial)}\t{serial + 1}\tFile {serial}\n")
    with open(skp, "w", encoding="latin-1", newline="") as f:
        f.write("".join(line + "\r\n" for line in patterns(pattern_count, per_base * BASES)))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    zolt, make_board = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    files = int(sys.argv[3]) if len(sys.argv) > 3 else 100000
    pattern_count = int(sys.argv[4]) if len(sys.argv) > 4 else 91000
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    scratch = tempfile.mkdtemp(prefix="zolt-time-")
    try:
        board = os.path.join(scratch, "BBS")
        description = board + ".txt"
        skp = os.path.join(scratch, "ZOLT.SKP")
        write_description(description, files, skp, pattern_count)
        subprocess.run([make_board, description, board], check=True)
        without = best_time(zolt, board, runs)
        shutil.copy(skp, os.path.join(board, "ZOLT.SKP"))
        with_patterns = best_time(zolt, board, runs)
        size = os.path.getsize(skp)
        print(f"{files} files, {pattern_count} patterns ({size:,} bytes): best of {runs}: "
              f"{with_patterns:.3f} s; without the file: {without:.3f} s")
        if len(sys.argv) > 6:
            shutil.copy(os.path.join(board, "BULL", "TOPTEN.asc"), sys.argv[6])
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

if __name__ == "__main__":
    main()
