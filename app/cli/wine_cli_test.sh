#!/usr/bin/env bash
# dsrscope-cli.exe under Wine beside the native dsrscope-cli, as whole
# processes against native simulators that this script starts on 127.0.0.1:
#
#   wine_cli_test.sh CASE WINE CLI_EXE NATIVE_CLI SIMULATOR PORT
#
#   batch       the same accounts give the same output bytes and exit codes
#               in every form (text, JSON, CSV for Excel, an accounts file
#               with a byte order mark and CR LF), redirected as UTF-8
#   history     thirty days of readings with --alert, odd days written by the
#               native program and even days by the Windows one into one
#               file, against the native program alone into another: the
#               same results, alerts and exit codes each day, the same
#               listings of both files by either program, the same SVG chart
#               bytes, and a PNG chart
#   concurrent  two Windows runs at once on one file (Chinese characters and a
#               blank in its name) keep every reading
#   killed      a Windows run ended with TerminateProcess (taskkill /F) in the
#               middle of a batch keeps every account it printed, and the
#               file stays sound (the native program's next run, which checks
#               it, adds to it)
#
# It runs in the current WINEPREFIX; PORT and PORT+1 are its simulators'.
set -euo pipefail
source "$(dirname "$0")/../../tools/lib.sh"
case_name=$1 wine=$2 exe=$3 native=$4 simulator=$5 port=$6
native_build=$(dirname "$(dirname "$native")")
export WINEDEBUG=-all
# Wine reads the arguments (Chinese names among them) in the locale's
# character set: UTF-8, also where no locale is set (a fresh machine).
export LC_ALL=C.UTF-8
dir=$(mktemp -d)
on_exit rm -rf "$dir"
cd "$dir"

# The native build was configured with the same hosts as the Windows one
# (both are test builds): one set of routes serves both programs.
routes_to() {
  simulator_routes "$native_build" "$1"
  printf '%s\n' "${routes[@]}"
}
start_simulator() {
  start_server "$1" simulator "$simulator" --port "$1"
}
win() { "$wine" "$exe" "$@"; }
# A new prefix says so once, on standard error: before the runs compared.
"$wine" cmd /c exit 0 >/dev/null 2>&1 || true

# run NAME PROGRAM ARG...: PROGRAM's output, errors and exit code into
# NAME.out, NAME.err and NAME.code.
run() {
  local name=$1
  shift
  set +e
  "$@" >"$name.out" 2>"$name.err"
  echo $? >"$name.code"
  set -e
}
same() {
  local a=$1 b=$2 what=$3 part
  for part in out err code; do
    cmp -s "$a.$part" "$b.$part" || {
      echo "FAIL: $what: the Windows and the native standard ${part/code/exit code} differ" >&2
      diff <(cat -A "$a.$part") <(cat -A "$b.$part") | head -n 20 >&2
      exit 1
    }
  done
}

case $case_name in
  batch)
    start_simulator "$port"
    mapfile -t r < <(routes_to "$port")
    accounts=(vrenlo_shop 张记小铺 lowscore_store bigmall_store newlayout_shop nobody_here)
    forms=("" "--format json" "--format csv --excel" "--floor 4.8")
    for form in "${forms[@]}"; do
      # shellcheck disable=SC2086 # the form is words
      run w win "${r[@]}" --interval 0 $form "${accounts[@]}"
      # shellcheck disable=SC2086
      run n "$native" "${r[@]}" --interval 0 $form "${accounts[@]}"
      same w n "${form:-text}"
    done
    grep -q '^张记小铺$' w.out || die "FAIL: no 张记小铺 in the output"
    printf '\xEF\xBB\xBFvrenlo_shop\r\n# a note\r\n张记小铺\r\n\r\n' >accounts.txt
    run w win "${r[@]}" --interval 0 --accounts-file accounts.txt
    run n "$native" "${r[@]}" --interval 0 vrenlo_shop 张记小铺
    same w n "an accounts file"
    ;;
  history)
    start_simulator "$port"
    start_simulator $((port + 1))
    mapfile -t a < <(routes_to "$port")
    mapfile -t b < <(routes_to $((port + 1)))
    for day in $(seq -w 1 30); do
      export DSR_CLI_NOW=2026-03-${day}T08:00:00Z
      if ((10#$day % 2)); then
        run m "$native" "${a[@]}" --interval 0 --alert --history '混合 历史.sqlite' trend_shop vrenlo_shop
      else
        run m win "${a[@]}" --interval 0 --alert --history '混合 历史.sqlite' trend_shop vrenlo_shop
      fi
      run n "$native" "${b[@]}" --interval 0 --alert --history native.sqlite trend_shop vrenlo_shop
      same m n "day $day"
      cat m.err >>alerts.txt
    done
    unset DSR_CLI_NOW
    grep -q . alerts.txt || die "FAIL: thirty days of trend_shop gave no alert"
    for form in text csv json; do
      run w win history --history '混合 历史.sqlite' --format $form
      run n "$native" history --history native.sqlite --format $form
      same w n "listing the mixed file ($form)"
      run n "$native" history --history '混合 历史.sqlite' --format $form
      same w n "listing the mixed file natively ($form)"
    done
    win history --history '混合 历史.sqlite' --chart w.svg trend_shop
    "$native" history --history native.sqlite --chart n.svg trend_shop
    cmp w.svg n.svg || die "FAIL: the two systems drew different SVG charts"
    win history --history '混合 历史.sqlite' --chart 走势.png trend_shop
    [[ $(head -c 8 走势.png | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
      die "FAIL: 走势.png is no PNG image"
    ;;
  concurrent)
    start_simulator "$port"
    mapfile -t r < <(routes_to "$port")
    file='共享 历史.sqlite'
    win "${r[@]}" --interval 0.2 --history "$file" vrenlo_shop 张记小铺 lowscore_store bigmall_store \
      >one.out 2>one.err &
    one=$!
    win "${r[@]}" --interval 0.2 --history "$file" bigmall_store lowscore_store 张记小铺 vrenlo_shop \
      >two.out 2>two.err &
    two=$!
    wait $one || die "FAIL: the first run ended with $?: $(cat one.err)"
    wait $two || die "FAIL: the second run ended with $?: $(cat two.err)"
    rows=$(win history --history "$file" --format csv | tail -n +2 | wc -l)
    [[ $rows == 8 ]] || die "FAIL: two runs of four accounts kept $rows readings, not 8"
    ;;
  killed)
    start_simulator "$port"
    mapfile -t r < <(routes_to "$port")
    accounts=()
    for _ in $(seq 10); do accounts+=(vrenlo_shop 张记小铺 lowscore_store); done
    # A copy of its own, so that taskkill ends this run and no other test's.
    cp "$exe" dsrscope-cli-killed.exe
    "$wine" dsrscope-cli-killed.exe "${r[@]}" --interval 0.4 --format csv --history killed.sqlite \
      "${accounts[@]}" >killed.out 2>killed.err &
    running=$!
    for _ in $(seq 200); do
      (($(wc -l <killed.out) >= 5)) && break
      sleep 0.1
    done
    (($(wc -l <killed.out) >= 5)) || die "FAIL: the run printed too little: $(cat killed.err)"
    # Wine's taskkill /F ends the process with TerminateProcess.
    "$wine" taskkill /F /IM dsrscope-cli-killed.exe >/dev/null
    wait $running || true
    printed=$(($(wc -l <killed.out) - 1))
    ((printed < ${#accounts[@]})) || die "FAIL: the run ended before it was killed"
    win history --history killed.sqlite --format csv | tail -n +2 | cut -d, -f2- >kept.csv
    kept=$(wc -l <kept.csv)
    ((kept >= printed && kept <= printed + 1)) || die "FAIL: $printed accounts printed, $kept kept"
    # Each printed row is kept as printed (the listing adds the time).
    cmp -s <(tail -n +2 killed.out | head -n "$printed") <(head -n "$printed" kept.csv) ||
      die "FAIL: the kept rows are not those printed"
    "$native" "${r[@]}" --interval 0 --history killed.sqlite vrenlo_shop >/dev/null ||
      die "FAIL: the killed run's file cannot be added to: it is not sound"
    ;;
  *) die "wine_cli_test.sh: unknown case $case_name" ;;
esac
echo "PASS: $case_name"
