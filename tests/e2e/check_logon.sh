#!/usr/bin/env bash
# "vaultkit.exe Check" at logon: silent (no window at all, exit 0) after a good backup; after three
# scheduled runs that found DIARY open, one message with the date of the last good backup, the runs
# and what to do; No ends the program with its warned code, Yes opens the main window. The check
# writes neither the settings file nor the log.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup check_logon
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_start
bk_close_without_backup

ua_run 0 Backup=Data
ua_run 0 Check
vk_log "ok: silent after a good backup"
# A log that is there but cannot be read (a folder of that name): nothing else wrong, nothing shown.
mkdir -p "$VK_WORK/log-folder.log"
ua_run 21 Check "Log=$(vk_winpath "$VK_WORK/log-folder.log")"

bk_hold "$BK_APP/DATA/Diary.wld" share-all
for i in 1 2 3; do ua_run 4 Backup=Data; done
bk_release
ini_before=$(cat "$(vk_ini_path)")
log_before=$(md5sum <"$(ua_log)")
good="$(vk_ini_get VerifiedDate) @ $(vk_ini_get VerifiedTime)"

check_message() {
    local out text
    out=$(vk_drive msgbox 30) || vk_fail "no message from the check"
    vk_expect_eq "$(sed -n 1p <<<"$out")" "VaultKit" "caption of the check's message"
    text=$(sed -n 2p <<<"$out")
    vk_expect_match "$text" "^The last backup that worked was made today \\($good\\)\\. The 3 scheduled backups since then did not back up: DIARY was open on another workstation \\([0-9]{2}/[0-9]{2}(, [0-9]{2}/[0-9]{2})*( at [0-9]{2}:[0-9]{2}|.*)\\)\\.\\|\\|Close Wayledger on every workstation at the end of the day\\.\\|\\|Back up now\\?$" "the check's message"
}

ua_start Check
check_message
vk_screenshot msgbox check_logon_message >/dev/null
vk_answer No
vk_expect_exit 20

vk_start "$BK_APP" Check
check_message
vk_answer Yes
vk_wait_window "$VK_MAIN"
# The main window says it too, on a second line of the last-backup line, in the reminder's colour.
line=$(vk_text "$VK_MAIN" 13)
vk_expect_match "$line" "^Last Backup: $good\\|The scheduled backup of [0-9]{2}/[0-9]{2} did not run: files in use\$" "last-backup line after failed scheduled runs"
vk_screenshot "$VK_MAIN" check_logon_main_window >/dev/null
bk_close_without_backup

vk_expect_eq "$(cat "$(vk_ini_path)")" "$ini_before" "settings file after the checks"
vk_expect_eq "$(md5sum <"$(ua_log)")" "$log_before" "log after the checks"
vk_log "passed"
