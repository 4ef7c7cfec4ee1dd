#!/usr/bin/env bash
# A data file held open deny-read by another program cannot be copied: the run fails, its message
# names the file, and no set is written.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_locked_file
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_random_file "$BK_APP/DATA/Locked.tps" 20

bk_start
bk_hold "$BK_APP/DATA/Locked.tps" deny-read
bk_backup_data
out=$(vk_drive msgbox 120) || vk_fail "no message box"
bk_release
vk_expect_eq "$(sed -n 1p <<<"$out")" "Backup Error" "message box caption"
text=$(sed -n 2p <<<"$out")
vk_expect_match "$text" '^There was a problem creating the backup file\.\|Error Code:-[0-9]+\|' "message box text"
[[ "$text" == *"|DATA\\Locked.tps|"* ]] || vk_fail "the message does not name DATA\\Locked.tps: $text"
[[ "$text" != *"jobs.tps"* ]] || vk_fail "the message names a file that was copied: $text"
vk_log "ok: the message names DATA\\Locked.tps"
vk_answer OK
vk_expect_eq "$(bk_wait_outcome)" "$BK_PROBLEM" "outcome"
bk_expect_failure_display
vk_expect_eq "$(ls -A "$BK_BACKUPS" | wc -l)" 0 "files in the backup folder"
bk_close_without_backup
vk_log "passed"
