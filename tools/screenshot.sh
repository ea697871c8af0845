#!/usr/bin/env bash
# The README's screenshots, taken under Xvfb against the simulator: an
# account typed into 编辑框1, 1.查询 and 2.计算 pressed, the window captured.
# The clicks go to the centre of each control in the control table
# (ui/controls.h). Installs what it drives the window with.
#
#   bash tools/screenshot.sh [ACCOUNT]             the Qt window to
#       docs/screenshot.png (default bigmall_store); needs the demo build
#       (bash tools/demo.sh builds it)
#   bash tools/screenshot.sh --windows [ACCOUNT]   dsrscope.exe under wine64,
#       in a fresh Wine prefix, to docs/windows-screenshot.png (default
#       vrenlo_shop); builds it (preset windows-demo) and the dev simulator
#
# DSR_DEMO_PORT names the port that the demo's addresses point at (default
# 18080; with --windows another port builds build/windows-demo-PORT).
# DSR_DEMO_BIN names another build of the Qt demo (default build/demo).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

windows=
if [[ "${1:-}" == --windows ]]; then
  windows=1
  shift
fi
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  if [[ -n $windows ]]; then
    bash tools/install-deps.sh windows
  else
    bash tools/install-deps.sh screenshot
  fi
fi
run_under_xvfb 1024x600x24 ${windows:+--windows} "$@"
port=${DSR_DEMO_PORT:-18080}

# The centre of control $1 in the control table: "X Y" in pixels from the
# top-left corner of the client area.
control_centre() {
  awk -F', *' -v row="{Control::$1," '
    index($0, row) { print int($3 + $5 / 2), int($4 + $6 / 2); found = 1; exit }
    END { exit !found }' ui/controls.h || die "$1 is not in the control table (ui/controls.h)"
}

# click CONTROL: a click at the centre of CONTROL, whose client area starts at
# (origin_x, origin_y) in `window`.
click() {
  local x y
  read -r x y < <(control_centre "$1")
  xdotool mousemove --window "$window" $((origin_x + x)) $((origin_y + y)) click 1
  sleep "$pause"
}

if [[ -n $windows ]]; then
  account=${1:-vrenlo_shop}
  picture=docs/windows-screenshot.png
  windows_demo_build "$port"
  fresh_wine_prefix
  start_server "$port" "the simulator" build/dev/tools/dsrscope-simulator --port "$port" \
    --rating-host "127.0.0.1:$port"
  wine_chinese_captions
  # A Wine desktop of its own draws the window's frame and caption.
  "$wine" explorer /desktop=dsrscope,720x280 "$windows_demo/app/dsrscope.exe" &
  on_exit stop_process $!
  window=$(xdotool search --sync --name 'dsrscope - Wine desktop' | head -1)
  sleep 3
  # The window is centred in the 720 x 280 desktop, its client area at (24, 53).
  origin_x=24 origin_y=53 pause=0.7 query_wait=1
else
  account=${1:-bigmall_store}
  picture=docs/screenshot.png
  bin=${DSR_DEMO_BIN:-build/demo}
  # The tool reads the announcement at start: the simulator must listen first.
  start_server "$port" "the simulator" "$bin/tools/dsrscope-simulator" --port "$port"
  "$bin/app/dsrscope" &
  on_exit stop_process $!
  # Without a window manager the X window is the client area.
  window=$(xdotool search --sync --onlyvisible --name 'Kestrin Vrenlo')
  sleep 0.5
  origin_x=0 origin_y=0 pause=0.5 query_wait=0
fi

click 编辑框1
xdotool type --delay 30 "$account"
click 按钮1
sleep "$query_wait"
click 按钮2
# The pointer out of the way.
if [[ -n $windows ]]; then
  xdotool mousemove --window "$window" 700 270
  sleep 0.5
else
  xdotool mousemove 1000 590
  sleep 0.3
fi
mkdir -p docs
import -window "$window" "$picture"
echo "$picture"
