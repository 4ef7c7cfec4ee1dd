#!/usr/bin/env bash
# Log= naming a log outside the ANSI code page (a Cyrillic name in a Greek folder), given through the
# UI driver as a scheduled task gives it: the run writes its line to that very file and nowhere else.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_unicode_log
logs="$VK_WORK/Αρχεία καταγραφής"
mkdir -p "$logs"
log="$logs/журнал запусков.log"
# No DIARY yet: the run ends at once with its own code, and logs why.
ua_run 5 Backup=Data "Log=$(vk_winpath "$log")"
[ -f "$log" ] || vk_fail "no log named $log: $(ls "$logs")"
vk_expect_eq "$(ua_log_lines "$log")" 1 "lines of the named log"
vk_expect_eq "$(find "$logs" -type f | wc -l)" 1 "files in the log folder"
vk_expect_eq "$(ua_log_lines)" 0 "lines of the default log"
ua_expect_line "${ua_head}Data exit=5 " "$log"
vk_log "passed"
