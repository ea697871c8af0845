#!/usr/bin/env bash
# The demo: installs what is missing, builds the demo configuration (every
# address points at the bundled marketplace simulator on 127.0.0.1:18080),
# starts the simulator and opens the window against it. Without a display it
# runs the same query with dsrscope-cli and prints the result lines.
#
#   bash tools/demo.sh [ACCOUNT...]   ACCOUNT: for the run without a display
#                                     (default vrenlo_shop)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

bash tools/install-deps.sh demo
cmake --preset demo
cmake --build --preset demo -j"$(nproc)"

bin=build/demo
port=18080
# The simulator prints its seeded accounts.
start_server --stdout "$port" "the demo's simulator" "$bin/tools/dsrscope-simulator" --port "$port"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  accounts=("${@:-vrenlo_shop}")
  echo
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): running the query for ${accounts[*]} with dsrscope-cli."
  "$bin/app/dsrscope-cli" "${accounts[@]}"
else
  echo
  echo "Type one of the accounts above into the window and press 1.查询, then 2.计算."
  echo "Closing the window stops the simulator."
  "$bin/app/dsrscope"
fi
