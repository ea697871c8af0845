#!/usr/bin/env bash
# Checks the Debian package that tools/package.sh built: lintian (no error or warning),
# the desktop entry and AppStream validators, the manual pages, the installed
# layout, that it depends on every package whose libraries dsrscope-cli or its
# chart module link or load, that dsrscope-cli itself links no Qt library,
# that no program names a .example host, and the programs of the unpacked
# package as a user meets them: dsrscope-cli with only the marketplace hosts
# routed to the simulator of the same release build (the results, a history
# and its chart), and the window shown on a virtual display, with no message
# box.
#
#   bash tools/package-check.sh [PORT]    PORT: the simulator's (default 18580)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

port=${1:-18580}
deb=$(ls build/release/dsrscope_*.deb)
echo "== $deb ($(stat -c %s "$deb") bytes)"

echo "== lintian"
lintian --fail-on error,warning --info --display-info "$deb"

tmp=$(mktemp -d)
on_exit rm -rf "$tmp"
dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root

echo "== validators"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || die "$page: $warnings"
done

echo "== layout"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expected='./usr/bin/dsrscope
./usr/bin/dsrscope-cli
'"./usr/lib/$multiarch/dsrscope/dsrscope-chart.so"'
./usr/share/applications/example.vrenlo.dsrscope.desktop
./usr/share/doc/dsrscope/changelog.gz
./usr/share/doc/dsrscope/copyright
./usr/share/icons/hicolor/256x256/apps/dsrscope.png
./usr/share/icons/hicolor/48x48/apps/dsrscope.png
./usr/share/icons/hicolor/scalable/apps/dsrscope.svg
./usr/share/man/man1/dsrscope-cli.1.gz
./usr/share/man/man1/dsrscope.1.gz
./usr/share/metainfo/example.vrenlo.dsrscope.metainfo.xml'
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [[ "$files" != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$files") >&2 || true
  die "the package's files are not the expected ones"
fi
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $2 != "root/root" {bad=1; print} END {exit bad}'
cli=$root/usr/bin/dsrscope-cli
chart=$root/usr/lib/$multiarch/dsrscope/dsrscope-chart.so
for elf in "$cli" "$chart"; do
  file "$elf" | grep -q 'stripped' && ! file "$elf" | grep -q 'not stripped' || die "$elf is not stripped"
done

echo "== dependencies of dsrscope-cli and its chart module"
# dsrscope-cli loads Qt only through the chart module, when it draws a chart.
! objdump -p "$cli" | grep -q 'NEEDED.*libQt' || die "dsrscope-cli links a Qt library"
# The package of each library the program and the module link, and of the
# offscreen platform plugin that the chart loads at run time, must be in
# Depends.
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends"
depended=$(tr ',|' '\n' <<<"$depends" | sed 's/^ *//; s/[ :].*//')
libraries=()
for soname in $(objdump -p "$cli" "$chart" | awk '$1 == "NEEDED" {print $2}' | sort -u); do
  libraries+=("$(ldd "$cli" "$chart" | awk -v n="$soname" '$1 == n && $2 == "=>" {print $3; exit}')")
done
libraries+=("$(qtpaths6 --query QT_INSTALL_PLUGINS)/platforms/libqoffscreen.so")
# The package that ships FILE, under any of its names (merged /usr).
package_of() {
  local real name found
  real=$(realpath "$1")
  for name in "$1" "$real" "${real#/usr}"; do
    if found=$(dpkg -S "$name" 2>/dev/null); then
      echo "${found%%:*}"
      return
    fi
  done
  die "no package ships $1"
}
for library in "${libraries[@]}"; do
  [[ -n "$library" ]] || die "a library of dsrscope-cli or its chart module was not found"
  package=$(package_of "$library")
  grep -qxF "$package" <<<"$depended" ||
    die "$library comes from $package, which the package does not depend on"
done

echo "== no host of a reserved example domain in the programs"
for elf in "$root/usr/bin/dsrscope" "$cli" "$chart"; do
  ! strings -a "$elf" | grep -i -E '\.example\b' || die "$elf names a .example host"
done

echo "== dsrscope-cli from the package, with only the marketplace routed to the simulator on 127.0.0.1:$port"
cmake --build --preset release --target dsrscope-simulator -j"$(nproc)" >/dev/null
start_server "$port" "the simulator" build/release/tools/dsrscope-simulator --port "$port"

simulator_routes build/release "$port" marketplace

set +e
"$root/usr/bin/dsrscope-cli" "${routes[@]}" vrenlo_shop >"$tmp/out.txt" 2>"$tmp/err.txt"
code=$?
set -e
cat "$tmp/out.txt" "$tmp/err.txt"
[[ $code -eq 0 ]] || die "exit code $code, expected 0"
[[ ! -s $tmp/err.txt ]] || die "dsrscope-cli wrote to standard error"
diff - "$tmp/out.txt" <<'EOF' || die "dsrscope-cli did not print vrenlo_shop's three lines"
vrenlo_shop
宝贝与描述相符DSR当前值：4.8分--1234人--高于同行业12.34%  所需5分单数：23446
卖家的服务态度DSR当前值：4.7分--1230人--低于同行业5.67%  所需5分单数：35670
卖家发货的速度DSR当前值：4.9分--1229人--高于同行业20.01%  所需5分单数：11061
EOF

set +e
"$root/usr/bin/dsrscope-cli" "${routes[@]}" --format json --interval 0 vrenlo_shop nobody_here \
  >"$tmp/out.json" 2>"$tmp/err.txt"
code=$?
set -e
cat "$tmp/out.json"
[[ $code -eq 1 ]] || die "exit code $code, expected 1 (one unknown account): $(cat "$tmp/err.txt")"
grep -q '^{"account":"vrenlo_shop",.*"needed":23446,.*"failure":null}$' "$tmp/out.json"
grep -q '^{"account":"nobody_here",.*"failure":"找不到该卖家，请检查帐号名称"}$' "$tmp/out.json"
[[ $(wc -l <"$tmp/out.json") -eq 2 ]]

echo "== the window from the package shows itself, with no message box, on a display without a network"
xvfb-run -a -s '-screen 0 1024x768x24' bash tools/window-shown.sh "$root/usr/bin/dsrscope" \
  'Kestrin Vrenlo出品' || die "the packaged window did not show itself"

echo "== a history of trend_shop and its chart, without a display"
for day in 01 02 03; do
  DSR_CLI_NOW=2026-01-${day}T08:00:00Z "$root/usr/bin/dsrscope-cli" "${routes[@]}" \
    --history "$tmp/history.sqlite" trend_shop >/dev/null
done
for chart in chart.png chart.svg; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/dsrscope-cli" history \
    --history "$tmp/history.sqlite" --chart "$tmp/$chart" trend_shop
done
file "$tmp/chart.png" | grep -q 'PNG image data, 1200 x 720' || die "the PNG chart is not 1200 x 720"
grep -q '<polyline' "$tmp/chart.svg" || die "the SVG chart has no lines"
grep -q '宝贝与描述相符' "$tmp/chart.svg" || die "the SVG chart has no legend"
echo "== package checks passed"
