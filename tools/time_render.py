#!/usr/bin/env python3
"""Times the renderer on the largest bulletin zolt writes: 65535 rows, once
as zolt writes it and once with a pause code in every description (a page
per row, the case that would cost memory by the square of the rows if every
page held its whole screen). Prints the wall time and peak memory of
render_demo for each output.

Usage: tools/time_render.py [BUILD_DIR]   (default: build)
"""

import os
import subprocess
import sys
import tempfile
import time

ROWS = 65535


def bulletin(description):
    separator = b"|03" + b"\xcd" * 79
    lines = [b"%AO%CL" + b" " * 32 + b"|09Top |1565535 |09Popular Files",
             b" " * 29 + b"|10Downloaded from Cool BBS", separator,
             b"|11FileName     |11Times  |11Description", separator]
    lines += [b"|14FILE%05d.ZIP |12[%4d] |03" % (i, ROWS - i) + description for i in range(ROWS)]
    lines += [separator, b" " * 16 + b"|09Popular Files list created with |15ZOLT |09version |152.0"]
    return b"".join(line + b"\r\n" for line in lines) + b"%PA"


def file_list(description):
    rows = "".join("%d\tFILE%05d.ZIP\t%s\n" % (ROWS - i, i, description) for i in range(ROWS))
    return ("Cool BBS\n" + rows).encode("latin-1")


def measure(command):
    start = time.monotonic()
    child = subprocess.Popen(command)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit("failed: %s" % " ".join(command))
    return time.monotonic() - start, usage.ru_maxrss / 1024


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    demo = os.path.join(build, "render_demo")
    with tempfile.TemporaryDirectory() as scratch:
        cases = [("as written", b"|10A |15description of fifty characters or so."),
                 ("a pause in every row", b"|10A |15description with a pause %PA in it.")]
        for name, description in cases:
            source = os.path.join(scratch, "bulletin.asc")
            with open(source, "wb") as f:
                f.write(bulletin(description))
            listing = os.path.join(scratch, "list.txt")
            with open(listing, "wb") as f:
                f.write(file_list(description.decode("latin-1")))
            for mode, data in (("ansi", source), ("cells", source), ("html", listing)):
                seconds, megabytes = measure([demo, mode, data, os.path.join(scratch, "out")])
                size = os.path.getsize(os.path.join(scratch, "out")) / 1e6
                print("%-22s %-5s %6.2f s  %7.1f MB peak  %7.1f MB out" % (name, mode, seconds, megabytes, size))


if __name__ == "__main__":
    main()
