#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 20), starting
# from the kept inputs of fuzz/corpus/TARGET/, as many targets at a time as
# the machine has cores (ZOLT_FUZZ_JOBS sets it), each with worker
# processes of its own when there are cores to spare. New interesting inputs
# collect in the build directory; a crash leaves its input there too
# (BUILD/findings-TARGET/) and fails the script: fix it, then keep the input
# as fuzz/corpus/TARGET/regression-NAME, which ctest replays in every build.
# The targets' scratch directories go to /dev/shm when it is there: the whole
# run's target builds a board on the disk for every input.
#
# Usage: tools/fuzz.sh [SECONDS]     ZOLT_FUZZ_BUILD_DIR names the build directory.
# When clang and its fuzzer runtime cannot be installed, it says so and exits 0.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=$(realpath -m "${ZOLT_FUZZ_BUILD_DIR:-build-fuzz}")  # absolute: the targets change directory
targets=(records config run history)

if ! tools/ensure_deps.sh fuzz; then
  echo "fuzz: skipped: clang and libclang-rt-14-dev are not installed and cannot be installed here"
  exit 0
fi
set -e
CXX=clang++ cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DZOLT_FUZZ=ON -DZOLT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null
set +e

# One target's run; its summary line and, on a finding, the lines that show
# it, in BUILD/fuzz-TARGET.summary. Exits non-zero on a finding.
fuzz_one() {
  local target=$1
  local work="$build/corpus-$target" findings="$build/findings-$target" log="$build/fuzz-$target.log"
  local status runs found
  mkdir -p "$work" "$findings"
  "$build/fuzz_$target" "${fork[@]}" -max_total_time="$seconds" -max_len=24000 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$PWD/fuzz/corpus/$target" >"$log" 2>&1
  status=$?
  # One process says its total at the end; several say it on each line.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  {
    echo "fuzz_$target: ${runs:-?} executions in ${seconds}s, corpus $(find "$work" -type f | wc -l) inputs, $found findings"
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
      grep -m 20 -E 'ERROR|SUMMARY|runtime error|#0 |#1 |#2 |#3 ' "$log" || tail -20 "$log"
    fi
  } >"$build/fuzz-$target.summary"
  [ "$status" -eq 0 ] && [ "$found" -eq 0 ]
}

if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# As many targets at a time as there are cores; the cores left over are
# shared out as worker processes of each target.
cores=$(nproc)
jobs=${ZOLT_FUZZ_JOBS:-$cores}
fork=()
if [ "$cores" -ge $((2 * ${#targets[@]})) ]; then fork=(-fork=$((cores / ${#targets[@]}))); fi
failed=0
running=()
for target in "${targets[@]}"; do
  if [ "${#running[@]}" -ge "$jobs" ]; then
    wait "${running[0]}" || failed=1
    running=("${running[@]:1}")
  fi
  fuzz_one "$target" &
  running+=($!)
done
for pid in "${running[@]}"; do wait "$pid" || failed=1; done
for target in "${targets[@]}"; do cat "$build/fuzz-$target.summary"; done
exit "$failed"
