#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c and sqlite3.h) for the Windows build
# in OUT, once: from Debian's own sqlite3 source package, of the version of
# this machine's libsqlite3 (so both systems run the same SQLite), fetched
# through a private apt configuration whose one deb-src entry is the mirror
# that this machine's apt sources name. Debian builds no SQLite for
# mingw-w64. CMake runs it when it configures a Windows build.
#
#   tools/sqlite-windows.sh OUT
set -euo pipefail
out=$1
[[ -f $out/sqlite3.c && -f $out/sqlite3.h ]] && exit 0
tools=$(cd "$(dirname "$0")" && pwd)
mirror=$(bash "$tools/debian-mirror.sh") || {
  echo "sqlite-windows: no bookworm mirror in this machine's apt sources" >&2
  exit 1
}
mkdir -p "$(dirname "$out")"
work=$(mktemp -d "$out.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

apt_dir=$work/apt
mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,sources.list.d}
echo "deb-src $mirror bookworm main" >"$apt_dir/sources.list"
apt=(apt-get -qq -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
"${apt[@]}" update
package=sqlite3
if version=$(dpkg-query -W -f '${Version}' libsqlite3-0 2>/dev/null) && [[ -n $version ]]; then
  package=sqlite3=$version
fi
(cd "$work" && "${apt[@]}" source "$package" >/dev/null 2>"$work/source.log") || {
  cat "$work/source.log" >&2
  echo "sqlite-windows: apt-get source $package failed" >&2
  exit 1
}
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)
[[ -n $src ]] || { echo "sqlite-windows: no source folder from apt-get source" >&2; exit 1; }
# The amalgamation is made by programs built for this machine: with its own
# compiler, whatever a cross build (CMake's configure) left in CC and the flags.
native=(env -u CC -u CXX -u CPP -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS CC=cc)
(cd "$src" && "${native[@]}" ./configure >"$work/configure.log" 2>&1 &&
  "${native[@]}" make sqlite3.c >"$work/make.log" 2>&1) || {
  tail -n 20 "$work"/*.log >&2
  echo "sqlite-windows: making the amalgamation failed" >&2
  exit 1
}
mkdir -p "$out"
cp "$src/sqlite3.c" "$src/sqlite3.h" "$out/"
echo "sqlite-windows: SQLite ${src##*/sqlite3-} amalgamation in $out"
