# Helpers shared by the restore scenarios (sourced after lib.sh by tests/e2e/restore_*.sh).

RS_WINDOW="Restore Data Files"
RS_WARNING_TEXT="WARNING! Restoring data will overwrite your existing data.|Are you sure that you wish to proceed?"
RS_DONE_TEXT="The data has been restored.|Press OK to continue"
RS_MAKE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/restore_make_zip.py"

# rs_setup NAME: work folder, companion folder $RS_APP with data files, backup folder $RS_BACKUPS
# named in the settings file, temporary folder $RS_TEMP.
rs_setup() {
    vk_begin "$1"
    RS_APP=$(vk_companion_folder app)
    RS_BACKUPS="$VK_WORK/backups"
    RS_TEMP="$VK_WORK/Temp"
    mkdir -p "$RS_BACKUPS" "$RS_TEMP"
    printf 'jobs table as backed up\n' >"$RS_APP/DATA/jobs.tps"
    printf 'rates as backed up\n' >"$RS_APP/DATA/rates.tps"
    vk_ini_write "Folder=$(vk_winpath "$RS_BACKUPS")"
}

rs_start() {  # [PARAM=VALUE]...
    vk_start "$RS_APP" --env "TEMP=$(vk_winpath "$RS_TEMP")" --env "TMP=$(vk_winpath "$RS_TEMP")" "$@"
    vk_wait_window "$VK_MAIN"
}

# A backup made by the program itself ("Backup Data"); waits for its outcome.
rs_backup() {
    vk_click "$VK_MAIN" 15
    local i text=""
    for ((i = 0; i < 600; i++)); do
        text=$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)
        [ "$text" = "Backup Successfully Completed" ] && { vk_log "ok: backup made"; return 0; }
        [ "$text" = "There was a problem creating the backup file." ] && vk_fail "the backup failed"
        sleep 0.2
    done
    vk_fail "the backup showed no outcome"
}

rs_open() {
    vk_click "$VK_MAIN" 14
    vk_wait_window "$RS_WINDOW"
}
rs_close() {
    vk_click "$RS_WINDOW" 11
    vk_wait_gone "$RS_WINDOW"
}

# The warning: its first line, what the restore changes (when the archive can be read), the question.
# Prints the text.
rs_expect_warning() {
    local out
    out=$(vk_drive msgbox 20) || vk_fail "no warning"
    vk_expect_eq "$(sed -n 1p <<<"$out")" "Restore Data" "warning caption"
    vk_expect_match "$(sed -n 2p <<<"$out")" \
        '^WARNING! Restoring data will overwrite your existing data\.[|](.+[|])?Are you sure that you wish to proceed\?$' \
        "warning text"
    RS_WARNING_SHOWN=$(sed -n 2p <<<"$out")
}

# Presses "Restore Data" and answers the warning.
rs_restore() {  # Yes|No
    vk_click "$RS_WINDOW" 7
    rs_expect_warning
    vk_answer "$1"
}

# A fingerprint of a folder tree: every file's path and checksum.
rs_tree() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum); }

rs_ini_bytes() { md5sum <"$(vk_ini_path)" 2>/dev/null || echo none; }

rs_safety_archives() { find "$RS_BACKUPS" -maxdepth 1 -name 'Wayledger Before Restore_*.zip' | sort; }

# Closes the main window whatever the state of the backup flag.
rs_quit() {
    vk_click "$VK_MAIN" 1
    if vk_drive msgbox 3 >/dev/null 2>&1; then vk_answer OK; fi
    vk_expect_exit 0
}
