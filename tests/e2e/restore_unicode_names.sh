#!/usr/bin/env bash
# A restore replacing data files named outside the code page (Łódź Depot.tps, 日本語.tps,
# 📦 boxes.tps): the files they replace are saved into the safety archive first, with no question
# about restoring without one, and restoring that archive puts them back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_unicode_names
names=("Łódź Depot.tps" "日本語.tps" "📦 boxes.tps")
specs=()
for n in "${names[@]}"; do
    printf '%s as it is now\n' "$n" >"$RS_APP/DATA/$n"
    specs+=("DATA/$n=$n as backed up")
done
python3 "$RS_MAKE" "$RS_BACKUPS/Wayledger Backup_20240101_090000.zip" "${specs[@]}"

rs_start
rs_open
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT"
vk_answer OK
for n in "${names[@]}"; do
    vk_expect_eq "$(cat "$RS_APP/DATA/$n")" "$n as backed up" "$n restored"
done
mapfile -t safety < <(rs_safety_archives)
vk_expect_eq "${#safety[@]}" 1 "safety archives"
members=$(python3 -c 'import sys, zipfile; print("|".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "${safety[0]}")
vk_expect_eq "$members" "DATA/Łódź Depot.tps|DATA/日本語.tps|DATA/📦 boxes.tps" "members of the safety archive"
for n in "${names[@]}"; do
    got=$(python3 -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())' "${safety[0]}" "DATA/$n")
    vk_expect_eq "$got" "$n as it is now" "$n in the safety archive"
done
rs_close
rs_quit
vk_log "passed"
