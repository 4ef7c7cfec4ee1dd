#!/usr/bin/env bash
# "Folder=relbk" (a relative backup folder) in both runs: it is taken in the folder the program was
# started in, the main window shows it whole, and the run without a window and the window's run both
# write their sets (and the log) there. The progress window shows the staging of 3,000 files and
# answers every reading of it meanwhile.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_relative_folder
bk_random_file "$BK_APP/DATA/jobs.tps" 20
for i in $(seq 1 3000); do printf 'job %s\n' "$i" >"$BK_APP/DATA/job$i.tps"; done
vk_ini_write "Folder=relbk"
BK_BACKUPS="$BK_APP/relbk"

# The window's start makes DIARY and the folder; it shows the folder's full path.
bk_start
vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$(vk_winpath "$BK_APP")\\relbk" "backup folder shown"
bk_backup_data
# While the files are staged the progress window names the file being copied; every reading of it
# then is answered at once (each reading starts a program, about 0.3 s).
copying=0 late=0
for ((i = 0; i < 900; i++)); do
    t0=$(date +%s%N)
    file=$(vk_drive text "Backing up..." 10 2>/dev/null || true)
    t1=$(date +%s%N)
    if [[ "$file" == "Copying DATA\\"* ]]; then
        copying=$((copying + 1))
        (((t1 - t0) / 1000000 > 1500)) && late=$((late + 1))
    fi
    text=$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)
    [ "$text" = "$BK_OK" ] || [ "$text" = "$BK_PROBLEM" ] && break
done
((copying >= 3)) || vk_fail "the progress window showed the staging $copying times"
vk_log "ok: the file being copied read $copying times during the staging"
vk_expect_eq "$late" 0 "readings of the staging later than 1.5 s"
vk_expect_eq "$text" "$BK_OK" "outcome of the window's run"
zip=$(bk_archive)
vk_expect_eq "$(python3 "$BK_CHECKS" members "$zip" | grep -c '^DATA/job[0-9]*\.tps$')" 3000 "staged files in the set"
bk_expect_ini_run "$(vk_winpath "$BK_APP")\\relbk"
bk_close_after_backup
rm -f "$zip"

# The run without a window, with the settings file written again with the relative folder.
vk_ini_write "Folder=relbk"
rm -f "$BK_APP"/DATA/job[0-9]*.tps
ua_run 0 Backup=Data
name=$(ua_archives)
vk_expect_match "$name" '^Wayledger Backup_[0-9]{8}_[0-9]{6}\.zip$' "archive of the run without a window"
vk_expect_eq "$(ua_log_lines)" 1 "log lines in relbk"
# A relative Log= is taken in the start folder as well.
ua_run 0 Backup=Data "Log=logs-here.log"
vk_expect_eq "$(ua_log_lines "$BK_APP/logs-here.log")" 1 "lines of the relative log"
vk_log "passed"
