#!/usr/bin/env bash
# Builds zolt.exe for 64-bit Windows with Debian's MinGW-w64 cross compiler
# (installed when missing), at build-windows/zolt.exe, or in the directory
# ZOLT_BUILD_DIR names. The program is one self-contained file: the C and C++
# runtimes are linked in, and it is checked to need no DLL but Windows' own.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh windows
build=${ZOLT_BUILD_DIR:-build-windows}
cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DZOLT_REQUIRE_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zolt

# Every DLL it imports must come with Windows.
system_dlls='^(kernel32|user32|advapi32|shell32|msvcrt|ntdll|ucrtbase|api-ms-win-.*)\.dll$'
extra=$(x86_64-w64-mingw32-objdump -p "$build/zolt.exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' |
  grep -Ev "$system_dlls" || true)
if [ -n "$extra" ]; then
  echo "zolt.exe needs DLLs that Windows does not have: $extra" >&2
  exit 1
fi
echo "$build/zolt.exe"
