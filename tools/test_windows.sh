#!/usr/bin/env bash
# Builds zolt.exe and the unit tests for Windows with warnings as errors and
# runs every test under Wine: the unit tests and the end-to-end tests, with
# the Windows programs as the programs under test. It does so for the 64-bit
# build, then for the 32-bit one in a 32-bit Wine prefix. Installs the cross
# compilers, GoogleTest's sources and Wine (wine32 too, adding the i386
# architecture) when missing. ZOLT_BUILD_DIR names the 64-bit build
# directory (default: build-windows); the 32-bit one is beside it, with "32"
# added (build-windows32). Each holds the Wine prefixes its tests run in
# (never ~/.wine). ZOLT_WINDOWS_BUILDS="win64" (or "win32") runs one alone.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh windows-test
build=${ZOLT_BUILD_DIR:-build-windows}

# Runs the suite of one build: DIR TOOLCHAIN.
suite() {
  local dir=$1 toolchain=$2
  cmake -S . -B "$dir" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DZOLT_WERROR=ON -DZOLT_TESTS=ON -DZOLT_REQUIRE_TESTS=ON >/dev/null
  if [ ! -x "$dir/wine_run.sh" ]; then
    echo "test_windows: no Wine to run the tests in" >&2
    return 1
  fi
  # One Wine session for the whole run, started (and on the first run the
  # prefix made) before anything else needs it, and ended afterwards. The
  # prefix is the one the build's wine_run.sh names.
  (
    eval "$(grep -E '^WINE[A-Z]*=' "$dir/wine_run.sh")"
    export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
    wineserver -p </dev/null >/dev/null 2>&1 || true
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    wine wineboot </dev/null >/dev/null 2>&1

    cmake --build "$dir" -j "$(nproc)"
    python3 tools/check_layers.py
    cd "$dir"
    # Wine now and then fails to start a program at all (a case then fails at
    # once, with no output of its own): a failed case is run again, up to three
    # times in all, so that only a fault of zolt's own fails the suite.
    ctest --output-on-failure --no-tests=error --repeat until-pass:3 -j "$(nproc)"
  )
}

for kind in ${ZOLT_WINDOWS_BUILDS:-win64 win32}; do
  case $kind in
    win64) suite "$build" cmake/mingw-w64-x86_64.cmake ;;
    win32)
      if [ -x /usr/lib/wine/wine ] || command -v wine32 >/dev/null 2>&1; then
        suite "${build}32" cmake/mingw-w64-i686.cmake
      else
        echo "test_windows: no 32-bit Wine (Debian's wine32, of the i386 architecture) could be installed:" \
          "the 32-bit build is not tested; tools/build_windows.sh still builds it and checks its imports" >&2
      fi
      ;;
    *)
      echo "test_windows: ZOLT_WINDOWS_BUILDS takes win64 and win32, not '$kind'" >&2
      exit 2
      ;;
  esac
done
