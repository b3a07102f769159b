#!/usr/bin/env python3
"""The release files of tools/package.sh, checked as a sysop would get them.

Usage: test_packages.py DIST MAKE_BOARD   (exit status 125: skipped)

The Debian package is unpacked into a scratch root (dpkg -x), and the
program found there shows its version and writes the sample board's
bulletin; its man page renders with man -l, and lintian finds no error.
Each Windows zip holds the four files it should, its texts with CR LF line
ends, and a zolt.exe for its processor that imports only what Windows 7 has
and, run under Wine, writes the same bulletin as the Linux program.
"""
import hashlib
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
DIST = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "dist"
MAKE_BOARD = sys.argv[2] if len(sys.argv) > 2 else ""
VERSION = re.search(r"^\s*VERSION (\S+)$", (ROOT / "CMakeLists.txt").read_text(), re.M).group(1)
DEB = DIST / f"zolt_{VERSION}_amd64.deb"
ZIPS = {"win64": (DIST / f"zolt-{VERSION}-win64.zip", 0x8664), "win32": (DIST / f"zolt-{VERSION}-win32.zip", 0x14C)}

# The sample board's bulletin rows, worked out from sample/board.txt: the ten
# highest counts, PRIVATE left out by ZOLT.OFF, equal counts in descending
# order of their names.
SAMPLE_ROWS = [
    b"|14PKZ204G.EXE |12[12345] |03PKZIP 2.04g - the archiver everyone needs",
    b"|14DOOM19S.ZIP |12[2048] |03DOOM shareware 1.9",
    b"|14TELIX351.ZIP |12[ 431] |03Telix 3.51 communications \xb3 terminal",
    b"|14RENEGADE.ZIP |12[ 120] |03Renegade BBS software",
    b"|14LHA255.EXE |12[ 120] |03LHA 2.55 archiver",
    b"|14ARJ241A.EXE |12[ 120] |03ARJ 2.41a archiver",
    b"|14QEDIT.ZIP |12[  88] |03QEdit text editor",
    b"|14WOLF3D.ZIP |12[  75] |03Wolfenstein 3-D shareware",
    b"|14TETRIS.ZIP |12[  75] |03Tetris clone",
    b"|14CHESS.ZIP |12[  75] |03Chess with a \x9bheap opponent",
]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, timeout=300, **kwargs)


def sample_board(directory):
    subprocess.run([MAKE_BOARD, str(ROOT / "sample" / "board.txt"), str(directory)], check=True, capture_output=True)
    return directory


def wine_prefix(kind):
    """A Wine prefix of `kind` (win64, win32) for the installed Wine packages, kept between runs."""
    packages = run(["sh", "-c", "dpkg-query -W -f='${db:Status-Abbrev} ${Package}:${Architecture} ${Version}\\n' "
                    "'wine*' 'libwine*' 2>/dev/null | grep '^ii' || wine --version"]).stdout
    key = hashlib.md5(packages).hexdigest()[:8]
    base = pathlib.Path(os.environ.get("ZOLT_PACKAGE_BUILD_DIR", ROOT / "build-package")).resolve()
    return base / f"wineprefix-{kind}-{key}"


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="zolt-deb-"))
        cls.root = cls.scratch / "root"
        subprocess.run(["dpkg", "-x", str(DEB), str(cls.root)], check=True)
        cls.zolt = cls.root / "usr" / "bin" / "zolt"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def field(self, name):
        return run(["dpkg-deb", "-f", str(DEB), name]).stdout.decode().strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "zolt")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), "amd64")
        self.assertEqual(self.field("Section"), "utils")
        # The program is linked against the C and C++ libraries, so they must be named.
        depends = self.field("Depends")
        for library in ("libc6 (>= ", "libstdc++6 (>= "):
            self.assertIn(library, depends)

    def test_files_where_debian_puts_them(self):
        listing = run(["dpkg-deb", "-c", str(DEB)]).stdout.decode().splitlines()
        files = sorted(line.split()[-1] for line in listing if not line.startswith("d"))
        self.assertEqual(files, ["./usr/bin/zolt", "./usr/share/doc/zolt/README.md",
                                 "./usr/share/doc/zolt/changelog.gz", "./usr/share/doc/zolt/copyright",
                                 "./usr/share/doc/zolt/manual.md",
                                 "./usr/share/man/man1/zolt.1.gz"])
        for line in listing:
            self.assertIn("root/root", line)
        copyright_file = (self.root / "usr/share/doc/zolt/copyright").read_text()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Expat\n", copyright_file)

    def test_installed_program_shows_its_version_and_writes_the_sample_bulletin(self):
        shown = run([str(self.zolt), "--version"])
        self.assertEqual(shown.returncode, 0)
        self.assertEqual(shown.stdout.decode().splitlines(), [f"zolt {VERSION}",
                                                               "Copyright (c) the zolt authors. MIT License."])
        board = sample_board(self.scratch / "board")
        ran = run([str(self.zolt)], cwd=board, stdin=subprocess.DEVNULL)
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        lines = (board / "BULL" / "TOPTEN.asc").read_bytes().split(b"\r\n")
        self.assertEqual(lines[5:15], SAMPLE_ROWS)
        self.assertEqual(lines[-1], b"%PA")

    def test_man_page_renders(self):
        page = self.root / "usr/share/man/man1/zolt.1.gz"
        shown = run(["man", "--warnings", "-l", str(page)], env=dict(os.environ, MANWIDTH="80", MANPAGER="cat",
                                                                      PAGER="cat", LC_ALL="C.UTF-8"))
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stderr.decode(), "")
        text = shown.stdout.decode()
        self.assertIn("write the \"Top N popular files\" bulletin of a Renegade BBS", text)
        self.assertRegex(text.splitlines()[-1], rf"^zolt {re.escape(VERSION)}\s+2026\s+ZOLT\(1\)$")

    def test_lintian_finds_no_error(self):
        if not shutil.which("lintian"):
            self.skipTest("no lintian")
        checked = run(["lintian", "--pedantic", "--display-info", str(DEB)])
        print(checked.stdout.decode(), end="", file=sys.stderr)
        self.assertNotRegex(checked.stdout.decode(), r"(?m)^E: ")
        self.assertIn(checked.returncode, (0, 1))  # 1: tags were shown, none of them an error
        self.assertNotIn("internal error", checked.stderr.decode().lower())


class WindowsZipTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="zolt-zip-"))
        linux = cls.scratch / "linux"
        subprocess.run(["dpkg", "-x", str(DEB), str(linux)], check=True)
        board = sample_board(cls.scratch / "linux-board")
        subprocess.run([str(linux / "usr/bin/zolt")], cwd=board, stdin=subprocess.DEVNULL, capture_output=True,
                       check=True)
        cls.linux_bulletin = (board / "BULL" / "TOPTEN.asc").read_bytes()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def test_each_zip(self):
        for kind, (path, machine) in ZIPS.items():
            with self.subTest(kind), zipfile.ZipFile(path) as archive:
                self.assertEqual(archive.namelist(), ["CHANGELOG.txt", "LICENSE.txt", "README.txt", "zolt.exe"])
                for name in ("CHANGELOG.txt", "LICENSE.txt", "README.txt"):
                    text = archive.read(name)
                    self.assertIsNone(re.search(rb"(?<!\r)\n", text), f"{name}: a line end without CR")
                    self.assertTrue(text.endswith(b"\r\n"), name)
                readme = archive.read("README.txt").decode("utf-8-sig")
                # The manual as it holds for Windows: the set-up and nightly event, every option, the single
                # files left out, the hot lists and their history; no build command, nothing of Linux's own.
                for part in ("On Windows\r\n", "Options\r\n", "--board=DIR\r\n", "--no-history\r\n",
                             "schtasks /create", "ZOLT.SKP", "HOT=DAYS", "ZOLT.HST", "Exit statuses\r\n",
                             "MIT License"):
                    self.assertTrue(part in readme, part)
                for part in ("`", "tools/", "cmake", "crontab", "doc/"):
                    self.assertFalse(part in readme, part)
                self.assertIn(b"Copyright (c) 2026 the zolt authors", archive.read("LICENSE.txt"))
                self.assertIn(f"## {VERSION} (".encode(), archive.read("CHANGELOG.txt"))
                exe = self.scratch / kind / "zolt.exe"
                exe.parent.mkdir()
                exe.write_bytes(archive.read("zolt.exe"))
                self.assertEqual(pe_machine(exe.read_bytes()), machine)
                objdump = ("x86_64" if kind == "win64" else "i686") + "-w64-mingw32-objdump"
                if shutil.which(objdump):
                    checked = run([str(ROOT / "tools/check_windows_imports.sh"), str(exe), objdump])
                    self.assertEqual(checked.returncode, 0, checked.stderr)
                self.run_under_wine(kind, exe)

    def run_under_wine(self, kind, exe):
        if not shutil.which("wine") or (kind == "win32" and not os.path.exists("/usr/lib/wine/wine")):
            print(f"not run under Wine: no {'32-bit ' if kind == 'win32' else ''}Wine", file=sys.stderr)
            return
        prefix = wine_prefix(kind)
        prefix.parent.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ, WINEPREFIX=str(prefix), WINEARCH=kind, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        board = sample_board(self.scratch / f"{kind}-board")
        ran = run(["wine", str(exe)], cwd=board, env=env, stdin=subprocess.DEVNULL)
        self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)
        self.assertEqual((board / "BULL" / "TOPTEN.asc").read_bytes(), self.linux_bulletin)
        shown = run(["wine", str(exe), "--version"], env=env, stdin=subprocess.DEVNULL)
        self.assertEqual(shown.stdout.decode().splitlines()[0], f"zolt {VERSION}")
        run(["wineserver", "-k"], env=env)


def pe_machine(data):
    """The Machine field of a PE file's header (0x8664 for x64, 0x14c for x86)."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0"
    return struct.unpack_from("<H", data, offset + 4)[0]


if __name__ == "__main__":
    missing = [tool for tool in ("dpkg", "dpkg-deb", "man") if not shutil.which(tool)]
    if missing or not MAKE_BOARD or not DEB.exists():
        print(f"SKIP test_packages.py: needs {' '.join(missing) or 'make_board and the files of tools/package.sh'}")
        sys.exit(125)
    unittest.main(argv=sys.argv[:1], verbosity=2)
