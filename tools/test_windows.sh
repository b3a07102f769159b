#!/usr/bin/env bash
# Builds zolt.exe and the unit tests for Windows with warnings as errors and
# runs every test under Wine: the unit tests and the end-to-end tests, with
# the Windows programs as the programs under test. Installs the cross
# compiler, GoogleTest's sources and Wine when missing. ZOLT_BUILD_DIR names
# the build directory (default: build-windows), which also holds the Wine
# prefix the tests run in (never ~/.wine).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh windows-test
build=${ZOLT_BUILD_DIR:-build-windows}
cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DZOLT_WERROR=ON -DZOLT_TESTS=ON -DZOLT_REQUIRE_TESTS=ON >/dev/null
if [ ! -x "$build/wine_run.sh" ]; then
  echo "test_windows: no Wine to run the tests in" >&2
  exit 1
fi

# One Wine session for the whole run, started (and on the first run the
# prefix made) before anything else needs it, and ended afterwards.
WINEPREFIX="$(cd "$build" && pwd)/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine wineboot </dev/null >/dev/null 2>&1

cmake --build "$build" -j "$(nproc)"
python3 tools/check_layers.py
cd "$build"
# Wine now and then fails to start a program at all (a case then fails at
# once, with no output of its own): a failed case is run again, up to three
# times in all, so that only a fault of zolt's own fails the suite.
ctest --output-on-failure --no-tests=error --repeat until-pass:3 -j "$(nproc)"
