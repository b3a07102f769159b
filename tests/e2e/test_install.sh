#!/usr/bin/env bash
# cmake --install puts zolt and its man page under the prefix, and the
# installed program runs.
#
# Usage: test_install.sh ZOLT [MAKE_BOARD]   (exit status 125 means skipped)
set -u

zolt=${1:-}
if [ "${ZOLT_TARGET_OS:-}" = windows ]; then
  echo "SKIP test_install.sh: not on Windows: zolt.exe is copied into place by hand, and the man page is for man(1)"
  exit 125
fi
if [ -z "$zolt" ] || ! command -v cmake >/dev/null 2>&1; then
  echo "needs the zolt binary and cmake" >&2
  exit 125
fi
build=$(dirname "$(realpath "$zolt")")
[ -f "$build/cmake_install.cmake" ] || { echo "zolt is not in a build directory" >&2; exit 125; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/zolt-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
[ -x "$prefix/bin/zolt" ] || fail "no executable bin/zolt"
page="$prefix/share/man/man1/zolt.1"
[ -f "$page" ] || fail "no man page share/man/man1/zolt.1"
[ "$("$prefix/bin/zolt" --version | head -n 1)" = "zolt 2.0.3" ] || fail "the installed zolt does not run"
if [ -f "$page" ] && command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "man page warnings: $warnings"
fi

[ $failures -eq 0 ]
