#!/usr/bin/env bash
# Starts a window program on the current X display and passes when its main
# window shows itself and no message box does: what a user sees on starting
# it. Optionally keeps a screenshot of the screen.
#
#   window-shown.sh PROGRAM TITLE [SCREENSHOT.png]
#
# TITLE is the start of the main window's title. Fails when the program ends
# first, when a window titled "信息：" (the program's message box) shows
# itself, or when nothing shows itself within 20 seconds.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
[[ $# -ge 2 ]] || die "usage: window-shown.sh PROGRAM TITLE [SCREENSHOT.png]"
program=$1 title=$2 screenshot=${3:-}
# Window titles are UTF-8: matched in a UTF-8 locale, whatever the caller's.
export LC_ALL=C.UTF-8

"$program" &
pid=$!
on_exit stop_process "$pid"
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || die "$program ended before showing its window"
  if [[ -n $(xdotool search --onlyvisible --name '^信息：$' 2>/dev/null) ]]; then
    die "$program showed a message box"
  fi
  window=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1) || true
  if [[ -n $window ]]; then
    # A box that follows the window at once would still be seen here.
    sleep 1
    [[ -z $(xdotool search --onlyvisible --name '^信息：$' 2>/dev/null) ]] ||
      die "$program showed a message box"
    kill -0 "$pid" 2>/dev/null || die "$program ended after showing its window"
    [[ -z $screenshot ]] || import -window root "$screenshot"
    echo "$program showed its window: $(xdotool getwindowname "$window")"
    exit 0
  fi
  sleep 0.1
done
die "$program showed no window titled $title within 20 seconds"
