#!/usr/bin/env bash
# Builds zolt, writes the sample board (sample/board.txt) afresh into one
# place in the build tree (build/sample-board, replaced on every run, so runs
# leave nothing behind elsewhere), runs zolt there as a sysop would, shows the
# bulletin it wrote as callers see it (zolt --preview), and says where the
# board is and what to try next there. Nothing outside the build directory is
# written. Builds with CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else
# one a processor.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$repo/tools/ensure_deps.sh" build
# Without GoogleTest the program is built alone; tools/test.sh turns the tests on again.
cmake -S "$repo" -B "$repo/build" -DZOLT_REQUIRE_TESTS=OFF >/dev/null
cmake --build "$repo/build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}" --target zolt make_board >/dev/null

zolt="$repo/build/zolt"
board="$repo/build/sample-board"
rm -rf "$board"
"$repo/build/make_board" "$repo/sample/board.txt" "$board"

cd "$board"
"$zolt" </dev/null

# The bulletin as callers see it: in colour on a terminal, waiting for a key
# where it pauses; as plain text into a pipe or a file.
echo
"$zolt" --preview

cat <<NEXT

The sample board is in $board
(written afresh by every run of tools/run_sample.sh). To try more there:
  cd $board
  $zolt --preview     # the bulletin as callers see it, without a scan
  $zolt -C            # the set-up again: the bulletin's name, the count, base by base
NEXT
