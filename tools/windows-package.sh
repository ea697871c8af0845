#!/usr/bin/env bash
# Builds dsrscope.exe and dsrscope-cli.exe (preset windows-release) and makes
# in build/windows-release/package/ what a Windows user downloads:
#
#   dsrscope-VERSION-setup.exe      the setup (NSIS, packaging/windows/dsrscope.nsi)
#   dsrscope-VERSION-portable.zip   dsrscope-VERSION/dsrscope.exe,
#                                   dsrscope-VERSION/dsrscope-cli.exe and
#                                   dsrscope-VERSION/readme.txt (UTF-8 with a
#                                   byte order mark, CR LF line ends)
#
# VERSION is the project's version (the top-level CMakeLists.txt). Then the
# programs are built once more from a copy of the sources in another folder, and
# packaged again a second later: the two programs, setups and zips must be the
# same bytes. Every file time inside them is SOURCE_DATE_EPOCH: the time of
# the last commit unless it is set (a fixed time outside a git checkout).
#
#   bash tools/windows-package.sh
#   bash tools/windows-package.sh --build DIR   packages the programs of
#                                   DIR, a configured and built Windows build
#                                   folder, into DIR/package (and compares
#                                   with a second packaging of it only)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

bash tools/install-deps.sh windows
build=build/windows-release
if [[ $# -eq 2 && $1 == --build ]]; then
  build=${2%/}
elif [[ $# -eq 0 ]]; then
  cmake --preset windows-release >/dev/null
  cmake --build --preset windows-release --target dsrscope dsrscope-cli -j"$(nproc)"
else
  die "usage: windows-package.sh [--build DIR]"
fi
program=$build/app/dsrscope.exe
cli=$build/app/dsrscope-cli.exe
setup_nsh=$build/packaging/windows/setup.nsh
[[ -f $program && -f $cli && -f $setup_nsh ]] ||
  die "No built dsrscope.exe, dsrscope-cli.exe and setup.nsh in $build."
version=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$setup_nsh")
[[ -n $version ]] || die "No version in $setup_nsh."
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 1704067200)
fi
export SOURCE_DATE_EPOCH
out=$build/package
work=$(mktemp -d)
on_exit rm -rf "$work"

# make_packages FOLDER [BUILD]: the setup and the zip in FOLDER around the
# programs of BUILD (default: the built ones), from copies of the inputs whose
# times are SOURCE_DATE_EPOCH.
make_packages() {
  local folder=$1 from=${2:-$build} stage
  stage=$(mktemp -d -p "$work")
  local portable=$stage/dsrscope-$version
  mkdir -p "$folder" "$portable"
  folder=$(realpath "$folder")
  cp "$from/app/dsrscope.exe" "$from/app/dsrscope-cli.exe" "$portable/"
  { printf '\xef\xbb\xbf' && cat "$build/packaging/windows/readme.txt"; } >"$portable/readme.txt"
  chmod 0644 "$portable"/*
  chmod 0755 "$portable"
  touch -d "@$SOURCE_DATE_EPOCH" "$portable"/* "$portable"
  rm -f "$folder/dsrscope-$version-portable.zip"
  # -X: no owner or extra times, so the DOS time (of TZ) is the only time.
  (cd "$stage" && TZ=UTC zip -q -X -D -9 "$folder/dsrscope-$version-portable.zip" \
    "dsrscope-$version/dsrscope.exe" "dsrscope-$version/dsrscope-cli.exe" \
    "dsrscope-$version/readme.txt")
  makensis -V2 -WX -INPUTCHARSET UTF8 "-DSETUP_NSH=$(realpath "$setup_nsh")" \
    "-DOUTFILE=$stage/uninstall.exe" packaging/windows/uninstall.nsi
  touch -d "@$SOURCE_DATE_EPOCH" "$stage/uninstall.exe"
  makensis -V2 -WX -INPUTCHARSET UTF8 "-DPROGRAM=$(realpath "$portable/dsrscope.exe")" \
    "-DCLI=$(realpath "$portable/dsrscope-cli.exe")" \
    "-DUNINSTALLER=$stage/uninstall.exe" "-DSETUP_NSH=$(realpath "$setup_nsh")" \
    "-DOUTFILE=$folder/dsrscope-$version-setup.exe" packaging/windows/dsrscope.nsi
}

make_packages "$out"
# Once more, a second later, around the programs built from the same sources
# in another folder, to compare.
again=$build
if [[ $build == build/windows-release ]]; then
  elsewhere=$work/elsewhere/dsrscope
  mkdir -p "$elsewhere"
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$elsewhere"
  (cd "$elsewhere" && cmake --preset windows-release >/dev/null &&
    cmake --build --preset windows-release --target dsrscope dsrscope-cli -j"$(nproc)" >/dev/null)
  again=$elsewhere/$build
  for exe in dsrscope.exe dsrscope-cli.exe; do
    cmp "$build/app/$exe" "$again/app/$exe" || die "$exe differs between two builds in two folders."
  done
fi
sleep 1
make_packages "$work/again" "$again"
for file in "dsrscope-$version-setup.exe" "dsrscope-$version-portable.zip"; do
  cmp "$out/$file" "$work/again/$file" || die "$file differs between two builds of the same inputs."
done
echo "Two builds in two folders gave the same bytes (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)."
for file in "$cli" "$out/dsrscope-$version-setup.exe" "$out/dsrscope-$version-portable.zip"; do
  echo "$file: $(stat -c %s "$file") bytes"
done
