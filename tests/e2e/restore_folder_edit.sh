#!/usr/bin/env bash
# A folder typed into the entry by hand does not refill the list; "..." and Cancel refill it from the
# typed folder, so the restore then takes the newest archive of that folder. Choosing a folder in the
# dialog does the same with the chosen one. Only the confirmed restore writes "Folder".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_folder_edit
other="$VK_WORK/other backups"
mkdir -p "$other"
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger Backup_20240301_090000.zip" "DATA/jobs.tps=jobs from the first folder"
python3 "$RS_MAKE" "$other/Wayledger Backup_20240302_090000.zip" "DATA/jobs.tps=jobs from the other folder"
python3 "$RS_MAKE" "$other/Wayledger Backup_20240101_090000.zip" "DATA/jobs.tps=older jobs from the other folder"
touch -d '-2 days' "$other/Wayledger Backup_20240101_090000.zip"

rs_start
rs_open
vk_drive set-text "$RS_WINDOW" 6 "$(vk_winpath "$other")" || vk_fail "cannot type the folder"
vk_click "$RS_WINDOW" 8
vk_wait_window "Select Folder"
vk_screenshot "Select Folder" restore_select_folder >/dev/null
vk_click "Select Folder" Cancel
vk_wait_gone "Select Folder"
vk_expect_eq "$(vk_text "$RS_WINDOW" 6)" "$(vk_winpath "$other")" "backup folder after Cancel"
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$RS_BACKUPS")" "INI Folder before the restore"
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs from the other folder" "jobs.tps from the typed folder"
rs_close
rs_quit
# Wine keeps written settings in memory until the program ends.
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$other")" "INI Folder after the restore"
vk_log "passed"
