#!/usr/bin/env bash
# The Win32 services of the Windows build under Wine (tests/win32/win32_services_test.cpp): the
# folder listing, the safe file services, the named mutex, the path rule, ANSI names, the frame
# wait and the password hashes. Usage: wine_services.test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source=$2
windows_build=$(cd "$source" && pwd)/build-windows
. "$source/tests/wine.sh"
wine_setup
program=$windows_build/x64/tests/win32-services-test.exe
[ -f "$program" ] || { echo "FAIL: no $program (make windows builds it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wine_run "$program" "$(win_path "$work")"
