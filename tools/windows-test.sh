#!/usr/bin/env bash
# Cross-builds the Windows programs (presets windows and windows-release) and
# runs the Windows tests under wine64 on Xvfb, in a fresh Wine prefix that is
# removed afterwards; then, when no preset is named, makes the setup and the
# portable zip and checks them under Wine (tools/windows-package-test.sh).
# Usage: tools/windows-test.sh [preset ...]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

bash tools/install-deps.sh windows
jobs=$(nproc)
fresh_wine_prefix

# The window and fetch tests talk to native servers of the dev build; the
# command line's are compared with the dev build's dsrscope-cli.
cmake --preset dev >/dev/null
cmake --build --preset dev --target dsrscope-simulator fetch_test_server dsrscope-cli \
  dsrscope-notify-receiver -j"$jobs"
simulator=$PWD/build/dev/tools/dsrscope-simulator
fetch_server=$PWD/build/dev/web/fetch_test_server
native_cli=$PWD/build/dev/app/dsrscope-cli
receiver=$PWD/build/dev/notify/dsrscope-notify-receiver

presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=(windows windows-release)
for p in "${presets[@]}"; do
  echo "== $p"
  cmake --preset "$p" -DDSR_NATIVE_SIMULATOR="$simulator" -DDSR_NATIVE_FETCH_SERVER="$fetch_server" \
    -DDSR_NATIVE_CLI="$native_cli" -DDSR_NATIVE_RECEIVER="$receiver"
  # Under Xvfb from the build on: test discovery runs the programs too.
  run="cmake --build --preset $p -j$jobs"
  [[ "$p" != windows ]] || run+=" && ctest --preset windows -j$jobs"
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$run"
done

if [[ $# -eq 0 ]]; then
  echo "== the setup and the portable zip"
  bash tools/windows-package-test.sh
fi
