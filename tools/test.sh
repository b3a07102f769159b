#!/usr/bin/env bash
# Builds zolt with warnings as errors and runs every test (unit and end-to-end).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh test
build=${ZOLT_BUILD_DIR:-build}
cmake -S . -B "$build" -DZOLT_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
