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
# zolt's medians on the larger board over those on the first. zolt keeps its
# history there as a board's nightly event does (ZOLT.HST, today's date; the
# lists dated a minute back once made, as a night finds them), so every
# round after a case's first is a night on which no list changed.
#
# Then the history's cost, on each board (random counts, N = 10 and 65535):
# zolt with its history (a file of its own, NIGHTS.HST in the board's
# directory) against zolt --no-history, cat of the lists beside, in turn
# each round, on four kinds of night, each round a night of its own (a day
# later than the one before, by ZOLT_TODAY):
#   first night    no history (removed before each round); target 3x
#   no change      the history holds every list as it is, with times of last
#                  change it trusts (every list is dated a minute back before
#                  the first night); target 1.1x
#   tenth changed  before each round, 5 counts of every tenth list (another
#                  tenth each round) are raised in place and those lists dated
#                  30 seconds back: a new time, but one the run trusts;
#                  target 1.5x
#   hot            --hot=1, after a tenth changed as above, on the history of
#                  the nights before; target 2x
# Printed per night: the medians, zolt's over zolt --no-history's and its
# target (also from the disk with --cold, the page cache dropped before each
# of the three), the peak resident set of each, the bytes the night added to
# the history (the whole file on a first night) and per file on the board
# (target 18 on the first night), the bulletin's rows and the load average
# (one minute) at the end of the case.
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
    # Dated a minute back, as a board's lists are at night: a list changed
    # within 2 seconds of a run is not one the history trusts unchanged.
    touch -d '-1 minute' "$board"/DATA/*.DIR
    generated="$case_bases $order"
  fi
  printf 'TOPTEN\r\n%s\r\n' "$count" >"$board/ZOLT.CFG"
  rm -f "$board/ZOLT.OFF" "$board/ZOLT.SKP"  # a board of --dir keeps those of the --all case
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

# The day of night $1 of the history's cases, from 2030-01-01 on.
night_day() { date -u -d "2030-01-01 + $1 days" +%F; }

# Raises the download counts of 5 records of every tenth list (those whose
# place in the arguments is $1 modulo 10) by 1 to 100 each, in place (the
# 16-bit count at offset 76 of each record of 146 bytes), and dates each
# list changed 30 seconds back: a new time of its last change, old enough
# for the run to trust it.
change_tenth() {  # tenth list...
  python3 - "$@" <<'EOF'
import os, random, sys, time
tenth = int(sys.argv[1])
lists = sys.argv[2:]
rng = random.Random(tenth)
changed = time.time() - 30
for path in lists[tenth % 10::10]:
    with open(path, "r+b") as f:
        records = os.fstat(f.fileno()).st_size // 146
        for record in rng.sample(range(records), min(5, records)):
            f.seek(record * 146 + 76)
            count = int.from_bytes(f.read(2), "little")
            f.seek(record * 146 + 76)
            f.write(min(count + rng.randint(1, 100), 65535).to_bytes(2, "little"))
    os.utime(path, (changed, changed))
EOF
}

# One round of a history case: cat of the lists in "${lists[@]}", zolt
# --no-history and zolt with the history "$history" on day $2 (and the
# options after it), in turn, the page cache dropped before each when $1 is
# cold; their lines go to $1-cat.txt, $1-off.txt and $1-on.txt, the bytes
# the night added to the history to added.txt.
history_round() {  # warm|cold day zolt-option...
  local mode=$1 day=$2
  shift 2
  if [ "$mode" = cold ]; then drop_caches; fi
  "$peak_run" /dev/null cat "${lists[@]}" >>"$work/$mode-cat.txt"
  if [ "$mode" = cold ]; then drop_caches; fi
  (cd "$board" && "$peak_run" "$work/console.txt" "$zolt" --no-history) >>"$work/$mode-off.txt"
  local before=0
  if [ -f "$history" ]; then before=$(stat -c %s "$history"); fi
  if [ "$mode" = cold ]; then drop_caches; fi
  (cd "$board" && ZOLT_TODAY=$day "$peak_run" "$work/console.txt" "$zolt" --history="$history" "$@") >>"$work/$mode-on.txt"
  # A night the history did not keep, or one it could not rank, is no night of the case.
  if awk '$3 != 0 { bad = 1 } END { exit !bad }' "$work/$mode-off.txt" "$work/$mode-on.txt" ||
    grep -q -e '^History ' -e 'No History Yet' "$work/console.txt"; then
    echo "zolt failed on the night of $day; its output:" >&2
    cat "$work/console.txt" >&2
    exit 1
  fi
  echo $(($(stat -c %s "$history") - before)) >>"$work/added.txt"
}

# Times one kind of night, $rounds rounds in the page cache and as many
# from the disk with --cold, each round a night of its own (but for the
# first night, which removes the history first), and prints its line.
# Adds to night, the number of the last night kept.
history_case() {  # label target-ratio first|same|tenth|hot
  local label=$1 target=$2 kind=$3
  local mode round run hot=()
  [ "$kind" != hot ] || hot=(--hot=1)
  : >"$work/added.txt"
  for mode in warm cold; do
    : >"$work/$mode-cat.txt"
    : >"$work/$mode-off.txt"
    : >"$work/$mode-on.txt"
    [ "$mode" = warm ] || [ "$cold" = yes ] || continue
    for ((round = 0; round < rounds; round++)); do
      case $kind in
        first) rm -f "$history" ;;
        same) night=$((night + 1)) ;;
        tenth | hot)
          night=$((night + 1))
          change_tenth $((night % 10)) "${lists[@]}"
          ;;
      esac
      history_round "$mode" "$(night_day "$night")" "${hot[@]}"
    done
  done
  local rows stats
  rows=$(grep -c '^|14' "$board/BULL/TOPTEN.asc" || true)
  stats=$(for mode in warm cold; do
    for run in cat off on; do
      if [ -s "$work/$mode-$run.txt" ]; then cut -d' ' -f1 "$work/$mode-$run.txt" | median; else echo 0; fi
    done
  done)
  # The peaks over every run, warm and cold.
  local off_kib on_kib added
  off_kib=$(cat "$work"/{warm,cold}-off.txt | cut -d' ' -f2 | sort -n | tail -1)
  on_kib=$(cat "$work"/{warm,cold}-on.txt | cut -d' ' -f2 | sort -n | tail -1)
  added=$(median <"$work/added.txt")
  # shellcheck disable=SC2086
  set -- $stats
  awk -v l="$label" -v c="$1" -v off="$2" -v on="$3" -v t="$target" -v kind="$kind" \
    -v cold="$cold" -v cc="$4" -v coff="$5" -v con="$6" \
    -v roff="$off_kib" -v ron="$on_kib" -v added="$added" -v records="$records" \
    -v rows="$rows" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN {
    per_file = added / records
    ok = on / off <= t && (kind != "first" || per_file <= 18)
    printf "%-24s %7.3f %7.3f %7.3f %6.2fx %6.1fx", l, c, off, on, on / off, t
    if (cold == "yes") {
      printf " %8.3f %8.3f %8.3f %6.2fx %6.1fx", cc, coff, con, con / coff, t
      ok = ok && con / coff <= t
    }
    printf " %7.1f %7.1f %10d %8.2f %6d %6s  %s\n", roff * 1024 / 1e6, ron * 1024 / 1e6, added, per_file, rows, load,
      ok ? "ok" : "OVER"
  }'
}

# The four nights for N = 10 and 65535 on a board of $1 bases of random
# counts, generated afresh (its lists are changed in place, so whatever
# follows makes its board again).
run_history_cases() {  # bases
  local case_bases=$1
  local records=$((case_bases * files))
  rm -f "$board"/DATA/*.DIR
  "$make_big_board" "$board" --bases "$case_bases" --files "$files" --order random
  generated="$case_bases changed"
  local lists=("$board"/DATA/*.DIR)
  history=$board/NIGHTS.HST
  echo "== The history: $case_bases bases x $files files ($records records), zolt with its history" \
    "against zolt --no-history, medians of $rounds rounds" \
    "$([ "$cold" = yes ] && echo "in the page cache, then from the disk")"
  printf '%-24s %7s %7s %7s %7s %7s' "night" "cat s" "off s" "on s" "on/off" "target"
  [ "$cold" = yes ] && printf ' %8s %8s %8s %7s %7s' "cold cat" "cold off" "cold on" "on/off" "target"
  printf ' %7s %7s %10s %8s %6s %6s\n' "off MB" "on MB" "HST added" "per file" "rows" "load"
  local count
  for count in 10 65535; do
    printf 'TOPTEN\r\n%s\r\n' "$count" >"$board/ZOLT.CFG"
    rm -f "$board/ZOLT.OFF" "$board/ZOLT.SKP"
    touch -d '-1 minute' "${lists[@]}"
    cat "${lists[@]}" >/dev/null  # warm the page cache
    rm -f "$history"
    night=0
    history_case "N=$count first night" 3 first
    history_case "N=$count no change" 1.1 same
    history_case "N=$count tenth changed" 1.5 tenth
    history_case "N=$count hot (--hot=1)" 2 hot
  done
  rm -f "$history"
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
echo
run_history_cases "$bases"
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
  echo
  run_history_cases $((bases * 10))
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
