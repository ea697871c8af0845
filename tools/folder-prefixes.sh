#!/usr/bin/env bash
# Builds every start of the folder list on its own, bottom up ("text", then
# "text;web", and so on up to every folder), each with its tests, in one
# build folder (build/prefixes, the dev configuration without benchmarks):
# no folder needs one above it to build or to pass its tests.
#
#   bash tools/folder-prefixes.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$(dirname "$0")/.."

folders=$(sed -n 's/^set(DSR_ALL_FOLDERS \(.*\))$/\1/p' CMakeLists.txt)
[[ -n $folders ]] || die "No DSR_ALL_FOLDERS in CMakeLists.txt."
build=build/prefixes
prefix=""
for folder in $folders; do
  prefix=${prefix:+$prefix;}$folder
  echo "== $prefix"
  cmake --preset dev -B "$build" "-DDSR_FOLDERS=$prefix" >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null || die "the folders $prefix do not build alone"
  if [[ -n $(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p' | grep -v '^0$') ]]; then
    ctest --test-dir "$build" -j"$(nproc)" --output-on-failure | tail -n 3
  fi
done
