#!/usr/bin/env bash
# Broken archives (truncated, a bad CRC), hostile ones (a member climbing out with ..\..\, an
# absolute path, a drive letter) and one compressed with a method we do not read are refused with the
# error message and its reason: no data file changes, nothing is written outside the data folder,
# and no safety archive is left behind.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_broken
printf 'the diary as it is\n' >"$RS_APP/DATA/Diary.wld"
data=$(rs_tree "$RS_APP/DATA")
work_before=$(cd "$VK_WORK" && find . -path ./backups -prune -o -type f -print | sort)
drive_c_evil="$WINEPREFIX/drive_c/evil.txt"
rm -f "$drive_c_evil"

rs_start
n=0
for case in "--truncate:DATA/jobs.tps=replaced jobs" "--bad-crc:DATA/jobs.tps=replaced jobs" \
    "plain:..\\..\\evil.txt=evil" "plain:DATA/../../evil.txt=evil" "plain:/evil.txt=evil" \
    "plain:C:/evil.txt=evil" "plain:C:\\evil.txt=evil"; do
    mode=${case%%:*}
    member=${case#*:}
    n=$((n + 1))
    zip="$RS_BACKUPS/Wayledger case $n.zip"
    if [ "$mode" = plain ]; then
        python3 "$RS_MAKE" "$zip" "DATA/Diary.wld=replaced diary" "$member"
    else
        python3 "$RS_MAKE" "$mode" "$zip" "DATA/Diary.wld=replaced diary" "$member"
    fi
    touch -d "+$n minutes" "$zip"  # the newest: highlighted when the window opens
    rs_open
    rs_restore Yes
    out=$(vk_drive msgbox 20) || vk_fail "no message after case $n"
    vk_expect_match "$(sed -n 2p <<<"$out")" '^Error extracting data - ERROR #: -[0-9]+[|].+[.]$' "message for $mode $member"
    vk_answer OK
    rs_close
    vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder after $mode $member"
    vk_expect_eq "$(rs_safety_archives)" "" "safety archives after $mode $member"
done
# An archive another tool compressed with a method we do not read: the number, then the reason.
n=$((n + 1))
cp "$VK_SOURCE_DIR/tests/zip/peers/7z-lzma.zip" "$RS_BACKUPS/Wayledger case $n.zip"
touch -d "+$n minutes" "$RS_BACKUPS/Wayledger case $n.zip"
rs_open
rs_restore Yes
vk_expect_eq "$(vk_drive msgbox-text 20)" \
    'Error extracting data - ERROR #: -23|The member "notes/readme.txt" is compressed with LZMA, which VaultKit does not read.' \
    "message for a member compressed with LZMA"
vk_answer OK
rs_close
vk_expect_eq "$(rs_tree "$RS_APP/DATA")" "$data" "data folder after the LZMA member"
[ ! -e "$drive_c_evil" ] || vk_fail "a file was written to C:\\"
[ ! -e "/evil.txt" ] || vk_fail "a file was written to the root"
vk_expect_eq "$(cd "$VK_WORK" && find . -path ./backups -prune -o -type f -print | grep -v -e '^./exit-code' -e '^./pid' | sort)" \
    "$(grep -v -e '^./exit-code' -e '^./pid' <<<"$work_before")" "files outside the data and backup folders"
rs_quit
vk_log "passed"
