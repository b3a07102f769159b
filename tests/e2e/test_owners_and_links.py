#!/usr/bin/env python3
"""A replaced bulletin keeps the old one's owner, group and permission bits
(without set-user-ID and set-group-ID), even when root runs zolt, so the
board's user can still read it; a symbolic link at the bulletin's path
stays, and the file it points to is replaced in its own directory.
"""

import os
import subprocess
import sys
import unittest

import harness

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["dir", "SHARED"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]
BOARD_USER = harness.OTHER_USER


def root_only(test):
    return unittest.skipIf(os.geteuid() != 0, "not root: owners not checked")(test)


@harness.posix_only("POSIX owners, groups and symbolic links (setpriv, chown)")
class OwnersAndLinksTest(harness.BoardTest):
    def assertNewBulletin(self, path, detail=""):
        data = harness.read(path) if os.path.exists(path) else b""
        self.assertTrue(data.endswith(b"%PA") and b"ONE.ZIP" in data, "%s was not replaced %s" % (path, detail))

    def test_link_at_the_bulletin_path_stays(self):
        # Relative, absolute, a chain, and one that points to nothing yet.
        for label, links, target in (
                ("relative link", [("BULL/TOPTEN.asc", "../SHARED/top.asc")], "SHARED/top.asc"),
                ("absolute link", [("BULL/TOPTEN.asc", "@/SHARED/top.asc")], "SHARED/top.asc"),
                ("chain of links", [("BULL/TOPTEN.asc", "next.asc"), ("BULL/next.asc", "../SHARED/top.asc")],
                 "SHARED/top.asc"),
                ("dangling link", [("BULL/TOPTEN.asc", "../SHARED/new.asc")], "SHARED/new.asc")):
            with self.subTest(label):
                root = self.board(BOARD, label.replace(" ", "_"))
                if label != "dangling link":
                    with open(os.path.join(root, target), "wb") as f:
                        f.write(b"old bulletin")
                for link, points_to in links:
                    os.symlink(points_to.replace("@", root), os.path.join(root, link))
                run = self.zolt(root)
                self.assertEqual(run.status, 0, run)
                for link, _ in links:
                    self.assertTrue(os.path.islink(os.path.join(root, link)), f"{link} is no longer a link")
                self.assertNewBulletin(os.path.join(root, target))
                self.assertEqual(harness.temp_files(root), [])

    def test_loop_of_links_is_a_path_not_found(self):
        root = self.board(BOARD)
        os.symlink("TOPTEN.asc", os.path.join(root, "BULL", "TOPTEN.asc"))
        run = self.zolt(root)
        self.assertEqual(run.status, 3, run)
        self.assertTrue(os.path.islink(os.path.join(root, "BULL", "TOPTEN.asc")), "the link was replaced")

    @root_only
    def test_root_run_keeps_the_board_users_owner_and_mode(self):
        self.share_scratch()  # for the board user's look at the bulletin
        for mode, wanted_mode in ((0o600, 0o600), (0o4755, 0o755), (0o2775, 0o775), (0o1640, 0o1640)):
            with self.subTest(mode=oct(mode)):
                root = self.board(BOARD, f"owner{mode:o}")
                bulletin = os.path.join(root, "BULL", "TOPTEN.asc")
                with open(bulletin, "wb") as f:
                    f.write(b"old bulletin")
                os.chown(bulletin, BOARD_USER, BOARD_USER)
                os.chmod(bulletin, mode)
                run = self.zolt(root)
                self.assertEqual(run.status, 0, run)
                info = os.stat(bulletin)
                self.assertEqual((info.st_uid, info.st_gid), (BOARD_USER, BOARD_USER))
                self.assertEqual(oct(info.st_mode & 0o7777), oct(wanted_mode))
                self.assertNewBulletin(bulletin)
                if mode == 0o600:
                    seen = subprocess.run([harness.require("setpriv"), f"--reuid={BOARD_USER}",
                                           f"--regid={BOARD_USER}", "--clear-groups", "cat", bulletin],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=harness.DEADLINE)
                    self.assertTrue(seen.returncode == 0 and seen.stdout.endswith(b"%PA"),
                                    "the board user cannot read it: %r" % seen.stderr)

    @root_only
    def test_board_user_through_a_link_into_a_directory_only_it_may_write(self):
        # The file the link points to is replaced there.
        program = self.zolt_for(BOARD_USER)
        root = self.board(BOARD)
        for top, dirs, names in os.walk(root):
            for name in dirs + names:
                os.lchown(os.path.join(top, name), BOARD_USER, BOARD_USER)
        os.chown(root, BOARD_USER, BOARD_USER)
        os.symlink("../SHARED/top.asc", os.path.join(root, "BULL", "TOPTEN.asc"))
        os.chmod(os.path.join(root, "BULL"), 0o555)  # not writable: the link must be followed
        run = harness.run([program], root, before_exec=harness.as_user(BOARD_USER))
        self.assertEqual(run.status, 0, run)
        target = os.path.join(root, "SHARED", "top.asc")
        self.assertNewBulletin(target, run)
        self.assertEqual(os.stat(target).st_uid, BOARD_USER)


if __name__ == "__main__":
    sys.exit(harness.main())
