#!/usr/bin/env python3
"""End-to-end checks of the command line: the options beside "-C" and a
configuration name, usage and version on standard output before any screen,
refusals on standard error with status 2 and nothing read or written, and
every option documented in the man page and the README.

Usage: test_options.py ZOLT MAKE_BOARD   (exit status 125 means skipped)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

from zolt_e2e import make_board, check, finish

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(zolt, cwd, arguments=(), answers=""):
    env = dict(os.environ, LC_ALL="C")
    result = subprocess.run([zolt, *arguments], cwd=cwd, env=env, input=answers.encode("latin-1"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return result.returncode, result.stdout.decode("latin-1"), result.stderr.decode("latin-1")


def tree(root):
    """Every path under `root` with its size."""
    found = {}
    for here, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(here, name)
            found[os.path.relpath(path, root)] = os.path.getsize(path)
    return found


BOARD = [
    ["system", "DATA/", "BULL/", "Board"],
    ["dir", "BULL"],
    ["base", "Games", "GAMES"],
    ["base", "Misc", "MISC"],
    ["file", "DATA/GAMES.DIR", "DOOM.ZIP", "9", "Doom"],
]


def check_usage_and_refusals(zolt, board):
    code, usage, err = run(zolt, board, ["--help"])
    check("--help", code == 0 and err == "" and usage.startswith("Usage: zolt "), f"{code} {usage!r} {err!r}")
    for arguments in (["-h"], ["/?"], ["-?"], ["-C", "-H"], ["--layout=y2k", "--help"]):
        got = run(zolt, board, arguments)
        check(f"usage for {arguments}", got == (0, usage, ""), repr(got))
    got = run(zolt, board, ["--version"])
    check("--version", got == (0, "zolt 2.0.0\nCopyright (c) the zolt authors. MIT License.\n", ""), repr(got))

    before = tree(board)
    root_file = os.path.exists("/?.CFG")
    for arguments, message in [
        (["--bogus"], "zolt: unknown option --bogus; see zolt --help\n"),
        (["TOP10", "-C", "--layout=2013"], "zolt: --layout takes 1990, y2k or 1.x, not '2013'; see zolt --help\n"),
        (["--drive", "/srv/c"], "zolt: --drive takes LETTER=DIRECTORY, such as C=/srv/dosbox/c, not '/srv/c';"
                                " see zolt --help\n"),
        (["--board"], "zolt: --board needs a value (--board=DIR); see zolt --help\n"),
    ]:
        got = run(zolt, board, arguments)
        check(f"refused {arguments}", got == (2, "", message), repr(got))
    for name in ["/TOP", "lists\\TOP", ".CFG"]:
        code, out, err = run(zolt, board, [name])
        check(f"configuration name {name!r}", code == 2 and out == "" and err.endswith("\n\n" + usage)
              and "is not a configuration name" in err.splitlines()[0], repr((code, out, err)))
    check("refusals wrote nothing", tree(board) == before, f"{tree(board)} != {before}")
    check("nothing at the root", os.path.exists("/?.CFG") == root_file, "/?.CFG appeared")
    return usage


def check_options_beside_classic_arguments(zolt, board, scratch):
    # The options anywhere; "-C" and the name keep their meaning.
    code, out, err = run(zolt, board, ["--layout=1990", "top10", "--board", board, "-c"], "WEEK\n5\nyn\n")
    check("set-up with options", code == 0 and err == "", repr((code, out, err)))
    check("set-up with options: asked", "Should the list include Misc?  (Y/N) : No\n" in out, repr(out))
    with open(os.path.join(board, "TOP10.CFG"), "rb") as f:
        check("set-up with options: TOP10.CFG", f.read() == b"WEEK\r\n5\r\n", "TOP10.CFG")
    # A later run from elsewhere: the saved configuration, and no questions.
    code, out, err = run(zolt, scratch, ["TOP10", "--board=" + board])
    check("saved configuration with --board", code == 0 and "Should the list" not in out
          and "Processing: MISC           Files: Not Processed\n" in out
          and os.path.exists(os.path.join(board, "BULL", "WEEK.asc")), repr((code, out, err)))
    # "-C" right after an option's value is still the set-up switch.
    code, out, err = run(zolt, board, ["--drive", "C=/srv/c", "-C"], "ZOLT\n3\nyy\n")
    check("set-up after a drive", code == 0 and "I need to know" in out
          and os.path.exists(os.path.join(board, "ZOLT.CFG")), repr((code, out, err)))


def check_documentation(usage):
    options = sorted(set(re.findall(r"^  (--[a-z-]+)", usage, re.M)))
    check("usage lists options", len(options) >= 5, repr(options))
    for name in ("doc/zolt.1", "README.md"):
        with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
            text = f.read().replace("\\-", "-")
        for option in options:
            check(f"{name} documents {option}", option in text, "missing")
    with open(os.path.join(SOURCE, "doc/zolt.1"), encoding="utf-8") as f:
        sections = re.findall(r"^\.SH (.+)$", f.read(), re.M)
    for section in ("SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
        check(f"man page section {section}", section in sections, repr(sections))


def main():
    if len(sys.argv) < 3 or not sys.argv[2]:
        print("test_options.py: needs the zolt and make_board binaries", file=sys.stderr)
        return 125
    zolt, make_board_tool = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
    try:
        board = os.path.join(scratch, "board")
        make_board(make_board_tool, board, BOARD)
        usage = check_usage_and_refusals(zolt, board)
        check_options_beside_classic_arguments(zolt, board, scratch)
        check_documentation(usage)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
