#!/usr/bin/env bash
# The companion application holds a data file open: the restore is refused before anything is
# written, the message names the file and says what to do, and no safety archive is left in the
# list. Once the file is closed the same restore goes through.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"
source "$(dirname "$0")/backup_helpers.bash"

rs_setup restore_in_use
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger Backup_20240307_090531.zip" \
    "DATA/jobs.tps=jobs from the backup" "DATA/rates.tps=rates from the backup"

rs_start
data=$(rs_tree "$RS_APP/DATA")  # DIARY is made at start-up
bk_hold "$RS_APP/DATA/jobs.tps" share-all
rs_open
rs_restore Yes
vk_expect_msgbox "" "Error extracting data - ERROR #: -34|DATA\\jobs.tps is open in another program: close Wayledger on every workstation and try again."
vk_answer OK
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder while jobs.tps is open"
vk_expect_eq "$(rs_safety_archives)" "" "safety archives after the refused restore"
bk_release

rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs from the backup" "jobs.tps once it is closed"
vk_expect_eq "$(rs_safety_archives | wc -l)" 1 "safety archives after the restore"
rs_close
rs_quit
vk_log "passed"
