#!/usr/bin/env bash
# Builds zolt, writes a fresh copy of the sample board (sample/board.txt) into
# a new temporary directory, runs zolt there as a sysop would, and shows the
# bulletin it wrote. The repository itself is never written to, apart from
# the build directory.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/tools/ensure_deps.sh" build
# Without GoogleTest the program is built alone; tools/test.sh turns the tests on again.
cmake -S "$repo" -B "$repo/build" -DZOLT_REQUIRE_TESTS=OFF >/dev/null
cmake --build "$repo/build" -j"$(nproc 2>/dev/null || echo 2)" --target zolt make_board >/dev/null

board=$(mktemp -d "${TMPDIR:-/tmp}/zolt-sample.XXXXXX")
"$repo/build/make_board" "$repo/sample/board.txt" "$board"

cd "$board"
"$repo/build/zolt" </dev/null

bulletin="$board/BULL/TOPTEN.asc"
echo
echo "The bulletin, $bulletin:"
echo
# The bulletin is code page 437 with CR LF line ends; show it as text.
if command -v iconv >/dev/null 2>&1 && iconv -f CP437 -t UTF-8 </dev/null >/dev/null 2>&1; then
  iconv -f CP437 -t UTF-8 "$bulletin" | tr -d '\r'
else
  tr -d '\r' <"$bulletin" | cat -v
fi
echo
