#!/usr/bin/env bash
# Four archives carry one file time (copied together onto the backup folder). The user moves the
# highlight down twice, leaves the window and comes back (the window refreshes its list): the archive
# restored is the one highlighted, not another of the same moment.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_same_moment
for x in A B C D; do
    python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger $x.zip" "DATA/jobs.tps=jobs of archive $x"
    touch -d '2024-03-07 09:05:31' "$RS_BACKUPS/Wayledger $x.zip"
done

rs_start
rs_open
# Listed A, B, C, D (one moment, then by name); two rows down is C.
vk_key "$RS_WINDOW" 10 down
vk_key "$RS_WINDOW" 10 down
vk_activate "$RS_WINDOW"
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs of archive C" "archive restored after the refresh"

# The safety archive of that restore is now the newest; below it come A to D again.
vk_key "$RS_WINDOW" 10 home
vk_key "$RS_WINDOW" 10 down
vk_activate "$RS_WINDOW"
vk_activate "$RS_WINDOW"
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs of archive A" "archive restored after two refreshes"
rs_close
rs_quit
vk_log "passed"
