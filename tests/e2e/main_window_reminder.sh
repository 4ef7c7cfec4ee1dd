#!/usr/bin/env bash
# The reminder on the last-backup line, in the themed and the classic look: a last backup 17 days old
# reads "... (17 days ago)" in dark red (aa0000) instead of the grey of a recent one; after a backup
# the line is the plain one in grey again. Screenshots: e2e_main_window_reminder_{themed,classic}.png
# and e2e_main_window_reminded_backup_done.png.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

RED=aa0000
GREY=808080

bk_setup main_window_reminder
# The look goes back to the themed one however the scenario ends (the GUI tests share the prefix).
trap 'rc=$?; set +e; vk_drive look themed >/dev/null 2>&1; (exit $rc); _vk_cleanup' EXIT
old=$(date -d '17 days ago' +%d/%m/%Y)

for look in themed classic; do
    vk_drive look "$look" || vk_fail "cannot switch to the $look look"
    vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Date=$old" "Time=00:00"
    bk_start
    vk_expect_eq "$(vk_text "$VK_MAIN" 13)" "Last Backup: $old @ 00:00 (17 days ago)" "last-backup line ($look)"
    bk_line_colour "e2e_main_window_reminder_$look" $RED $GREY
    if [ "$look" = classic ]; then
        bk_close_without_backup
        continue
    fi
    # A backup brings the plain line back, in grey.
    bk_backup_data
    vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome"
    vk_expect_match "$(vk_text "$VK_MAIN" 13)" "^Last Backup: $(vk_ini_get Date) @ $(vk_ini_get Time)\$" \
        "last-backup line after the backup"
    bk_line_colour e2e_main_window_reminded_backup_done $GREY $RED
    bk_close_after_backup
    rm -f "$BK_BACKUPS"/*.zip
done
vk_log "passed"
