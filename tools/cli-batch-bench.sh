#!/usr/bin/env bash
# Times `dsrscope-cli --interval 0 --format json` over a batch of accounts
# against the simulator beside cli_batch_baseline, the smallest libcurl program
# making the same two requests per account, and the same run keeping every
# result in a new history file (--history). All run as whole processes,
# alternating, RUNS times each; the script reports the medians of CPU time
# (user + system), wall time and peak RSS, and their ratios to the baseline.
# The accounts are the three seeded ASCII accounts whose ratings the simulator
# shows, repeated to COUNT.
#
#   bash tools/cli-batch-bench.sh [COUNT] [RUNS] [PORT] [CLI]
#   (defaults 1000, 5, 18590 and the release preset's dsrscope-cli; builds the
#   release preset's targets it needs)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

count=${1:-1000}
runs=${2:-5}
port=${3:-18590}
cmake --build --preset release -j"$(nproc)" --target dsrscope-simulator dsrscope-cli cli_batch_baseline \
  >/dev/null
cli=${4:-build/release/app/dsrscope-cli}
baseline=build/release/tools/cli_batch_baseline

work=$(mktemp -d)
on_exit rm -rf "$work"
seeded=(vrenlo_shop lowscore_store bigmall_store)
for ((i = 0; i < count; i++)); do echo "${seeded[i % ${#seeded[@]}]}"; done >"$work/accounts"

start_server "$port" "the simulator" build/release/tools/dsrscope-simulator --port "$port"

simulator_routes build/release "$port"
profile_host=$(_lib_cached build/release/CMakeCache.txt DSR_PROFILE_HOST)
rating_host=$(_lib_cached build/release/CMakeCache.txt DSR_RATING_HOST)

# One run: CPU seconds (user + system), wall seconds and peak RSS in KiB,
# appended to NAME.cpu, NAME.wall and NAME.rss. The shell's `time` gives the
# times to the millisecond (GNU time's to the hundredth only), GNU time the
# peak RSS. The command must succeed.
run() {
  local name=$1 TIMEFORMAT='%3U %3S %3R'
  shift
  { time /usr/bin/time -o "$work/time" -f '%M' "$@" >"$work/$name.out" 2>"$work/$name.err"; } \
    2>"$work/times" || die "$name failed: $(tail -n 3 "$work/$name.err")"
  read -r user sys wall <"$work/times"
  awk "BEGIN {print $user + $sys}" >>"$work/$name.cpu"
  echo "$wall" >>"$work/$name.wall"
  cat "$work/time" >>"$work/$name.rss"
}

for ((i = 0; i < runs; i++)); do
  run cli "$cli" "${routes[@]}" --interval 0 --format json --accounts-file "$work/accounts"
  rm -f "$work/history.sqlite" "$work/history.sqlite-wal" "$work/history.sqlite-shm"
  run history "$cli" "${routes[@]}" --interval 0 --format json --history "$work/history.sqlite" \
    --accounts-file "$work/accounts"
  run baseline "$baseline" "$profile_host" "$rating_host" "127.0.0.1:$port" \
    "$work/accounts"
done
for name in cli history; do
  [[ $(grep -c '"failure":null' "$work/$name.out") -eq $count ]] ||
    die "dsrscope-cli ($name) did not read every account"
done

echo "$count accounts, $runs runs each, medians (CPU s = user + sys, wall s, peak RSS KiB):"
for name in cli history baseline; do
  printf '  %-9s CPU %s s, wall %s s, %s KiB\n' "$name" "$(median "$work/$name.cpu")" \
    "$(median "$work/$name.wall")" "$(median "$work/$name.rss")"
done
for name in cli history; do
  what='dsrscope-cli'
  [[ $name == cli ]] || what='dsrscope-cli --history'
  echo "  $what / baseline: CPU $(ratio "$(median "$work/$name.cpu")" "$(median "$work/baseline.cpu")")," \
    "wall $(ratio "$(median "$work/$name.wall")" "$(median "$work/baseline.wall")")," \
    "peak RSS $(ratio "$(median "$work/$name.rss")" "$(median "$work/baseline.rss")")"
done
