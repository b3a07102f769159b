#!/usr/bin/env python3
"""End-to-end check of the largest bulletin: 70,002 downloaded files offered to
a table of 65535, through the built binary. The expected rows are worked out
by hand below from the ranking rules.
"""

import os
import sys

import harness
from bulletins import SEPARATOR


# LOW.DIR: L00000.ZIP to L34999.ZIP, file i downloaded 1 + i // 35 times, so
# counts only rise and every file enters the table when offered.
# HIGH.DIR: H00000.ZIP to H34999.ZIP, file j downloaded 1000 - j // 35 times.
# TOP.DIR: ZZ.ZIP twice with 65535 downloads (identical keys).
# Each list also holds a file never downloaded, which is not offered.
def board_items():
    items = [
        ["system", "DATA/", "BULL/", "Big BBS"],
        ["dir", "BULL"],
        ["text", "ZOLT.CFG", "FULL", "65535"],
        ["base", "Rising", "LOW"],
        ["base", "Falling", "HIGH"],
        ["base", "Top", "TOP"],
        ["file", "DATA/TOP.DIR", "ZZ.ZIP", "65535", "first"],
        ["file", "DATA/TOP.DIR", "NEVER.ZIP", "0", "never"],
        ["file", "DATA/TOP.DIR", "ZZ.ZIP", "65535", "second"],
    ]
    for i in range(35000):
        items.append(["file", "DATA/LOW.DIR", f"L{i:05d}.ZIP", str(1 + i // 35), f"rising {i}"])
        if i == 17000:
            items.append(["file", "DATA/LOW.DIR", "NEVER.ZIP", "0", "never"])
    for j in range(35000):
        items.append(["file", "DATA/HIGH.DIR", f"H{j:05d}.ZIP", str(1000 - j // 35), f"falling {j}"])
    items.append(["file", "DATA/HIGH.DIR", "NEVER.ZIP", "0", "never"])
    return items


def row(name, downloads, description):
    return b"|14" + name.encode() + b" |12[" + f"{downloads:4d}".encode() + b"] |03" + description.encode()


# Rows 1 and 2: the two ZZ.ZIP, the later offered first. Then each count c
# from 1000 down holds 70 rows from row 3 + 70 * (1000 - c): first the 35 L
# files (L beats H), names descending, then the 35 H files. The table ends 13
# rows into count 64 (65535 = 2 + 70 * 936 + 13), so the lowest 4467 keys
# fall out.
EXPECTED_ROWS = {
    1: row("ZZ.ZIP", 65535, "second"),
    2: row("ZZ.ZIP", 65535, "first"),
    3: row("L34999.ZIP", 1000, "rising 34999"),      # count 1000: i from 34965 to 34999
    37: row("L34965.ZIP", 1000, "rising 34965"),
    38: row("H00034.ZIP", 1000, "falling 34"),       # count 1000: j from 0 to 34
    72: row("H00000.ZIP", 1000, "falling 0"),
    73: row("L34964.ZIP", 999, "rising 34964"),
    65453: row("L02274.ZIP", 65, "rising 2274"),     # 3 + 70 * 935; count 65: i from 2240 to 2274
    65522: row("H32725.ZIP", 65, "falling 32725"),   # count 65: j from 32725 to 32759
    65523: row("L02239.ZIP", 64, "rising 2239"),     # count 64: i from 2205 to 2239
    65535: row("L02227.ZIP", 64, "rising 2227"),
}


class FullTableTest(harness.BoardTest):
    def test_table_of_65535_rows(self):
        root = self.board(board_items())
        run = self.zolt(root)
        self.assertEqual(run.status, 0, run)
        for line in [b"Processing: LOW            Files: 35001\n", b"Processing: HIGH           Files: 35001\n",
                     b"Processing: TOP            Files: 3\n"]:
            self.assertIn(line, run.stdout)
        lines = harness.read(os.path.join(root, "BULL", "FULL.asc")).split(b"\r\n")

        # "|09Top |1565535 |09Popular Files" is 32 characters: centred in 92 after 30 spaces.
        self.assertEqual(lines[0], b"%AO%CL" + b" " * 30 + b"|09Top |1565535 |09Popular Files")
        self.assertEqual([lines[2], lines[4]], [SEPARATOR, SEPARATOR])
        rows = lines[5:-3]
        self.assertEqual(len(rows), 65535)
        self.assertEqual(lines[-3], SEPARATOR)
        self.assertEqual(lines[-1], b"%PA")
        for number, wanted in EXPECTED_ROWS.items():
            with self.subTest(row=number):
                self.assertEqual(rows[number - 1] if number <= len(rows) else None, wanted)


if __name__ == "__main__":
    sys.exit(harness.main())
