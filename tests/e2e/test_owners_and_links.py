#!/usr/bin/env python3
"""A replaced bulletin keeps the old one's owner, group and permission bits
(without set-user-ID and set-group-ID), even when root runs zolt, so the
board's user can still read it; a symbolic link at the bulletin's path
stays, and the file it points to is replaced in its own directory.

Usage: test_owners_and_links.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zolt_e2e import check, check_equal, finish, make_board, read, run, temp_files, tools_or_skip, skip_on_windows  # noqa: E402

BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["dir", "SHARED"],
    ["text", "ZOLT.CFG", "TOPTEN", "5"],
    ["base", "Files", "FILES"],
    ["file", "DATA/FILES.DIR", "ONE.ZIP", "5", "One"],
]
BOARD_USER = 65534  # a second user ("nobody" on Debian), with a group of the same number


def is_new_bulletin(path):
    data = read(path)
    return data is not None and data.endswith(b"%PA") and b"ONE.ZIP" in data


def fresh(template, scratch, name):
    root = os.path.join(scratch, name)
    shutil.copytree(template, root, symlinks=True)
    return root


def main():
    skip_on_windows("POSIX owners, groups and symbolic links (setpriv, chown)")
    zolt, make_board_tool = tools_or_skip("usage: test_owners_and_links.py ZOLT MAKE_BOARD")
    with tempfile.TemporaryDirectory(prefix="zolt-e2e-") as scratch:
        os.chmod(scratch, 0o755)
        template = os.path.join(scratch, "template")
        make_board(make_board_tool, template, BOARD)

        # Links: relative, absolute, a chain, and one that points to nothing yet.
        for label, links, target in (
                ("relative link", [("BULL/TOPTEN.asc", "../SHARED/top.asc")], "SHARED/top.asc"),
                ("absolute link", [("BULL/TOPTEN.asc", "@/SHARED/top.asc")], "SHARED/top.asc"),
                ("chain of links", [("BULL/TOPTEN.asc", "next.asc"), ("BULL/next.asc", "../SHARED/top.asc")],
                 "SHARED/top.asc"),
                ("dangling link", [("BULL/TOPTEN.asc", "../SHARED/new.asc")], "SHARED/new.asc")):
            root = fresh(template, scratch, label.replace(" ", "_"))
            if label != "dangling link":
                with open(os.path.join(root, target), "wb") as f:
                    f.write(b"old bulletin")
            for link, points_to in links:
                os.symlink(points_to.replace("@", root), os.path.join(root, link))
            status, out = run(zolt, root)
            check_equal(f"{label}: status", status, 0)
            for link, points_to in links:
                check(label, os.path.islink(os.path.join(root, link)), f"{link} is no longer a link")
            check(label, is_new_bulletin(os.path.join(root, target)), f"{target} was not replaced")
            check_equal(f"{label}: temporary files", temp_files(root), [])

        # A loop of links is a path that cannot be resolved: run-time error 3.
        root = fresh(template, scratch, "loop")
        os.symlink("TOPTEN.asc", os.path.join(root, "BULL", "TOPTEN.asc"))
        status, out = run(zolt, root)
        check_equal("loop of links: status", status, 3)
        check("loop of links", os.path.islink(os.path.join(root, "BULL", "TOPTEN.asc")), "the link was replaced")

        if os.geteuid() != 0:
            print("not root: owners not checked")
            return finish()

        # Run as root: the board user's bulletin stays the board user's.
        for mode, wanted_mode in ((0o600, 0o600), (0o4755, 0o755), (0o2775, 0o775), (0o1640, 0o1640)):
            label = f"root run, mode {mode:o}"
            root = fresh(template, scratch, f"owner{mode:o}")
            bulletin = os.path.join(root, "BULL", "TOPTEN.asc")
            with open(bulletin, "wb") as f:
                f.write(b"old bulletin")
            os.chown(bulletin, BOARD_USER, BOARD_USER)
            os.chmod(bulletin, mode)
            status, _ = run(zolt, root)
            check_equal(f"{label}: status", status, 0)
            info = os.stat(bulletin)
            check_equal(f"{label}: owner", (info.st_uid, info.st_gid), (BOARD_USER, BOARD_USER))
            check_equal(f"{label}: mode", oct(info.st_mode & 0o7777), oct(wanted_mode))
            check(label, is_new_bulletin(bulletin), "not replaced")
            if mode == 0o600:
                seen = subprocess.run(["setpriv", f"--reuid={BOARD_USER}", f"--regid={BOARD_USER}", "--clear-groups",
                                       "cat", bulletin], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                check(label, seen.returncode == 0 and seen.stdout.endswith(b"%PA"), "the board user cannot read it")

        # Run as the board's user, through a link into a directory that only
        # that user may write: the file it points to is replaced there.
        root = fresh(template, scratch, "as_user")
        for top, dirs, names in os.walk(root):
            for name in dirs + names:
                os.lchown(os.path.join(top, name), BOARD_USER, BOARD_USER)
        os.chown(root, BOARD_USER, BOARD_USER)
        os.symlink("../SHARED/top.asc", os.path.join(root, "BULL", "TOPTEN.asc"))
        os.chmod(os.path.join(root, "BULL"), 0o555)  # not writable: the link must be followed
        status, out = run(zolt, root, preexec_fn=lambda: (os.setgroups([]), os.setgid(BOARD_USER),
                                                           os.setuid(BOARD_USER)))
        check_equal("board user through a link: status", status, 0)
        target = os.path.join(root, "SHARED", "top.asc")
        check("board user through a link", is_new_bulletin(target), out)
        check_equal("board user: owner", os.stat(target).st_uid if os.path.exists(target) else None, BOARD_USER)
        os.chmod(os.path.join(root, "BULL"), 0o755)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
