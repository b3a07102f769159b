"""The bulletin's fixed lines as the layout rules give them, worked out by hand, and the builders of a
whole expected bulletin, for the end-to-end tests to compare the bulletin written with byte for byte."""

SEPARATOR = b"|03" + b"\xcd" * 79
TITLES = b"|11FileName     |11Times  |11Description"
# The credit text is 60 characters: centred in 92 it starts after 46 - 30 = 16 spaces.
CREDIT = b" " * 16 + b"|09Popular Files list created with |15ZOLT |09version |152.0"


def bulletin(header, board_line, rows):
    """A whole bulletin: the header and board lines, the titles between separators, `rows`, the credit."""
    lines = [b"%AO%CL" + header, board_line, SEPARATOR, TITLES, SEPARATOR, *rows, SEPARATOR, CREDIT]
    return b"".join(line + b"\r\n" for line in lines) + b"%PA"


def top(count):
    """The header line of a list of `count` files (a one-digit count: 28 characters, after 46 - 14 = 32
    spaces in 92 columns)."""
    return b" " * 32 + b"|09Top |15" + str(count).encode() + b" |09Popular Files"


def after_title(out):
    """The output from the scan's first line on (the title line belongs to the start-up)."""
    start = out.find(b"Processing: ")
    return out[start:] if start >= 0 else out


# "|10Downloaded from Cool BBS" is 27 characters: 42 - 13 = 29 spaces before it in 84 columns.
COOL_BBS = b" " * 29 + b"|10Downloaded from Cool BBS"


def cool_board(empty_list):
    """Five bases: colour codes in their names, one list in its own directory (with a decoy of the same name
    in the data directory), one excluded, one list missing, one empty list named `empty_list`. Ties on 12
    downloads and a five-digit count. Every text fits the smallest capacities of any layout (list names of
    8 when `empty_list` does, descriptions of 50, the board name of 40)."""
    return [
        ["system", "DATA/", "BULL/", "|09Cool ^3BBS"],
        ["dir", "BULL"],
        ["text", "ZOLT.CFG", "TOPTEN", "10"],
        ["text", "ZOLT.OFF", "PRIVATE"],
        ["base", "|10Uploads", "UPLOADS"],
        ["base", "|14Games ^3and more", "GAMES", "4", "GAMES/"],
        ["base", "^3Private", "PRIVATE"],
        ["base", "CD-ROM", "CDROM"],
        ["base", "Empty", empty_list],
        ["file", "DATA/UPLOADS.DIR", "NEW.ZIP", "3", "New things"],
        ["file", "DATA/UPLOADS.DIR", "OLD.ZIP", "0", "Never fetched"],
        ["file", "DATA/UPLOADS.DIR", "BIG.ARJ", "65535", "Five digits"],
        ["file", "GAMES/GAMES.DIR", "ALPHA.ZIP", "12", "tie a"],
        ["file", "GAMES/GAMES.DIR", "DOOM.ZIP", "12", "Doom \\xB3 shareware"],
        ["file", "GAMES/GAMES.DIR", "BETA.ZIP", "12", "tie b"],
        ["file", "DATA/GAMES.DIR", "DECOY.ZIP", "5000", "not the list of this base"],
        ["file", "DATA/PRIVATE.DIR", "SECRET.ZIP", "999", "Only when included"],
        ["text", "DATA/" + empty_list + ".DIR"],
    ]


def cool_board_screen(empty_list):
    """The screen of a run on cool_board(empty_list) from the scan on. "Files: " starts at column 28
    whatever the length of the list name."""
    return (b"Processing: UPLOADS        Files: 3\n"
            b"Processing: GAMES          Files: 3\n"
            b"Processing: PRIVATE        Files: Not Processed\n"
            b"Processing: CDROM          Files: None\n" +
            b"Processing: " + empty_list.encode().ljust(15) + b"Files: 0\n"
            b"\n"
            b"Total of 4 file bases.\n"
            b"1 file bases were not included in your file list.\n"
            b"\n"
            b"Writing output file: BULL/TOPTEN.ASC\n"
            b"\n"
            b"\n")


# Five files were downloaded, so the 10 asked for become 5.
COOL_BOARD_BULLETIN = bulletin(top(5), COOL_BBS,
                               [b"|14BIG.ARJ |12[65535] |03Five digits",
                                b"|14DOOM.ZIP |12[  12] |03Doom \xb3 shareware",
                                b"|14BETA.ZIP |12[  12] |03tie b",
                                b"|14ALPHA.ZIP |12[  12] |03tie a",
                                b"|14NEW.ZIP |12[   3] |03New things"])


def rows(bulletin):
    """(name, count) of a bulletin's rows, in order."""
    found = []
    for line in bulletin.split(b"\r\n"):
        if line.startswith(b"|14"):
            name, rest = line[3:].split(b" |12[", 1)
            found.append((name.decode(), int(rest.split(b"]", 1)[0])))
    return found
