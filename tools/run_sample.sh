#!/usr/bin/env bash
# Builds zolt, writes a fresh copy of the sample board (sample/board.txt) into
# a new temporary directory, runs zolt there as a sysop would, and shows the
# bulletin it wrote as callers see it (zolt --preview). The repository itself is never written to, apart from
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

# The bulletin as callers see it: in colour on a terminal, waiting for a key
# where it pauses; as plain text into a pipe or a file.
echo
"$repo/build/zolt" --preview
