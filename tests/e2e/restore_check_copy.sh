#!/usr/bin/env bash
# "Check This Backup" and "Extract a Copy..." from the drop part of "Restore Data": a whole set and a
# damaged one (a flipped byte in its last member: the message names it), the record of checks, and
# nothing else written; a copy extracted into a new folder named after the archive, and a folder
# inside the data folder refused. The data folder never changes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_check_copy
printf 'the diary as it is\n' >"$RS_APP/DATA/Diary.wld"
data=$(rs_tree "$RS_APP/DATA")
damaged="Wayledger Backup_20261229_180000.zip"
whole="Wayledger Backup_20261230_180000.zip"
python3 - "$RS_BACKUPS/$damaged" <<'PY'
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
    for name, text in (("DATA/Diary.wld", "diary " * 50), ("DATA/zlast.tps", "last member " * 50)):
        z.writestr(zipfile.ZipInfo(name, (2026, 12, 29, 18, 0, 0)), text)
with zipfile.ZipFile(path) as z:
    info = z.getinfo("DATA/zlast.tps")
data = bytearray(open(path, "rb").read())
data[info.header_offset + 30 + len(info.filename.encode()) + len(info.extra) + 7] ^= 0x01
open(path, "wb").write(data)
PY
touch -d '+1 minutes' "$RS_BACKUPS/$damaged"  # the newest: highlighted when the window opens
record="$RS_BACKUPS/VaultKit Checks.txt"

check() {  # the highlighted set
    vk_click "$RS_WINDOW" 12
    vk_menu 1  # Check This Backup
}

rs_start
rs_open
backups_before=$(cd "$RS_BACKUPS" && ls)
check
vk_expect_msgbox "Check This Backup" \
    "$damaged is damaged: The member \"DATA/zlast.tps\" is damaged: its data does not match its checksum.|It cannot be restored."
vk_answer OK
vk_expect_match "$(tr -d '\r' <"$record")" "^$damaged	[0-9-]+ [0-9:]+	damaged	The member \"DATA/zlast.tps\" is damaged" "record"
rs_close

python3 "$RS_MAKE" "$RS_BACKUPS/$whole" "DATA/Diary.wld=the diary then" "DATA/jobs.tps=jobs then" \
    "DATA/sub/notes.tps=notes"
touch -d '+2 minutes' "$RS_BACKUPS/$whole"
rs_open
check
vk_expect_msgbox "Check This Backup" "$whole is whole: 3 files, 0.0 MB."
vk_answer OK
vk_expect_eq "$(grep -c '' "$record")" 2 "record lines"
vk_expect_eq "$(cd "$RS_BACKUPS" && ls | grep -vxF "$whole" | LC_ALL=C sort)" \
    "$(printf '%s\n' "$backups_before" "VaultKit Checks.txt" | LC_ALL=C sort)" "backup folder after the checks"
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder after the checks"

# A copy into a new folder under the chosen one.
copies="$VK_WORK/copies"
mkdir -p "$copies"
copy() {  # FOLDER
    vk_click "$RS_WINDOW" 12
    vk_menu 2  # Extract a Copy...
    vk_wait_window "Extract a Copy Into"
    vk_drive set-text "Extract a Copy Into" 1152 "$(vk_winpath "$1")" || vk_fail "cannot type into the chooser"
    vk_click "Extract a Copy Into" 1
    vk_wait_gone "Extract a Copy Into"
}
copy "$copies"
out=$(vk_drive msgbox 60) || vk_fail "no message after the copy"
vk_expect_eq "$(sed -n 1p <<<"$out")" "Extract a Copy" "caption after the copy"
vk_expect_match "$(sed -n 2p <<<"$out")" "^A copy of the backup was extracted into .*copies.Wayledger Backup_20261230_180000[.][|]The data folder was not changed[.]$" "message after the copy"
vk_answer OK
target="$copies/Wayledger Backup_20261230_180000"
vk_expect_eq "$(cat "$target/jobs.tps")" "jobs then" "jobs.tps in the copy"
vk_expect_eq "$(cat "$target/sub/notes.tps")" "notes" "notes.tps in the copy"
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder after the copy"

# A second copy gets a folder of its own; a folder inside the data folder is refused.
copy "$copies"
vk_drive msgbox 60 >/dev/null || vk_fail "no message after the second copy"
vk_answer OK
[ -f "$copies/Wayledger Backup_20261230_180000 (2)/jobs.tps" ] || vk_fail "no second copy"
mkdir -p "$RS_APP/DATA/Old"
copy "$RS_APP/DATA/Old"
out=$(vk_drive msgbox 20) || vk_fail "no refusal"
vk_expect_match "$(sed -n 2p <<<"$out")" "^A copy cannot be extracted into the data folder or a folder inside it:[|].*Old.Wayledger Backup_20261230_180000[|][|]Choose another folder[.]$" "refusal"
vk_answer OK
rmdir "$RS_APP/DATA/Old"
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder at the end"
rs_close
rs_quit
vk_log "passed"
