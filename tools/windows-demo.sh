#!/usr/bin/env bash
# The Windows demo on Linux: builds dsrscope.exe against the bundled
# marketplace simulator (preset windows-demo: every address on 127.0.0.1:18080),
# starts the native simulator and runs the .exe under wine64 on $DISPLAY, in a
# fresh Wine prefix that is removed afterwards.
#
#   bash tools/windows-demo.sh
#
# DSR_DEMO_PORT=N uses port N instead of 18080 (build/windows-demo-N).
# tools/screenshot.sh --windows takes the README's picture of this window.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

[[ $# -eq 0 ]] || die "usage: windows-demo.sh (the screenshot: tools/screenshot.sh --windows)"
bash tools/install-deps.sh windows

port=${DSR_DEMO_PORT:-18080}
windows_demo_build "$port"
fresh_wine_prefix
start_server "$port" "the simulator" build/dev/tools/dsrscope-simulator --port "$port" \
  --rating-host "127.0.0.1:$port"
wine_chinese_captions

echo "Type vrenlo_shop into the window and press 1.查询, then 2.计算."
"$wine" "$windows_demo/app/dsrscope.exe"
