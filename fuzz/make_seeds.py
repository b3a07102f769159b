#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/TARGET/:
small well-formed boards and files, from which the fuzzer mutates. The
regression inputs kept beside them come from findings, not from here.

Usage: fuzz/make_seeds.py
"""

import os
import struct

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


def varint(value):
    out = b""
    while value >= 0x80:
        out += bytes([value & 0x7F | 0x80])
        value >>= 7
    return out + bytes([value])


def history_checksum(body):
    prime, mask = 0x9E3779B97F4A7C15, (1 << 64) - 1
    value = (0x5A4F4C54 ^ (len(body) * prime)) & mask
    whole = len(body) - len(body) % 8
    for at in range(0, whole, 8):
        value = ((value ^ int.from_bytes(body[at:at + 8], "little")) * prime) & mask
        value ^= value >> 29
    value = ((value ^ int.from_bytes(body[whole:], "little")) * prime) & mask
    return value ^ (value >> 31)


def history(lists, snapshots, bulletins=None):
    """A history file: `lists` of (name, [(file name, ordinal)]), `snapshots` of (day, [list index], [count per
    key]), each snapshot's counts written against the one before; with `bulletins` (a list of (configuration,
    day, fingerprint, compared, [(list, file name, ordinal, new)])) one of version 2, else of version 1."""
    body = varint(len(lists))
    for name, keys in lists:
        body += varint(len(name)) + name + varint(len(keys))
    for _, keys in lists:
        for name, ordinal in keys:
            body += varint(len(name)) + name + varint(ordinal)
    body += varint(len(snapshots))
    before = [0] * sum(len(keys) for _, keys in lists)
    for day, read, counts in snapshots:
        encoded, run = b"", 0
        for old, new in zip(before, counts):
            if old == new:
                run += 1
            else:
                encoded += varint(run) + varint(new)
                run = 0
        if run:
            encoded += varint(run)
        body += varint(day) + varint(len(read)) + b"".join(varint(i) for i in read) + varint(len(encoded)) + encoded
        before = counts
    if bulletins is None:
        return b"ZOLTHIST" + struct.pack("<IIQQ", 1, 0, len(body), history_checksum(body)) + body
    body += varint(len(bulletins))
    for name, day, fingerprint, compared, rows in bulletins:
        body += varint(len(name)) + name + varint(day) + struct.pack("<Q", fingerprint) + bytes([compared])
        body += varint(len(rows))
        for list_name, file_name, ordinal, new in rows:
            body += varint(len(list_name)) + list_name + varint(len(file_name)) + file_name + varint(ordinal)
            body += bytes([new])
    return b"ZOLTHIST" + struct.pack("<IIQQ", 2, 0, len(body), history_checksum(body)) + body


def index(days, lists, bulletins):
    """A history's index (version 3): its snapshots' `days`, `lists` of (name, segment, offset, size, digest,
    repeats, day, [day index read]) and `bulletins` of (configuration, fingerprint, compared, day, [(digest,
    new)])."""
    body = varint(len(days)) + b"".join(varint(d) for d in days)
    segments = sorted({entry[1] for entry in lists})
    body += varint(len(segments)) + b"".join(varint(s) for s in segments)
    body += varint(len(lists))
    for name, segment, offset, size, digest, repeats, day, read in lists:
        body += varint(len(name)) + name + varint(segment) + varint(offset) + varint(size)
        body += struct.pack("<Q", digest) + bytes([repeats]) + varint(day) + varint(len(read))
        body += b"".join(varint(i) for i in read)
    body += varint(len(bulletins))
    for name, fingerprint, compared, day, rows in bulletins:
        body += varint(len(name)) + name + struct.pack("<Q", fingerprint) + bytes([compared]) + varint(day)
        body += varint(len(rows)) + b"".join(struct.pack("<Q", digest) + bytes([new]) for digest, new in rows)
    return b"ZOLTHIST" + struct.pack("<IIQQ", 3, 0, len(body), history_checksum(body)) + body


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
