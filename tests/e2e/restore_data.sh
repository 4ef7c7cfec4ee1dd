#!/usr/bin/env bash
# Back up with the program, change a data file, restore the set: the file is as it was, the files
# the restore replaced are kept in a safety archive beside the backups (restoring that undoes it),
# the program files of the archive stay out of the data folder, and "Folder" is written. Answering
# No to the warning changes nothing, the settings file included.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_data
rs_start
rs_backup
backup=$(find "$RS_BACKUPS" -maxdepth 1 -name 'Wayledger Backup_*.zip')
[ -n "$backup" ] || vk_fail "no backup archive"

printf 'jobs table changed after the backup\n' >"$RS_APP/DATA/jobs.tps"
printf 'a file no backup holds\n' >"$RS_APP/DATA/extra.tps"
changed=$(rs_tree "$RS_APP/DATA")

# No: nothing changes.
vk_ini_write "Folder=$(vk_winpath "$RS_BACKUPS")"
ini_before=$(rs_ini_bytes)
rs_open
vk_expect_eq "$(vk_text "$RS_WINDOW" 6)" "$(vk_winpath "$RS_BACKUPS")" "backup folder"
vk_expect_eq "$(vk_text "$RS_WINDOW" 4)" "$(vk_winpath "$RS_APP")\\DATA\\" "data folder"
rs_restore No
vk_no_msgbox 2
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$changed" "data after No"
vk_expect_eq "$(rs_ini_bytes)" "$ini_before" "settings file after No"
vk_screenshot "$RS_WINDOW" restore_window_e2e >/dev/null

# Yes: the backed-up set comes back.
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs table as backed up" "jobs.tps restored"
[ -f "$RS_APP/DATA/extra.tps" ] || vk_fail "a file the archive does not hold was removed"
[ ! -e "$RS_APP/DATA/DATA" ] || vk_fail "a DATA folder inside the data folder"
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$RS_BACKUPS")" "INI Folder after the restore"
mapfile -t safety < <(rs_safety_archives)
vk_expect_eq "${#safety[@]}" 1 "safety archives"
vk_expect_match "$(basename "${safety[0]}")" '^Wayledger Before Restore_[0-9]{8}_[0-9]{6}\.zip$' "safety archive name"
printf 'jobs table changed after the backup\n' >"$VK_WORK/jobs.changed"
python3 "$RS_MAKE" --check "${safety[0]}" DATA/jobs.tps "$VK_WORK/jobs.changed" ||
    vk_fail "the safety archive does not hold the replaced jobs.tps"
rs_close

# The safety archive is now the newest in the list: restoring it undoes the restore.
touch "${safety[0]}"
rs_open
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
# Files the restore added (the archive's copy of upg.tps) stay; every file it replaced is as it was.
vk_expect_eq "$(rs_tree "$RS_APP/DATA" | grep -v ' ./upg_progpath.tps$')" "$changed" "data after undoing the restore"
rs_close
rs_quit
vk_log "passed"
