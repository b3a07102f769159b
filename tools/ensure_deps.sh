#!/usr/bin/env bash
# Installs what building and testing zolt needs, when it is missing.
# Usage: tools/ensure_deps.sh [build|test|bench|fuzz|windows|windows-test|package|package-test]
#
# The terminal tests replay what zolt sends through Debian's python3-pyte.
# The browser checks of the rendered page need Debian's chromium, and the
# replay of the ANSI file in a real terminal needs tmux, and the checks that
# slow a system call down need strace, and the rendering of the ANSI file as
# art tools see it needs ansilove; they are installed when possible, but a
# machine that cannot have them still builds and tests: those checks skip.
# The fuzz targets need clang and its fuzzer runtime (libclang-rt-14-dev).
# "windows" is the MinGW-w64 cross compilers for the 64-bit and the 32-bit
# zolt.exe; "windows-test" adds GoogleTest's sources (built with them), Wine
# to run the tests, and pyte for the end-to-end harness; 32-bit Wine
# (wine32, after adding the i386 architecture) is installed when it can be.
# "package" is what tools/package.sh needs beside "windows" (dpkg-dev for
# dpkg-shlibdeps), "package-test" what the package tests need (lintian, man,
# Wine).
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
optional=()
if [ "${1:-build}" = test ]; then
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v chromium >/dev/null 2>&1 || optional+=(chromium)
  command -v tmux >/dev/null 2>&1 || optional+=(tmux)
  [ -d /usr/lib/python3/dist-packages/pyte ] || need+=(python3-pyte)
  command -v strace >/dev/null 2>&1 || optional+=(strace)
  command -v ansilove >/dev/null 2>&1 || optional+=(ansilove)
  command -v setpriv >/dev/null 2>&1 || optional+=(util-linux)
fi
if [ "${1:-build}" = bench ]; then
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
fi
if [ "${1:-build}" = fuzz ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'ok installed' || need+=(libclang-rt-14-dev)
fi
lean=()
wine32=()
case "${1:-build}" in
  windows | windows-test | package | package-test)
    command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64)
    command -v i686-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-i686)
    lean=(--no-install-recommends)  # Wine's recommendations are a desktop's worth
    ;;
esac
case "${1:-build}" in
  windows-test | package-test)
    command -v python3 >/dev/null 2>&1 || need+=(python3)
    { command -v wine >/dev/null 2>&1 && [ -x /usr/lib/wine/wine64 ]; } || need+=(wine wine64)
    [ -x /usr/lib/wine/wine ] || wine32=(wine32:i386)
    ;;
esac
if [ "${1:-build}" = windows-test ]; then
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  [ -d /usr/lib/python3/dist-packages/pyte ] || need+=(python3-pyte)
fi
if [ "${1:-build}" = package ]; then
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
  command -v gzip >/dev/null 2>&1 || need+=(gzip)
fi
if [ "${1:-build}" = package-test ]; then
  command -v lintian >/dev/null 2>&1 || need+=(lintian)
  command -v man >/dev/null 2>&1 || need+=(man-db)
  command -v dpkg-deb >/dev/null 2>&1 || need+=(dpkg)
fi

[ ${#need[@]} -eq 0 ] && [ ${#optional[@]} -eq 0 ] && [ ${#wine32[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  if [ ${#need[@]} -gt 0 ]; then
    echo "zolt needs: ${need[*]} (install them with your package manager)" >&2
    exit 1
  fi
  echo "Not installed: ${optional[*]} ${wine32[*]}; the checks that use them will be skipped" >&2
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
# The 32-bit Wine comes from the i386 architecture, added once.
if [ ${#wine32[@]} -gt 0 ] && [ "$(dpkg --print-architecture)" = amd64 ] &&
  ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  apt-get install -y -qq "${lean[@]}" "${need[@]}" >/dev/null
fi
if [ ${#optional[@]} -gt 0 ]; then
  echo "Installing: ${optional[*]}" >&2
  apt-get install -y -qq --no-install-recommends "${optional[@]}" >/dev/null ||
    echo "Could not install ${optional[*]}; the checks that use them will be skipped" >&2
fi
if [ ${#wine32[@]} -gt 0 ]; then
  echo "Installing: ${wine32[*]}" >&2
  apt-get install -y -qq --no-install-recommends "${wine32[@]}" >/dev/null ||
    echo "Could not install ${wine32[*]}; the 32-bit Windows build cannot be tested" >&2
fi
