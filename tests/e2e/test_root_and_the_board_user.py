#!/usr/bin/env python3
"""A run by root reads and writes nothing that the board's user could not:
in a main directory of that user's it runs as that user, and in one of
root's it follows no link that another user planted, at any component of
any path, read or written.
"""

import os
import shutil
import sys
import unittest

import harness

BOARD_USER = 4321  # no account needed: the files are chowned to the number
SECRET_LINE = b"root:$y$j9T$0123456789abcdef:19000:0:99999:7:::"
BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["base", "General", "GENERAL"],
    ["file", "DATA/GENERAL.DIR", "ONE.ZIP", "5", "One"],
]
# The same list, but of a file that only root may see.
HIDDEN_LIST = [
    ["system", "DATA/", "BULL/", "Board"],
    ["base", "General", "GENERAL"],
    ["file", "DATA/GENERAL.DIR", "SECRET.ZIP", "9", "Root only"],
]


def root_only(test):
    return unittest.skipIf(os.geteuid() != 0, "not root: nothing to keep to the board's owner")(test)


@harness.posix_only("POSIX owners and symbolic links")
class RootAndTheBoardUserTest(harness.BoardTest):
    def setUp(self):
        super().setUp()
        self.share_scratch()  # so that only the secret's own mode keeps the board's user out
        self.secret = os.path.join(self.scratch, "shadow")
        with open(self.secret, "wb") as f:
            f.write(SECRET_LINE + b"\r\n5\r\n")
        os.chmod(self.secret, 0o600)
        self.hidden_list = os.path.join(self.board(HIDDEN_LIST, "hidden"), "DATA", "GENERAL.DIR")
        os.chmod(self.hidden_list, 0o600)
        self.elsewhere = self.directory("elsewhere")
        os.chmod(self.elsewhere, 0o755)
        self.kept = os.path.join(self.elsewhere, "TOPTEN.asc")
        with open(self.kept, "wb") as f:
            f.write(b"root's own")

    def board_with_link(self, name, link, target, board_users):
        """The board, with the board's user's link at `link` to `target`; with `board_users`, every file and
        directory of the board is that user's too, the main directory with them."""
        root = self.board(BOARD, name)
        os.makedirs(os.path.join(root, os.path.dirname(link)), exist_ok=True)
        for extra in ("TOP.OFF",):
            open(os.path.join(root, extra), "wb").close()
        path = os.path.join(root, link)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        elif os.path.lexists(path):
            os.remove(path)
        os.symlink(target, path)
        if board_users:
            for top, dirs, names in os.walk(root):
                for entry in dirs + names:
                    os.lchown(os.path.join(top, entry), BOARD_USER, BOARD_USER)
            os.chown(root, BOARD_USER, BOARD_USER)
        os.lchown(path, BOARD_USER, BOARD_USER)
        return root

    @root_only
    def test_the_board_users_links_reach_nothing_of_roots(self):
        # What the link would have made the run read or write, and what the refusal names: run as the board's
        # user, the system's own refusal; in root's main directory, the link's.
        cases = (
            ("configuration", "ZOLT.CFG", lambda: self.secret, [], "opening ZOLT.CFG", "opening ZOLT.CFG"),
            ("file list", "DATA/GENERAL.DIR", lambda: self.hidden_list, [], "opening DATA/GENERAL.DIR",
             "opening DATA/GENERAL.DIR"),
            ("configuration of --all", "TOP.CFG", lambda: self.secret, ["--all"], "opening TOP.CFG",
             "opening TOP.CFG"),
            ("bulletin directory", "BULL", lambda: self.elsewhere, [],
             "creating a file in BULL/ to write BULL/TOPTEN.asc", "opening BULL/TOPTEN.asc"),
        )
        for board_users in (True, False):
            for label, link, target, options, as_board_user, in_roots in cases:
                with self.subTest(label, main_directory="board user's" if board_users else "root's"):
                    root = self.board_with_link(label.replace(" ", "_") + str(board_users), link, target(),
                                                board_users)
                    run = self.zolt(root, *options)
                    self.assertNotIn(SECRET_LINE, run.output)
                    self.assertNotIn(b"SECRET.ZIP", run.output)
                    for top, _, names in os.walk(root):
                        for entry in names:
                            if not os.path.islink(os.path.join(top, entry)):
                                self.assertNotIn(b"SECRET.ZIP", harness.read(os.path.join(top, entry)), entry)
                                self.assertFalse(entry.startswith("root:"), entry)
                    self.assertEqual(harness.read(self.kept), b"root's own")
                    self.assertEqual(os.listdir(self.elsewhere), ["TOPTEN.asc"])
                    self.assertEqual(run.status, 5, run)
                    refused = as_board_user if board_users else in_roots
                    self.assertIn(("Runtime error 5: File access denied (%s)\n" % refused).encode(), run.stdout)


    @root_only
    def test_root_runs_as_the_board_user_in_its_main_directory(self):
        # What the run makes is the board user's; a history only root may reach is not, as for that user.
        root = self.board_with_link("owned", "BULL/OLD.asc", "../ZOLT.CFG", True)
        private = self.directory("private")
        os.chmod(private, 0o700)
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        for made in ("BULL/TOPTEN.asc", "ZOLT.HST"):
            self.assertEqual(os.stat(os.path.join(root, made)).st_uid, BOARD_USER, made)
        self.assertIn(b"ONE.ZIP", harness.read(os.path.join(root, "BULL", "TOPTEN.asc")))
        history = os.path.join(private, "ZOLT.HST")
        run = self.zolt(root, "--history=" + history)
        self.assertEqual(run.status, 0, run)
        self.assertIn(("History Not Saved: %s (opening %s: File access denied)\n"
                       % (history, history[:-3] + "LCK")).encode(), run.stdout)
        self.assertEqual(os.listdir(private), [])

    @root_only
    def test_root_follows_its_own_links_in_its_main_directory(self):
        root = self.board(BOARD)
        os.rename(os.path.join(root, "DATA"), os.path.join(self.scratch, "data"))
        os.symlink(os.path.join(self.scratch, "data"), os.path.join(root, "DATA"))
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        self.assertIn(b"ONE.ZIP", harness.read(os.path.join(root, "BULL", "TOPTEN.asc")))


if __name__ == "__main__":
    sys.exit(harness.main())
