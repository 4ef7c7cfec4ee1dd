#!/usr/bin/env bash
# The backup run against the command-line write of the same files, under Wine: a generated
# companion-application set in a demo installation, backed up by the main window's "Backup Data"
# (from the press until the archive has its name) and by "vaultkit.exe Backup=Data" (process start to
# end), against the Windows build of the writer (vk_bench_create.exe, process start to end) on the
# installation's data files. Runs alternate; each figure is the median of RUNS, and the ratios pair
# the medians of the one run of this script.
# Usage: VK_VAULTKIT_EXE=... VK_VKDRIVE_EXE=... VK_CREATE_EXE=... VK_GEN=... \
#        bash bench/backup_bench.sh [MEGABYTES] [RUNS]
#   VK_CREATE_EXE: build/win32/bench/vk_bench_create.exe; VK_GEN: a native build's vk_bench_gen.
#   VK_BENCH_DEBUG=1: also when the window's run staged its first and last file, after the press.
#   Pin it to a few processors with taskset (e.g. taskset -c 10-14 bash bench/backup_bench.sh).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../tests/e2e/lib.sh"
: "${VK_CREATE_EXE:?VK_CREATE_EXE must name vk_bench_create.exe}"
: "${VK_GEN:?VK_GEN must name vk_bench_gen}"
vk_begin backup_bench
mb="${1:-350}"
runs="${2:-3}"
app=$(bash "$here/../tools/make_demo.sh" "$VK_VAULTKIT_EXE" "$VK_WORK/demo")
"$VK_GEN" "$VK_WORK/set" "$mb" 1 >/dev/null
cp "$VK_WORK/set/DATA/"* "$app/DATA/"
backups="$VK_WORK/backups"
mkdir -p "$backups"
vk_ini_write "Folder=$(vk_winpath "$backups")"
echo "set: $(find "$app/DATA" -type f | wc -l) data files, $(du -sm "$app/DATA" | cut -f1) MB; load $(cut -d' ' -f1-3 /proc/loadavg)"

now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }
window_times=() quiet_times=() cli_times=()
for ((r = 1; r <= runs; r++)); do
    rm -f "$backups"/*.zip "$VK_WORK/cli.zip"
    # The command-line write of the installation's data files.
    t0=$(now)
    (cd "$app" && wine "$VK_CREATE_EXE" -9 "$(vk_winpath "$VK_WORK/cli.zip")" "DATA/*.tps" "DATA/*.wld" \
        </dev/null >/dev/null 2>&1) || vk_fail "the command-line write failed"
    cli_times+=("$(since "$t0")")

    # The run without a window.
    t0=$(now)
    (cd "$app" && wine ./vaultkit.exe Backup=Data </dev/null >/dev/null 2>&1) || vk_fail "Backup=Data failed"
    quiet_times+=("$(since "$t0")")
    rm -f "$backups"/*.zip

    # The main window's "Backup Data": from the press until the verified archive has its name (the
    # rename sets its change time), so that the driver's own process starts are not counted.
    vk_start "$app" 2>/dev/null
    vk_wait_window "$VK_MAIN" 60
    vk_click "$VK_MAIN" 15
    t0=$(now)
    vk_drive wait-window "Backing up..." 60 >/dev/null || vk_fail "no progress window"
    vk_drive wait-gone "Backing up..." 120 >/dev/null || vk_fail "the progress window stayed"
    zip=$(find "$backups" -name '*.zip' -print -quit)
    [ -n "$zip" ] || vk_fail "the window's run wrote no archive"
    window_times+=("$(echo "$(stat -c %.9Z "$zip") - $t0" | bc)")
    if [ -n "${VK_BENCH_DEBUG:-}" ]; then
        for f in $(find "$WINEPREFIX/drive_c/users" -path '*vaultkit*' -type f -printf '%C@ %p\n' | sort -n | sed -n '1p;$p' | cut -d' ' -f1); do echo "staged: $(echo "$f - $t0" | bc)"; done
    fi
    vk_wait_window "$VK_MAIN" 60
    vk_click "$VK_MAIN" Close
    vk_wait_exit 60 >/dev/null
    VK_PID=""
    [ "$(find "$backups" -name '*.zip' | wc -l)" = 1 ] || vk_fail "the window's run wrote no archive"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]}'; }
range() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {printf "%.2f-%.2f s", a[1], a[NR]}'; }
cli=$(median "${cli_times[@]}") quiet=$(median "${quiet_times[@]}") window=$(median "${window_times[@]}")
echo "command-line write: median $cli s ($(range "${cli_times[@]}"))"
echo "Backup=Data:        median $quiet s ($(range "${quiet_times[@]}")), ratio $(echo "scale=2; $quiet / $cli" | bc)"
echo "window's backup:    median $window s ($(range "${window_times[@]}")), ratio $(echo "scale=2; $window / $cli" | bc)"
