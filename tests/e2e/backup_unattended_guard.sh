#!/usr/bin/env bash
# The guard before Keep removes old sets: a data folder emptied to a few files, and one whose files
# were replaced by random bytes of the same names and sizes (as ransomware leaves them), each back up,
# remove nothing, say why with the figures and end with their own code; a normal set after them
# prunes as before.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_guard
# Tables that compress well: 20 files of 20 KB of numbered lines.
tables() {
    local i
    for i in $(seq -w 1 20); do seq "$((10#$i * 1000))" "$((10#$i * 1000 + 3700))" | head -c 20480 >"$BK_APP/DATA/t$i.tps"; done
}
tables
bk_start
bk_close_without_backup
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Keep=2"

next_run() {  # CODE: one run a second after the last, so that each set has a name of its own
    sleep 1.1
    ua_run "$1" Backup=Data
}
next_run 0
next_run 0
vk_expect_eq "$(ua_archives | wc -l)" 2 "sets before the guard"

# Emptied to a few files.
rm -f "$BK_APP"/DATA/t0[4-9].tps "$BK_APP"/DATA/t1*.tps "$BK_APP"/DATA/t20.tps
next_run 14
ua_expect_line "${ua_head}Data exit=14 archive=\"Wayledger Backup_[0-9_]+\.zip\" members=[0-9]+ bytes=[0-9]+ seconds=[0-9.]+ waited=0\.0 result=\"Written and verified, but old sets were kept: the set differs sharply \(This backup differs sharply from the last one: [0-9]+ files instead of [0-9]+, [0-9]+ KB instead of [0-9]+ KB, 17 files of the last one missing\. No older backup was removed; check the data folder\.\)\"$"
vk_expect_eq "$(ua_archives | wc -l)" 3 "sets after the emptied folder"

# Every table replaced by random bytes of its size. Against the emptied set just before it, the new
# set is not sharp (that one is small and lacks no file of it); against a good set that Keep would
# remove it is, and the text names that set instead of calling it the last one.
tables
for f in "$BK_APP"/DATA/t*.tps; do head -c "$(stat -c %s "$f")" /dev/urandom >"$f.x" && mv "$f.x" "$f"; done
next_run 14
ua_expect_line "${ua_head}Data exit=14 archive=.+result=\"Written and verified, but old sets were kept: the set differs sharply \(This backup differs sharply from the older backup Wayledger Backup_[0-9_]+\.zip: its files compress to (9[0-9]|1[0-9][0-9]) % of their size instead of [0-9]+ %, as files replaced by encrypted ones do\. No older backup was removed; check the data folder\.\)\"$"
vk_expect_eq "$(ua_archives | wc -l)" 4 "sets after the encrypted-looking folder"

# The tables back as they were: the new set is compared with the random one before it, is not sharp,
# and Keep=2 prunes again.
tables
next_run 0
ua_expect_line "${ua_head}Data exit=0 archive=.+result=\"Written and verified \(3 old sets removed\)\"$"
vk_expect_eq "$(ua_archives | wc -l)" 2 "sets after a normal run"
vk_log "passed"
