# Routines shared by the scripts in tools/, sourced by bash scripts that run
# under `set -euo pipefail`. Source it first, before any `cd`:
#
#   source "$(dirname "$0")/lib.sh"
#
# It takes the script's EXIT trap: register what must be undone at exit with
# on_exit instead of setting a trap. Every helper below that leaves something
# behind (a server, a Wine prefix) registers its own clean-up, so that it runs
# on every way out of the script (the end, a failed command, `exit`, a signal).
# Call them from the script's own shell, not inside $(...) or a pipeline, whose
# registrations would be lost.
# shellcheck shell=bash

_lib_script=$(realpath -- "$0")
_lib_cleanups=()

# on_exit COMMAND ARG...: run COMMAND at exit. Clean-ups run last registered
# first; one that fails does not stop the others, and the script keeps its
# exit status.
on_exit() {
  _lib_cleanups+=("$(printf '%q ' "$@")")
}

_lib_exit() {
  local status=$? i
  set +e
  for ((i = ${#_lib_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${_lib_cleanups[i]}"
  done
  exit "$status"
}
trap _lib_exit EXIT

# die MESSAGE: MESSAGE on stderr, exit status 1.
die() {
  echo "$*" >&2
  exit 1
}

# median [FILE]: the median of the numbers in FILE (or standard input), one a
# line; of an even count, the lower middle one.
median() {
  sort -g "${1:-/dev/stdin}" | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# port_answers PORT: whether something accepts connections on 127.0.0.1:PORT.
port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# stop_process PID: ends PID and, if it is a child of this shell, waits for it.
stop_process() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# start_server [OPTION...] PORT NAME COMMAND ARG...: starts COMMAND in the
# background and returns once something listens on 127.0.0.1:PORT, with the
# server's pid in server_pid; NAME names it in messages. The server is stopped
# at exit. COMMAND's standard output goes to /dev/null, its errors to the
# script's. Ends the script with a message when another program holds the
# port already (so that nothing talks to that program), when COMMAND ends
# first, or when nothing listens after 5 seconds.
#   --stdout     COMMAND's standard output goes to the script's
#   --log FILE   COMMAND's output and errors go to FILE, shown if it fails
#   --detach     once it listens, the server outlives the script (a CTest
#                fixture's); until then it is stopped on the way out. Needs
#                --log: a server that holds the script's output open would
#                keep whoever reads it waiting
start_server() {
  local output=null log='' detach=''
  while [[ $1 == --* ]]; do
    case $1 in
      --stdout) output=stdout ;;
      --log) output=log log=$2; shift ;;
      --detach) detach=1 ;;
      *) die "start_server: unknown option $1" ;;
    esac
    shift
  done
  [[ -z $detach || -n $log ]] || die "start_server: --detach needs --log"
  local port=$1 name=$2
  shift 2
  if port_answers "$port"; then
    die "Port $port on 127.0.0.1 is taken by another program; $name needs it."
  fi
  case $output in
    null) "$@" >/dev/null </dev/null & ;;
    stdout) "$@" </dev/null & ;;
    log) "$@" >"$log" 2>&1 </dev/null & ;;
  esac
  server_pid=$!
  on_exit stop_process "$server_pid"
  local _
  for _ in $(seq 50); do
    if port_answers "$port"; then
      # The clean-up just registered is the last one.
      [[ -z $detach ]] || unset '_lib_cleanups[-1]'
      return 0
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
      [[ -z $log ]] || cat "$log" >&2
      die "Could not start $name: it ended before it listened on 127.0.0.1:$port."
    fi
    sleep 0.1
  done
  stop_process "$server_pid"
  die "Could not start $name: nothing listens on 127.0.0.1:$port after 5 seconds."
}

# simulator_routes BUILD PORT [marketplace]: sets the array `routes` to the
# --connect-to options of dsrscope-cli that send the hosts BUILD was
# configured with (its CMakeCache.txt: profile, rating and announcement hosts,
# HOST or HOST:PORT) to a simulator on 127.0.0.1:PORT. With `marketplace`, or
# in a build without an announcement page (a release), only the marketplace's
# two hosts.
simulator_routes() {
  local cache=$1/CMakeCache.txt port=$2 host announcement=
  [[ -f $cache ]] || die "No $cache: configure that build first."
  [[ ${3:-} == marketplace ]] ||
    announcement=$(_lib_cached "$cache" DSR_ANNOUNCEMENT_ADDRESS | sed 's|^http://||; s|/.*||')
  routes=()
  for host in "$(_lib_cached "$cache" DSR_PROFILE_HOST)" "$(_lib_cached "$cache" DSR_RATING_HOST)" \
    "$announcement"; do
    [[ -n $host ]] || continue
    [[ "$host" == *:* ]] || host=$host:80
    routes+=(--connect-to "$host:127.0.0.1:$port")
  done
}

_lib_cached() { sed -n "s/^$2:[A-Z]*=//p" "$1"; }

# run_under_xvfb SCREEN ARG...: runs the calling script again, with ARG...,
# on a virtual X display (Xvfb) of SCREEN (WIDTHxHEIGHTxDEPTH), and does not
# return; in that run (INSIDE_XVFB is set) it returns at once. Call it before
# registering anything to clean up.
run_under_xvfb() {
  [[ -z "${INSIDE_XVFB:-}" ]] || return 0
  [[ ${#_lib_cleanups[@]} -eq 0 ]] || die "run_under_xvfb: called after a clean-up was registered"
  INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 $1" bash "$_lib_script" "${@:2}"
}

# fresh_wine_prefix [WINE]: a new, empty Wine prefix in WINEPREFIX, with
# WINEDEBUG=-all; `wine` is WINE (default: wine64) and `wineserver` the
# server beside it. At exit every Wine process of the prefix is ended and the
# prefix removed.
# shellcheck disable=SC2120 # WINE is optional
fresh_wine_prefix() {
  wine=${1:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  wineserver=$(dirname "$wine")/wineserver
  export WINEDEBUG=-all
  WINEPREFIX=$(mktemp -d)
  export WINEPREFIX
  on_exit _lib_remove_wine_prefix "$wineserver" "$WINEPREFIX"
}

_lib_remove_wine_prefix() {
  WINEPREFIX=$2 "$1" -k 2>/dev/null || true
  rm -rf "$2"
}

# Wine draws captions in Tahoma, which has no Chinese: a face that has, in the
# current prefix.
wine_chinese_captions() {
  "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Tahoma /d 'Noto Sans CJK SC' /f \
    >/dev/null 2>&1
}

# windows_demo_build PORT: builds dsrscope.exe with every address on
# 127.0.0.1:PORT (preset windows-demo, whose addresses are on port 18080; for
# another port in build/windows-demo-PORT) and the dev build's simulator.
# Sets windows_demo to the build directory.
windows_demo_build() {
  local port=$1 options=()
  windows_demo=build/windows-demo
  if [[ "$port" != 18080 ]]; then
    windows_demo=build/windows-demo-$port
    options=(-B "$windows_demo" "-DDSR_PROFILE_HOST=127.0.0.1:$port" "-DDSR_RATING_HOST=127.0.0.1:$port"
      "-DDSR_ANNOUNCEMENT_ADDRESS=http://127.0.0.1:$port/announce.html"
      "-DDSR_MAKER_FORUM_HOST=127.0.0.1:$port")
  fi
  cmake --preset windows-demo "${options[@]}" >/dev/null
  cmake --build "$windows_demo" --target dsrscope -j"$(nproc)"
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target dsrscope-simulator -j"$(nproc)"
}
