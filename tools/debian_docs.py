#!/usr/bin/env python3
"""Writes the Debian package's copyright and changelog files.

Usage: debian_docs.py LICENSE CHANGELOG.md MAINTAINER OUT_COPYRIGHT OUT_CHANGELOG

The copyright file is Debian's machine-readable form of LICENSE (MIT is
"Expat" there). The changelog holds the entries of CHANGELOG.md (each
"## VERSION (YYYY-MM-DD)" and its list) in Debian's changelog form, the
release's date as noon UTC of that day (a minute later for each earlier
release of the same day, so that every entry is newer than the one below
it), so the file depends only on its sources.
"""
import datetime
import re
import sys
import textwrap


def copyright_file(licence):
    lines = licence.read().strip("\n").splitlines()
    notice = next(line for line in lines if line.startswith("Copyright"))
    holder = re.sub(r"^Copyright \(c\) ", "", notice)
    body = lines[lines.index(notice) + 1:]
    while body and not body[0].strip():
        body.pop(0)
    text = "\n".join(" " + line if line.strip() else " ." for line in body)
    return (
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: zolt\n"
        f"Upstream-Contact: {sys.argv[3]}\n"
        "\n"
        "Files: *\n"
        f"Copyright: {holder}\n"
        "License: Expat\n"
        "\n"
        "License: Expat\n"
        f"{text}\n"
    )


def changelog_file(changelog, maintainer):
    entries = re.split(r"^## ", changelog.read(), flags=re.M)[1:]
    if not entries:
        sys.exit("debian_docs: CHANGELOG.md has no entry")
    out = []
    days = [re.search(r"\((\d{4}-\d\d-\d\d)\)", entry.partition("\n")[0]) for entry in entries]
    for number, entry in enumerate(entries):
        head, _, body = entry.partition("\n")
        found = re.fullmatch(r"(\S+) \((\d{4})-(\d\d)-(\d\d)\)", head.strip())
        if not found:
            sys.exit(f"debian_docs: an entry's heading is not 'VERSION (YYYY-MM-DD)': {head}")
        version = found.group(1)
        earlier_that_day = sum(1 for day in days[number + 1:] if day and day.group(1) == days[number].group(1))
        date = datetime.datetime(*map(int, found.group(2, 3, 4)), 12, earlier_that_day, tzinfo=datetime.timezone.utc)
        items = []
        for line in body.splitlines():
            if line.startswith("- "):
                items.append(line[2:].strip())
            elif line.startswith("  ") and items:
                items[-1] += " " + line.strip()
        out.append(f"zolt ({version}) unstable; urgency=medium\n\n")
        for item in items:
            item = re.sub(r"`([^`]*)`", r"\1", item)
            out.append(textwrap.fill(item, 78, initial_indent="  * ", subsequent_indent="    ") + "\n")
        out.append(f"\n -- {maintainer}  {date.strftime('%a, %d %b %Y %H:%M:%S +0000')}\n\n")
    return "".join(out).rstrip("\n") + "\n"


def main():
    licence, changelog, maintainer, out_copyright, out_changelog = sys.argv[1:6]
    with open(licence, encoding="utf-8") as file, open(out_copyright, "w", encoding="utf-8") as out:
        out.write(copyright_file(file))
    with open(changelog, encoding="utf-8") as file, open(out_changelog, "w", encoding="utf-8") as out:
        out.write(changelog_file(file, maintainer))


if __name__ == "__main__":
    main()
