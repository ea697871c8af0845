#!/usr/bin/env bash
# Writes what a build's dsrscope-cli prints for every seeded account of the
# simulator into one folder, a file per run: text, JSON and CSV (with
# --excel), with a floor and with targets, an unknown account, a history
# kept over three days of trend_shop and listed in each form, its alerts, and
# its chart as SVG. Two builds' folders compared with `diff -r` show whether a
# change altered any byte of the command's output.
#
#   bash tools/cli-snapshot.sh BUILD OUT [PORT]
#
# BUILD is a configured and built Linux build folder (its dsrscope-cli and
# simulator); PORT the simulator's (default 18600).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
[[ $# -ge 2 ]] || die "usage: cli-snapshot.sh BUILD OUT [PORT]"
build=${1%/} out=$2 port=${3:-18600}
cli=$build/app/dsrscope-cli
[[ -x $cli && -x $build/tools/dsrscope-simulator ]] || die "No built dsrscope-cli and simulator in $build."
mkdir -p "$out"
out=$(realpath "$out")
start_server "$port" "the simulator" "$build/tools/dsrscope-simulator" --port "$port"
simulator_routes "$build" "$port"
mapfile -t accounts < <("$build/tools/dsrscope-simulator" --list-sellers)

# snap NAME ARG...: standard output, standard error and the exit status of
# one run, in OUT/NAME; a query's run gets the routes to the simulator.
snap() {
  local name=$1 code=0 options=("${routes[@]}")
  shift
  [[ $1 != history ]] || options=()
  "$cli" "$@" "${options[@]}" >"$out/$name.out" 2>"$out/$name.err" || code=$?
  echo "$code" >"$out/$name.code"
}

for format in text json csv; do
  snap "all.$format" --interval 0 --format "$format" "${accounts[@]}" nobody_here
  snap "floor.$format" --interval 0 --format "$format" --floor 4.7 "${accounts[@]}"
  snap "targets.$format" --interval 0 --format "$format" --targets 4.9,4.95,4.99 "${accounts[@]}"
done
snap excel --interval 0 --format csv --excel vrenlo_shop

history=$(mktemp -d)
on_exit rm -rf "$history"
for day in 01 02 03; do
  DSR_CLI_NOW=2026-01-${day}T08:00:00Z snap "history-run-$day" --interval 0 \
    --history "$history/h.sqlite" --alert --floor 4.5 trend_shop vrenlo_shop
done
for format in text json csv; do
  snap "history-list.$format" history --history "$history/h.sqlite" --format "$format"
done
snap history-range history --history "$history/h.sqlite" --since 2026-01-02 --until 2026-01-02 \
  trend_shop
snap history-chart history --history "$history/h.sqlite" --chart "$history/chart.svg" trend_shop
cp "$history/chart.svg" "$out/chart.svg"
echo "$(find "$out" -type f | wc -l) files in $out"
