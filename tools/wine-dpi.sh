#!/usr/bin/env bash
# Runs a Windows program under Wine at another screen DPI, in a Wine prefix of
# its own that is removed afterwards:  wine-dpi.sh DPI WINE PROGRAM ARG...
set -euo pipefail
source "$(dirname "$0")/lib.sh"
dpi=$1
fresh_wine_prefix "$2"
shift 2
export DSR_EXPECT_DPI="$dpi"
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
"$wine" "$@"
