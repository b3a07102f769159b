#!/usr/bin/env python3
"""Writes a zip file whose bytes depend only on what goes in it.

Usage: make_zip.py OUT.zip NAME=FILE...

The entries are written in the order of their names, each dated
SOURCE_DATE_EPOCH (the environment's; in UTC, rounded down to the two
seconds a zip date holds), as plain files of MS-DOS attributes and no extra fields, so two
builds of the same sources give the same zip.
"""
import os
import sys
import time
import zipfile


def main():
    target, members = sys.argv[1], sys.argv[2:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    date = time.gmtime(max(epoch, 315532800))[:6]  # a zip date starts in 1980
    entries = sorted(member.split("=", 1) for member in members)
    with zipfile.ZipFile(target + ".part", "w") as archive:
        for name, path in entries:
            info = zipfile.ZipInfo(name, date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: the attributes mean the same on every unpacker
            info.external_attr = 0x20  # the archive attribute, nothing else
            with open(path, "rb") as file:
                archive.writestr(info, file.read(), compresslevel=9)
    os.replace(target + ".part", target)


if __name__ == "__main__":
    main()
