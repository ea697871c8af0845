#!/usr/bin/env bash
# The README's history chart: 60 daily runs of dsrscope-cli --history against
# the simulator's moving account (trend_shop; its rating page moves one day
# each time it is served), each at a time fixed by DSR_CLI_NOW, then the chart
# of that history. Builds the two programs in the demo configuration.
#
#   bash tools/history-chart-demo.sh [OUT] [PORT]
#       OUT: the chart, .png or .svg (default docs/history-chart.png)
#       PORT: the simulator's (default 18680)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

out=${1:-docs/history-chart.png}
port=${2:-18680}
days=60

bash tools/install-deps.sh demo
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)" --target dsrscope-cli dsrscope-simulator
bin=build/demo

start_server "$port" "the simulator" "$bin/tools/dsrscope-simulator" --port "$port"

simulator_routes "$bin" "$port"

tmp=$(mktemp -d)
on_exit rm -rf "$tmp"
history=$tmp/history.sqlite
for ((day = 0; day < days; day++)); do
  now=$(date -u -d "2026-01-01 08:00 UTC + $day days" +%Y-%m-%dT%H:%M:%SZ)
  # A day whose rating page has the other layout fails (exit status 1) and is
  # kept as a failed reading: the chart's gap.
  DSR_CLI_NOW=$now "$bin/app/dsrscope-cli" "${routes[@]}" --history "$history" trend_shop \
    >/dev/null || [[ $? -eq 1 ]]
done
"$bin/app/dsrscope-cli" history --history "$history" --chart "$out" trend_shop
echo "$days days of trend_shop drawn into $out"
