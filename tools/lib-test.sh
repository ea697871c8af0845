#!/usr/bin/env bash
# Checks tools/lib.sh: clean-ups on every way out of a script, and
# start_server with the simulator on 127.0.0.1:PORT (a taken port, a server
# that ends or never listens, a detached server).
#
#   lib-test.sh SIMULATOR PORT
set -euo pipefail
lib=$(dirname "$(realpath "$0")")/lib.sh
simulator=$1 port=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# NAME | exit status | what it prints (stdout and stderr; an extended regular
# expression) | the port after it: free or taken | the script after
# `source lib.sh` ($simulator, $port and $work are set).
cases=(
  "clean-ups run last first, the status kept|7|^second
first$|free|on_exit echo first; on_exit echo second; exit 7"
  "a failing command runs them|1|^done$|free|on_exit echo done; false; echo not reached"
  "the server is stopped at exit|0|^up$|free|start_server \$port sim \$simulator --port \$port; echo up"
  "a taken port fails at once, the command not run|1|^Port $port on 127.0.0.1 is taken by another program; second needs it.$|free|
    start_server \$port first \$simulator --port \$port
    start_server \$port second touch \$work/started"
  "a server that ends first: its log and a message|1|^gave up
Could not start quitter: it ended before it listened on 127.0.0.1:$port.$|free|
    start_server --log \$work/log \$port quitter sh -c 'echo gave up; exit 3'"
  "a server that never listens is stopped|1|nothing listens on 127.0.0.1:$port after 5 seconds.$|free|
    start_server \$port sleeper sleep 600.25"
  "a detached server outlives the script|0|^$|taken|
    start_server --detach --log \$work/log \$port sim \$simulator --port \$port; echo \$server_pid >\$work/pid"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r -d '' name status output after body <<<"$row" || true
  body=${body%$'\n'}
  set +e
  printed=$(simulator=$simulator port=$port work=$work bash -c \
    "set -euo pipefail; source '$lib'; $body" lib_test 2>&1)
  got=$?
  set -e
  problems=()
  [[ $got == "$status" ]] || problems+=("exit status $got, expected $status")
  [[ $printed =~ $output ]] || problems+=("printed: $printed")
  if [[ $after == taken ]]; then
    port_answers || problems+=("nothing listens on port $port afterwards")
  else
    ! port_answers || problems+=("port $port is still taken afterwards")
  fi
  [[ ! -e $work/started ]] || problems+=("the command ran")
  pgrep -fx 'sleep 600.25' >/dev/null && problems+=("the server that never listened is still running")
  if [[ -f $work/pid ]]; then
    kill "$(cat "$work/pid")" 2>/dev/null || true
    while port_answers; do sleep 0.1; done
  fi
  rm -rf "${work:?}"/*
  if [[ ${#problems[@]} -gt 0 ]]; then
    failed=1
    printf 'FAILED: %s\n' "$name"
    printf '  %s\n' "${problems[@]}"
  else
    echo "ok: $name"
  fi
done
exit "$failed"
