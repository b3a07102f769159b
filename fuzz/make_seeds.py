#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/TARGET/:
small well-formed boards and files, from which the fuzzer mutates. The
regression inputs kept beside them come from findings, not from here.

Usage: fuzz/make_seeds.py
"""

import os

SEP = b"\n@@\n"
HERE = os.path.dirname(os.path.abspath(__file__))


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
    seed("run", "short-record", SEP.join([b"\x03" + system[1:100], b"", b"", b"", b"", b"", b"", b"", b""]))


if __name__ == "__main__":
    main()
