#!/usr/bin/env bash
# Start-up time of the tool against the simulator beside minimal window
# programs, each from process start to its window on screen; N runs of each,
# alternating; prints the medians, their ratios and peak memory.
#
#   bash tools/startup-bench.sh [N]             (default N = 21)
#       the Qt tool (tools/startup_probe.cpp) beside a minimal Qt window, to
#       its window exposed, on the simulator on port 18080; prints the tool's
#       peak memory. Needs the demo configuration (bash tools/demo.sh makes
#       it), whose two timing programs it builds, and, without a display,
#       xvfb-run.
#   bash tools/startup-bench.sh --windows [N]
#       under Wine on Xvfb, in one fresh Wine prefix: dsrscope
#       (app/win32_startup_driver in probe mode: the program with
#       dsrscope.exe's resources, its hosts routed to the simulator) beside a
#       minimal Win32 window program, bare and with dsrscope's manifest, to
#       the window's first paint; prints the peak memory of each. Needs the
#       windows-release build and the dev simulator (bash tools/windows-test.sh
#       builds both); the simulator's port is DSR_BENCH_PORT (default 18406).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

windows=
if [[ "${1:-}" == --windows ]]; then
  windows=1
  shift
fi
runs=${1:-21}
if [[ -n $windows || -z "${DISPLAY:-}" ]]; then
  run_under_xvfb 1280x800x24 ${windows:+--windows} "$@"
fi


qt_bench() {
  local bin=build/demo
  cmake --build --preset demo --target dsrscope-startup-probe dsrscope-minimal-window -j"$(nproc)" >/dev/null
  start_server 18080 "the simulator" "$bin/tools/dsrscope-simulator" --port 18080

  # Microseconds from just before the program starts to its window exposed.
  startup_us() {
    local start=${EPOCHREALTIME/./} line
    line=$("$1" 2>/dev/null | grep '^shown ')
    echo $((${line#shown } - start))
  }

  local minimal=() tool=() m t rss
  startup_us "$bin/tools/dsrscope-minimal-window" >/dev/null # warm the caches
  startup_us "$bin/tools/dsrscope-startup-probe" >/dev/null
  for _ in $(seq "$runs"); do
    minimal+=("$(startup_us "$bin/tools/dsrscope-minimal-window")")
    tool+=("$(startup_us "$bin/tools/dsrscope-startup-probe")")
  done
  m=$(printf '%s\n' "${minimal[@]}" | median)
  t=$(printf '%s\n' "${tool[@]}" | median)
  echo "runs: $runs each"
  echo "minimal Qt window: median $((m / 1000)).$(((m % 1000) / 100)) ms"
  echo "dsrscope:          median $((t / 1000)).$(((t % 1000) / 100)) ms"
  awk -v t="$t" -v m="$m" 'BEGIN { printf "ratio: %.2f (goal: at most 1.30)\n", t / m }'
  rss=$(/usr/bin/time -f '%M' "$bin/tools/dsrscope-startup-probe" 2>&1 >/dev/null | tail -1)
  echo "dsrscope peak memory (maximum resident set size): $rss KiB"
}

windows_bench() {
  local port=${DSR_BENCH_PORT:-18406} tool minimal manifest
  fresh_wine_prefix
  start_server "$port" "the simulator" build/dev/tools/dsrscope-simulator --port "$port"

  tool=(env DSR_SIMULATOR_PORT="$port" "$wine" build/windows-release/app/win32_startup_driver.exe probe)
  minimal=("$wine" build/windows-release/tools/win32-minimal-window.exe)
  manifest=("$wine" build/windows-release/tools/win32-minimal-window-manifest.exe)
  "${minimal[@]}" >/dev/null # the prefix is made and Wine's services are up
  "${manifest[@]}" >/dev/null
  "${tool[@]}" >/dev/null

  # One run: "seconds peak-KiB", the time from the shell's clock in
  # microseconds; a run that did not end with exit code 0 (no window painted)
  # ends the script.
  measure() {
    local start=$EPOCHREALTIME peak code
    read -r peak code < <(/usr/bin/time -f "%M %x" "$@" 2>&1 >/dev/null | tail -1)
    if [[ "$code" != 0 ]]; then
      echo "$* ended with exit code $code" >&2
      return 1
    fi
    echo "$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.4f", b - a}') $peak"
  }
  local -A times peak
  local name run t m tm mm fm
  for _ in $(seq "$runs"); do
    for name in minimal manifest tool; do
      local -n command=$name
      run=$(measure "${command[@]}")
      read -r t m <<<"$run"
      times[$name]+="$t"$'\n'
      ((m > ${peak[$name]:-0})) && peak[$name]=$m
    done
  done
  tm=$(printf '%s' "${times[tool]}" | median)
  mm=$(printf '%s' "${times[minimal]}" | median)
  fm=$(printf '%s' "${times[manifest]}" | median)
  echo "runs: $runs each"
  echo "dsrscope.exe to first paint:                 median ${tm} s, peak memory ${peak[tool]} KiB"
  echo "minimal Win32 window to first paint:         median ${mm} s, peak memory ${peak[minimal]} KiB"
  echo "minimal window with dsrscope's manifest:     median ${fm} s, peak memory ${peak[manifest]} KiB"
  awk -v a="$tm" -v b="$mm" 'BEGIN {printf "ratio to the minimal window: %.2f\n", (b > 0 ? a / b : 0)}'
  awk -v a="$tm" -v b="$fm" 'BEGIN {printf "ratio to the minimal window with the manifest: %.2f\n", (b > 0 ? a / b : 0)}'
}

if [[ -n $windows ]]; then
  windows_bench
else
  qt_bench
fi
