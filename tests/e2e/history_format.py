"""A reader of the history's file, written from doc/history-format.md alone: the end-to-end tests check
what the program kept with it, not with the program's own reader."""

import datetime
import struct

P = 0x9E3779B97F4A7C15
MASK = (1 << 64) - 1


def checksum(data):
    """Checksum() of the format page."""
    h = (0x5A4F4C54 ^ (len(data) * P)) & MASK
    whole = len(data) - len(data) % 8
    for at in range(0, whole, 8):
        h = ((h ^ int.from_bytes(data[at:at + 8], "little")) * P) & MASK
        h ^= h >> 29
    h = ((h ^ int.from_bytes(data[whole:], "little")) * P) & MASK
    return h ^ (h >> 31)


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def byte(self):
        if self.at >= len(self.data):
            raise Damaged("past the end")
        self.at += 1
        return self.data[self.at - 1]

    def take(self, n):
        if self.at + n > len(self.data):
            raise Damaged("past the end")
        self.at += n
        return self.data[self.at - n:self.at]

    def u64(self):
        return int.from_bytes(self.take(8), "little")

    def varint(self):
        value, shift = 0, 0
        while True:
            b = self.byte()
            value |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                return value

    def left(self):
        return len(self.data) - self.at


def state_whole(r):
    """A state written whole: [(name, ordinal, count)] in key order."""
    keys = []
    for _ in range(r.varint()):
        before = keys[-1] if keys else (b"", 0, 0)
        b = r.byte()
        if b < 169:
            shared, added = divmod(b, 13)
        elif b == 169:
            shared, added = r.byte(), r.byte()
        else:
            raise Damaged("key byte %d" % b)
        name = before[0][:shared] + r.take(added)
        if b < 169:
            ordinal = before[1] + 1 if keys and shared == len(before[0]) and added == 0 else 0
        else:
            ordinal = r.varint()
        keys.append((name, ordinal, r.varint()))
    return keys


def changes(r, before):
    """The state `before` changed by the changes at `r`."""
    after, b = [], 0
    while True:
        v = r.varint()
        skip, op = v >> 2, v & 3
        if op == 0:
            return after + before[b:]
        after += before[b:b + skip]
        b += skip
        if op == 1:
            name, ordinal, _ = before[b]
            after.append((name, ordinal, r.varint()))
            b += 1
        elif op == 2:
            name = r.take(r.byte())
            ordinal = r.varint()
            after.append((name, ordinal, r.varint()))
        else:
            raise Damaged("op %d" % op)


def mix(h, w):
    h = ((h ^ w) * P) & MASK
    return h ^ (h >> 29)


def state_digest(state):
    a, b, files = 0x5354415445444947, 0x4449474553545354, 0
    for name, ordinal, count in state:
        if count == 0:
            continue
        padded = name.ljust(12, b"\0")
        a = mix(a, int.from_bytes(padded[:8], "little"))
        rest = int.from_bytes(padded[8:12], "little") << 32 | len(name) << 24 | ordinal
        b = mix(b, rest ^ ((count * 0xC2B2AE3D27D4EB4F) & MASK))
        files += 1
    return mix(mix(a, b), files)


def list_head(r):
    ident = r.varint()
    return ident, r.take(r.byte()).decode("latin-1")


def whole_records(data):
    """(offset, kind, payload) of every whole record after the header, front to back, passing over what is
    no record up to the next mark."""
    found, at = [], 16
    while at + 24 <= len(data):
        head = data[at:at + 24]
        ok = head[:4] == b"ZREC" and struct.unpack_from("<I", head, 20)[0] == checksum(head[:20]) & 0xFFFFFFFF
        if ok:
            kind, size, summed = head[4], struct.unpack_from("<I", head, 8)[0], struct.unpack_from("<Q", head, 12)[0]
            payload = data[at + 24:at + 24 + size]
            if len(payload) == size and checksum(payload) == summed:
                found.append((at, kind, payload))
                at += 24 + size
                continue
        mark = data.find(b"ZREC", at + 1)
        at = mark if mark >= 0 else len(data)
    return found


def decode_commit(payload, at):
    r = Reader(payload[:-12])
    if payload[-4:] != b"ZEND" or int.from_bytes(payload[-12:-4], "little") != at:
        raise Damaged("trailer")
    commit = {"day": r.varint(), "full": r.byte() == 1, "previous": r.u64(), "ids": r.varint()}
    nights, day = [], 0
    for _ in range(r.varint()):
        day += r.varint()
        jump = r.byte() == 1
        ids, end = [], 0
        for _ in range(r.varint()):
            start = end + r.varint()
            length = r.varint()
            ids += range(start, start + length)
            end = start + length
        nights.append((day, jump, ids))
    commit["nights"] = nights
    lists = {}
    for _ in range(r.varint()):
        ident, flags = r.varint(), r.byte()
        entry = {"gone": bool(flags & 1)}
        if flags & 2:
            entry["name"] = r.take(r.byte()).decode("latin-1")
        if flags & 4:
            entry["head"] = r.u64()
            r.varint(), r.u64(), r.varint()
        if flags & 8:
            r.take(8 + 8 + 1 + 8 + 8)
        lists[ident] = entry
    commit["lists"] = lists
    bulletins = {}
    for _ in range(r.varint()):
        name = r.take(r.varint()).decode("latin-1")
        bulletins[name] = r.u64()
        r.varint(), r.varint()
    commit["bulletins"] = bulletins
    if r.left() != 0:
        raise Damaged("commit runs on")
    return commit


def decode_bulletin(payload):
    """(name, bulletin, offset of the record that holds its rows or None when they are its own)."""
    r = Reader(payload)
    name = r.take(r.varint()).decode("latin-1")
    day, fingerprint, flags = r.varint(), r.u64(), r.byte()
    rows_at = r.u64() if flags & 2 else None
    rows = [] if rows_at is not None else [r.u64() for _ in range(r.varint())]
    new, at = set(), 0
    for _ in range(r.varint()):
        at += r.varint()
        new.add(at)
        at += 1
    return name, {"day": day, "fingerprint": fingerprint, "compared": bool(flags & 1), "rows": rows, "new": new}, rows_at


class History:
    """What the file holds as of its last whole commit: `nights`, [(day, jump, [list name])]; `lists`, by
    list name, [(day, {(file name, ordinal): count above 0})] oldest first; `bulletins` by configuration;
    `ends_whole`, whether the file ends with that commit."""


def read(data):
    """The history in the bytes of a file; raises Damaged when it holds no whole commit."""
    if data[:8] != b"ZOLTHIST" or struct.unpack_from("<I", data, 8)[0] != 4:
        raise Damaged("not a history of version 4")
    found = whole_records(data)
    commits = [(at, p) for at, kind, p in found if kind == 4]
    if not commits:
        raise Damaged("no whole commit")
    last_at, last_payload = commits[-1]
    end = last_at + 24 + len(last_payload)
    names, chains, bulletins = {}, {}, {}
    for at, kind, payload in found:
        if at >= end:
            break
        if kind == 4:
            commit = decode_commit(payload, at)
            for ident, entry in commit["lists"].items():
                if "name" in entry:
                    names[ident] = entry["name"]
            for name, offset in commit["bulletins"].items():
                bulletins[name] = offset
        elif kind in (1, 2):
            r = Reader(payload)
            ident, name = list_head(r)
            if kind == 1:
                states = []
                count = r.varint()
                day = r.varint()
                state = state_whole(r)
                states.append((day, state))
                for _ in range(count - 1):
                    day += r.varint()
                    state = changes(r, state)
                    states.append((day, state))
                if r.u64() != state_digest(state):
                    raise Damaged("list %s: digest" % name)
                chains[ident] = {"name": name, "head": at, "states": states}
            else:
                previous, day = r.u64(), r.varint()
                chain = chains.get(ident)
                if chain is None or chain["head"] != previous:
                    continue
                state = changes(r, chain["states"][-1][1])
                if r.u64() != state_digest(state):
                    raise Damaged("list %s: digest" % name)
                chain["states"].append((day, state))
                chain["head"] = at
    commit = decode_commit(last_payload, last_at)
    history = History()
    history.ends_whole = end == len(data)
    history.nights = [(day, jump, sorted(chains[i]["name"] for i in ids if i in chains))
                      for day, jump, ids in commit["nights"]]
    history.lists = {chain["name"]: [(day, {(n.decode("latin-1"), o): c for n, o, c in state if c > 0})
                                     for day, state in chain["states"]]
                     for chain in chains.values()}
    history.bulletins = {}
    by_offset = {at: payload for at, kind, payload in found if kind == 3}
    for name, offset in bulletins.items():
        if offset in by_offset:
            _, bulletin, rows_at = decode_bulletin(by_offset[offset])
            if rows_at is not None:
                bulletin["rows"] = decode_bulletin(by_offset[rows_at])[1]["rows"]
            history.bulletins[name] = bulletin
    return history


def day(date):
    """The day of an ISO date ("2026-01-08") as the file counts days: since 1970-01-01."""
    return (datetime.date.fromisoformat(date) - datetime.date(1970, 1, 1)).days


def counts_at(history, list_name, day):
    """A list's files and counts at the night of `day`: its newest state not after it."""
    found = {}
    for state_day, files in history.lists.get(list_name, []):
        if state_day <= day:
            found = files
    return found
