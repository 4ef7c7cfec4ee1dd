#!/usr/bin/env bash
# Makes the README's pictures again (docs/images/*.png) from the end-to-end walk through a backup
# and a restore (tests/e2e/backup_restore_walkthrough.sh), in the themed look at 96 DPI. Run it after
# a change of look. Builds the win32 preset's program and driver first.
# Usage: tools/make_pictures.sh [OUTPUT_FOLDER]   (docs/images by default)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$VK_ROOT"
out=$(realpath -m "${1:-$VK_ROOT/docs/images}")
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j 6 --target vaultkit vkdrive >/dev/null
export VK_VAULTKIT_EXE="$VK_ROOT/build/win32/vaultkit.exe"
export VK_VKDRIVE_EXE="$VK_ROOT/build/win32/tools/vkdrive/vkdrive.exe"
export VK_ARTIFACTS="$VK_ROOT/build/win32/artifacts" VK_PICTURES="$out"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    wine reg add "HKCU\Control Panel\Desktop" /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1
    rc=0
    bash tests/e2e/backup_restore_walkthrough.sh || rc=$?
    wineserver -k || true
    exit $rc'
ls "$out"/*.png
