#!/usr/bin/env bash
# The staging lock between runs: a run waits while another holds it, gives up after its wait (exit
# code 7, nothing written), goes on as soon as the other ends; two real runs at once both write a
# whole set of their own; a run killed (kill -9) while it stages or while it writes leaves no lock,
# no archive and none of its files behind, and the next run backs up.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_lock
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_start
bk_close_without_backup
lock="$BK_TEMP/vaultkit/vaultkit.lock"
mkdir -p "$BK_TEMP/vaultkit"

# Another program holds the lock file for the whole wait.
: >"$lock"
bk_hold "$lock" deny-read
ua_run 7 --env VAULTKIT_STAGING_WAIT_MS=1500 Backup=Data
ua_expect_line "${ua_head}Data exit=7 seconds=[0-9.]+ waited=(1\.[5-9]|[2-9]\.[0-9]|[0-9]{2,}\.[0-9]) result=\"Another backup run kept the staging folder: Another backup run has been using the staging folder .+ for 1\.5 seconds and has not finished\. / No backup was made: run it again when the other backup has finished\.\"$"
vk_expect_eq "$(ua_archives)" "" "archives after the wait"
vk_expect_eq "$(vk_ini_get Time)" "" "INI Time after the wait"
[ -e "$(bk_staging)" ] && vk_fail "the run that gave up made the staging folder"

# The holder lets go during the (default) wait: the run goes on at once.
ua_start Backup=Data
sleep 3
bk_release
ua_expect_end 0
ua_expect_line "${ua_head}Data exit=0 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=3 bytes=[0-9]+ seconds=[0-9.]+ waited=([2-9]|[1-5][0-9])\.[0-9] result=\"Written and verified\"$"
vk_expect_eq "$(ua_archives | wc -l)" 1 "archives after the holder let go"
[ -e "$lock" ] && vk_fail "the lock file is left after the run"

# Two runs at once on a set that takes a while: the second waits for the first, and each archive
# holds the whole set.
rm -f "$BK_BACKUPS"/*.zip
for i in $(seq -w 1 300); do bk_random_file "$BK_APP/DATA/part$i.tps" 100; done
ua_start Backup=Data
a_exit=$VK_EXIT_FILE a_windows=$UA_WINDOWS
vk_poll 300 0.05 test -e "$lock" || vk_fail "the first run took no lock"
ua_start Backup=Data
VK_EXIT_FILE=$a_exit UA_WINDOWS=$a_windows ua_expect_end 0
ua_expect_end 0
ua_expect_two_whole_sets 300 300
first=$(tail -n 2 "$(ua_log)" | head -n 1 | tr -d '\r')
second=$(ua_last_line)
vk_expect_match "$first" "waited=0\.0 result=\"Written and verified\"$" "first run's line"
vk_expect_match "$second" "waited=(0\.[1-9]|[1-9][0-9]*\.[0-9]) result=\"Written and verified\"$" "second run's line"

# Killed (kill -9, the process itself) while it stages: the next run takes the lock at once.
rm -f "$BK_BACKUPS"/*.zip
lines_before_kill=$(ua_log_lines)
ua_start Backup=Data
killed=""
for ((i = 0; i < 600; i++)); do
    staged=$(find "$(bk_staging)/DATA" -maxdepth 1 -name 'part*.tps' 2>/dev/null | wc -l)
    if [ "$staged" -ge 20 ] && [ "$staged" -lt 290 ]; then
        ua_kill_run && killed=1
        break
    fi
    sleep 0.02
done
[ -n "$killed" ] || vk_fail "could not kill the run during staging (staged: ${staged:-0})"
vk_log "killed the run with $staged of 300 parts staged"
# (Wine gives a process killed under it exit code 0: what shows that it died is that it wrote neither
# an archive nor its log line.)
vk_log "the killed run's exit code: $(vk_wait_exit 30)"
VK_PID=""
vk_expect_eq "$(ua_archives)" "" "archives after the kill"
vk_expect_eq "$(ua_log_lines)" "$lines_before_kill" "log lines after the kill"
if [ -e "$lock" ]; then vk_log "the lock file is still there after the kill (nobody holds it)"; else vk_log "the lock file went with the killed run"; fi
ua_run 0 --env VAULTKIT_STAGING_WAIT_MS=5000 Backup=Data
ua_expect_line "${ua_head}Data exit=0 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=303 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified\"$"
ua_expect_whole_set "$BK_BACKUPS/$(ua_archives)" 300
[ -e "$lock" ] && vk_fail "the lock file is left after the run"
# Killed while it writes the archive: no archive, and the next run backs up (the writer removes the
# temporary files of the killed run).
rm -f "$BK_BACKUPS"/*.zip
lines_before_kill=$(ua_log_lines)
ua_start Backup=Data
killed=""
for ((i = 0; i < 1000; i++)); do
    if compgen -G "$BK_BACKUPS/~vk*-*.tmp" >/dev/null; then
        ua_kill_run && killed=1
        break
    fi
    sleep 0.01
done
[ -n "$killed" ] || vk_fail "could not kill the run while it writes"
vk_log "killed the run while it wrote $(cd "$BK_BACKUPS" && ls ~vk*.tmp 2>/dev/null | tr '\n' ' ')"
vk_log "the killed run's exit code: $(vk_wait_exit 30)"
VK_PID=""
vk_expect_eq "$(ua_archives)" "" "archives after the kill during the write"
vk_expect_eq "$(ua_log_lines)" "$lines_before_kill" "log lines after the kill during the write"
ua_run 0 --env VAULTKIT_STAGING_WAIT_MS=5000 Backup=Data
ua_expect_line "${ua_head}Data exit=0 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=303 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified\"$"
left=$(cd "$BK_BACKUPS" && ls -A | grep -v -e '^VaultKit\.log$' -e '\.zip$' || true)
vk_expect_eq "$left" "" "files of the killed run left in the backup folder"
vk_log "passed"
