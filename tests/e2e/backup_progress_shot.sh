#!/usr/bin/env bash
# The progress window during the write of a large data set: a screenshot of it with the bar moving
# and the current file name (artefact backup_progress_window.png).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_progress_shot
for i in $(seq -w 1 40); do bk_random_file "$BK_APP/DATA/job$i.tps" 4096; done

bk_start
bk_backup_data
vk_wait_window "Backing up..." 60
shot=""
for ((i = 0; i < 100; i++)); do
    percent=$(vk_drive text "Backing up..." 11 2>/dev/null || true)
    name=$(vk_drive text "Backing up..." 10 2>/dev/null || true)
    if [[ "$percent" =~ ^\ *([0-9]+)%$ ]] && ((BASH_REMATCH[1] >= 10 && BASH_REMATCH[1] <= 90)) &&
        [[ "$name" == *job*.tps ]]; then
        shot=$(vk_screenshot "Backing up..." backup_progress_window) || true
        vk_log "progress $percent, file \"$name\": $shot"
        break
    fi
    sleep 0.1
done
[ -n "$shot" ] || vk_fail "no mid-run view of the progress window (last: \"$percent\", \"$name\")"
vk_expect_eq "$(bk_wait_outcome 240)" "$BK_OK" "outcome"
zip=$(bk_archive)
vk_expect_eq "$(python3 "$BK_CHECKS" members "$zip" | grep -c '^DATA/job')" 40 "data files in the set"
bk_close_after_backup
vk_log "passed"
