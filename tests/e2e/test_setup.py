#!/usr/bin/env python3
"""End-to-end checks of the host stage, the configuration stage and the
set-up dialog, driving the built binary on small boards with answers piped
into standard input.

Usage: test_setup.py ZOLT [MAKE_BOARD]   (exit status 125 means skipped)
"""

import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile

SYSTEM_RECORD_SIZE = 9471
BASE_RECORD_SIZE = 237
FILE_RECORD_SIZE = 146

failures = []


def put_text(record, offset, text):
    data = text.encode("latin-1")
    record[offset] = len(data)
    record[offset + 1 : offset + 1 + len(data)] = data


def system_record(data_path, bulletin_path, board_name, size=SYSTEM_RECORD_SIZE):
    record = bytearray(max(size, SYSTEM_RECORD_SIZE))
    put_text(record, 0, data_path)
    put_text(record, 41, bulletin_path)
    put_text(record, 369, board_name)
    return bytes(record[:size])


def base_record(base_name, list_name, list_dir="", flags=0):
    record = bytearray(BASE_RECORD_SIZE)
    put_text(record, 0, base_name)
    put_text(record, 41, list_name)
    put_text(record, 54, list_dir)
    record[163] = flags
    return bytes(record)


def file_record(file_name, description, downloads):
    record = bytearray(FILE_RECORD_SIZE)
    put_text(record, 0, file_name)
    put_text(record, 13, description)
    record[76] = downloads & 0xFF
    record[77] = downloads >> 8
    return bytes(record)


def write(path, data):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def make_board(root, with_bases=True):
    """A board in `root`: its system record, the bulletin directory bull/, and
    under data/ the base list and two file lists."""
    write(os.path.join(root, "RENEGADE.DAT"), system_record("data/", "bull/", "|09Cool ^3BBS"))
    os.makedirs(os.path.join(root, "bull"), exist_ok=True)
    if with_bases:
        bases = [base_record("|10Uploads", "UPLOADS"), base_record("Games", "GAMES"),
                 base_record("^3Misc", "MISC", "lists/", 0x04)]
        write(os.path.join(root, "data", "FBASES.DAT"), b"".join(bases))
        write(os.path.join(root, "data", "UPLOADS.DIR"), file_record("NEW.ZIP", "New things", 3))
        write(os.path.join(root, "lists", "MISC.DIR"), file_record("OLD.ZIP", "Old things", 70))


def board_state(root):
    """Every board file and directory under `root` with a checksum of its bytes
    (the program's own .CFG and .OFF files and its bulletins left out)."""
    state = {}
    for top, dirs, files in os.walk(root):
        for name in dirs:
            state[os.path.relpath(os.path.join(top, name), root) + "/"] = None
        for name in files:
            if name.upper().endswith((".CFG", ".OFF")) and top == root:
                continue
            if top == os.path.join(root, "bull"):
                continue
            path = os.path.join(top, name)
            state[os.path.relpath(path, root)] = hashlib.sha256(read(path)).hexdigest()
    return state


def make_read_only(root):
    for top, dirs, files in os.walk(root):
        for name in files:
            if top != root or name == "RENEGADE.DAT":
                os.chmod(os.path.join(top, name), 0o444)
        for name in dirs:
            if top == root and name == "bull":
                continue  # the bulletin directory is where the program writes
            os.chmod(os.path.join(top, name), 0o555)


def run(zolt, root, arguments=(), answers=""):
    result = subprocess.run([zolt, *arguments], cwd=root, input=answers.encode("latin-1"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    return result.returncode, result.stdout.decode("latin-1")


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def check_run(name, got, status, expected_texts=(), absent_texts=()):
    code, out = got
    check(name, code == status, f"exit status {code}, wanted {status}; output:\n{out}")
    for text in expected_texts:
        check(name, text in out, f"missing {text!r} in output:\n{out}")
    for text in absent_texts:
        check(name, text not in out, f"unexpected {text!r} in output:\n{out}")


def main():
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        print("usage: test_setup.py ZOLT", file=sys.stderr)
        return 125
    zolt = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="zolt-e2e-")
    try:
        # No system record: the run stops and says where to run from.
        empty = os.path.join(scratch, "empty")
        os.makedirs(empty)
        check_run("missing RENEGADE.DAT", run(zolt, empty), 0,
                  ["File Not Found: RENEGADE.DAT\n\nPlease run from your RENEGADE subdirectory.\n"])

        # A system record one byte short.
        short = os.path.join(scratch, "short")
        write(os.path.join(short, "RENEGADE.DAT"), system_record("data/", "bull/", "Board", SYSTEM_RECORD_SIZE - 1))
        check_run("short RENEGADE.DAT", run(zolt, short), 0,
                  ["Unable To Read File: RENEGADE.DAT\n\nThe file is most like the wrong size.\n"
                   "It should be 9471 bytes long.\n"])

        # A board without a base list: the set-up stops before the base
        # questions and saves nothing, so the next run asks again.
        nobases = os.path.join(scratch, "nobases")
        make_board(nobases, with_bases=False)
        check_run("missing FBASES.DAT", run(zolt, nobases, answers="TOP\n5\n"), 0,
                  ["Saving configuration . . .\n",
                   "File Not Found: FBASES.DAT\n\nThis contains information about your file bases.\n"])
        check("missing FBASES.DAT", not os.path.exists(os.path.join(nobases, "ZOLT.CFG")), "ZOLT.CFG written")

        # The set-up, answered through standard input: an empty name and a
        # count of 0 are asked again, lower-case answers count.
        board = os.path.join(scratch, "board")
        make_board(board)
        before = board_state(board)
        check_run("set-up", run(zolt, board, ["top10.cfg", "-c"], "\nTOPTEN\n0\n10\ny\nn\nN\n"), 0,
                  ["I need to know the name of the bulletin you want created.\n",
                   "Please do not include a path or extension, e.g., BULLETMP\n",
                   "Enter the number of popular files to include.\n",
                   "Saving configuration . . .\n",
                   "Should the list include Uploads?  (Y/N) : Yes\n",
                   "Should the list include Games?  (Y/N) : No\n",
                   "Should the list include Misc?  (Y/N) : No\n\n",
                   "Saving excluded areas information . . .\n"])
        check("set-up", read(os.path.join(board, "TOP10.CFG")) == b"TOPTEN\r\n10\r\n", "TOP10.CFG")
        check("set-up", read(os.path.join(board, "TOP10.OFF")) == b"GAMES\r\nMISC\r\n", "TOP10.OFF")
        check("set-up", not os.path.exists(os.path.join(board, "ZOLT.CFG")), "ZOLT.CFG written")
        check("set-up", sorted(os.listdir(board)) == sorted(["RENEGADE.DAT", "bull", "data", "lists",
                                                            "TOP10.CFG", "TOP10.OFF"]), f"files: {os.listdir(board)}")
        check("set-up", board_state(board) == before, "the board's files changed")

        # Read-only board files: the saved configuration is used without asking.
        make_read_only(board)
        check_run("read-only board", run(zolt, board, ["TOP10"]), 0,
                  absent_texts=["I need to know", "Should the list include", "Runtime error", "Input ended"])
        # ... and the set-up runs on them as well; all included empties the exclusion file.
        check_run("read-only board, set-up", run(zolt, board, ["/c", "top10"], "TOPTEN\n7\nYyY\n"), 0,
                  ["Should the list include Misc?  (Y/N) : Yes\n\n"], ["Saving excluded", "Runtime error"])
        check("read-only board, set-up", read(os.path.join(board, "TOP10.CFG")) == b"TOPTEN\r\n7\r\n", "TOP10.CFG")
        check("read-only board, set-up", read(os.path.join(board, "TOP10.OFF")) == b"", "TOP10.OFF")
        check("read-only board", board_state(board) == before, "the board's files changed")

        # A count line that is not a number.
        write(os.path.join(board, "BAD.CFG"), b"TOPTEN\r\n-1\r\n")
        check_run("invalid count", run(zolt, board, ["bad"]), 0,
                  ["Invalid Number In File: BAD.CFG\n\nPlease run the set-up again with -C to enter a new count.\n"])

        # A count of 0 ends the run without a word after the title.
        write(os.path.join(board, "ZERO.CFG"), b"TOPTEN\r\n0\r\n")
        code, out = run(zolt, board, ["zero"])
        check("count of 0", code == 0, f"exit status {code}")
        rest = out.replace("Zoltmark - Version 2.0", "", 1)
        check("count of 0", rest.strip(" \b\r\n") == "", f"output: {out!r}")
    finally:
        for top, dirs, _ in os.walk(scratch):
            for name in dirs:
                os.chmod(os.path.join(top, name), stat.S_IRWXU)
        shutil.rmtree(scratch, ignore_errors=True)

    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
