#!/usr/bin/env bash
# Start-up of vaultkit.exe under Wine against a bare Win32 window (bench/bare_window.cpp), in the demo
# installation (a DATA folder of a few MB with an existing Diary.wld), the two taken in turns:
#  1. through the UI driver, as the end-to-end scenarios do: from "vkdrive start" until "vkdrive
#     wait-window" sees the window, and from pressing Close (and answering the warning) until the
#     process has ended. Each figure includes vkdrive's own process starts and its 100 ms polling.
#  2. vk_bench_startup: from CreateProcess until the window is visible, and until the program first
#     waits for input with nothing left to paint (the first frame drawn), polled every millisecond.
# Usage: VK_VAULTKIT_EXE=... VK_VKDRIVE_EXE=... bash bench/startup_bench.sh [RUNS]
#   VK_OTHER_EXES  other builds of vaultkit.exe measured beside it by vk_bench_startup (before/after)
#   VK_BENCH_DIR   the folder of vk_bench_startup.exe and vk_bench_bare_window.exe (default: beside
#                  vkdrive's build folder, build/win32/bench)
# Pin it to be comparable: taskset -c 10-14 xvfb-run -a bash bench/startup_bench.sh 40
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../tests/e2e/lib.sh"
vk_begin startup_bench
runs="${1:-20}"
bench_dir="${VK_BENCH_DIR:-$(cd "$(dirname "$VK_VKDRIVE_EXE")/../../bench" && pwd)}"
bare="$bench_dir/vk_bench_bare_window.exe"
probe="$bench_dir/vk_bench_startup.exe"
for f in "$bare" "$probe"; do [ -f "$f" ] || vk_fail "no $f (build the win32 preset)"; done
app=$(bash "$here/../tools/make_demo.sh" "$VK_VAULTKIT_EXE" "$VK_WORK/demo")
cp "$bare" "$app/bare.exe"
now() { date +%s.%N; }

# One start of PROGRAM (vaultkit.exe or bare.exe) through the driver; appends to open_NAME/close_NAME.
drive_once() {
    local program="$1" caption="$2" t0 t1 t2
    VK_EXIT_FILE="$VK_WORK/exit-code.$RANDOM"
    t0=$(now)
    wine "$VK_VKDRIVE_EXE" start --exit-file "$(vk_winpath "$VK_EXIT_FILE")" "$(vk_winpath "$app")" \
        "$(vk_winpath "$app/$program")" >/dev/null 2>&1 &
    VK_START_JOB=$!
    vk_wait_window "$caption" 60
    t1=$(now)
    vk_click "$caption" Close
    [ "$program" = vaultkit.exe ] && vk_answer OK >/dev/null
    vk_wait_exit 60 >/dev/null
    t2=$(now)
    wait "$VK_START_JOB" 2>/dev/null || true
    VK_START_JOB=""
    eval "open_${program%.exe}+=(\"$(echo "$t1 - $t0" | bc)\")"
    eval "close_${program%.exe}+=(\"$(echo "$t2 - $t1" | bc)\")"
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'; }
open_vaultkit=() close_vaultkit=() open_bare=() close_bare=()
drive_once vaultkit.exe "$VK_MAIN" && drive_once bare.exe "Bare window"  # not counted
open_vaultkit=() close_vaultkit=() open_bare=() close_bare=()
for ((r = 1; r <= runs; r++)); do
    if ((r % 2)); then
        drive_once vaultkit.exe "$VK_MAIN"; drive_once bare.exe "Bare window"
    else
        drive_once bare.exe "Bare window"; drive_once vaultkit.exe "$VK_MAIN"
    fi
done
ov=$(median "${open_vaultkit[@]}") ob=$(median "${open_bare[@]}")
echo "through the driver, start to window ($runs runs each, medians): vaultkit $ov s, bare window $ob s:" \
    "$(awk -v a="$ov" -v b="$ob" 'BEGIN { printf "%.2f", a / b }')x"
echo "through the driver, Close to process end: vaultkit $(median "${close_vaultkit[@]}") s," \
    "bare window $(median "${close_bare[@]}") s"
# Other builds of the program beside it (VK_OTHER_EXES, space-separated): a before and after.
others=()
for exe in ${VK_OTHER_EXES:-}; do
    cp "$exe" "$app/other${#others[@]}.exe"
    i686-w64-mingw32-strip "$app/other${#others[@]}.exe" 2>/dev/null || true  # as make_demo does
    others+=("$(vk_winpath "$app/other${#others[@]}.exe")")
done
wine "$probe" "$runs" "$(vk_winpath "$app")" "$(vk_winpath "$app/bare.exe")" "$(vk_winpath "$app/vaultkit.exe")" \
    "${others[@]}" | tr -d '\r'
