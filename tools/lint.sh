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
git ls-files 'src/*.cc' | grep -v '_test\.cc$' | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
echo "lint: clean"
