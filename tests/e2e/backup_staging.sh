#!/usr/bin/env bash
# A staging folder left with files from an earlier run: they are removed before the copies, except
# help files, which then go into the set too.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_staging
bk_random_file "$BK_APP/DATA/jobs.tps" 20
staging=$(bk_staging)
bk_random_file "$staging/OLD.CHM" 3
bk_random_file "$staging/stale.tps" 3
bk_random_file "$staging/Wayledger.exe" 3
bk_random_file "$staging/DATA/stale.wld" 3
bk_random_file "$staging/DATA/jobs.tps" 3
bk_random_file "$staging/DATA/Guide.chm" 3

bk_start
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome"
zip=$(bk_archive)
bk_expect_members "$zip" OLD.CHM DATA/Guide.chm DATA/Diary.wld DATA/jobs.tps DATA/upg_progpath.tps
bk_expect_same "$zip" OLD.CHM "$staging/OLD.CHM"
bk_expect_same "$zip" DATA/jobs.tps "$BK_APP/DATA/jobs.tps"
[ ! -e "$staging/stale.tps" ] && [ ! -e "$staging/DATA/stale.wld" ] || vk_fail "stale staging files are left"
bk_close_after_backup
vk_log "passed"
