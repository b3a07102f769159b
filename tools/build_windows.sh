#!/usr/bin/env bash
# Builds zolt.exe for Windows with Debian's MinGW-w64 cross compilers
# (installed when missing): for 64-bit Windows at build-windows/zolt.exe, or
# in the directory ZOLT_BUILD_DIR names, and for 32-bit Windows beside it,
# with "32" added (build-windows32/zolt.exe). ZOLT_WINDOWS_BUILDS="win64" (or
# "win32") builds one alone. Each program is one self-contained file: the C
# and C++ runtimes are linked in, and it is checked to import nothing but
# Windows 7's own functions (tools/check_windows_imports.sh). Further
# arguments go to CMake's configuration. Builds with CMAKE_BUILD_PARALLEL_LEVEL
# jobs when it is set, else one a processor.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh windows
build=${ZOLT_BUILD_DIR:-build-windows}
for kind in ${ZOLT_WINDOWS_BUILDS:-win64 win32}; do
  case $kind in
    win64) dir=$build machine=x86_64 ;;
    win32) dir=${build}32 machine=i686 ;;
    *)
      echo "build_windows: ZOLT_WINDOWS_BUILDS takes win64 and win32, not '$kind'" >&2
      exit 2
      ;;
  esac
  cmake -S . -B "$dir" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$machine.cmake" \
    -DZOLT_REQUIRE_TESTS=OFF "$@" >/dev/null
  cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target zolt
  tools/check_windows_imports.sh "$dir/zolt.exe" "$machine-w64-mingw32-objdump"
  echo "$dir/zolt.exe"
done
