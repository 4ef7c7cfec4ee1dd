#!/usr/bin/env bash
# A backup folder with no archives: "Restore Data" after its warning says there is nothing to
# restore and leaves the program running with everything as it was.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_empty
python3 "$RS_MAKE" "$RS_BACKUPS/Backup_20240307.zip" "DATA/jobs.tps=not one of ours"
rs_start
rs_open
data=$(rs_tree "$RS_APP/DATA")  # DIARY is created at start-up
# A typed folder would reach the settings file only with a restore that ran.
vk_drive set-text "$RS_WINDOW" 6 "$(vk_winpath "$VK_WORK/typed")" || vk_fail "cannot type the folder"
rs_restore Yes
out=$(vk_drive msgbox 20) || vk_fail "no message"
vk_expect_eq "$(sed -n 1p <<<"$out")" "Restore Data" "caption"
vk_expect_match "$(sed -n 2p <<<"$out")" '^There is no backup to restore\.' "text"
vk_answer OK
vk_wait_window "$RS_WINDOW" 5
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder"
rs_close
rs_quit
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$RS_BACKUPS")" "INI Folder"
vk_log "passed"
