#!/usr/bin/env bash
# "Keep=3" with six dated sets, two archives made before restores and an unrelated notes.zip: a run
# that fails (a data file held deny-read) removes nothing; a run that writes its set leaves the three
# newest sets (by the moments in their names: the oldest name has the newest file time), says on the
# progress line that four old sets were removed, and leaves the other three files as they were.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_keep
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Keep=3"
bk_random_file "$BK_APP/DATA/jobs.tps" 20

sets=()
for day in 01 02 03 04 05 06; do
    sets+=("Wayledger Backup_202001${day}_090000.zip")
    printf 'old set %s\n' "$day" >"$BK_BACKUPS/${sets[-1]}"
    touch -d "2020-01-$day 09:00" "$BK_BACKUPS/${sets[-1]}"
done
touch -d "2025-06-01 12:00" "$BK_BACKUPS/${sets[0]}"
others=("Wayledger Before Restore_20190101_000000.zip" "Wayledger Before Restore_20300101_000000.zip" notes.zip)
mkdir -p "$VK_WORK/originals"
for name in "${others[@]}"; do
    bk_random_file "$BK_BACKUPS/$name" 2
    cp -p "$BK_BACKUPS/$name" "$VK_WORK/originals/$name"
done

# What the backup folder holds, one name a line, sorted.
listing() { find "$BK_BACKUPS" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort; }
# Waits for the run's outcome on the progress line (with what it says about old sets); prints it.
outcome() {
    local i text
    for ((i = 0; i < 600; i++)); do
        text=$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)
        [[ "$text" == "$BK_OK"* || "$text" == "$BK_PROBLEM" ]] && { printf '%s\n' "$text"; return 0; }
        sleep 0.2
    done
    vk_fail "the backup run showed no outcome (last: \"$text\")"
}
before=$(listing)

# A failed run removes nothing.
bk_random_file "$BK_APP/DATA/Locked.tps" 20
bk_start
bk_hold "$BK_APP/DATA/Locked.tps" deny-read
bk_backup_data
vk_expect_eq "$(vk_drive msgbox-caption 120)" "Backup Error" "message box caption"
vk_answer OK
bk_release
vk_expect_eq "$(outcome)" "$BK_PROBLEM" "outcome of the failed run"
vk_expect_eq "$(listing)" "$before" "backup folder after the failed run"
bk_close_without_backup
rm -f "$BK_APP/DATA/Locked.tps"

# A written run keeps the newest three sets: its own and the two newest old ones.
bk_start
bk_backup_data
vk_expect_eq "$(outcome)" "$BK_OK (4 old sets removed)" "progress line"
new=$(listing | grep '^Wayledger Backup_' | grep -vxF -f <(printf '%s\n' "${sets[@]}") || true)
vk_expect_match "$new" '^Wayledger Backup_[0-9]{8}_[0-9]{6}\.zip$' "the new set"
vk_expect_eq "$(listing)" "$(printf '%s\n' "$new" "${sets[4]}" "${sets[5]}" "${others[@]}" | LC_ALL=C sort)" \
    "backup folder after the written run"
for name in "${others[@]}"; do
    cmp -s "$BK_BACKUPS/$name" "$VK_WORK/originals/$name" || vk_fail "$name changed"
    [ "$(stat -c %Y "$BK_BACKUPS/$name")" = "$(stat -c %Y "$VK_WORK/originals/$name")" ] || vk_fail "$name was rewritten"
done
vk_log "ok: the safety archives and notes.zip are untouched"
bk_close_after_backup
vk_log "passed"
