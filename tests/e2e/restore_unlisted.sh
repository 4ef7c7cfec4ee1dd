#!/usr/bin/env bash
# Entries of the backup folder that cannot be restored do not end the program: a folder named like
# an archive is not listed, and a listed archive that has gone since gives a message, after which the
# user picks another backup and restores it. An archive named outside the code page restores.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_unlisted
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger Backup_20240101_090000.zip" "DATA/jobs.tps=jobs from the good backup"
touch -d '2024-01-01 09:00' "$RS_BACKUPS/Wayledger Backup_20240101_090000.zip"
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger 日本.zip" "DATA/jobs.tps=jobs from the far-east backup"
touch -d '2024-02-01 09:00' "$RS_BACKUPS/Wayledger 日本.zip"
mkdir -p "$RS_BACKUPS/Wayledger folder.zip"
touch -d '2024-03-01 09:00' "$RS_BACKUPS/Wayledger folder.zip"  # the newest entry

rs_start
data=$(rs_tree "$RS_APP/DATA")  # DIARY is made at start-up
rs_open
# The folder is not listed: the newest archive is highlighted, and its name, outside the code page,
# is opened as it is.
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs from the far-east backup" "jobs.tps from the far-east backup"
data=$(rs_tree "$RS_APP/DATA")

# The next one goes after the list was filled.
mv "$RS_BACKUPS/Wayledger Backup_20240101_090000.zip" "$RS_APP/moved.zip"
vk_key "$RS_WINDOW" 10 down
rs_restore Yes
out=$(vk_drive msgbox 20) || vk_fail "no message for the archive that cannot be opened"
text=$(sed -n 2p <<<"$out")
vk_expect_match "$text" '^ArchiveName ERROR: .*\\Wayledger Backup_20240101_090000\.zip\|\|This backup cannot be opened' "message"
[[ "$text" != *"Wayledger folder.zip"* ]] || vk_fail "the folder was listed and chosen: $text"
vk_answer OK
vk_wait_window "$RS_WINDOW" 5
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder after the message"

# Back where it was, it restores.
mv "$RS_APP/moved.zip" "$RS_BACKUPS/Wayledger Backup_20240101_090000.zip"
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs from the good backup" "jobs.tps from the next backup"
rs_close
rs_quit
vk_log "passed"
