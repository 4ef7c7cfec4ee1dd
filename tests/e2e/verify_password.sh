#!/usr/bin/env bash
# Verify= of a password-protected set: without Password= it is "not checked: needs the password"
# (exit code 17, not damaged), and Keep still counts it; with the password it is whole. The password
# is never in the log or the record of checks.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup verify_password
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_start
bk_close_without_backup
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")"
ua_run 0 Backup=Data "Password=$UA_PASSWORD"
set=$(ua_archives)
record="$BK_BACKUPS/VaultKit Checks.txt"

ua_run 17 Verify=1
ua_expect_line "Verify=1 exit=17 archive=\"$set\" result=\"not checked: needs the password\"$"
vk_expect_match "$(tr -d '\r' <"$record")" "^$set	[0-9-]+ [0-9:]+	not-checked	needs the password$" "record without the password"

ua_run 0 Verify=1 "Password=$UA_PASSWORD"
ua_expect_line "Verify=1 exit=0 archive=\"$set\" result=\"whole: [0-9]+ files\"$"
vk_expect_match "$(tr -d '\r' <"$record")" "^$set	[0-9-]+ [0-9:]+	whole$" "record with the password"
! grep -qF "$UA_PASSWORD" "$record" || vk_fail "the password is in the record"
vk_log "passed"
