#!/usr/bin/env bash
# dsrscope-cli's --notify as a whole process, against the local HTTPS
# receiver (dsrscope-notify-receiver) with a CA and certificates made here by
# openssl, and the native simulator's moving account trend_shop:
#
#   notify_cli_test.sh CASE RECEIVER SIMULATOR PORT CLI [ARG...]
#
#   faults       each row of the fault table: its exit status, its line on
#                standard error (the receiver masked) and what the receiver
#                got; in no row does the token or the secret show in standard
#                output, standard error or the history file
#   thirty_days  thirty daily runs with --notify to a DingTalk, a WeCom, a
#                Feishu and a plain receiver: each robot got exactly the alert
#                lines that standard error showed, correctly signed, and the
#                plain receiver one record for each
#
# CLI [ARG...] runs the program (under Wine: the loader and the .exe); there
# DSR_TRUST_CA names a program that adds a PEM certificate to the user's
# trusted roots, since WinInet trusts only Windows' store; elsewhere the CA
# goes to --notify-ca. PORT is the receiver's, PORT+1 the simulator's, PORT+2
# stays free (a refused connection).
set -euo pipefail
source "$(dirname "$0")/../../tools/lib.sh"
case_name=$1 receiver=$2 simulator=$3 port=$4
shift 4
cli=("$@")
sim_port=$((port + 1))
# Wine reads the arguments (Chinese names among them) in the locale's
# character set: UTF-8, also where no locale is set (a fresh machine).
export LC_ALL=C.UTF-8
free_port=$((port + 2))
dir=$(mktemp -d)
on_exit rm -rf "$dir"
cd "$dir"
export DSR_NOTIFY_SECRET=SECdsrscopeTestSecret0123456789
token=test-token
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The CA, a certificate for localhost and one for another name from it, and a
# self-signed one for localhost.
openssl_quiet() { openssl "$@" 2>/dev/null; }
openssl_quiet req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/CN=dsrscope test CA" -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign,cRLSign
for name in localhost other.test; do
  openssl_quiet req -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" -subj "/CN=$name"
  printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
    "$name" >"$name.ext"
  openssl_quiet x509 -req -in "$name.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile "$name.ext" -out "$name.pem"
done
openssl_quiet req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.pem -days 2 \
  -subj /CN=localhost -addext subjectAltName=DNS:localhost
trust=(--notify-ca ca.pem)
if [[ -n ${DSR_TRUST_CA:-} ]]; then
  # shellcheck disable=SC2086 # the helper's command is words
  $DSR_TRUST_CA ca.pem >/dev/null
  trust=()
fi

# start_simulator: a fresh simulator, its moving account at its first step.
sim_pid=''
start_simulator() {
  [[ -z $sim_pid ]] || stop_process "$sim_pid"
  start_server "$sim_port" simulator "$simulator" --port "$sim_port"
  sim_pid=$server_pid
}
start_simulator
routes=()
for host in member1.taobao.com:80 rate.taobao.com:80; do
  routes+=(--connect-to "$host:127.0.0.1:$sim_port")
done
# The build's announcement page, if it names one, from the simulator too.
routes+=(--connect-to "notice.dsrscope.test:80:127.0.0.1:$sim_port")

receiver_pid=''
start_receiver() {
  local cert=$1 script=$2
  rm -f received.log
  start_server "$port" receiver "$receiver" --port "$port" --cert "$cert.pem" --key "$cert.key" \
    --log received.log --secret "$DSR_NOTIFY_SECRET" --script "$script"
  receiver_pid=$server_pid
}
stop_receiver() { [[ -z $receiver_pid ]] || stop_process "$receiver_pid"; receiver_pid=''; }
robot() { echo "https://localhost:$1/$2"; }

# run DAY NOTIFY...: one run of trend_shop on DAY (01..) into history.sqlite,
# with --alert and the --notify options given; out, err and code.
run() {
  local day=$1
  shift
  set +e
  DSR_CLI_NOW=2026-03-${day}T08:00:00Z "${cli[@]}" "${routes[@]}" --interval 0 --alert \
    --history history.sqlite "$@" trend_shop >out 2>err
  code=$?
  set -e
  cat out err >>all.txt
}

# The lines that the receiver got from FORM, in order.
received() {
  awk -v form="# $1" '/^# / { on = ($0 == form); next } on' received.log 2>/dev/null || true
}
alert_lines() { grep -v '^dsrscope-cli: ' err || true; }

case $case_name in
  faults)
    ding="dingtalk:$(robot "$port" "dingtalk/robot/send?access_token=$token")"
    # name | certificate | receiver's script (none: no receiver) | exit status |
    # a part of the line on standard error
    rows=(
      "success|localhost|ok|4|"
      "a bad signature|localhost|bad-sign|1|the robot answered errcode 310000 (sign not match)"
      "a 500, then success|localhost|500,ok|4|"
      "a stall, then success|localhost|stall,ok|4|"
      "a refused connection|localhost||1|"
      "a certificate for another host name|other.test|ok|1|"
      "a self-signed certificate outside the CA file|self|ok|1|"
      "a plain-HTTP redirect|localhost|redirect|1|the receiver answered HTTP 302 (a redirect, which is not followed)"
    )
    for row in "${rows[@]}"; do
      IFS='|' read -r name cert script want_code want_why <<<"$row"
      rm -f history.sqlite* all.txt received.log
      start_simulator
      run 01
      [[ $code == 0 ]] || fail "$name: the first day ended with $code: $(cat err)"
      target=$ding
      masked="https://localhost:$port/dingtalk/robot/send?…"
      if [[ -n $script ]]; then
        start_receiver "$cert" "$script"
      else
        target="dingtalk:$(robot "$free_port" "dingtalk/robot/send?access_token=$token")"
        masked="https://localhost:$free_port/dingtalk/robot/send?…"
      fi
      run 02 --notify "$target" "${trust[@]}"
      stop_receiver
      [[ $code == "$want_code" ]] || fail "$name: exit status $code, not $want_code: $(cat err)"
      [[ -n $(alert_lines) ]] || fail "$name: no alert on standard error"
      if [[ $want_code == 4 ]]; then
        [[ $(received dingtalk) == "$(alert_lines)" ]] ||
          fail "$name: the robot got '$(received dingtalk)', not '$(alert_lines)'"
        ! grep -q 'did not reach' err || fail "$name: $(cat err)"
      else
        grep -qF "dsrscope-cli: the message did not reach $masked: $want_why" err ||
          fail "$name: no line 'the message did not reach $masked: $want_why' in: $(cat err)"
        [[ -z $(received dingtalk) ]] || fail "$name: the robot got a message"
      fi
      for secret in "$token" "$DSR_NOTIFY_SECRET"; do
        ! grep -aqF "$secret" all.txt history.sqlite* || fail "$name: $secret shows"
      done
      [[ $failures -gt 0 ]] || echo "ok: $name"
    done
    ;;
  thirty_days)
    start_receiver localhost ok
    receivers=(
      --notify "dingtalk:$(robot "$port" "dingtalk/robot/send?access_token=$token")"
      --notify "wecom:$(robot "$port" "wecom/webhook/send?key=$token")"
      --notify "feishu:$(robot "$port" "feishu/hook/$token")"
      --notify "$(robot "$port" "plain/in?token=$token")"
    )
    : >expected
    for day in $(seq -w 1 30); do
      run "$day" "${receivers[@]}" "${trust[@]}"
      alert_lines >>expected
      ! grep -q 'did not reach' err || fail "day $day: $(cat err)"
    done
    [[ -s expected ]] || fail "thirty days gave no alert"
    for form in dingtalk wecom feishu; do
      [[ $(received $form) == "$(cat expected)" ]] ||
        fail "$form got other lines than standard error showed: $(diff <(received $form) expected)"
    done
    [[ $(received plain | wc -l) == $(wc -l <expected) ]] ||
      fail "the plain receiver got $(received plain | wc -l) alerts, not $(wc -l <expected)"
    for secret in "$token" "$DSR_NOTIFY_SECRET"; do
      ! grep -aqF "$secret" all.txt history.sqlite* || fail "$secret shows"
    done
    echo "$(wc -l <expected) alerts, each delivered to four receivers"
    ;;
  *) die "notify_cli_test.sh: unknown case $case_name" ;;
esac
[[ $failures -eq 0 ]] || exit 1
echo "PASS: $case_name"
