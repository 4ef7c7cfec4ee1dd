# Helpers of the scenarios of backups without a window (sourced after lib.sh and backup_helpers.bash).

UA_PASSWORD='Sched-Pa55word!'

# The log of a run without Log=: VaultKit.log in the backup folder.
ua_log() { printf '%s' "$BK_BACKUPS/VaultKit.log"; }
ua_log_lines() {  # [LOG]
    local log="${1:-$(ua_log)}"
    [ -f "$log" ] || { printf '0\n'; return 0; }
    grep -c '' "$log"
}
ua_last_line() { tail -n 1 "${1:-$(ua_log)}" | tr -d '\r'; }

# ua_start [--env NAME=VALUE]... PARAM...: starts vaultkit.exe in $BK_APP with TEMP and TMP as the
# window scenarios have them, every window it shows noted in $UA_WINDOWS.
ua_start() {
    UA_WINDOWS="$VK_WORK/windows.$RANDOM"
    vk_start "$BK_APP" --env "TEMP=$(vk_winpath "$BK_TEMP")" --env "TMP=$(vk_winpath "$BK_TEMP")" \
        --windows-file "$(vk_winpath "$UA_WINDOWS")" "$@"
}

# ua_expect_end CODE [SECONDS]: the run ends with exit code CODE and showed no window at any time.
ua_expect_end() {
    vk_expect_exit "$1" "${2:-120}"
    [ -f "$UA_WINDOWS" ] || vk_fail "vkdrive noted no windows file"
    local looks windows
    looks=$(head -n 1 "$UA_WINDOWS" | tr -d '\r')
    windows=$(tail -n +2 "$UA_WINDOWS" | tr -d '\r')
    [ -z "$windows" ] || vk_fail "the run showed windows: $windows"
    vk_log "ok: no window of the run (${looks#looks=} looks, every 10 ms from its start to its end)"
}

# ua_run CODE PARAM...: one run that ends with CODE and shows no window.
ua_run() {
    local code="$1"
    shift
    ua_start "$@"
    ua_expect_end "$code"
}

# ua_expect_line REGEX [LOG]: the last log line matches; the password is nowhere in the log.
ua_expect_line() {
    local log="${2:-$(ua_log)}"
    vk_expect_match "$(ua_last_line "$log")" "$1" "last log line"
    ! grep -qF "$UA_PASSWORD" "$log" || vk_fail "the password is in the log"
}

# The archives of the backup folder (names), sorted.
ua_archives() { find "$BK_BACKUPS" -maxdepth 1 -type f -name '*.zip' -printf '%f\n' | sort; }

# ua_expect_whole_set ZIP PARTS [PROBE]: ZIP holds every data file of the scenario (DIARY, jobs,
# upg_progpath and part001..PARTS); with PROBE, part PROBE in it is the file on disk.
ua_expect_whole_set() {
    local zip=$1 parts=$2 probe=${3:-} i
    local -a want=(DATA/Diary.wld DATA/jobs.tps DATA/upg_progpath.tps)
    for i in $(seq -w 1 "$parts"); do want+=("DATA/part$i.tps"); done
    bk_expect_members "$zip" "${want[@]}"
    [ -z "$probe" ] || bk_expect_same "$zip" "DATA/part$probe.tps" "$BK_APP/DATA/part$probe.tps"
}

# ua_expect_two_whole_sets PARTS PROBE: the backup folder holds the archives of two runs, each a
# whole set (ua_expect_whole_set).
ua_expect_two_whole_sets() {
    local z
    local -a zips
    mapfile -t zips < <(ua_archives)
    vk_expect_eq "${#zips[@]}" 2 "archives of the two runs"
    for z in "${zips[@]}"; do ua_expect_whole_set "$BK_BACKUPS/$z" "$1" "$2"; done
}

ua_moment='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
ua_head="^$ua_moment - $ua_moment Backup="

# ua_kill_run: kill -9 of the Unix process of this scenario's vaultkit.exe (its command line starts with
# the program's path in this scenario's own work folder; vkdrive's, which names it too, is left alone).
# True when one was killed.
ua_kill_run() {
    local pid first killed=1
    for pid in $(pgrep -f "$(basename "$VK_WORK")"); do
        first=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1 || true)
        if [[ "$first" == *'app\vaultkit.exe'* && "$first" != *vkdrive* ]]; then
            kill -9 "$pid" && killed=0
        fi
    done
    return $killed
}
