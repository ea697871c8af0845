#!/usr/bin/env bash
# A server for the length of a test run (a CTest fixture):
#   background.sh start PIDFILE PORT COMMAND ARG...   starts COMMAND, at most
#       10 minutes, and returns once something listens on 127.0.0.1:PORT; a
#       port that is taken already fails at once, so that no test talks to
#       another program's server
#   background.sh stop PIDFILE                         stops it
set -euo pipefail
source "$(dirname "$0")/lib.sh"
case "$1" in
  start)
    pidfile=$2 port=$3
    shift 3
    start_server --detach --log "$pidfile.log" "$port" "$(basename "$1")" timeout 600 "$@"
    echo "$server_pid" >"$pidfile"
    ;;
  stop)
    if [[ -f "$2" ]]; then kill "$(cat "$2")" 2>/dev/null || true; fi
    rm -f "$2"
    ;;
esac
