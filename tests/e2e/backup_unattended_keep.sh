#!/usr/bin/env bash
# Keep with Backup=Data: of six dated sets three remain after a written run (the new one among them);
# "Before Restore" archives and other files are never touched; a failed run deletes nothing; a Keep
# that is not valid deletes nothing and the run says so (exit code 10).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_keep
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_start
bk_close_without_backup

sets=()
for day in 07 08 09 10 11 12; do
    sets+=("Wayledger Backup_202601${day}_090500.zip")
    printf 'set %s\n' "$day" >"$BK_BACKUPS/Wayledger Backup_202601${day}_090500.zip"
done
others=("Wayledger Before Restore_20260101_000000.zip" "Wayledger Before Restore_20260111_120000.zip" notes.zip)
for f in "${others[@]}"; do printf 'keep me: %s\n' "$f" >"$BK_BACKUPS/$f"; done
touch -d '2026-01-01 00:00' "$BK_BACKUPS"/*.zip
others_sum() { (cd "$BK_BACKUPS" && sha256sum "${others[@]}" && stat -c '%n %Y %s' "${others[@]}"); }
before=$(others_sum)

vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Keep=3"
ua_run 0 Backup=Data
new=$(ua_archives | grep -vxF -f <(printf '%s\n' "${sets[@]}" "${others[@]}"))
ua_expect_line "${ua_head}Data exit=0 archive=\"$new\" members=3 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified \(4 old sets removed\)\"$"
vk_expect_eq "$(ua_archives | tr '\n' ' ')" \
    "$(printf '%s\n' "$new" "${sets[4]}" "${sets[5]}" "${others[@]}" | sort | tr '\n' ' ')" "archives after Keep=3"
vk_expect_eq "$(others_sum)" "$before" "safety archives and notes.zip"

# A failed run deletes nothing, whatever Keep says.
after_first=$(ua_archives)
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Keep=1"
bk_random_file "$BK_APP/DATA/Locked.tps" 20
bk_hold "$BK_APP/DATA/Locked.tps" deny-read
ua_run 6 Backup=Data
bk_release
rm -f "$BK_APP/DATA/Locked.tps"
vk_expect_eq "$(ua_archives)" "$after_first" "archives after a failed run with Keep=1"

# A Keep that is not a number of sets: the archive is written, nothing is deleted, exit code 10.
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Keep=abc"
ua_run 10 Backup=Data
ua_expect_line "${ua_head}Data exit=10 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=3 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified, but old sets were not removed \(the setting Keep=abc is not a number of sets from 0 to 9999, so no old set was removed\)\"$"
vk_expect_eq "$(ua_archives | grep -cxF -f <(printf '%s\n' "$after_first"))" 6 "archives kept with Keep=abc"
vk_expect_eq "$(ua_archives | wc -l)" 7 "archives after Keep=abc"
vk_expect_eq "$(others_sum)" "$before" "safety archives and notes.zip at the end"
vk_log "passed"
