#!/usr/bin/env bash
# A backup folder that cannot be written (a drive letter that does not exist; a folder name taken by
# a file; a folder that refuses new files, made immutable since the scenarios may run as root): the cross and "Backup Error" with a negative code, no file under the archive's name, and
# the attempt recorded in "Date" and "Time".
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_unwritable
bk_random_file "$BK_APP/DATA/jobs.tps" 20

# The first drive letter Wine does not map.
drive=""
for d in q r s t u v w x y; do
    [ -e "$WINEPREFIX/dosdevices/$d:" ] || { drive="$d"; break; }
done
[ -n "$drive" ] || vk_fail "no free drive letter"

blocker="$VK_WORK/not-a-folder"
printf 'a file where the backup folder should be\n' >"$blocker"

folders=("${drive^^}:\\Backups" "$(vk_winpath "$blocker")")
readonly_dir="$VK_WORK/read-only"
mkdir -p "$readonly_dir"
if chattr +i "$readonly_dir" 2>/dev/null && ! touch "$readonly_dir/probe" 2>/dev/null; then
    trap 'rc=$?; chattr -i "$readonly_dir" 2>/dev/null; (exit $rc); _vk_cleanup' EXIT
    folders+=("$(vk_winpath "$readonly_dir")")
else
    vk_skip_case "no immutable folders here (chattr +i), so no read-only folder"
fi

for folder in "${folders[@]}"; do
    vk_ini_write "Folder=$folder"
    bk_start
    bk_backup_data
    out=$(vk_drive msgbox 120) || vk_fail "no message box for $folder"
    vk_expect_eq "$(sed -n 1p <<<"$out")" "Backup Error" "message box caption"
    vk_expect_match "$(sed -n 2p <<<"$out")" '^There was a problem creating the backup file\.\|Error Code:-[0-9]+$' "message box text"
    vk_answer OK
    vk_expect_eq "$(bk_wait_outcome)" "$BK_PROBLEM" "outcome"
    bk_expect_failure_display
    bk_expect_ini_run "$folder"
    bk_close_without_backup
    vk_expect_eq "$(find "$VK_WORK" -name 'Wayledger Backup_*' | wc -l)" 0 "files under the archive's name"
done
[ -f "$blocker" ] && [ "$(cat "$blocker")" = "a file where the backup folder should be" ] || vk_fail "the blocking file changed"
vk_log "passed"
