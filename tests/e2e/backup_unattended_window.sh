#!/usr/bin/env bash
# A window's backup while a scheduled run fills the staging folder: the window says it waits for the
# other run, then backs up when it has ended; both sets are whole.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_window
bk_random_file "$BK_APP/DATA/jobs.tps" 20
for i in $(seq -w 1 800); do bk_random_file "$BK_APP/DATA/part$i.tps" 100; done
bk_start
bk_close_without_backup
lock="$BK_TEMP/vaultkit/vaultkit.lock"

ua_start Backup=Data
run_exit=$VK_EXIT_FILE run_windows=$UA_WINDOWS
vk_poll 300 0.05 test -e "$lock" || vk_fail "the scheduled run took no lock"
bk_start
[ -s "$run_exit" ] && vk_fail "the scheduled run ended before the window's press: the set is too small for this machine"
bk_backup_data
# The scheduled run may have DIARY open for its copy at the moment of the window's test.
if out=$(vk_drive msgbox 1 2>/dev/null); then
    vk_log "the window asked: $(sed -n 1p <<<"$out")"
    vk_answer Yes
fi
waiting=""
for ((i = 0; i < 200; i++)); do
    text=$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)
    if [ "$text" = "Waiting for another backup run to finish..." ]; then waiting=1; break; fi
    [ "$text" = "$BK_OK" ] && break
    sleep 0.05
done
[ -n "$waiting" ] || vk_fail "the window did not say it waits (progress line: \"$text\")"
vk_log "ok: the window waits for the scheduled run"
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "the window's outcome"
window_exit=$VK_EXIT_FILE
VK_EXIT_FILE=$run_exit UA_WINDOWS=$run_windows ua_expect_end 0
ua_expect_line "${ua_head}Data exit=0 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=803 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified\"$"
VK_EXIT_FILE=$window_exit
bk_close_after_backup
ua_expect_two_whole_sets 800 150
vk_log "passed"
