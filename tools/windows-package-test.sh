#!/usr/bin/env bash
# The Windows setup and portable zip (tools/windows-package.sh makes them, and
# shows that a second build gives the same bytes) and what they do under Wine,
# each case in a fresh Wine prefix on Xvfb:
#
#   setup       the size of the setup; its version resource against
#               dsrscope.exe's; a silent install (files, Start-menu shortcut,
#               uninstall key with its values, the folder added to the user's
#               Path, so that `dsrscope-cli --version` runs in a new console);
#               a silent uninstall that leaves no file, folder, shortcut or
#               key, and the user's Path as it was, byte for byte; the install
#               and uninstall times
#   upgrade     the installed program starts and paints its window; a second
#               install over the first removes a file that an older version
#               listed, keeps the user's own files and every name outside the
#               folder, and the program still paints; uninstalling then keeps
#               the user's file, and takes out the Path that the setup made
#   portable    the zip's entries, its read-me (UTF-8 with a byte order mark,
#               CR LF); unpacked into a folder with a Chinese name, the
#               program starts and paints its window
#
#   in use      with the installed program running, a silent install and a
#               silent uninstall each fail with exit code 2 and change
#               nothing; once it has ended, the uninstall succeeds
#
# Every case uses the release setup and zip, whose dsrscope.exe reads no
# announcement at start: it must paint its window with no message box, with
# no network at all. After each uninstall the install folder is gone and the
# Temp folder holds what it held before the install.
# tools/windows-test.sh runs this after the Windows CTest tests.
#
#   bash tools/windows-package-test.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."
run_under_xvfb 1280x800x24 "$@"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
# expect WHAT ACTUAL EXPECTED
expect() {
  if [[ "$2" == "$3" ]]; then pass "$1"; else fail "$1: '$2', expected '$3'"; fi
}
# check WHAT COMMAND ARG...: passes when COMMAND succeeds.
check() {
  if "${@:2}"; then pass "$1"; else fail "$1"; fi
}
# listing FOLDER: the names in FOLDER, sorted, on one line.
listing() { find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort | tr '\n' ' '; }
seconds_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }

echo "== the release setup and zip"
bash tools/windows-package.sh
release=build/windows-release
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$release/packaging/windows/setup.nsh")
setup=$release/package/dsrscope-$version-setup.exe
zip=$release/package/dsrscope-$version-portable.zip
cmake --build --preset windows-release --target win32-launch-probe win32-shortcut -j"$(nproc)" >/dev/null
probe=$release/tools/win32-launch-probe.exe
shortcut_reader=$release/tools/win32-shortcut.exe

# The shortcut must not reach the desktop menus of the machine running Wine.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\dsrscope'

# new_prefix: a fresh Wine prefix, started, in place of the last one; sets
# install_win and install_dir (the install folder, Windows and Linux path)
# and shortcut_win and shortcut.
new_prefix() {
  [[ -z ${wineserver:-} ]] || "$wineserver" -k 2>/dev/null || true
  fresh_wine_prefix
  "$wine" wineboot -i >/dev/null 2>&1
  local local_app app_data
  local_app=$("$wine" cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')
  app_data=$("$wine" cmd /c echo '%APPDATA%' | tr -d '\r')
  install_win="$local_app\\Programs\\dsrscope"
  install_dir=$("$wine" winepath -u "$install_win" 2>/dev/null)
  shortcut_win="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\dsrscope.lnk"
  shortcut=$("$wine" winepath -u "$shortcut_win" 2>/dev/null)
}

# install SETUP: runs SETUP /S, which returns once it is done; the seconds it
# took in install_seconds.
install() {
  local start=$EPOCHREALTIME code=0
  "$wine" "$1" /S || code=$?
  install_seconds=$(seconds_since "$start")
  [[ $code -eq 0 ]] || fail "$1 /S ended with exit code $code"
}

# uninstall: runs the uninstaller with /S, which returns once it is done,
# and waits until a command interpreter that it left has deleted the
# uninstaller and the folder if empty, and every Wine process has ended; the
# seconds until the program and the shortcut were gone in uninstall_seconds.
uninstall() {
  local start=$EPOCHREALTIME code=0 _
  uninstall_seconds=''
  "$wine" "$install_win\\uninstall.exe" /S || code=$?
  [[ $code -eq 0 ]] || fail "uninstall.exe /S ended with exit code $code"
  [[ -e "$install_dir/dsrscope.exe" || -e "$shortcut" ]] ||
    uninstall_seconds=$(seconds_since "$start")
  "$wineserver" -w
  for _ in $(seq 500); do
    [[ -e "$install_dir/uninstall.exe" ]] || break
    sleep 0.02
  done
  [[ -n $uninstall_seconds ]] || fail "uninstall: the program or the shortcut is left"
}

# temp_listing: what the prefix's Temp folder holds.
temp_listing() {
  local temp
  temp=$("$wine" winepath -u "$("$wine" cmd /c echo '%TEMP%' | tr -d '\r')" 2>/dev/null)
  listing "$temp"
}

# value NAME: the uninstall key's value NAME as `reg query` prints it (type
# and data), or nothing.
value() {
  "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *\(REG_[A-Z]*\) *\(.*\)$/\1 \2/p"
}

# path_value: the user's Path as `reg query` prints it (type and data).
path_value() {
  "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p'
}

# version_keys FILE: the version resource's texts that the setup and the
# program share, one "name=value" a line.
version_keys() {
  strings -el "$1" | grep -A1 -x -E 'CompanyName|ProductName|ProductVersion|FileVersion' |
    grep -v -- -- | paste -d= - - | sort
}

echo "== setup"
size=$(stat -c %s "$setup")
program_size=$(stat -c %s "$release/app/dsrscope.exe")
echo "setup: $size bytes, dsrscope.exe: $program_size bytes"
check "setup at most 1 MiB" test "$size" -le 1048576
expect "setup's version resource" "$(version_keys "$setup")" \
  "$(version_keys "$release/app/dsrscope.exe")"
[[ $(version_keys "$setup") == *"ProductVersion=$version.0"* ]] ||
  fail "setup's ProductVersion is not $version.0"

new_prefix
temp_before=$(temp_listing)
# The user's own Path: entries of every kind, which must all stay. (Not an
# empty entry, at which Wine's cmd stops looking; nor Chinese, which reg
# passes through the code page of a locale that a fresh machine lacks.)
user_path='C:\Tools\bin;%USERPROFILE%\bin;C:\Program Files\x'
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null 2>&1
cli_version() { "$wine" cmd /c dsrscope-cli --version 2>/dev/null | tr -d '\r'; }
check "no dsrscope-cli in a console before the install" test -z "$(cli_version)"
install "$setup"
expect "installed files" "$(listing "$install_dir")" \
  "dsrscope-cli.exe dsrscope.exe installed-files.txt uninstall.exe "
check "installed dsrscope.exe is the built one" \
  cmp -s "$install_dir/dsrscope.exe" "$release/app/dsrscope.exe"
check "installed dsrscope-cli.exe is the built one" \
  cmp -s "$install_dir/dsrscope-cli.exe" "$release/app/dsrscope-cli.exe"
expect "the user's Path after the install" "$(path_value)" "REG_EXPAND_SZ $user_path;$install_win"
expect "dsrscope-cli --version in a new console" "$(cli_version)" "dsrscope-cli $version"
install "$setup"
expect "the user's Path after a second install" "$(path_value)" \
  "REG_EXPAND_SZ $user_path;$install_win"
expect "shortcut" "$("$wine" "$shortcut_reader" "$shortcut_win" | tr -d '\r')" \
  "target: $install_win\\dsrscope.exe
arguments: 
working directory: $install_win
icon: $install_win\\dsrscope.exe,0"
expected_values=(
  "DisplayName|REG_SZ dsrscope"
  "DisplayVersion|REG_SZ $version"
  "Publisher|REG_SZ $(sed -n 's/^!define PUBLISHER "\(.*\)"$/\1/p' "$release/packaging/windows/setup.nsh")"
  "DisplayIcon|REG_SZ $install_win\\dsrscope.exe,0"
  "UninstallString|REG_SZ \"$install_win\\uninstall.exe\""
  "QuietUninstallString|REG_SZ \"$install_win\\uninstall.exe\" /S"
  "NoModify|REG_DWORD 0x1"
  "NoRepair|REG_DWORD 0x1"
)
for entry in "${expected_values[@]}"; do
  expect "uninstall key: ${entry%%|*}" "$(value "${entry%%|*}")" "${entry#*|}"
done
estimated=$(value EstimatedSize)
[[ $estimated =~ ^REG_DWORD\ 0x[0-9a-f]+$ ]] && estimated=$((${estimated#REG_DWORD })) || estimated=0
check "uninstall key: EstimatedSize $estimated KiB, at least the program's" \
  test "$estimated" -ge $((program_size / 1024))
uninstall
if [[ -e $install_dir ]]; then
  fail "install folder left, with: $(listing "$install_dir")"
else
  pass "install folder gone"
fi
check "shortcut gone" test ! -e "$shortcut"
check "uninstall key gone" test -z "$(value DisplayName)"
expect "the user's Path after the uninstall" "$(path_value)" "REG_EXPAND_SZ $user_path"
check "no dsrscope-cli in a console after the uninstall" test -z "$(cli_version)"
expect "Temp folder after install and uninstall" "$(temp_listing)" "$temp_before"
echo "under Wine: silent install $install_seconds s, silent uninstall $uninstall_seconds s"

echo "== upgrade"
new_prefix
install "$setup"
# The shortcut's target, as the Start menu starts it.
target=$("$wine" "$shortcut_reader" "$shortcut_win" | tr -d '\r' | sed -n 's/^target: //p')
check "installed program painted its window" "$wine" "$probe" "$target"
# What an older version left: a file on the list; list lines that name a file
# outside the folder or a wildcard; and a file of the user's own.
outside=$(dirname "$install_dir")/outside.txt
printf 'old-helper.dll\r\n..\\outside.txt\r\n*.txt\r\n' >>"$install_dir/installed-files.txt"
touch "$install_dir/old-helper.dll" "$install_dir/notes.txt" "$outside"
install "$setup"
expect "files after the second install" "$(listing "$install_dir")" \
  "dsrscope-cli.exe dsrscope.exe installed-files.txt notes.txt uninstall.exe "
check "a listed name outside the folder kept" test -e "$outside"
expect "list after the second install" "$(tr -d '\r' <"$install_dir/installed-files.txt")" \
  "dsrscope.exe
dsrscope-cli.exe"
check "program painted its window after the second install" "$wine" "$probe" "$target"
uninstall
expect "after uninstalling, only the user's file" "$(listing "$install_dir")" \
  "notes.txt "
expect "no user Path left where the setup made it" "$(path_value)" ""

echo "== portable"
new_prefix
unpacked=$WINEPREFIX/drive_c/工具
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
expect "zip entries" "$(cd "$unpacked" && find . -type f | sort | tr '\n' ' ')" \
  "./dsrscope-$version/dsrscope-cli.exe ./dsrscope-$version/dsrscope.exe ./dsrscope-$version/readme.txt "
check "zipped dsrscope.exe is the built one" \
  cmp -s "$unpacked/dsrscope-$version/dsrscope.exe" "$release/app/dsrscope.exe"
check "zipped dsrscope-cli.exe is the built one" \
  cmp -s "$unpacked/dsrscope-$version/dsrscope-cli.exe" "$release/app/dsrscope-cli.exe"
readme=$unpacked/dsrscope-$version/readme.txt
expect "read-me begins with a byte order mark" "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" \
  efbbbf
check "read-me is UTF-8" iconv -f UTF-8 -t UTF-8 "$readme" -o /dev/null
expect "read-me lines without CR LF" "$(grep -c -v $'\r$' "$readme")" 0
check "read-me names the version" grep -q "dsrscope $version" "$readme"
# Wine takes the Chinese path from a UTF-8 locale.
check "unpacked program painted its window" \
  env LC_ALL=C.UTF-8 "$wine" "$probe" 'C:\工具\dsrscope-'"$version"'\dsrscope.exe'

echo "== in use"
new_prefix
install "$setup"
before=$(md5sum "$install_dir/dsrscope.exe")
"$wine" "$install_win\\dsrscope.exe" &
running=$!
# The title's ASCII start: Wine run without a locale gives X no Chinese in
# it. Not waited for forever.
if LC_ALL=C.UTF-8 timeout 60 xdotool search --sync --onlyvisible --name '^Kestrin Vrenlo' \
  >/dev/null 2>&1; then
  code=0
  "$wine" "$setup" /S || code=$?
  expect "install over the running program: exit code" "$code" 2
  expect "program after the refused install" "$(md5sum "$install_dir/dsrscope.exe")" "$before"
  check "list kept after the refused install" test -s "$install_dir/installed-files.txt"
  code=0
  "$wine" "$install_win\\uninstall.exe" /S || code=$?
  expect "uninstall while the program runs: exit code" "$code" 2
  expect "files after the refused uninstall" "$(listing "$install_dir")" \
    "dsrscope-cli.exe dsrscope.exe installed-files.txt uninstall.exe "
  check "shortcut kept after the refused uninstall" test -e "$shortcut"
  expect "uninstall key kept after the refused uninstall" "$(value DisplayName)" "REG_SZ dsrscope"
else
  fail "the installed program showed no window"
fi
"$wineserver" -k 2>/dev/null || true
wait "$running" 2>/dev/null || true
uninstall
check "install folder gone once the program has ended" test ! -e "$install_dir"

if ((failures > 0)); then
  die "$failures check(s) failed"
fi
echo "All checks passed."
