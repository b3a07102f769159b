#!/usr/bin/env bash
# Checks the formatting (.clang-format) and runs clang-tidy (.clang-tidy) on
# every source file of the program, over the build's compile_commands.json.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZOLT_BUILD_DIR:-build-lint}
missing=()
command -v clang-format >/dev/null 2>&1 || missing+=(clang-format)
command -v clang-tidy >/dev/null 2>&1 || missing+=(clang-tidy)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "lint needs: ${missing[*]}" >&2
    exit 1
  fi
fi
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror
cmake -S . -B "$build" -DZOLT_TESTS=OFF >/dev/null
git ls-files 'src/*.cc' | grep -v '_test\.cc$' | grep -v '^src/windows/' |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null

# The Windows layer compiles only for Windows: it is checked over the cross
# build's commands, with the cross compiler's C++ headers, when that
# compiler is there (tools/test_windows.sh installs it).
mingw=x86_64-w64-mingw32-g++-posix
command -v "$mingw" >/dev/null 2>&1 || mingw=x86_64-w64-mingw32-g++
if command -v "$mingw" >/dev/null 2>&1; then
  cmake -S . -B "$build-windows" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DZOLT_TESTS=OFF >/dev/null
  headers=()
  while read -r dir; do headers+=("--extra-arg=-isystem$dir"); done < <(
    echo | "$mingw" -E -x c++ - -v 2>&1 | sed -n 's|^ \(/.*/include/c++.*\)$|\1|p')
  git ls-files 'src/windows/*.cc' | grep -v '_test\.cc$' |
    xargs -r -P "$(nproc)" -n 2 clang-tidy -p "$build-windows" --quiet --extra-arg=--target=x86_64-w64-mingw32 \
      "${headers[@]}" 2>/dev/null
else
  echo "lint: no MinGW-w64 compiler, the Windows layer is not checked by clang-tidy" >&2
fi
echo "lint: clean"
