#!/usr/bin/env bash
# Builds zolt under ThreadSanitizer (the ZOLT_TSAN CMake option) with
# warnings as errors and runs what its threads touch: every unit test, then
# the program itself on a large generated board (bench/make_big_board), two
# nights in a row, a hot run and an --all run of five configurations. Each
# must end with status 0 and no report of ThreadSanitizer: a race or a
# lock-order inversion stops the program at its first report
# (halt_on_error), with ThreadSanitizer's own status.
# ZOLT_BUILD_DIR names the build directory (default: build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure_deps.sh test
build=${ZOLT_BUILD_DIR:-build-tsan}
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

work=$(mktemp -d "${TMPDIR:-/tmp}/zolt-tsan-XXXXXX")
restore_rnd_bits=
cleanup() {
  [ -z "$restore_rnd_bits" ] || echo "$restore_rnd_bits" >/proc/sys/vm/mmap_rnd_bits
  rm -rf "$work"
}
trap cleanup EXIT

# ThreadSanitizer of GCC 12 lays its shadow memory out for the address space
# of older kernels: where the kernel spreads mappings over more of it
# (vm.mmap_rnd_bits above 28, as recent kernels have on x86-64), a program
# aborts at its start ("unexpected memory mapping") or crashes, in most runs
# rather than in all. A small program tells whether this machine does: then
# everything runs without address randomisation (setarch -R, which every
# child inherits), or, where that is refused, with the randomisation
# narrowed to 28 bits until this script ends (root only).
probe=$work/probe
printf '#include <thread>\nint main() { int x = 0; std::thread([&] { x = 1; }).join(); return x - 1; }\n' >"$probe.cc"
if ! "${CXX:-c++}" -fsanitize=thread -pthread "$probe.cc" -o "$probe" 2>"$probe.log"; then
  cat "$probe.log" >&2
  echo "test_tsan.sh: the compiler cannot link a program with -fsanitize=thread;" \
    "its runtime (Debian: libtsan2, which gcc-12 brings) is missing" >&2
  exit 1
fi
probe_runs() {  # [prefix...]: whether twenty runs of the probe all pass
  local i
  for ((i = 0; i < 20; i++)); do
    "$@" "$probe" >"$probe.log" 2>&1 || return 1
  done
}
run=()
if ! probe_runs; then
  if setarch "$(uname -m)" -R true 2>/dev/null && probe_runs setarch "$(uname -m)" -R; then
    echo "test_tsan.sh: ThreadSanitizer fails with address randomisation here: running under setarch -R" >&2
    run=(setarch "$(uname -m)" -R)
  elif [ -w /proc/sys/vm/mmap_rnd_bits ] && [ "$(cat /proc/sys/vm/mmap_rnd_bits)" -gt 28 ]; then
    restore_rnd_bits=$(cat /proc/sys/vm/mmap_rnd_bits)
    echo "test_tsan.sh: ThreadSanitizer fails with address randomisation here:" \
      "vm.mmap_rnd_bits is 28 instead of $restore_rnd_bits until the end" >&2
    echo 28 >/proc/sys/vm/mmap_rnd_bits
    probe_runs || { cat "$probe.log" >&2; exit 1; }
  else
    cat "$probe.log" >&2
    echo "test_tsan.sh: a ThreadSanitizer program does not run here. Where the kernel's address" \
      "randomisation is the cause, run as root, or lower it first: sysctl vm.mmap_rnd_bits=28" >&2
    exit 1
  fi
fi

# The tests listed when zolt_tests is built run it too, so the build runs
# under the same prefix. The benchmarks' folder is on for make_big_board
# alone, which needs nothing more (Google Benchmark is for other targets).
cmake -S . -B "$build" -DZOLT_TSAN=ON -DZOLT_SANITIZE=OFF -DZOLT_FUZZ=OFF -DZOLT_WERROR=ON -DZOLT_TESTS=ON \
  -DZOLT_REQUIRE_TESTS=ON -DZOLT_BENCH=ON >/dev/null
"${run[@]}" cmake --build "$build" -j "$(nproc)" --target zolt zolt_tests make_big_board

# Every unit test, with SIGINT at its default action: a script started in
# the background by a shell without job control (&, nohup) has it ignored,
# and the Ctrl-C tests would wait for ever. Left out: the tests whose
# forked child raises a signal and checks what its handler did.
# ThreadSanitizer runs a handler not when the signal comes but at the next
# call it intercepts, and a child forked while the process has another
# thread (the system file system's hint thread, once a test has started it,
# lives as long as the process) runs with its interceptors off until it
# execs, so there the handler never runs.
excluded='Signals/EndingSignalTest.*:StopSignalTest.*'
if ! env --default-signal=INT "${run[@]}" "$build/zolt_tests" --gtest_brief=1 --gtest_filter="-$excluded" \
  >"$work/tests.log" 2>&1 || grep -q 'WARNING: ThreadSanitizer' "$work/tests.log"; then
  cat "$work/tests.log" >&2
  exit 1
fi
echo "unit tests under ThreadSanitizer: passed"

# The whole program on a board large enough that the reading thread reads
# many lists ahead of the scan: the configurations as tools/bench.sh writes
# them (ZOLT with its exclusions for the nightly runs, and five for --all).
board=$work/board
bases=200
"$build/bench/make_big_board" "$board" --bases $bases --files 2000
tenth() { awk -v from="$1" -v n=$bases 'BEGIN { for (b = from; b <= n; b += 10) printf "B%05d\r\n", b }'; }
printf 'ONE\r\n10\r\n' >"$board/ONE.CFG"; tenth 1 >"$board/ONE.OFF"
printf 'TWO\r\n100\r\n' >"$board/TWO.CFG"; tenth 2 >"$board/TWO.OFF"
printf 'THREE\r\n1000\r\n' >"$board/THREE.CFG"; { tenth 1; tenth 2; } >"$board/THREE.OFF"
printf 'FOUR\r\n1000\r\n' >"$board/FOUR.CFG"; : >"$board/FOUR.OFF"; printf '0*.ZIP\r\n*.NFO\r\n' >"$board/FOUR.SKP"
printf 'ZOLT\r\n1000\r\n' >"$board/ZOLT.CFG"; tenth 5 >"$board/ZOLT.OFF"
zolt=$(realpath "$build/zolt")
run_zolt() {  # label day arguments...
  local label=$1 day=$2 status=0
  shift 2
  (cd "$board" && ZOLT_TODAY=$day "${run[@]}" "$zolt" "$@" </dev/null >"$work/zolt.log" 2>&1) || status=$?
  if [ $status -ne 0 ] || grep -q 'WARNING: ThreadSanitizer' "$work/zolt.log"; then
    echo "== zolt${*:+ $*} ($label, ZOLT_TODAY=$day): status $status" >&2
    cat "$work/zolt.log" >&2
    exit 1
  fi
  echo "zolt${*:+ $*} ($label) under ThreadSanitizer: passed"
}
run_zolt "the first night" 2027-01-01
run_zolt "the second night" 2027-01-02
run_zolt "the second night" 2027-01-02 --hot=1
run_zolt "the second night" 2027-01-02 --all
