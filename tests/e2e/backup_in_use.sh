#!/usr/bin/env bash
# DIARY held open by another process: the "Files in use" question. Yes backs up all the same; No
# ends the program with the "No Backup Performed" warning and writes nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

question="The data files are in use by another workstation.|You can backup these files, however, it is safer |to perform a backup when no-one else is using|the software.||Do you wish to perform a backup now?"

bk_setup backup_in_use
bk_random_file "$BK_APP/DATA/jobs.tps" 20

# A first start creates DIARY; then a second process holds it.
bk_start
bk_close_without_backup
[ -f "$BK_APP/DATA/Diary.wld" ] || vk_fail "no DATA/Diary.wld after the first start"
bk_hold "$BK_APP/DATA/Diary.wld" share-all

bk_start
bk_backup_data
vk_expect_msgbox "Files in use" "$question"
vk_answer Yes
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome after Yes"
zip=$(bk_archive)
bk_expect_members "$zip" DATA/Diary.wld DATA/jobs.tps DATA/upg_progpath.tps
bk_expect_same "$zip" DATA/Diary.wld "$BK_APP/DATA/Diary.wld"
bk_close_after_backup

rm -f "$zip"
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")"
bk_start
bk_backup_data
vk_expect_msgbox "Files in use" "$question"
vk_answer No
vk_expect_msgbox "No Backup Performed" "Warning!|You have NOT performed a backup."
vk_answer OK
vk_expect_exit 0
bk_release
[ -z "$(ls -A "$BK_BACKUPS")" ] || vk_fail "files in the backup folder after No: $(ls -A "$BK_BACKUPS")"
vk_expect_eq "$(vk_ini_get Time)" "" "INI Time after No"
vk_log "passed"
