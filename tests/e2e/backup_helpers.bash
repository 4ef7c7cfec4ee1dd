# Helpers shared by the backup scenarios (sourced after lib.sh by tests/e2e/backup_*.sh).

BK_CHECKS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/backup_checks.py"
BK_PIXELS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/pixels.py"
BK_OK="Backup Successfully Completed"
BK_PROBLEM="There was a problem creating the backup file."

# bk_setup NAME: work folder, a companion folder $BK_APP, a backup folder $BK_BACKUPS named in the
# settings file, and a temporary folder $BK_TEMP (capital letters in its name) for TEMP and TMP.
bk_setup() {
    vk_begin "$1"
    BK_APP=$(vk_companion_folder app)
    BK_BACKUPS="$VK_WORK/backups"
    BK_TEMP="$VK_WORK/Temp"
    mkdir -p "$BK_BACKUPS" "$BK_TEMP"
    vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")"
}

# The staging folder of a run: the temporary folder's "vaultkit" folder, then "vaultkit".
bk_staging() { printf '%s' "$BK_TEMP/vaultkit/vaultkit"; }

# Bytes that do not compress much, so that a file takes its size in the archive.
bk_random_file() {  # PATH KILOBYTES
    mkdir -p "$(dirname "$1")"
    head -c "$(($2 * 1024))" /dev/urandom >"$1"
}

# bk_start [PARAM=VALUE]...: starts the program in the companion folder with TEMP and TMP set.
bk_start() {
    vk_start "$BK_APP" --env "TEMP=$(vk_winpath "$BK_TEMP")" --env "TMP=$(vk_winpath "$BK_TEMP")" "$@"
    vk_wait_window "$VK_MAIN"
}

# Presses "Backup Data", or picks "Backup Program + Data" from the drop button's menu.
bk_backup_data() { vk_click "$VK_MAIN" 15; }
bk_backup_program() {
    vk_click "$VK_MAIN" 16
    vk_menu "Backup Program + Data"
}

# Waits until the run shows its outcome in the progress line; prints it.
bk_wait_outcome() {  # [SECONDS]
    local seconds="${1:-120}" i text
    for ((i = 0; i < seconds * 5; i++)); do
        text=$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)
        if [ "$text" = "$BK_OK" ] || [ "$text" = "$BK_PROBLEM" ]; then
            printf '%s\n' "$text"
            return 0
        fi
        sleep 0.2
    done
    vk_fail "the backup run showed no outcome within ${seconds}s (last: \"$text\")"
}

# The one archive in the backup folder, with a name of the right form.
bk_archive() {
    local files
    mapfile -t files < <(find "$BK_BACKUPS" -maxdepth 1 -type f | sort)
    [ "${#files[@]}" -eq 1 ] || vk_fail "expected one file in the backup folder, found: ${files[*]:-none}"
    vk_expect_match "$(basename "${files[0]}")" '^Wayledger Backup_[0-9]{8}_[0-9]{6}\.zip$' "archive name"
    printf '%s' "${files[0]}"
}

# bk_expect_members ZIP NAME...: the archive holds exactly these file members (folder entries aside).
bk_expect_members() {
    local zip="$1"
    shift
    local got want
    got=$(python3 "$BK_CHECKS" members "$zip" | grep -v '/$' | sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    vk_expect_eq "$got" "$want" "archive members"
}

bk_expect_same() {  # ZIP MEMBER FILE
    python3 "$BK_CHECKS" same "$1" "$2" "$3" || vk_fail "member $2 differs from $3"
    vk_log "ok: $2 has the bytes of $(basename "$3")"
}

# The run was recorded: "Folder" is the backup folder, "Date" today, "Time" hh:mm.
bk_expect_ini_run() {  # FOLDER-AS-WINDOWS-PATH
    vk_expect_eq "$(vk_ini_get Folder)" "$1" "INI Folder"
    local date today yesterday
    date=$(vk_ini_get Date)
    today=$(date +%d/%m/%Y)
    yesterday=$(date -d yesterday +%d/%m/%Y)
    [ "$date" = "$today" ] || [ "$date" = "$yesterday" ] || vk_fail "INI Date \"$date\" is not today ($today)"
    vk_log "ok: INI Date = \"$date\""
    vk_expect_match "$(vk_ini_get Time)" '^([01][0-9]|2[0-3]):[0-5][0-9]$' "INI Time"
}

bk_expect_state() {  # CONTROL visible|hidden|enabled|disabled
    case "$2" in
        visible) vk_visible "$VK_MAIN" "$1" || vk_fail "control $1 is not visible" ;;
        hidden) ! vk_visible "$VK_MAIN" "$1" || vk_fail "control $1 is visible" ;;
        enabled) vk_enabled "$VK_MAIN" "$1" || vk_fail "control $1 is not enabled" ;;
        disabled) ! vk_enabled "$VK_MAIN" "$1" || vk_fail "control $1 is enabled" ;;
    esac
    vk_log "ok: control $1 $2"
}

# The main window after a good run: tick, "View Backup Set", drop button disabled.
bk_expect_success_display() {
    vk_expect_eq "$(vk_text "$VK_MAIN" 11)" "$BK_OK" "progress line"
    bk_expect_state 10 visible
    bk_expect_state 12 hidden
    vk_expect_eq "$(vk_text "$VK_MAIN" 15)" "View Backup Set" "button 15"
    bk_expect_state 15 enabled
    bk_expect_state 16 disabled
    bk_expect_state 17 enabled
    bk_expect_state 1 enabled
}

# The main window after a failed run (its message box answered): cross, backup buttons disabled.
bk_expect_failure_display() {
    vk_expect_eq "$(vk_text "$VK_MAIN" 11)" "$BK_PROBLEM" "progress line"
    bk_expect_state 12 visible
    bk_expect_state 10 hidden
    vk_expect_eq "$(vk_text "$VK_MAIN" 15)" "Backup Data" "button 15"
    bk_expect_state 15 disabled
    bk_expect_state 16 disabled
    bk_expect_state 17 disabled
    bk_expect_state 1 enabled
}

# Closes the main window after a good run: no warning, exit code 0.
bk_close_after_backup() {
    vk_click "$VK_MAIN" 1
    vk_no_msgbox 2
    vk_expect_exit 0
}

# Closes the main window after a failed run: the "No Backup Performed" warning, then exit code 0.
bk_close_without_backup() {
    vk_click "$VK_MAIN" 1
    vk_expect_msgbox "No Backup Performed" "Warning!|You have NOT performed a backup."
    vk_answer OK
    vk_expect_exit 0
}

# The file holder of the scenarios: bk_hold PATH deny-read|share-all; sets BK_HOLD_READY.
bk_hold() {
    local exe="${VK_BINARY_DIR:?}/tests/backup/backup_hold_file.exe"
    [ -f "$exe" ] || vk_fail "no $exe"
    BK_HOLD_READY="$VK_WORK/hold-ready.$RANDOM"
    wine "$exe" "$(vk_winpath "$1")" "$2" "$(vk_winpath "$BK_HOLD_READY")" 120 </dev/null >/dev/null 2>&1 &
    BK_HOLD_JOB=$!
    vk_poll 100 0.1 test -f "$BK_HOLD_READY" || vk_fail "the holder did not open $1"
    vk_log "holding $(basename "$1") ($2)"
}
bk_release() {
    rm -f "$BK_HOLD_READY"
    wait "$BK_HOLD_JOB" 2>/dev/null || true
}

# bk_line_pixels PNG COLOUR: how many pixels of the last-backup line have the colour.
bk_line_pixels() {
    local rect
    rect=$(vk_drive rect "$VK_MAIN" 13) || vk_fail "no rectangle of the last-backup line"
    read -r _ _ _ _ cx cy cw ch <<<"$rect"
    python3 "$BK_PIXELS" count "$1" "$cx" "$cy" "$cw" "$ch" "$2"
}

# bk_line_colour NAME WANTED UNWANTED: a screenshot NAME whose last-backup line has more than 50 pixels of
# WANTED and none of UNWANTED. The picture is taken from the screen: a window of a test running
# meanwhile may lie over it for a moment, so it is taken again, up to three times.
bk_line_colour() {
    local attempt shot wanted unwanted
    for attempt in 1 2 3; do
        shot=$(vk_screenshot "$VK_MAIN" "$1")
        wanted=$(bk_line_pixels "$shot" "$2")
        unwanted=$(bk_line_pixels "$shot" "$3")
        vk_log "$1: $wanted pixels of $2 and $unwanted of $3 on the line (attempt $attempt)"
        [ "$wanted" -gt 50 ] && [ "$unwanted" -eq 0 ] && return 0
        sleep 1
    done
    vk_fail "$1: the last-backup line is not drawn in $2 alone"
}
