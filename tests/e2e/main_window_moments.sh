#!/usr/bin/env bash
# The last-backup line across failed runs. A settings file from before the last verified backup was
# recorded ("Date"/"Time" only): a failed run leaves its last backup on the line, 17 days old in dark
# red, and copies it into "VerifiedDate"/"VerifiedTime" once. A new installation: its failed runs show
# "Last Backup: none recorded" in dark red, also after a restart. The runs fail because a file stands
# where the backup folder should be. Also a Code-page password through the window: the set opens in
# 7-Zip with the password typed and not with a look-alike (a Cyrillic one waits for a Unicode vkdrive;
# the run without a window tests those).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

RED=aa0000
bk_setup main_window_moments
bk_random_file "$BK_APP/DATA/jobs.tps" 20
blocker="$VK_WORK/not-a-folder"
printf 'a file where the backup folder should be\n' >"$blocker"
old=$(date -d '17 days ago' +%d/%m/%Y)

# line_is TEXT WHAT: the last-backup line reads TEXT (it is rebuilt after the run has shown its outcome).
line_is() {
    local i got
    for ((i = 0; i < 50; i++)); do
        got=$(vk_text "$VK_MAIN" 13)
        [ "$got" = "$1" ] && break
        sleep 0.2
    done
    vk_expect_eq "$got" "$1" "$2"
}

failed_run() {
    bk_backup_data
    out=$(vk_drive msgbox 120) || vk_fail "no message box of the failed run"
    vk_expect_eq "$(sed -n 1p <<<"$out")" "Backup Error" "message box caption"
    vk_answer OK
    vk_expect_eq "$(bk_wait_outcome)" "$BK_PROBLEM" "outcome"
}

# An old settings file, then a failed run: the line still counts from the old backup.
vk_ini_write "Folder=$(vk_winpath "$blocker")" "Date=$old" "Time=09:05"
bk_start
line_is "Last Backup: $old @ 09:05 (17 days ago)" "line of the old file"
failed_run
line_is "Last Backup: $old @ 09:05 (17 days ago)" "line after the failed run"
bk_line_colour e2e_main_window_moments_old_file $RED 808080
vk_expect_eq "$(vk_ini_get VerifiedDate)|$(vk_ini_get VerifiedTime)" "$old|09:05" "verified keys copied in"
vk_expect_eq "$(vk_ini_get Date)" "$(date +%d/%m/%Y)" "Date of the attempt"
bk_close_without_backup
bk_start
failed_run
line_is "Last Backup: $old @ 09:05 (17 days ago)" "line after a second failed run"
bk_close_without_backup

# A new installation: no backup, whatever its failed runs wrote.
vk_ini_write "Folder=$(vk_winpath "$blocker")"
bk_start
line_is "Last Backup: none recorded" "line of a new installation"
failed_run
line_is "Last Backup: none recorded" "line after its failed run"
bk_line_colour e2e_main_window_moments_new_installation $RED 808080
grep -q '^VerifiedTime=' <(sed 's/\r$//' "$(vk_ini_path)") || vk_fail "no VerifiedTime key after the first run"
vk_expect_eq "$(vk_ini_get VerifiedTime)" "" "VerifiedTime of a new installation"
bk_close_without_backup
bk_start
line_is "Last Backup: none recorded" "line after a restart"
bk_close_without_backup

# A password in the code page through the window, AES-256: the UTF-8 bytes, as 7-Zip takes them.
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")"
bk_start "Password=Café2026"
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome with Café2026"
zip=$(bk_archive)
7z t -p"Café2026" "$zip" >/dev/null || vk_fail "7z t with Café2026 failed"
! 7z t -p"Cafè2026" "$zip" >/dev/null 2>&1 || vk_fail "7z t with Cafè2026 opened the set"
vk_log "ok: the set opens with Café2026 and not with Cafè2026"
bk_close_after_backup
vk_log "passed"
