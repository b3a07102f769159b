#!/usr/bin/env bash
# Builds zolt with warnings as errors and runs every test (unit and end-to-end).
# ZOLT_BUILD_DIR names the build directory (default: build); ZOLT_SANITIZE=ON
# builds and tests with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh test
build=${ZOLT_BUILD_DIR:-build}
# The tests are always configured on, whatever an earlier configuration of
# the same directory chose, and a configuration that cannot build them fails.
cmake -S . -B "$build" -DZOLT_WERROR=ON -DZOLT_TESTS=ON -DZOLT_REQUIRE_TESTS=ON \
  -DZOLT_SANITIZE="${ZOLT_SANITIZE:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
python3 tools/check_layers.py
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)"
