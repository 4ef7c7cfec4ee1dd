#!/usr/bin/env bash
# Backup=Data where the window would ask: DIARY held by another program, a data file held
# exclusively, a VaultKit window left open. The run does not back up, exits with its code, writes no
# archive, and its log line names the file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_in_use
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_random_file "$BK_APP/DATA/Locked.tps" 20
bk_start
bk_close_without_backup

bk_hold "$BK_APP/DATA/Diary.wld" share-all
ua_run 4 Backup=Data "Password=$UA_PASSWORD"
bk_release
ua_expect_line "${ua_head}Data exit=4 seconds=[0-9.]+ waited=0\.0 result=\"The data files are in use: DATA\\\\Diary\.wld is open in another program \(.+\): close Wayledger on every workstation; no backup was made\"$"
vk_expect_eq "$(ua_archives)" "" "archives with DIARY in use"
vk_expect_eq "$(vk_ini_get Time)" "" "INI Time with DIARY in use"
[ -e "$(bk_staging)" ] && vk_fail "the run with DIARY in use made the staging folder"

bk_hold "$BK_APP/DATA/Locked.tps" deny-read
ua_run 6 Backup=Data "Password=$UA_PASSWORD"
bk_release
ua_expect_line "${ua_head}Data exit=6 seconds=[0-9.]+ waited=0\.0 result=\"The files could not be staged: These files could not be copied and are not in a backup set: / DATA\\\\Locked\.tps / Close the program that holds them and run the backup again\.\"$"
[[ "$(ua_last_line)" != *jobs.tps* ]] || vk_fail "the log names a file that was copied"
vk_expect_eq "$(ua_archives)" "" "archives with a data file held"
vk_expect_eq "$(vk_ini_get Time)" "" "INI Time with a data file held"

# The window holds DIARY from its start until its own backup.
bk_start
window_exit=$VK_EXIT_FILE window_pid=$VK_PID
ua_run 4 Backup=Data
VK_EXIT_FILE=$window_exit VK_PID=$window_pid
vk_expect_eq "$(ua_archives)" "" "archives with the window open"
bk_close_without_backup
vk_expect_eq "$(ua_log_lines)" 3 "log lines"
vk_log "passed"
