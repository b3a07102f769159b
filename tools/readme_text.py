#!/usr/bin/env python3
"""Writes the sysop's manual as the Windows zips' README.txt: plain text, CR LF.

Usage: readme_text.py MANUAL.md OUT.txt TITLE

OUT.txt gets TITLE in place of the manual's own title, then the manual less
what is not for Windows:
  - a section whose heading is followed by the line `<!-- not for Windows -->`
    (with its subsections, down to the next heading of its level or above);
  - the lines between `<!-- not for Windows: begin -->` and
    `<!-- not for Windows: end -->`.
Other comment lines are left out too. The Markdown is made plain: headings
underlined, code spans and emphasis without their marks, a link to a section
as its heading in quotes, a web link as its text and address, code blocks
indented, and a table as one entry per row (the first cell, then the others
indented below it). What is left must stand on its own: a link to a section
that was left out, or to a file (which the zip does not hold), stops the
script with the line it is on. Lines end in CR LF; a text that holds
characters beyond ASCII starts with a UTF-8 byte-order mark, by which
Notepad of every Windows tells UTF-8.
"""
import re
import sys
import textwrap

WIDTH = 76
SKIP_SECTION = "<!-- not for Windows -->"
SKIP_BEGIN = "<!-- not for Windows: begin -->"
SKIP_END = "<!-- not for Windows: end -->"
LINK = re.compile(r"\[([^\]]*)\]\(([^)]*)\)")


def fail(message):
    sys.exit(f"readme_text: {message}")


def heading_of(line):
    return re.match(r"(#+) (.*)", line)


def anchor(title):
    """The anchor GitHub gives a heading: lower case, spaces as hyphens, other punctuation dropped."""
    title = re.sub(r"[`*]", "", title.strip().lower())
    return re.sub(r"[^\w\- ]", "", title).replace(" ", "-")


def for_windows(lines):
    """The lines of the manual a Windows sysop gets, with their line numbers, its title left out."""
    kept = []
    code = False
    skipping = False  # inside a begin/end block
    section = None  # the level of a section being left out
    for number, line in enumerate(lines, 1):
        if line.lstrip().startswith("```"):
            code = not code
        heading = None if code else heading_of(line)
        if heading and section is not None and len(heading.group(1)) <= section:
            section = None
        if heading and number < len(lines) and lines[number].strip() == SKIP_SECTION:
            section = len(heading.group(1))
        if not code and line.strip() == SKIP_BEGIN:
            if skipping:
                fail(f"line {number}: a second begin before the end")
            skipping = True
            continue
        if not code and line.strip() == SKIP_END:
            if not skipping:
                fail(f"line {number}: an end without its begin")
            skipping = False
            continue
        if skipping or section is not None:
            continue
        if not code and re.fullmatch(r"\s*<!--.*-->\s*", line):
            continue
        if heading and len(heading.group(1)) == 1:
            continue  # the manual's own title: TITLE stands in its place
        kept.append((number, line))
    if skipping:
        fail("a begin without its end")
    return kept


def check_links(kept):
    """Stops on a link that README.txt could not follow."""
    code = False
    anchors = set()
    for _, line in kept:
        if line.lstrip().startswith("```"):
            code = not code
        elif not code and heading_of(line):
            anchors.add(anchor(heading_of(line).group(2)))
    code = False
    for number, line in kept:
        if line.lstrip().startswith("```"):
            code = not code
            continue
        for text, target in [] if code else LINK.findall(line):
            if target.startswith("#"):
                if target[1:] not in anchors:
                    fail(f"line {number}: \"{text}\" links to {target}, a section left out for Windows")
            elif not re.match(r"https?://", target):
                fail(f"line {number}: \"{text}\" links to the file {target}, which the zip does not hold")


def inline(text):
    text = re.sub(r"\[([^\]]*)\]\(#[^)]*\)", r'"\1"', text)  # a section: its heading, quoted
    text = re.sub(r"\[([^\]]*)\]\(([^)]*)\)", r"\1 (\2)", text)  # a web page: its text and address
    text = re.sub(r"\*\*([^*]+)\*\*", r"\1", text)
    text = re.sub(r"`([^`]*)`", r"\1", text)
    return text.replace("`", "").replace("\\|", "|")  # what is left of a code span cut across two lines


def cells(row):
    row = row.strip()
    row = row[1:] if row.startswith("|") else row
    row = row[:-1] if row.endswith("|") and not row.endswith("\\|") else row
    return [inline(cell.strip()) for cell in re.split(r"(?<!\\)\|", row)]


def plain(lines):
    out = []
    code = False
    table = []

    def flush_table():
        if not table:
            return
        # A table without its header and separator lines is rows alone.
        separated = len(table) > 1 and all(re.fullmatch(r":?-+:?", cell) for cell in table[1])
        header, rows = (table[0], table[2:]) if separated else ([""] * len(table[0]), table)
        for row in rows:
            out.append(row[0])
            rest = row[1:]
            for name, cell in zip(header[1:], rest):
                label = f"{name}: " if len(rest) > 1 and name else ""
                out.extend(textwrap.wrap(label + cell, WIDTH, initial_indent="    ", subsequent_indent="    "))
        out.append("")
        table.clear()

    indent = ""
    for line in lines:
        if line.lstrip().startswith("```"):
            code = not code
            indent = line[:len(line) - len(line.lstrip())]  # a block in a list item keeps the item's indent
            continue
        if code:
            out.append("    " + indent + line[len(indent):] if line else "")
            continue
        if line.startswith("|"):
            table.append(cells(line))
            continue
        flush_table()
        heading = heading_of(line)
        if heading:
            title = inline(heading.group(2))
            if out and out[-1] != "":
                out.append("")
            out += [title, ("=" if len(heading.group(1)) <= 2 else "-") * len(title)]
            continue
        out.append(inline(line))
    flush_table()
    while out and out[-1] == "":
        out.pop()
    return [line for i, line in enumerate(out) if line or i == 0 or out[i - 1]]  # one empty line at most


def main():
    if len(sys.argv) != 4:
        fail("usage: readme_text.py MANUAL.md OUT.txt TITLE")
    source, target, title = sys.argv[1:4]
    kept = for_windows(open(source, encoding="utf-8").read().splitlines())
    check_links(kept)
    body = plain([line for _, line in kept])
    while body and body[0] == "":
        body.pop(0)
    out = [title, "=" * len(title), ""] + body
    text = "\r\n".join(out).rstrip("\r\n") + "\r\n"
    data = text.encode("utf-8")
    if not text.isascii():
        data = b"\xef\xbb\xbf" + data
    with open(target, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main()
