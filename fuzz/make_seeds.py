#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/TARGET/:
small well-formed boards and files, from which the fuzzer mutates. The
regression inputs kept beside them come from findings, not from here, and
so does corpus/history/seed-v4-two-nights: a history of this version, as
zolt wrote it over two nights of the sample board.

Usage: fuzz/make_seeds.py
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from old_history import history, index  # noqa: E402 (beside the tests, which read the same files)

SEP = b"\n@@\n"


def text(record, offset, value):
    record[offset] = len(value)
    record[offset + 1:offset + 1 + len(value)] = value


def system_record(data, bulletin, name):
    record = bytearray(9471)
    text(record, 0, data)
    text(record, 41, bulletin)
    text(record, 369, name)
    return bytes(record)


def base(name, list_name, list_dir=b"", flags=0):
    record = bytearray(237)
    text(record, 0, name)
    text(record, 41, list_name)
    text(record, 54, list_dir)
    record[163] = flags
    return bytes(record)


def file_record(name, description, downloads):
    record = bytearray(146)
    text(record, 0, name)
    text(record, 13, description)
    record[76:78] = downloads.to_bytes(2, "little")
    return bytes(record)


def seed(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def main():
    system = system_record(b"D/", b"B/", b"|09Cool ^3BBS")
    bases = base(b"|10Files", b"A") + base(b"Games", b"B") + base(b"^3Own", b"C", b"D/", 4)
    lists = [file_record(b"ONE.ZIP", b"One %P4 |14x", 5) + file_record(b"TWO.ZIP", b"Two\x1b[2J", 7),
             file_record(b"GAME.ZIP", b"A game", 70), file_record(b"OWN.ZIP", b"Own", 1)]
    seed("records", "system", system)
    seed("records", "bases", bases)
    seed("records", "files", b"".join(lists[:2]))
    seed("config", "plain", b"TOPTEN\r\n10\r\n" + SEP + b"B\r\nC\r\n" + SEP + b"top10.cfg\0-c")
    seed("config", "edited", b"\xef\xbb\xbfTOP \r\n +12 \r\n" + SEP + b"B \r\n" + SEP + b"/C")
    seed("run", "configured", SEP.join([system, bases, *lists, b"TOP\r\n5\r\n", b"B\r\n", b"", b""]))
    seed("run", "set-up", SEP.join([system, bases, *lists, b"", b"", b"TOP\r3\rYNy", b"-C"]))
    seed("history", "two-nights", history(
        [(b"A", [(b"ONE.ZIP", 0), (b"TWO.ZIP", 0), (b"TWO.ZIP", 1)]), (b"B", [(b"GAME.ZIP", 0)])],
        [(20454, [0], [5, 7, 1, 0]), (20461, [0, 1], [9, 7, 300, 70])]))
    seed("history", "empty", history([], []))
    seed("history", "bulletins", history(
        [(b"A", [(b"ONE.ZIP", 0), (b"TWO.ZIP", 0)])],
        [(20454, [0], [5, 7]), (20455, [0], [6, 9])],
        [(b"GAMES", 20455, 0x1122334455667788, 0, [(b"A", b"TWO.ZIP", 0, 0)]),
         (b"TOP10", 20455, 0x0123456789ABCDEF, 1, [(b"A", b"TWO.ZIP", 0, 1), (b"A", b"ONE.ZIP", 0, 0)])]))
    seed("history", "index", index(
        [20454, 20455],
        [(b"A", 0, 0, 60, 0x1122334455667788, 0, 20455, [0, 1]), (b"B", 1, 0, 48, 0x99, 1, 20454, [0])],
        [(b"TOP10", 0x0123456789ABCDEF, 1, 20455, [(0x42, 1), (0x43, 0)])]))
    seed("run", "short-record", SEP.join([b"\x03" + system[1:100], b"", b"", b"", b"", b"", b"", b"", b""]))


if __name__ == "__main__":
    main()
