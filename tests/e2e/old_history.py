"""The history files of 2.0.0 to 2.0.2, written byte by byte as their layout was: a whole history of version
1 or 2, and the index of version 3 (its segments hold version 2 histories of one list each). The end-to-end
tests write them to see them read and converted, and fuzz/make_seeds.py writes seeds of them."""

import struct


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
