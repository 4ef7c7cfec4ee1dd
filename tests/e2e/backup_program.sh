#!/usr/bin/env bash
# "Backup Program + Data": the program folder's *.exe, *.dll and *.tps at the archive's root (not the
# upgrade backup table, and no upg_progpath.tps), the data files under DATA/.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_program
bk_random_file "$BK_APP/wlcore.dll" 64
bk_random_file "$BK_APP/Settings.TPS" 4
bk_random_file "$BK_APP/upg_backup.tps" 4
bk_random_file "$BK_APP/readme.txt" 1
bk_random_file "$BK_APP/DATA/jobs.tps" 100
bk_random_file "$BK_APP/DATA/Upg_Backup.tps" 4

bk_start
bk_backup_program
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome"
bk_expect_success_display
zip=$(bk_archive)
bk_expect_members "$zip" vaultkit.exe Wayledger.exe wlcore.dll Settings.TPS upg.tps DATA/Diary.wld DATA/jobs.tps
bk_expect_ini_run "$(vk_winpath "$BK_BACKUPS")"
bk_close_after_backup
for f in vaultkit.exe Wayledger.exe wlcore.dll Settings.TPS upg.tps; do bk_expect_same "$zip" "$f" "$BK_APP/$f"; done
for f in Diary.wld jobs.tps; do bk_expect_same "$zip" "DATA/$f" "$BK_APP/DATA/$f"; done
vk_log "passed"
