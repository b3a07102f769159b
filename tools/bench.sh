#!/usr/bin/env bash
# Times zolt on a large generated board, side by side with cat of the same
# file lists; runs the ranking table's and the bulletin writer's own
# benchmarks first and, after the
# whole runs, times ways of reading the file lists (bench/list_reading).
#
# Usage: tools/bench.sh [--bases B] [--files F] [--rounds R] [--dir DIR] [--no-table] [--linear] [--cold]
#   --bases, --files  the board's size (default 1000 bases x 2000 files)
#   --rounds          timed runs of each command per case (default 5)
#   --dir             where to write the board (default: a temporary directory, removed at the end)
#   --no-table        skip the table and reading benchmarks
#   --linear          then the same on ten times the bases (10 x the records, 10 x the disk space)
#   --cold            also time every case from the disk: the page cache is dropped
#                     (sync; echo 3 > /proc/sys/vm/drop_caches) before each timed run
#                     of cat and of zolt, which needs root (without it, says so and
#                     skips the cold runs); then compares ways of reading ahead
#                     (bench/read_ahead), also from the disk
#
# For N = 10, 1000 and 65535 on random counts, then 65535 on counts that make
# every file enter the table, cat and zolt run in turn (cat first, page cache
# warmed), standard input from /dev/null, output into a file. Printed per
# case: the median seconds of each, zolt's median over cat's and its target,
# the peak resident set of zolt and its budget, the rows written, and "ok"
# when both are within their targets. With --cold, each case then runs R
# rounds of cat and zolt from the disk, in turn, and its line also gives
# their medians, zolt's over cat's and the target for it. With --linear,
# zolt's medians on the larger board over those on the first.
set -euo pipefail
cd "$(dirname "$0")/.."

bases=1000
files=2000
rounds=5
board=
table=yes
linear=no
cold=no
while [ $# -gt 0 ]; do
  case "$1" in
    --bases) bases=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --dir) board=$2; shift 2 ;;
    --no-table) table=no; shift ;;
    --linear) linear=yes; shift ;;
    --cold) cold=yes; shift ;;
    *) echo "usage: tools/bench.sh [--bases B] [--files F] [--rounds R] [--dir DIR] [--no-table] [--linear] [--cold]" >&2; exit 2 ;;
  esac
done

if [ "$cold" = yes ] && ! { [ "$(id -u)" = 0 ] && [ -w /proc/sys/vm/drop_caches ]; }; then
  echo "--cold: dropping the page cache needs root (/proc/sys/vm/drop_caches); the cold runs are skipped" >&2
  cold=no
fi
# Empties the page cache (and the cached directory entries and inodes), so
# that the next run reads from the disk.
drop_caches() {
  sync
  echo 3 >/proc/sys/vm/drop_caches
}

tools/ensure_deps.sh bench
# The build type of a plain `cmake -S . -B build`, so the binary timed is the one a board gets.
build=${ZOLT_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -DZOLT_BENCH=ON -DZOLT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
zolt=$(realpath "$build/zolt")
peak_run=$(realpath "$build/bench/peak_run")
make_big_board=$(realpath "$build/bench/make_big_board")

if [ "$table" = yes ]; then
  echo "== The ranking table alone"
  "$build/bench/ranking_table_bench" --benchmark_min_time=0.2
  echo
  echo "== The bulletin writer alone (a file system that keeps nothing)"
  "$build/bench/bulletin_bench" --benchmark_min_time=0.2
  echo
fi

temporary=
if [ -z "$board" ]; then
  board=$(mktemp -d "${TMPDIR:-/tmp}/zolt-bench-XXXXXX")
  temporary=$board
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/zolt-bench-out-XXXXXX")
trap 'rm -rf "$work" ${temporary:+"$temporary"}' EXIT
mkdir -p "$board"
board=$(realpath "$board")

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

generated=
zolt_s=
# Times one case on the board in "$board" of $1 bases, generating it when its
# size or order changed; prints its line of the table and leaves zolt's median
# in zolt_s.
run_case() {  # bases label order count target-ratio cold-target-ratio
  local case_bases=$1 label=$2 order=$3 count=$4 target=$5 cold_target=$6
  if [ "$generated" != "$case_bases $order" ]; then
    rm -f "$board"/DATA/*.DIR
    "$make_big_board" "$board" --bases "$case_bases" --files "$files" --order "$order"
    generated="$case_bases $order"
  fi
  printf 'TOPTEN\r\n%s\r\n' "$count" >"$board/ZOLT.CFG"
  local lists=("$board"/DATA/*.DIR)
  cat "${lists[@]}" >/dev/null  # warm the page cache
  : >"$work/cat.txt"
  : >"$work/zolt.txt"
  for ((round = 0; round < rounds; round++)); do
    "$peak_run" /dev/null cat "${lists[@]}" >>"$work/cat.txt"
    (cd "$board" && "$peak_run" "$work/console.txt" "$zolt") >>"$work/zolt.txt"
  done
  : >"$work/cold-cat.txt"
  : >"$work/cold-zolt.txt"
  if [ "$cold" = yes ]; then
    for ((round = 0; round < rounds; round++)); do
      drop_caches
      "$peak_run" /dev/null cat "${lists[@]}" >>"$work/cold-cat.txt"
      drop_caches
      (cd "$board" && "$peak_run" "$work/console.txt" "$zolt") >>"$work/zolt.txt"
      tail -1 "$work/zolt.txt" >>"$work/cold-zolt.txt"
    done
  fi
  if awk '$3 != 0 { bad = 1 } END { exit !bad }' "$work/zolt.txt"; then
    echo "zolt failed on $label; its output:" >&2
    cat "$work/console.txt" >&2
    exit 1
  fi
  local rows
  rows=$(grep -c '^|14' "$board/BULL/TOPTEN.asc" || true)
  local cat_s rss_kib cold_cat_s=0 cold_zolt_s=0
  cat_s=$(cut -d' ' -f1 "$work/cat.txt" | median)
  zolt_s=$(head -n "$rounds" "$work/zolt.txt" | cut -d' ' -f1 | median)
  if [ "$cold" = yes ]; then
    cold_cat_s=$(cut -d' ' -f1 "$work/cold-cat.txt" | median)
    cold_zolt_s=$(cut -d' ' -f1 "$work/cold-zolt.txt" | median)
  fi
  # The peak over every run, warm and cold.
  rss_kib=$(cut -d' ' -f2 "$work/zolt.txt" | sort -n | tail -1)
  # The memory budget: 16 MB and 100 bytes per entry.
  awk -v l="$label" -v c="$cat_s" -v z="$zolt_s" -v t="$target" -v r="$rss_kib" -v n="$count" -v rows="$rows" \
    -v cold="$cold" -v cc="$cold_cat_s" -v cz="$cold_zolt_s" -v ct="$cold_target" \
    'BEGIN {
    mb = r * 1024 / 1e6; budget = 16 + n * 100 / 1e6
    ok = z / c <= t && mb <= budget
    printf "%-20s %7.3f %7.3f %6.2fx %6.1fx", l, c, z, z / c, t
    if (cold == "yes") {
      printf " %8.3f %8.3f %6.2fx %6.1fx", cc, cz, cz / cc, ct
      ok = ok && cz / cc <= ct
    }
    printf " %8.1f %8.1f %6d  %s\n", mb, budget, rows, ok ? "ok" : "OVER"
  }'
}

# The four cases on a board of $1 bases; each case's zolt median goes into
# the array named by $2.
run_cases() {  # bases result-array
  local case_bases=$1
  local -n medians=$2
  local records=$((case_bases * files))
  echo "== Whole run: $case_bases bases x $files files ($records records," \
    "$((records * 146 / 1000000)) MB of file lists), medians of $rounds rounds" \
    "$([ "$cold" = yes ] && echo "in the page cache, then from the disk")"
  printf '%-20s %7s %7s %7s %7s' "case" "cat s" "zolt s" "ratio" "target"
  [ "$cold" = yes ] && printf ' %8s %8s %7s %7s' "cold cat" "cold zolt" "ratio" "target"
  printf ' %8s %8s %6s\n' "peak MB" "budget" "rows"
  run_case "$case_bases" "N=10 random" random 10 0.8 0.6
  medians+=("$zolt_s")
  run_case "$case_bases" "N=1000 random" random 1000 0.8 0.6
  medians+=("$zolt_s")
  run_case "$case_bases" "N=65535 random" random 65535 1.0 0.6
  medians+=("$zolt_s")
  run_case "$case_bases" "N=65535 increasing" increasing 65535 1.0 0.6
  medians+=("$zolt_s")
}

base_medians=()
run_cases "$bases" base_medians
if [ "$table" = yes ]; then
  echo
  echo "== Reading the same file lists: read(2) into one buffer, or mapped; medians of $rounds passes"
  "$build/bench/list_reading" "$rounds" 146 76 "$board"/DATA/*.DIR
  if [ "$cold" = yes ]; then
    echo
    echo "== Reading the same file lists from the disk: in turn, or reading ahead; medians of $rounds passes"
    "$build/bench/read_ahead" "$rounds" "$board"/DATA/*.DIR
  fi
fi
if [ "$linear" = yes ]; then
  echo
  scaled_medians=()
  run_cases $((bases * 10)) scaled_medians
  echo
  echo "== Linear: zolt's time on ten times the records over its time on the first board (target 10.5x at most)"
  labels=("N=10 random" "N=1000 random" "N=65535 random" "N=65535 increasing")
  for i in "${!labels[@]}"; do
    awk -v l="${labels[$i]}" -v a="${base_medians[$i]}" -v b="${scaled_medians[$i]}" \
      'BEGIN { printf "%-20s %7.3f %7.3f %6.2fx  %s\n", l, a, b, b / a, b / a <= 10.5 ? "ok" : "OVER" }'
  done
fi

# --all: five configurations from one scan against one configuration alone,
# on the first board (random counts). The five differ in N and in the bases
# they leave out (overlapping and disjoint tenths of the board) and one
# leaves single files out; the one alone is the costliest of them (N=1000).
# Target: five at most 1.3 times one.
echo
echo "== --all: five configurations in one scan against one alone, $bases bases x $files files, medians of $rounds rounds"
if [ "$generated" != "$bases random" ]; then
  rm -f "$board"/DATA/*.DIR
  "$make_big_board" "$board" --bases "$bases" --files "$files" --order random
fi
rm -f "$board"/*.CFG "$board"/*.OFF "$board"/*.SKP
tenth() { awk -v from="$1" -v n="$bases" 'BEGIN { for (b = from; b <= n; b += 10) printf "B%05d\r\n", b }'; }
printf 'ONE\r\n10\r\n' >"$board/ONE.CFG"; tenth 1 >"$board/ONE.OFF"
printf 'TWO\r\n100\r\n' >"$board/TWO.CFG"; tenth 2 >"$board/TWO.OFF"
printf 'THREE\r\n1000\r\n' >"$board/THREE.CFG"; { tenth 1; tenth 2; } >"$board/THREE.OFF"
printf 'FOUR\r\n1000\r\n' >"$board/FOUR.CFG"; : >"$board/FOUR.OFF"; printf '0*.ZIP\r\n*.NFO\r\n' >"$board/FOUR.SKP"
printf 'ZOLT\r\n1000\r\n' >"$board/ZOLT.CFG"; tenth 5 >"$board/ZOLT.OFF"
lists=("$board"/DATA/*.DIR)
cat "${lists[@]}" >/dev/null
: >"$work/cat.txt"; : >"$work/one.txt"; : >"$work/all.txt"
for ((round = 0; round < rounds; round++)); do
  "$peak_run" /dev/null cat "${lists[@]}" >>"$work/cat.txt"
  (cd "$board" && "$peak_run" "$work/console.txt" "$zolt" FOUR) >>"$work/one.txt"
  (cd "$board" && "$peak_run" "$work/console.txt" "$zolt" --all) >>"$work/all.txt"
done
if awk '$3 != 0 { bad = 1 } END { exit !bad }' "$work/one.txt" "$work/all.txt"; then
  echo "zolt failed; its output:" >&2
  cat "$work/console.txt" >&2
  exit 1
fi
cat_s=$(cut -d' ' -f1 "$work/cat.txt" | median)
one_s=$(cut -d' ' -f1 "$work/one.txt" | median)
all_s=$(cut -d' ' -f1 "$work/all.txt" | median)
printf '%-20s %7s %7s %7s %8s\n' "" "cat s" "one s" "five s" "five/one"
awk -v c="$cat_s" -v o="$one_s" -v a="$all_s" 'BEGIN {
  printf "%-20s %7.3f %7.3f %7.3f %7.2fx  %s\n", "five configurations", c, o, a, a / o, a / o <= 1.3 ? "ok" : "OVER"
}'
