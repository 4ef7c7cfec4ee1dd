#!/usr/bin/env bash
# CHAIN names a program in a folder whose name has a blank, and a file stands where the first part of
# that path would name a program (C:\Program.exe beside C:\Program Files): closing starts the named
# program and never the decoy. A CHAIN program that cannot be started after a successful backup
# gives a message naming it and the reason, then the program ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"
vk_begin main_window_chain_decoy

app=$(vk_companion_folder app)
holder="${VK_BINARY_DIR:?}/tests/backup/backup_hold_file.exe"
[ -f "$holder" ] || vk_fail "no $holder"
mkdir -p "$VK_WORK/Way Ledger" "$app/Ledger"
cp "$holder" "$VK_WORK/Way Ledger/wl.exe"
cp "$holder" "$VK_WORK/Way.exe"  # the decoy
# Run as "Way.exe", the decoy would open Ledger\wl.exe and leave a file named share-all in the
# current folder; the named program leaves ran.txt.
printf 'not a program\n' >"$app/Ledger/wl.exe"
printf 'a file to hold\n' >"$VK_WORK/held.txt"
ran="$VK_WORK/ran.txt"
vk_start "$app" "CHAIN=$(vk_winpath "$VK_WORK/Way Ledger/wl.exe") $(vk_winpath "$VK_WORK/held.txt") share-all $(vk_winpath "$ran") 1"
vk_wait_window "$VK_MAIN"
vk_click "$VK_MAIN" Close
vk_no_msgbox 3
vk_expect_exit 0
vk_poll 50 0.2 test -f "$ran" || vk_fail "the CHAIN program did not run"
vk_log "ok: the CHAIN program ran"
sleep 1
[ ! -e "$app/share-all" ] || vk_fail "the decoy $(vk_winpath "$VK_WORK/Way.exe") ran"
vk_log "ok: the decoy did not run"

# A CHAIN program that is not there, after a successful backup: the message, then the end.
missing="$(vk_winpath "$VK_WORK/Way Ledger/gone.exe")"
vk_ini_write "Folder=$(vk_winpath "$VK_WORK/backups")"
mkdir -p "$VK_WORK/backups"
vk_start "$app" "CHAIN=$missing"
vk_wait_window "$VK_MAIN"
rs_backup
vk_click "$VK_MAIN" Close
out=$(vk_drive msgbox 20) || vk_fail "no message for the CHAIN program that cannot be started"
vk_expect_eq "$(sed -n 1p <<<"$out")" "Program not started" "caption"
vk_expect_match "$(sed -n 2p <<<"$out")" "^The program ${missing//\\/\\\\} could not be started:\\|.+\\.$" "text"
vk_answer OK
vk_no_msgbox 2
vk_expect_exit 0
[ ! -e "$app/share-all" ] || vk_fail "the decoy ran"
vk_log "passed"
