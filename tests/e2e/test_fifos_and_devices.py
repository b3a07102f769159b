#!/usr/bin/env python3
"""Special files where the board's files, the configuration, the exclusions
or the bulletin should be: a FIFO, an endless device, a directory. Each run
ends at once with "Runtime error 5" naming the file, and leaves every file
as it was; an oversized configuration is refused the same way.

Usage: test_fifos_and_devices.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import check, check_equal, finish, make_board, read, run, snapshot, temp_files, tools_or_skip, skip_on_windows  # noqa: E402

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["text", "ZOLT.OFF", "NONE"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
    ["text", "BULL/TOPTEN.asc", "old bulletin"],
]


def replace_with(path, kind):
    if os.path.lexists(path):
        os.remove(path)
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    elif kind == "directory":
        os.mkdir(path)
    elif kind == "device":
        os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3))  # a null device of the test's own
    else:
        raise ValueError(kind)


def main():
    skip_on_windows("FIFOs and /dev devices in the file system are POSIX's")
    zolt, make_board_tool = tools_or_skip("usage: test_fifos_and_devices.py ZOLT MAKE_BOARD")
    template = tempfile.mkdtemp(prefix="zolt-e2e-")
    try:
        board = os.path.join(template, "board")
        make_board(make_board_tool, board, BOARD)
        cases = [(name, kind) for name in ("RENEGADE.DAT", "DATA/FBASES.DAT", "DATA/FILES.DIR", "ZOLT.CFG", "ZOLT.OFF")
                 for kind in ("fifo", "zero")]
        cases += [("ZOLT.CFG", "directory"), ("BULL/TOPTEN.asc", "fifo"), ("BULL/TOPTEN.asc", "directory")]
        if os.geteuid() == 0:
            cases.append(("BULL/TOPTEN.asc", "device"))
        for number, (name, kind) in enumerate(cases):
            label = f"{kind} as {name}"
            root = os.path.join(template, f"case{number}")
            shutil.copytree(board, root, symlinks=True)
            replace_with(os.path.join(root, name), kind)
            before = snapshot(root)
            status, out = run(zolt, root, timeout=10)
            check_equal(f"{label}: status", status, 5)
            shown = out.replace("\n", "")
            check(label, f"Runtime error 5: File access denied (opening {name}" in shown, out)
            check_equal(f"{label}: files", snapshot(root), before)
            path = os.path.join(root, name)
            kept = {"fifo": stat.S_ISFIFO, "directory": stat.S_ISDIR, "device": stat.S_ISCHR,
                    "zero": stat.S_ISLNK}[kind](os.lstat(path).st_mode)
            check(label, kept, "the special file was replaced")
            check_equal(f"{label}: temporary files", temp_files(root), [])

        # A configuration far larger than any the set-up writes.
        root = os.path.join(template, "huge")
        shutil.copytree(board, root, symlinks=True)
        with open(os.path.join(root, "ZOLT.CFG"), "wb") as f:
            f.write(b"TOPTEN\r\n5\r\n" + b" " * (2 << 20))
        status, out = run(zolt, root, timeout=10)
        check_equal("huge ZOLT.CFG: status", status, 5)
        check("huge ZOLT.CFG", "Runtime error 5: File too large (reading ZOLT.CFG: over 1 MiB" in out, out)
        check_equal("huge ZOLT.CFG: bulletin", read(os.path.join(root, "BULL", "TOPTEN.asc")), b"old bulletin\r\n")
    finally:
        shutil.rmtree(template, ignore_errors=True)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
