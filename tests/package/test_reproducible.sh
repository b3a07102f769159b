#!/usr/bin/env bash
# Two builds of the same sources give the same release files: builds them
# again with tools/package.sh from a copy of this checkout's files in
# another directory (so no path of the first build can match by chance),
# and compares every file with those in DIST, byte for byte.
#
# Usage: test_reproducible.sh [DIST]   (default dist/; exit status 125: skipped)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(cd "${1:-$root/dist}" && pwd)
[ -f "$dist/SHA256SUMS" ] || { echo "SKIP test_reproducible.sh: no release files in $dist (run tools/package.sh)"; exit 125; }
command -v git >/dev/null 2>&1 || { echo "SKIP test_reproducible.sh: needs git"; exit 125; }

copy=$(mktemp -d "${TMPDIR:-/tmp}/zolt-again-XXXXXX")
trap 'rm -rf "$copy"' EXIT
# The files of the checkout as they stand, and the date the first build took.
(cd "$root" && git ls-files -z | xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null -T - -cf -) | tar -xf - -C "$copy"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
ZOLT_DIST_DIR="$copy/dist" ZOLT_PACKAGE_BUILD_DIR="$copy/build" "$copy/tools/package.sh" >"$copy/package.log" 2>&1 ||
  { cat "$copy/package.log"; echo "FAIL the second build"; exit 1; }

failures=0
for file in $(cd "$copy/dist" && ls); do
  if ! cmp -s "$dist/$file" "$copy/dist/$file"; then
    echo "FAIL $file differs between two builds of the same sources"
    failures=$((failures + 1))
  fi
done
[ "$(cd "$dist" && ls)" = "$(cd "$copy/dist" && ls)" ] || { echo "FAIL the builds made different files"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "test_reproducible.sh: $(cd "$dist" && ls | tr '\n' ' ')the same in both builds"
[ $failures -eq 0 ]
