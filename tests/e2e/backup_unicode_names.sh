#!/usr/bin/env bash
# Data files named outside the ANSI code page (Japanese, and an accented name) are backed up under
# their own names, like every other data file; the staging folder holds them under those names.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup backup_unicode_names
bk_random_file "$BK_APP/DATA/jobs.tps" 30
bk_random_file "$BK_APP/DATA/日本.tps" 20
bk_random_file "$BK_APP/DATA/café.wld" 10

bk_start
bk_backup_data
vk_expect_eq "$(bk_wait_outcome)" "$BK_OK" "outcome"
bk_expect_success_display
zip=$(bk_archive)
bk_expect_members "$zip" DATA/Diary.wld DATA/jobs.tps DATA/日本.tps DATA/café.wld DATA/upg_progpath.tps
bk_close_after_backup
for f in jobs.tps 日本.tps café.wld; do bk_expect_same "$zip" "DATA/$f" "$BK_APP/DATA/$f"; done
[ -f "$(bk_staging)/DATA/日本.tps" ] || vk_fail "the staging folder lacks DATA/日本.tps"
vk_log "passed"
