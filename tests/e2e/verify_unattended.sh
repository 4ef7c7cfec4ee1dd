#!/usr/bin/env bash
# Verify=2 over five sets, one of them damaged (a flipped byte in its last member): the sets checked
# least recently go first, one log line each, exit code 16 while a damaged set is found, the record of
# checks in the backup folder; then Keep=3 keeps three sets that can be restored and leaves the
# damaged one. A bad Verify= value checks nothing (exit code 2). With CopyTo set, the sets of the copy
# folder are checked too, each line naming that folder, with a record of checks of their own there; a
# copy damaged there (whole in the backup folder) is neither counted nor removed by Keep in the copy
# folder; a copy folder that cannot be reached has its own line (exit code 17) and the backup folder's
# sets are still checked.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup verify_unattended
bk_random_file "$BK_APP/DATA/jobs.tps" 20
# The sets made below hold a zlast.tps as well: without it in the data folder the program's set would
# lack a third of their files, and the guard before Keep would keep every set.
bk_random_file "$BK_APP/DATA/zlast.tps" 1
bk_start
bk_close_without_backup
mkdir -p "$BK_BACKUPS"

# set NAME [--flip] [FOLDER]: a set of three stored members in FOLDER (the backup folder); --flip changes
# one byte of the last one's data.
make_set() {
    python3 - "${3:-$BK_BACKUPS}/$1" "${2:-}" <<'PY'
import sys, zipfile
path, flip = sys.argv[1], sys.argv[2] == "--flip"
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
    for name, text in (("DATA/Diary.wld", "diary " * 50), ("DATA/jobs.tps", "jobs " * 50),
                       ("DATA/zlast.tps", "last member " * 50)):
        z.writestr(zipfile.ZipInfo(name, (2026, 1, 1, 9, 0, 0)), text)
if flip:
    with zipfile.ZipFile(path) as z:
        info = z.getinfo("DATA/zlast.tps")
    data = bytearray(open(path, "rb").read())
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    data[start + 7] ^= 0x01
    open(path, "wb").write(data)
PY
}
s=()
for day in 01 02 03 04 05; do s+=("Wayledger Backup_202601${day}_090000.zip"); done
for i in 0 1 2 4; do make_set "${s[$i]}"; done
make_set "${s[3]}" --flip
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")"
record="$BK_BACKUPS/VaultKit Checks.txt"
head='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} - [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} Verify=2'

# Never checked, newest first: the 5th (whole) and the 4th (damaged).
ua_run 16 Verify=2
vk_expect_eq "$(ua_log_lines)" 2 "log lines after the first Verify=2"
vk_expect_match "$(head -n 1 "$(ua_log)" | tr -d '\r')" "^$head exit=0 archive=\"${s[4]}\" result=\"whole: 3 files\"$" "first line"
vk_expect_match "$(ua_last_line)" "^$head exit=16 archive=\"${s[3]}\" result=\"damaged: .*DATA/zlast\.tps.*\"$" "second line"
vk_expect_match "$(tr -d '\r' <"$record" | sort | tr '\n' '#')" \
    "^${s[3]}	[0-9-]+ [0-9:]+	damaged	.*DATA/zlast\.tps.*#${s[4]}	[0-9-]+ [0-9:]+	whole#$" "record after the first run"

# The next two: never checked ones first.
ua_run 0 Verify=2
vk_expect_match "$(tail -n 2 "$(ua_log)" | tr -d '\r' | tr '\n' '#')" \
    "^$head exit=0 archive=\"${s[2]}\" result=\"whole: 3 files\"#$head exit=0 archive=\"${s[1]}\" result=\"whole: 3 files\"#$" "lines of the second run"
vk_expect_eq "$(grep -c '' "$record")" 4 "record lines"

# Bad values check nothing.
for bad in 0 1001 abc -1 2.5 ''; do
    ua_run 2 "Verify=$bad"
    vk_expect_match "$(ua_last_line)" "exit=2 result=\"Verify=.* is not a whole number from 1 to 1000, so nothing was checked\"$" "Verify=$bad"
done
vk_expect_eq "$(grep -c '' "$record")" 4 "record lines after the bad values"

# Keep=3: the new set and the two newest good ones stay; the damaged one is neither counted nor removed.
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Keep=3"
ua_run 0 Backup=Data
new=$(ua_archives | grep -vxF -f <(printf '%s\n' "${s[@]}"))
vk_expect_eq "$(ua_archives | tr '\n' ' ')" \
    "$(printf '%s\n' "$new" "${s[2]}" "${s[3]}" "${s[4]}" | sort | tr '\n' ' ')" "archives after Keep=3"

# CopyTo: the copy folder holds the first three sets, the second one damaged there only.
COPIES="$VK_WORK/Копии Αντίγραφα"
COPY_WIN=$(vk_winpath "$COPIES")
mkdir -p "$COPIES"
make_set "${s[0]}" "" "$COPIES"
make_set "${s[1]}" --flip "$COPIES"
make_set "${s[2]}" "" "$COPIES"
copy_record="$COPIES/VaultKit Checks.txt"
vk_ini_write_wide "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$COPY_WIN"
lines_before=$(ua_log_lines)
ua_run 16 Verify=2
vk_expect_eq "$(ua_log_lines)" "$((lines_before + 4))" "log lines of Verify=2 with CopyTo"
folder_field="folder=\"${COPY_WIN//\\/\\\\}\""
vk_expect_match "$(tail -n 4 "$(ua_log)" | head -n 2 | tr -d '\r' | tr '\n' '#')" \
    "^$head exit=0 archive=\"[^\"]+\" result=\"whole: [0-9]+ files\"#$head exit=0 archive=\"[^\"]+\" result=\"whole: [0-9]+ files\"#$" \
    "the backup folder's lines"
vk_expect_match "$(tail -n 2 "$(ua_log)" | tr -d '\r' | tr '\n' '#')" \
    "^$head exit=0 $folder_field archive=\"${s[2]}\" result=\"whole: 3 files\"#$head exit=16 $folder_field archive=\"${s[1]}\" result=\"damaged: .*DATA/zlast\.tps.*\"#$" \
    "the copy folder's lines"
vk_expect_match "$(tr -d '\r' <"$copy_record" | sort | tr '\n' '#')" \
    "^${s[1]}	[0-9-]+ [0-9:]+	damaged	.*DATA/zlast\.tps.*#${s[2]}	[0-9-]+ [0-9:]+	whole#$" "the copy folder's record"
vk_expect_match "$(tr -d '\r' <"$record" | grep -F "${s[1]}")" "	whole$" "the backup folder's record of the set damaged in the copy folder"

# Keep=2 in the copy folder: the two newest sets are copied and kept there; of the older copies the
# whole ones go, the one damaged there stays (the record of checks read in the copy folder).
vk_ini_write_wide "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$COPY_WIN" "Keep=2"
ua_run 0 Backup=Data
newest=$(ua_archives | tail -n 1)
vk_expect_eq "$(find "$COPIES" -maxdepth 1 -name '*.zip' -printf '%f\n' | sort | tr '\n' ' ')" \
    "$(printf '%s\n' "$new" "$newest" "${s[1]}" | sort | tr '\n' ' ')" "copies after Keep=2"

# The logon check names the copy that failed its check in the copy folder (and the set that failed in
# the backup folder), from each folder's own record.
ua_start Check
out=$(vk_drive msgbox 30) || vk_fail "no message from the logon check"
vk_expect_match "$(sed -n 2p <<<"$out")" \
    "The last check of [^|]+ found it damaged: it cannot be restored\. The last check of the copy of ${s[1]//./\\.} in the copy folder found it damaged\.\|\|.*Make a new backup now; delete a damaged set once a newer one works\.\|\|Back up now\?$" \
    "the logon check's message"
vk_answer No
vk_expect_exit 20

# The copy folder cannot be reached (a drive letter with no drive): its own line, exit code 17, and
# the backup folder's set is checked and recorded as ever.
DOSDEVICES="${WINEPREFIX:-$HOME/.wine}/dosdevices"
LETTER=""
for l in y x w v u t s r q p o n m l k j i h g f e; do
    if [ ! -e "$DOSDEVICES/$l:" ] && [ ! -L "$DOSDEVICES/$l:" ] && [ ! -e "$DOSDEVICES/$l::" ]; then LETTER=${l^^}; break; fi
done
[ -n "$LETTER" ] || vk_fail "no free drive letter"
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$LETTER:\\VaultKit"
ua_run 17 Verify=1
head1=${head%=2}=1
vk_expect_match "$(tail -n 2 "$(ua_log)" | tr -d '\r' | tr '\n' '#')" \
    "^$head1 exit=0 archive=\"$newest\" result=\"whole: [0-9]+ files\"#$head1 exit=17 folder=\"$LETTER:.VaultKit\" result=\"not checked: the copy folder cannot be reached \(connect the backup drive\)\"#$" \
    "lines with a copy folder that cannot be reached"
vk_expect_match "$(tr -d '\r' <"$record" | grep -F "$newest")" "	whole$" "the record of the set checked"
vk_log "passed"
