#!/usr/bin/env bash
# Installs, on Debian 12, the packages that a task needs and that are not
# installed yet:
#
#   install-deps.sh build        building and running the tests (the default)
#   install-deps.sh demo         building the programs and showing the window
#   install-deps.sh screenshot   the demo under Xvfb, driven and captured
#   install-deps.sh package      building and checking the Debian package
#   install-deps.sh windows      the Windows cross-build and its tests under Wine
#   install-deps.sh fuzz         the libFuzzer targets (clang)
#   install-deps.sh icons        tools/icons.sh
#
# Every set holds all that its task needs on a fresh machine: no task leans
# on what another one installed.
set -euo pipefail

task=${1:-build}
# What every build of the programs needs. dsrscope-cli paints its PNG charts
# with Qt Gui on the offscreen platform, whose plugin comes with libqt6gui6
# (through qt6-base-dev).
# Its alerts to chat robots are signed with OpenSSL's libcrypto and built as
# JSON with nlohmann-json.
programs=(g++ cmake make pkg-config qt6-base-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  libcpp-httplib-dev libsqlite3-dev)
# The window on screen: Qt's X11 and Wayland plugins, a face with Chinese.
window=(qt6-qpa-plugins fonts-noto-cjk)
# The tests and benchmarks; the Qt window tests measure text in Noto Sans CJK SC.
# The tests of the alerts to chat robots make their certificates with openssl.
tests=("${programs[@]}" clang-format googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk openssl)
case "$task" in
  build) packages=("${tests[@]}") ;;
  demo) packages=("${programs[@]}" "${window[@]}") ;;
  screenshot) packages=("${programs[@]}" "${window[@]}" xvfb xauth xdotool imagemagick) ;;
  package)
    packages=("${tests[@]}" "${window[@]}" dpkg-dev fakeroot file lintian appstream desktop-file-utils
      man-db xvfb xauth xdotool)
    ;;
  windows)
    # SQLite for Windows is made from Debian's source (tools/sqlite-windows.sh):
    # apt-get source unpacks it with dpkg-dev and xz, its configure and
    # amalgamation need a C compiler and tclsh.
    packages=("${tests[@]}" g++-mingw-w64-x86-64 wine64 fonts-wine xvfb xauth xdotool imagemagick
      nsis zip unzip dpkg-dev xz-utils gcc tcl)
    ;;
  fuzz) packages=("${tests[@]}" clang-14 libclang-rt-14-dev) ;;
  icons) packages=(librsvg2-bin) ;;
  *)
    echo "usage: install-deps.sh [build|demo|screenshot|package|windows|fuzz|icons]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
