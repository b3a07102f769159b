#!/usr/bin/env bash
# The bulletin is replaced only when the new one is complete: a full disk
# while writing it leaves the previous bulletin as it was, with no partial
# file beside it, and a replaced bulletin keeps its permission bits.
#
# Usage: test_bulletin_replace.sh ZOLT MAKE_BOARD   (exit status 125 means skipped)
#
# With ZOLT_TARGET_OS=windows (a Windows zolt under Wine) the checks of
# POSIX permission bits and of a file-size limit as the full disk are
# skipped, each saying so: Windows files have no mode bits, and Wine reports
# a write beyond the limit as a general failure, not as a full disk.
set -u

zolt=${1:-}
make_board=${2:-}
if [ -z "$zolt" ] || [ -z "$make_board" ]; then
  echo "needs the zolt and make_board binaries" >&2
  exit 125
fi
zolt=$(realpath "$zolt")
make_board=$(realpath "$make_board")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zolt-e2e-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

on_posix() {
  [ "${ZOLT_TARGET_OS:-}" != windows ] && return 0
  echo "SKIP $* (not on Windows)"
  return 1
}

# A board whose bulletin is well over 1 KiB: twelve rows with long descriptions.
board="$scratch/board"
{
  printf 'system\tDATA/\tBULL/\tBoard\n'
  printf 'dir\tBULL\n'
  printf 'text\tZOLT.CFG\tTOPTEN\t12\n'
  printf 'base\tFiles\tFILES\n'
  for i in 01 02 03 04 05 06 07 08 09 10 11 12; do
    printf 'file\tDATA/FILES.DIR\tFILE%s.ZIP\t%d\tA description that fills most of the sixty columns %s\n' "$i" "$((100 - 10#$i))" "$i"
  done
} >"$scratch/board.txt"
"$make_board" "$scratch/board.txt" "$board" || exit 1
cd "$board" || exit 1

run_zolt() {
  LC_ALL=C "$zolt" </dev/null >"$scratch/out" 2>&1
}

# A first bulletin gets the mode of a new file.
(umask 022 && run_zolt)
status=$?
[ "$status" -eq 0 ] || fail "first run: exit status $status"
if on_posix "first bulletin: the mode of a new file"; then
  mode=$(stat -c %a BULL/TOPTEN.asc 2>/dev/null)
  [ "$mode" = 644 ] || fail "first bulletin: mode $mode, wanted 644 under umask 022"
fi

# A full disk: writes beyond 1 KiB fail (EFBIG instead of the signal).
printf 'the previous bulletin\r\n' >BULL/TOPTEN.asc
chmod 0640 BULL/TOPTEN.asc
if on_posix "full disk: a file-size limit"; then
  (trap '' XFSZ; ulimit -f 1; run_zolt)
  status=$?
  [ "$status" -eq 101 ] || fail "full disk: exit status $status, wanted 101"
  grep -q '^Runtime error 101' "$scratch/out" || fail "full disk: no run-time error report in: $(cat "$scratch/out")"
  [ "$(cat BULL/TOPTEN.asc)" = $'the previous bulletin\r' ] || fail "full disk: the previous bulletin changed"
  [ "$(ls -A BULL)" = TOPTEN.asc ] || fail "full disk: BULL holds $(ls -A BULL | tr '\n' ' ')"
fi

# With room again the bulletin is replaced and keeps the old one's mode.
run_zolt
status=$?
[ "$status" -eq 0 ] || fail "replacing run: exit status $status"
tail -c 3 BULL/TOPTEN.asc | grep -q '^%PA$' || fail "replacing run: the bulletin was not written"
grep -q 'FILE01.ZIP |12\[  99\]' BULL/TOPTEN.asc || fail "replacing run: the first row is missing"
if on_posix "replaced bulletin: the old one's mode"; then
  mode=$(stat -c %a BULL/TOPTEN.asc)
  [ "$mode" = 640 ] || fail "replaced bulletin: mode $mode, wanted 640"
fi
[ "$(ls -A BULL)" = TOPTEN.asc ] || fail "replacing run: BULL holds $(ls -A BULL | tr '\n' ' ')"

# A bulletin directory that is gone: path not found, nothing written elsewhere.
rm -rf BULL
run_zolt
status=$?
[ "$status" -eq 3 ] || fail "missing bulletin directory: exit status $status, wanted 3"
[ ! -e BULL ] || fail "missing bulletin directory: BULL was created"

[ "$failures" -eq 0 ]
