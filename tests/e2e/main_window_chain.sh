#!/usr/bin/env bash
# A start with settings from an earlier run and a CHAIN program: the configured backup folder and
# the last-backup line are shown; closing starts the CHAIN program and ends without the warning.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
vk_begin main_window_chain

app=$(vk_companion_folder app)
mkdir -p "$VK_WORK/Backups elsewhere"
backups=$(vk_winpath "$VK_WORK/Backups elsewhere")
# RemindDays=0: the line as written, however long ago that backup was.
vk_ini_write "Folder=$backups" "Date=25/10/2022" "Time=09:05" "RemindDays=0"
marker="$VK_WORK/chained.txt"
vk_start "$app" "CHAIN=C:\\windows\\system32\\cmd.exe /c echo chained>$(vk_winpath "$marker")"
vk_wait_window "$VK_MAIN"

vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$backups" "backup folder"
vk_expect_eq "$(vk_text "$VK_MAIN" 13)" "Last Backup: 25/10/2022 @ 09:05" "last-backup line"
vk_screenshot "$VK_MAIN" main_window_last_backup >/dev/null

vk_click "$VK_MAIN" Close
vk_no_msgbox 3
vk_expect_exit 0
vk_poll 50 0.2 test -s "$marker" || vk_fail "the CHAIN program did not run"
vk_log "ok: the CHAIN program ran"
vk_expect_eq "$(vk_ini_get Folder)" "$backups" "settings file unchanged"
vk_log "passed"
