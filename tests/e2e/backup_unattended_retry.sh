#!/usr/bin/env bash
# Retry= for a scheduled run: with DIARY held, the run tests again every minute (a second here) and
# backs up once it is released, the log line saying how long it waited; held for the whole retry it
# gives up with the files-in-use code and names what was held at the last test; a Retry= that is not a
# number of minutes is refused before anything is done.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_retry
bk_random_file "$BK_APP/DATA/jobs.tps" 20
bk_start
bk_close_without_backup
minute=(--env VAULTKIT_RETRY_MINUTE_MS=1000)

# Released after about a second and a half: the next test finds DIARY free.
bk_hold "$BK_APP/DATA/Diary.wld" share-all
ua_start "${minute[@]}" Backup=Data Retry=30
sleep 1.5
bk_release
ua_expect_end 0
ua_expect_line "${ua_head}Data exit=0 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=3 bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified \(waited [1-9][0-9]*\.0 minutes for the data files to be closed\)\"$"
vk_expect_eq "$(ua_archives | wc -l)" 1 "archives after the retried run"

# Held for the whole retry: two tests a minute apart after the first, then no backup.
bk_hold "$BK_APP/DATA/Diary.wld" share-all
ua_run 4 "${minute[@]}" Backup=Data Retry=2
bk_release
ua_expect_line "${ua_head}Data exit=4 seconds=[0-9.]+ waited=0\.0 result=\"The data files are in use: waited 2\.0 minutes for the data files to be closed \(DATA\\\\Diary\.wld was still open at the last test: .+\); DATA\\\\Diary\.wld is open in another program \(.+\): close Wayledger on every workstation; no backup was made\"$"
vk_expect_eq "$(ua_archives | wc -l)" 1 "archives after the run that gave up"

for bad in abc 1441 -1 2.5; do
    ua_run 2 Backup=Data "Retry=$bad"
    ua_expect_line "${ua_head}Data exit=2 seconds=[0-9.]+ waited=0\.0 result=\"A parameter is not valid: Retry=$bad is not a number of minutes from 0 to 1440, so nothing was backed up\"$"
done
vk_expect_eq "$(ua_archives | wc -l)" 1 "archives after bad Retry values"
vk_log "passed"
