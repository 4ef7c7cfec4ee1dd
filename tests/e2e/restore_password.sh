#!/usr/bin/env bash
# A set backed up with a Password restores only when the program was started with that Password:
# without it, or with another, the error message appears and no data file changes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_password
rs_start Password=Tr1cky-pass
rs_backup
rs_quit

printf 'jobs table changed after the backup\n' >"$RS_APP/DATA/jobs.tps"
changed=$(rs_tree "$RS_APP/DATA")

for case in "none:-25|The archive is protected by a password." "Password=wrong-one:-26|The password is wrong."; do
    param=${case%%:*}
    code=${case#*:}
    if [ "$param" = none ]; then rs_start; else rs_start "$param"; fi
    rs_open
    rs_restore Yes
    vk_expect_msgbox "" "Error extracting data - ERROR #: $code"
    vk_answer OK
    vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$changed" "data after a restore with $param"
    vk_expect_eq "$(rs_safety_archives)" "" "safety archives after a restore with $param"
    rs_close
    rs_quit
done

rs_start Password=Tr1cky-pass
rs_open
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
vk_expect_eq "$(cat "$RS_APP/DATA/jobs.tps")" "jobs table as backed up" "jobs.tps restored with the password"
mapfile -t safety < <(rs_safety_archives)
vk_expect_eq "${#safety[@]}" 1 "safety archives"
python3 "$(dirname "$0")/backup_checks.py" encrypted "${safety[0]}" || vk_fail "the safety archive is not protected"
rs_close
rs_quit
vk_log "passed"
