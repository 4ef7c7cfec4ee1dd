#!/usr/bin/env bash
# CopyTo: every written set is copied into a folder on a drive letter of its own and verified there.
# A missing copy folder gives exit code 15 and the reason, and the copy is caught up at the next run;
# Keep applies to the copy folder; a run killed during the copy leaves no partial set under a final
# name, and the next run removes its temporary file and catches the copy up; a protected set's copy
# opens with the password only; a full copy volume (a small tmpfs) leaves no file there and the set
# in the backup folder untouched.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_copy_to
bk_random_file "$BK_APP/DATA/jobs.tps" 300
bk_start
bk_close_without_backup

# A drive letter of this scenario's own, mapped to a folder in its work folder.
DRIVE_ROOT="$VK_WORK/drive"
mkdir -p "$DRIVE_ROOT"
DOSDEVICES="${WINEPREFIX:-$HOME/.wine}/dosdevices"
LETTER=""
for l in e f g h i j k l m n o p q r s t u v w x y; do
    if [ ! -e "$DOSDEVICES/$l:" ] && [ ! -L "$DOSDEVICES/$l:" ]; then LETTER=$l; break; fi
done
[ -n "$LETTER" ] || vk_fail "no free drive letter"
ln -s "$DRIVE_ROOT" "$DOSDEVICES/$LETTER:"
SMALL="$VK_WORK/small"
cleanup_copy_to() {
    local rc=$?
    rm -f "$DOSDEVICES/$LETTER:"
    if mountpoint -q "$SMALL" 2>/dev/null; then umount "$SMALL"; fi
    (exit "$rc")
    _vk_cleanup
}
trap cleanup_copy_to EXIT
U=${LETTER^^}
COPY_WIN="$U:\\VaultKit"
COPIES="$DRIVE_ROOT/VaultKit"
copies() { find "$COPIES" -maxdepth 1 -type f -printf '%f\n' 2>/dev/null | sort; }

# 1. No copy folder: the set is written, the run says why it was not copied, exit code 15.
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$COPY_WIN" "Keep=3"
ua_run 15 Backup=Data
ua_expect_line "${ua_head}Data exit=15 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=3 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified, but not copied \(${U}:.VaultKit cannot be reached\. Connect the backup drive; the copy is made at the next backup\.\)\"$"
first=$(ua_archives)
vk_expect_eq "$(printf '%s\n' "$first" | wc -l)" 1 "sets after the first run"

# 2. The drive is back: the next run copies its own set and catches up the first one, byte for byte.
mkdir -p "$COPIES"
ua_run 0 Backup=Data
ua_expect_line "${ua_head}Data exit=0 archive=\"Wayledger Backup_[0-9_]+\.zip\" .* result=\"Written and verified \(copied to ${U}:.VaultKit \(1 earlier set copied too\)\)\"$"
vk_expect_eq "$(copies)" "$(ua_archives)" "the copy folder holds both sets"
while IFS= read -r z; do
    cmp -s "$BK_BACKUPS/$z" "$COPIES/$z" || vk_fail "the copy of $z differs from the set"
done < <(ua_archives)
vk_log "ok: copies byte-identical to the sets"
vk_expect_match "$(vk_ini_get CopiedDate)" '^[0-9]+/[0-9]+/[0-9]{4}$' "CopiedDate"

# 3. Keep=2 in the copy folder: only the program's sets, the newest two; other files stay.
printf 'old\n' >"$COPIES/Wayledger Backup_20200101_000000.zip"
printf 'mine\n' >"$COPIES/notes.txt"
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$COPY_WIN" "Keep=2"
ua_run 0 Backup=Data
vk_expect_eq "$(copies)" "$( (ua_archives; echo notes.txt) | sort)" "copy folder after Keep=2"

# 4. A kill during the copy: no partial set under a final name; the next run removes the temporary
# file and makes the copy.
bk_random_file "$BK_APP/DATA/big.tps" 120000
before=$(copies)
ua_start Backup=Data
vk_poll 12000 0.01 bash -c "ls \"$COPIES\" | grep -q '^~vk.*-[0-9]*\.tmp$'" ||
    vk_fail "no temporary file of the copy appeared"
ua_kill_run || vk_fail "no run to kill"
vk_wait_exit 30 || true
vk_expect_eq "$(copies | grep -v '^~vk')" "$before" "final names after the kill"
ua_run 0 Backup=Data
vk_expect_eq "$(copies | grep -c '^~vk' || true)" 0 "temporary files after the next run"
newest=$(ua_archives | tail -n 1)
cmp -s "$BK_BACKUPS/$newest" "$COPIES/$newest" || vk_fail "the copy after the kill differs"
rm -f "$BK_APP/DATA/big.tps"
vk_log "ok: a killed copy leaves no partial set and is made at the next run"
# Without big.tps the next set holds far less than the last one, which the guard before Keep would
# take for a data folder emptied (exit 14, nothing removed): from here on no Keep.
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$COPY_WIN"

# 5. A protected set's copy verifies with the password, and opens with it only.
ua_run 0 Backup=Data "Password=$UA_PASSWORD"
newest=$(ua_archives | tail -n 1)
7z t -p"$UA_PASSWORD" "$COPIES/$newest" >/dev/null || vk_fail "the copy does not open with the password"
! 7z t -p"" "$COPIES/$newest" >/dev/null 2>&1 || vk_fail "the copy opens without the password"
vk_log "ok: the protected copy opens with the password only"

# 6. A full copy volume: the message gives both figures; nothing is left there; the set is untouched.
mkdir -p "$SMALL"
mount -t tmpfs -o size=256k tmpfs "$SMALL" || vk_fail "cannot mount a small tmpfs"
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$(vk_winpath "$SMALL")"
ua_run 15 Backup=Data
ua_expect_line "result=\"Written and verified, but not copied \(.* is full: the set needs [0-9.]+ (KB|MB) and [0-9.]+ KB are free\. Make room on the backup drive .*\)\"$"
vk_expect_eq "$(find "$SMALL" -mindepth 1 | wc -l)" 0 "files on the full volume"
newest=$(ua_archives | tail -n 1)
python3 "$BK_CHECKS" members "$BK_BACKUPS/$newest" >/dev/null || vk_fail "the set is not whole"
vk_log "passed"
