#!/usr/bin/env bash
# A companion folder and a backup folder named with Cyrillic, Greek and CJK letters: the main window
# and the restore window show both names as they are (screenshots), and a backup attempt writes the
# real name to "Folder" in the settings file (it is written after every attempt).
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

# The backup attempt, whatever its outcome, writes "Folder" with the name as it is.
vk_click "$VK_MAIN" 15
outcome=""
for ((i = 0; i < 600; i++)); do
    outcome=$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)
    [[ "$outcome" == "Backup Successfully Completed" || "$outcome" == "There was a problem"* ]] && break
    sleep 0.2
done
vk_log "backup outcome: $outcome"
if [[ "$outcome" == "There was a problem"* ]]; then
    vk_drive msgbox-caption >/dev/null || vk_fail "no message after the failed backup"
    vk_answer OK
fi
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$RS_BACKUPS")" "INI Folder after the backup attempt"
rs_quit
vk_log "passed"
