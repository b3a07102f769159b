#!/usr/bin/env bash
# Installs what building and testing zolt needs, when it is missing.
# Usage: tools/ensure_deps.sh [build|test|windows|windows-test]
# "windows" is the MinGW-w64 cross compiler for zolt.exe; "windows-test" adds
# GoogleTest's sources (built with that compiler) and Wine to run the tests.
set -euo pipefail

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ "${1:-build}" = test ]; then
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
fi
lean=()
case "${1:-build}" in
  windows | windows-test)
    command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64)
    lean=(--no-install-recommends)  # Wine's recommendations are a desktop's worth
    ;;
esac
if [ "${1:-build}" = windows-test ]; then
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  { command -v wine >/dev/null 2>&1 && [ -x /usr/lib/wine/wine64 ]; } || need+=(wine wine64)
fi

[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "zolt needs: ${need[*]} (install them with your package manager)" >&2
  exit 1
fi
echo "Installing: ${need[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${lean[@]}" "${need[@]}" >/dev/null
