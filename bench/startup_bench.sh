#!/usr/bin/env bash
# Start-up of vaultkit.exe under Wine: time from starting the process until the main window is
# shown, and from pressing Close (and answering the warning) until the process has ended, over a
# few runs in the demo installation (a DATA folder of a few MB with an existing Diary.wld).
# Usage: VK_VAULTKIT_EXE=... VK_VKDRIVE_EXE=... bash bench/startup_bench.sh [RUNS]
# Each figure includes one vkdrive start (~0.1-0.3 s of Wine process start) in the measurement.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../tests/e2e/lib.sh"
vk_begin startup_bench
runs="${1:-5}"
app=$(bash "$here/../tools/make_demo.sh" "$VK_VAULTKIT_EXE" "$VK_WORK/demo")
now() { date +%s.%N; }
open_times=() close_times=()
for ((r = 1; r <= runs; r++)); do
    t0=$(now)
    vk_start "$app" 2>/dev/null
    vk_wait_window "$VK_MAIN" 60
    t1=$(now)
    vk_click "$VK_MAIN" Close
    vk_answer OK >/dev/null
    vk_wait_exit 60 >/dev/null
    t2=$(now)
    VK_PID=""
    open_times+=("$(echo "$t1 - $t0" | bc)")
    close_times+=("$(echo "$t2 - $t1" | bc)")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "median %.2f s, min %.2f s, max %.2f s", a[int((NR+1)/2)], a[1], a[NR]}'; }
echo "start to main window ($runs runs): $(stats "${open_times[@]}")"
echo "Close to process end ($runs runs): $(stats "${close_times[@]}")"
