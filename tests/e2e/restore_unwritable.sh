#!/usr/bin/env bash
# A backup folder that cannot be written (a write-protected stick, a read-only share): the restore
# goes through, its safety archive goes into the default backup folder (Backups beside the data
# folder) and a message of its own says where. When that cannot be written either, the user is
# asked whether to restore without a safety copy (No by default).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_unwritable
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger Backup_20240307_090531.zip" "DATA/jobs.tps=jobs from the backup"
default="$RS_APP/Backups"
mkdir -p "$default"
frozen=()
freeze() {
    chattr +i "$1" 2>/dev/null && ! touch "$1/probe" 2>/dev/null ||
        vk_fail "cannot make $1 read-only here (chattr +i as root is needed)"
    frozen+=("$1")
}
trap 'rc=$?; for f in "${frozen[@]}"; do chattr -i "$f" 2>/dev/null; done; (exit $rc); _vk_cleanup' EXIT
freeze "$RS_BACKUPS"

rs_start
rs_open
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
out=$(vk_drive msgbox 20) || vk_fail "no message saying where the safety archive went"
vk_expect_eq "$(sed -n 1p <<<"$out")" "Restore Data" "caption of the message"
vk_expect_match "$(sed -n 2p <<<"$out")" "^The backup folder cannot take the copy of the files that this restore replaced, so it was saved in the default backup folder:\\|.*\\\\Backups\\\\Wayledger Before Restore_[0-9]{8}_[0-9]{6}\\.zip$" "text of the message"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs from the backup" "jobs.tps restored"
vk_expect_eq "$(find "$default" -name 'Wayledger Before Restore_*.zip' | wc -l)" 1 "safety archives in the default folder"
vk_expect_eq "$(rs_safety_archives)" "" "safety archives in the backup folder"
vk_expect_eq "$(vk_text "$RS_WINDOW" 6)" "$(vk_winpath "$RS_BACKUPS")" "backup folder shown"

# Neither folder can be written: the question, No by default.
printf 'jobs changed again\n' >"$RS_APP/DATA/jobs.tps"
freeze "$default"
rs_restore Yes
vk_expect_msgbox "Restore Data" "The files that this restore replaces cannot be saved first.|Restore without a safety copy?"
vk_answer No
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs changed again" "jobs.tps after No"
rs_restore Yes
vk_expect_msgbox "Restore Data" "The files that this restore replaces cannot be saved first.|Restore without a safety copy?"
vk_answer Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_no_msgbox 2
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs from the backup" "jobs.tps restored without a safety copy"
rs_close
rs_quit
vk_log "passed"
