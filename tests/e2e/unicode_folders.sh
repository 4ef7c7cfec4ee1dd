#!/usr/bin/env bash
# A companion folder and a backup folder named with Cyrillic, Greek and CJK letters: the main window
# and the restore window show both names as they are (screenshots), a backup into that backup folder
# succeeds and writes the real name to "Folder" in the settings file, and a restore of it puts the
# data back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

vk_begin unicode_folders
RS_APP=$(vk_companion_folder "Журнал Ημερολόγιο 日記")
RS_BACKUPS="$VK_WORK/Копии Αντίγραφα 备份"
RS_TEMP="$VK_WORK/Temp"
mkdir -p "$RS_BACKUPS" "$RS_TEMP"
printf 'jobs table as backed up\n' >"$RS_APP/DATA/jobs.tps"
# An earlier set, so that the restore window lists one.
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger Backup_20240301_090500.zip" "DATA/jobs.tps=jobs as of March" ||
    vk_fail "cannot make the earlier set"
vk_ini_write_wide "Folder=$(vk_winpath "$RS_BACKUPS")"

rs_start
vk_expect_eq "$(vk_text "$VK_MAIN" 5)" "$(vk_winpath "$RS_APP")\\DATA\\" "data folder shown"
vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$(vk_winpath "$RS_BACKUPS")" "backup folder shown"
vk_screenshot "$VK_MAIN" unicode_folders_main >/dev/null

rs_open
vk_expect_eq "$(vk_text "$RS_WINDOW" 6)" "$(vk_winpath "$RS_BACKUPS")" "restore window: backup folder"
vk_expect_eq "$(vk_text "$RS_WINDOW" 4)" "$(vk_winpath "$RS_APP")\\DATA\\" "restore window: data folder"
vk_screenshot "$RS_WINDOW" unicode_folders_restore >/dev/null
rs_close

# A backup into the backup folder of that name succeeds and writes "Folder" with the name as it is.
rs_backup
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$RS_BACKUPS")" "INI Folder after the backup"
[ "$(find "$RS_BACKUPS" -maxdepth 1 -name 'Wayledger Backup_*.zip' | wc -l)" = 2 ] || vk_fail "no new set in the backup folder"

# And a restore of it, after the data changed, puts the data back in the data folder of that name.
printf 'jobs changed after the backup\n' >"$RS_APP/DATA/jobs.tps"
rs_open
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs table as backed up" "jobs.tps restored"
[ -n "$(rs_safety_archives)" ] || vk_fail "no safety archive in the backup folder"
rs_close
rs_quit
vk_log "passed"
