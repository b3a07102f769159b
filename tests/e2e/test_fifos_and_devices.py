#!/usr/bin/env python3
"""Special files where the board's files, the configuration, the exclusions
or the bulletin should be: a FIFO, an endless device, a directory. Each run
ends at once with "Runtime error 5" naming the file, and leaves every file
as it was; an oversized configuration is refused the same way.
"""

import os
import stat
import sys

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["text", "ZOLT.OFF", "NONE"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
    ["text", "BULL/TOPTEN.asc", "old bulletin"],
]

# How each kind of special file is made, and how it is known again.
KINDS = {
    "fifo": (os.mkfifo, stat.S_ISFIFO),
    "zero": (lambda path: os.symlink("/dev/zero", path), stat.S_ISLNK),
    "directory": (os.mkdir, stat.S_ISDIR),
    # A null device of the test's own.
    "device": (lambda path: os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3)), stat.S_ISCHR),
}


@harness.posix_only("FIFOs and /dev devices in the file system are POSIX's")
class SpecialFilesTest(harness.BoardTest):
    def test_special_file_in_the_place_of_a_file(self):
        cases = [(name, kind) for name in ("RENEGADE.DAT", "DATA/FBASES.DAT", "DATA/FILES.DIR", "ZOLT.CFG",
                                           "ZOLT.OFF") for kind in ("fifo", "zero")]
        cases += [("ZOLT.CFG", "directory"), ("BULL/TOPTEN.asc", "fifo"), ("BULL/TOPTEN.asc", "directory")]
        if os.geteuid() == 0:
            cases.append(("BULL/TOPTEN.asc", "device"))
        for number, (name, kind) in enumerate(cases):
            with self.subTest(f"{kind} as {name}"):
                root = self.board(BOARD, f"case{number}")
                path = os.path.join(root, name)
                make, is_kind = KINDS[kind]
                os.remove(path)
                make(path)
                before = harness.file_states(root)
                run = self.zolt(root, timeout=harness.DEADLINE)
                self.assertEqual(run.status, 5, run)
                self.assertIn(f"Runtime error 5: File access denied (opening {name}".encode(),
                              run.output.replace(b"\n", b""))
                self.assertEqual(harness.file_states(root), before)
                self.assertTrue(is_kind(os.lstat(path).st_mode), "the special file was replaced")
                self.assertEqual(harness.temp_files(root), [])

    def test_configuration_far_larger_than_any_the_setup_writes(self):
        root = self.board(BOARD)
        with open(os.path.join(root, "ZOLT.CFG"), "wb") as f:
            f.write(b"TOPTEN\r\n5\r\n" + b" " * (2 << 20))
        run = self.zolt(root)
        self.assertEqual(run.status, 5, run)
        self.assertIn(b"Runtime error 5: File access denied (opening ZOLT.CFG", run.output)
        self.assertEqual(harness.read(os.path.join(root, "BULL", "TOPTEN.asc")), b"old bulletin\r\n")


if __name__ == "__main__":
    sys.exit(harness.main())
