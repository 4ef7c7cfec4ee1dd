#!/usr/bin/env bash
# Backup=Data and Backup=Program without a window: the verified archive, "Date"/"Time", one log line
# per run, no window at any moment, exit code 0; DIARY missing, a bad Backup= value and log paths
# that cannot be written end with their own codes and write nothing else.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended
bk_random_file "$BK_APP/DATA/jobs.tps" 20
# Enough data that the run lasts a while for the window watch.
bk_random_file "$BK_APP/DATA/big.tps" 24000

# Before the window's first start there is no DIARY: the run says so and creates nothing.
ua_run 5 Backup=Data
ua_expect_line "${ua_head}Data exit=5 seconds=[0-9.]+ waited=0\.0 result=\"The data files are missing: DATA\\\\Diary\.wld was not found in "
[ -e "$BK_APP/DATA/Diary.wld" ] && vk_fail "the run created DIARY"
vk_expect_eq "$(ua_archives)" "" "archives after the run without DIARY"
vk_expect_eq "$(vk_ini_get Time)" "" "INI Time after the run without DIARY"

# The window's start creates DIARY. Started the same way as the runs, its window is noted: the watch
# sees a window when there is one.
ua_start
vk_wait_window "$VK_MAIN"
bk_close_without_backup
grep -qF "$VK_MAIN|" "$UA_WINDOWS" || vk_fail "the watch did not note the main window: $(cat "$UA_WINDOWS")"
vk_log "ok: the watch noted the window of a start without Backup="

ua_run 0 Backup=Data "Password=$UA_PASSWORD"
name=$(ua_archives)
vk_expect_match "$name" '^Wayledger Backup_[0-9]{8}_[0-9]{6}\.zip$' "archive name"
zip="$BK_BACKUPS/$name"
bk_expect_members "$zip" DATA/Diary.wld DATA/big.tps DATA/jobs.tps DATA/upg_progpath.tps
7z t -p"$UA_PASSWORD" "$zip" >/dev/null || vk_fail "7z t with the password failed"
python3 "$BK_CHECKS" encrypted "$zip" || vk_fail "members not encrypted"
bk_expect_ini_run "$(vk_winpath "$BK_BACKUPS")"
vk_expect_eq "$(ua_log_lines)" 2 "log lines"
bytes=$(stat -c %s "$zip")
ua_expect_line "${ua_head}Data exit=0 archive=\"$name\" members=4 bytes=$bytes seconds=[0-9.]+ waited=0\.0 result=\"Written and verified\"$"

# Any other value of Backup=: a log line, exit code 2, nothing else written.

vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Date=01/01/2026" "Time=09:05"
touch "$VK_WORK/before-bad-values"
sleep 1
for bad in Weekly "" Data,Program; do
    ua_run 2 "Backup=$bad" "Password=$UA_PASSWORD"
    ua_expect_line "${ua_head}${bad} exit=2 seconds=[0-9.]+ waited=0\.0 result=\"A parameter is not valid: Backup=${bad} is not Data or Program, so nothing was backed up\"$"
done
vk_expect_eq "$(ua_archives)" "$name" "archives after bad values"
vk_expect_eq "$(vk_ini_get Time)" "09:05" "INI Time after bad values"
changed=$(find "$BK_TEMP" -newer "$VK_WORK/before-bad-values")
[ -z "$changed" ] || vk_fail "a run with a bad value touched the temporary folder: $changed"

# Log= names the log; one that cannot be written: exit code 3 and nothing written anywhere.
mkdir -p "$VK_WORK/logs"
lines=$(ua_log_lines)
ua_run 3 Backup=Data "Log=$(vk_winpath "$VK_WORK/no-such-folder/run.log")"
ua_run 3 Backup=Data "Log=$(vk_winpath "$VK_WORK/logs")"
ua_run 2 Backup=Data "Log="
[ -e "$VK_WORK/no-such-folder" ] && vk_fail "a folder was made for the log"
vk_expect_eq "$(ua_log_lines)" "$lines" "lines of the default log after unwritable logs"
vk_expect_eq "$(ua_archives)" "$name" "archives after unwritable logs"
vk_expect_eq "$(vk_ini_get Time)" "09:05" "INI Time after unwritable logs"

rm -f "$BK_APP/DATA/big.tps"
ua_run 0 Backup=Program "Log=$(vk_winpath "$VK_WORK/logs/run.log")"
vk_expect_eq "$(ua_log_lines "$VK_WORK/logs/run.log")" 1 "lines of the named log"
vk_expect_eq "$(ua_log_lines)" "$lines" "lines of the default log after a run with Log="
program_zip=$(ua_archives | grep -vxF "$name")
ua_expect_line "${ua_head}Program exit=0 archive=\"$program_zip\" members=5 bytes=[0-9]+ seconds" "$VK_WORK/logs/run.log"
bk_expect_members "$BK_BACKUPS/$program_zip" Wayledger.exe upg.tps vaultkit.exe DATA/Diary.wld DATA/jobs.tps
bk_expect_ini_run "$(vk_winpath "$BK_BACKUPS")"
vk_log "passed"
