#!/usr/bin/env bash
# Times dsrscope-cli's rating history at scale. A synthetic history of
# ACCOUNTS accounts read daily for DAYS days (dsrscope-history-generate, through
# the history code dsrscope-cli writes with) is made once and kept in
# build/release/history-scale/; the script reports:
#   - the insert rate, in readings per second: one transaction per reading,
#     as a run of dsrscope-cli keeps them (a small history made anew each
#     time), and one transaction per day's readings (the big history, when it
#     is made);
#   - the file's size and its bytes per reading;
#   - the median wall time of RUNS whole-process listings of one account's
#     readings (`dsrscope-cli history --history FILE ACCOUNT`, text and json)
#     beside history_list_baseline, the smallest SQLite program selecting and
#     writing the same rows, and beside `dsrscope-cli --version` (the process
#     start alone), with the ratios to the baseline;
#   - the same for drawing that account's chart (--chart, SVG and PNG), when
#     this dsrscope-cli has the option;
#   - SQLite's plan for the listing of one account.
# All times are with the file in the page cache (warm).
#
#   bash tools/history-scale-bench.sh [ACCOUNTS] [DAYS] [RUNS] [CLI]
#   (defaults 10000, 365, 7 and the release preset's dsrscope-cli; builds the
#   release preset's targets it needs)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

accounts=${1:-10000}
days=${2:-365}
runs=${3:-7}
[[ $accounts =~ ^[1-9][0-9]*$ && $days =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ ]] ||
  die "usage: history-scale-bench.sh [ACCOUNTS] [DAYS] [RUNS] [CLI]"
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target dsrscope-cli dsrscope-history-generate \
  history_list_baseline >/dev/null
cli=${4:-build/release/app/dsrscope-cli}
generate=build/release/tools/dsrscope-history-generate
baseline=build/release/tools/history_list_baseline

work=$(mktemp -d)
on_exit rm -rf "$work"

# The big history, made when missing; its generator's report is kept beside
# it. A file left half made by a stopped run is made again.
store=build/release/history-scale
file=$store/history-${accounts}x${days}.sqlite
mkdir -p "$store"
if [[ ! -s $file.made ]]; then
  rm -f "$file" "$file-wal" "$file-shm" "$file.made"
  echo "Making $file ($accounts accounts x $days days)..."
  "$generate" --accounts "$accounts" --days "$days" "$file" >"$work/made"
  mv "$work/made" "$file.made"
fi
readings=$((accounts * days))

# `readings N, seconds S, readings/s R` -> R
rate() { sed -n 's/.*readings\/s \([0-9.]*\).*/\1/p' "$1"; }

# The run's own path: each reading in a transaction of its own (2,000
# readings, or the big history's count when smaller).
small_accounts=$((accounts < 1000 ? accounts : 1000))
small_days=$((days < 2 ? days : 2))
"$generate" --accounts "$small_accounts" --days "$small_days" --per-account \
  "$work/per-account.sqlite" >"$work/per-account"

# The account in the middle of the list.
account=$(printf 'shop_%05d' $((accounts / 2 / 10 * 10)))

# One timed run of a command, its output to NAME.out: its wall seconds are
# appended to NAME.wall. The command must succeed.
timed() {
  local name=$1 start end
  shift
  start=$EPOCHREALTIME
  "$@" >"$work/$name.out" 2>"$work/$name.err" || die "$name failed: $(tail -n 3 "$work/$name.err")"
  end=$EPOCHREALTIME
  awk "BEGIN {print $end - $start}" >>"$work/$name.wall"
}
ms() { awk "BEGIN {printf \"%.1f\", $1 * 1000}"; }

names=(baseline start text json)
usage=$({ "$cli" --help && "$cli" history --help; } 2>&1 || true)
if [[ $usage == *--chart* ]]; then
  names+=(chart-svg chart-png)
  chart=1
else
  chart=''
fi
"$baseline" "$file" "$account" >/dev/null # into the page cache
for ((i = 0; i < runs; i++)); do
  timed baseline "$baseline" "$file" "$account"
  timed start "$cli" --version
  timed text "$cli" history --history "$file" "$account"
  timed json "$cli" history --history "$file" --format json "$account"
  if [[ -n $chart ]]; then
    timed chart-svg "$cli" history --history "$file" "$account" --chart "$work/chart.svg"
    timed chart-png "$cli" history --history "$file" "$account" --chart "$work/chart.png"
  fi
done
listed=$(wc -l <"$work/json.out")
[[ $listed -eq $(wc -l <"$work/baseline.out") && $listed -gt 0 ]] ||
  die "dsrscope-cli listed $listed readings of $account, the baseline $(wc -l <"$work/baseline.out")"

size=$(($(stat -c %s "$file") + $(stat -c %s "$file-wal" 2>/dev/null || echo 0)))
echo "History of $accounts accounts x $days days: $readings readings"
echo "  insert rate, one transaction per reading (as a run keeps them):" \
  "$(rate "$work/per-account") readings/s ($(sed 's/,.*//' "$work/per-account"))"
echo "  insert rate, one transaction per day's $accounts readings:" \
  "$(rate "$file.made") readings/s ($(cat "$file.made"))"
echo "  file size: $size bytes, $((size / readings)) bytes per reading"
echo "Listing $account ($listed readings), $runs runs each, median wall ms (warm):"
base=$(median "$work/baseline.wall")
for name in "${names[@]}"; do
  wall=$(median "$work/$name.wall")
  case $name in
    baseline) what='history_list_baseline (SQLite alone)' ;;
    start) what='dsrscope-cli --version (process start)' ;;
    text) what='dsrscope-cli history (text)' ;;
    json) what='dsrscope-cli history --format json' ;;
    chart-svg) what='dsrscope-cli history --chart OUT.svg' ;;
    chart-png) what='dsrscope-cli history --chart OUT.png' ;;
  esac
  printf '  %-42s %7s ms  %s x baseline\n' "$what" "$(ms "$wall")" "$(ratio "$wall" "$base")"
done
if [[ -n $chart ]]; then
  for picture in "$work/chart.svg" "$work/chart.png"; do
    [[ -s $picture ]] || die "dsrscope-cli drew no $(basename "$picture")"
  done
else
  echo "  (chart timing skipped: this dsrscope-cli has no --chart)"
fi
echo "Plan of the listing of one account: $("$baseline" --plan "$file" "$account")"
