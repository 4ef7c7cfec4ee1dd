#!/usr/bin/env bash
# Sets up the machine, builds vaultkit.exe (win32 preset), lays out the demo installation and runs
# the program from it under Wine. Without a display it runs under xvfb-run: it waits for the main
# window, saves a screenshot under build/demo/ (path printed), then closes the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$VK_ROOT"
bash tools/setup.sh
# VK_DEMO_BUILD: another win32 build folder than the preset's (configured with the same toolchain).
build="${VK_DEMO_BUILD:-$VK_ROOT/build/win32}"
if [ "$build" = "$VK_ROOT/build/win32" ]; then
    cmake --preset win32 >/dev/null
else
    cmake -S "$VK_ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$VK_ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target vaultkit vkdrive
app=$(bash tools/make_demo.sh "$build/vaultkit.exe" build/demo)

if [ -n "${DISPLAY:-}" ]; then
    echo "run_demo: starting $app/vaultkit.exe"
    cd "$app" && exec wine vaultkit.exe "$@"
fi

export VK_VKDRIVE_EXE="$build/tools/vkdrive/vkdrive.exe"
export VK_DEMO_APP="$app" VK_DEMO_SHOT="$VK_ROOT/build/demo/main_window.png"
xvfb-run -a -s "-screen 0 1280x1024x24" bash ${VK_DEMO_TRACE:+-x} -c '
    set -euo pipefail
    drive() { wine "$VK_VKDRIVE_EXE" "$@" | tr -d "\r"; }
    wineserver -p 2>/dev/null || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    app_win="Z:${VK_DEMO_APP//\//\\}"
    pid=$(drive start "$app_win" "$app_win\\vaultkit.exe" "$@") || { echo "run_demo: cannot start vaultkit.exe" >&2; exit 1; }
    drive wait-window "Backup/Restore Data Files" 60 >/dev/null
    drive screenshot "Backup/Restore Data Files" "Z:${VK_DEMO_SHOT//\//\\}" >/dev/null
    echo "$VK_DEMO_SHOT"
    drive click "Backup/Restore Data Files" Close
    drive answer OK 20 >/dev/null
    echo "run_demo: exit code $(drive wait-exit "$pid" 30)"
    wineserver -k 2>/dev/null || true
' run_demo "$@"
