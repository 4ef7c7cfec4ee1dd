#!/usr/bin/env bash
# A Password parameter of 70 characters protects the set with its first 64; a password of blanks
# writes an unprotected set.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_password
bk_random_file "$BK_APP/DATA/jobs.tps" 50
password="Seventy-characters-long-password-0123456789-abcdefghijklmnopqrstuvwxyz"
[ "${#password}" -eq 70 ] || vk_fail "test password is ${#password} characters"

bk_start "Password=$password"
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome"
zip=$(bk_archive)
bk_expect_members "$zip" DATA/Diary.wld DATA/jobs.tps DATA/upg_progpath.tps
python3 "$BK_CHECKS" encrypted "$zip" || vk_fail "the set is not protected"
7z t -p"${password:0:64}" "$zip" >/dev/null || vk_fail "7z t with the first 64 characters failed"
vk_log "ok: 7z t with the first 64 characters"
! 7z t -p"$password" "$zip" >/dev/null 2>&1 || vk_fail "the full 70 characters open the set"
! 7z t -p"" "$zip" >/dev/null 2>&1 || vk_fail "7z t without a password succeeded"
vk_log "ok: the full password and no password are refused"
out="$VK_WORK/out"
7z x -p"${password:0:64}" -o"$out" "$zip" >/dev/null || vk_fail "7z x failed"
cmp "$out/DATA/jobs.tps" "$BK_APP/DATA/jobs.tps" || vk_fail "extracted jobs.tps differs"
bk_close_after_backup

# Blanks only: no password.
rm -f "$zip"
bk_start "Password=    "
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome with a blank password"
zip=$(bk_archive)
! python3 "$BK_CHECKS" encrypted "$zip" 2>/dev/null || vk_fail "a blank password protected the set"
unzip -tq "$zip" >/dev/null || vk_fail "unzip -t failed on the unprotected set"
bk_expect_same "$zip" DATA/jobs.tps "$BK_APP/DATA/jobs.tps"
bk_close_after_backup
vk_log "passed"
