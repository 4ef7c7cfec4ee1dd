#!/usr/bin/env bash
# The restore's warning says what the restore changes: a backup identical to the data folder says so;
# after data files were changed (one edited later than the backup, one added) it names how many were
# changed after the backup, the newest of them and when, and the file that stays.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_changes
printf 'the diary\n' >"$RS_APP/DATA/Diary.wld"
rs_start
rs_backup
rs_open
# The backup holds a file the data folder lacks (the program's path, written by the backup run).
rs_restore Yes
vk_expect_match "$RS_WARNING_SHOWN" '[|]No file was changed after this backup was made\. The backup adds 1 file that the data folder lacks\.[|]' "warning before the first restore"
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
rs_close
# Restored, the data folder is what the backup holds (the safety archive is the newest now: open the
# window on the backup again by making it the newest).
touch -d '+1 minutes' "$RS_BACKUPS"/Wayledger\ Backup_*.zip
rs_open
rs_restore No
vk_expect_match "$RS_WARNING_SHOWN" '[|]The data folder holds exactly what this backup holds\.[|]' "warning of an identical folder"
rs_close

printf 'jobs changed today\n' >"$RS_APP/DATA/jobs.tps"
touch -d "+3 minutes" "$RS_APP/DATA/jobs.tps"
printf 'new\n' >"$RS_APP/DATA/added.tps"
when=$(date -d '+3 minutes' +%H:%M)
rs_open
rs_restore No
vk_expect_match "$RS_WARNING_SHOWN" \
    "[|]1 of the 4 files was changed after this backup was made \\(DATA.jobs\\.tps, today at $when\\)\\. Restoring this backup loses that change\\. 1 data file that the backup does not hold stays as it is\\.[|]" \
    "warning after changes"
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs changed today" "jobs.tps after No"
rs_close
rs_quit
vk_log "passed"
