#!/usr/bin/env bash
# "Backup Data": the data folder's *.tps and *.wld files go under DATA/, the upgrade backup table and
# sub-folders stay out, and the program folder's upg.tps comes in as DATA/upg_progpath.tps; without
# upg.tps the archive holds the data files only.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_data
bk_random_file "$BK_APP/DATA/jobs.tps" 300
bk_random_file "$BK_APP/DATA/Rates.TPS" 20
bk_random_file "$BK_APP/DATA/notes.wld" 40
bk_random_file "$BK_APP/DATA/UPG_BACKUP.TPS" 10
bk_random_file "$BK_APP/DATA/readme.txt" 1
bk_random_file "$BK_APP/DATA/old/archive.tps" 5
bk_random_file "$BK_APP/wlcore.dll" 8

bk_start
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome"
bk_expect_success_display
zip=$(bk_archive)
bk_expect_members "$zip" DATA/Diary.wld DATA/jobs.tps DATA/Rates.TPS DATA/notes.wld DATA/upg_progpath.tps
bk_expect_ini_run "$(vk_winpath "$BK_BACKUPS")"
vk_expect_match "$(vk_text "$VK_MAIN" 13)" "^Last Backup: $(vk_ini_get Date) @ $(vk_ini_get Time)\$" "last-backup line"
bk_close_after_backup
for f in Diary.wld jobs.tps Rates.TPS notes.wld; do bk_expect_same "$zip" "DATA/$f" "$BK_APP/DATA/$f"; done
bk_expect_same "$zip" DATA/upg_progpath.tps "$BK_APP/upg.tps"

# The same without upg.tps in the program folder.
rm -f "$BK_APP/upg.tps" "$zip"
bk_start
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome without upg.tps"
zip=$(bk_archive)
bk_expect_members "$zip" DATA/Diary.wld DATA/jobs.tps DATA/Rates.TPS DATA/notes.wld
bk_close_after_backup
vk_log "passed"
