#!/usr/bin/env bash
# The walk through a backup and a restore that the README shows, in the themed look: the main
# window, the progress window while it writes, the outcome, the restore window with a list of
# backups, the warning before a restore, and the data as it was backed up afterwards. Each step's
# picture is left as an artefact (walkthrough_*.png); with VK_PICTURES set (tools/make_pictures.sh)
# they are also copied there under the README's names.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

PROGRESS_WINDOW="Backing up..."

# The demo installation at C:\Wayledger, so that the pictures show the folders a user has.
vk_begin backup_restore_walkthrough
RS_APP="$WINEPREFIX/drive_c/Wayledger"
RS_BACKUPS="$RS_APP/Backups"
RS_TEMP="$VK_WORK/Temp"
[ ! -e "$RS_APP" ] || [ -f "$RS_APP/.walkthrough" ] || vk_fail "$RS_APP exists and is not this scenario's"
bash "$(dirname "$0")/../../tools/make_demo.sh" "$VK_VAULTKIT_EXE" "$WINEPREFIX/drive_c" >/dev/null ||
    vk_fail "cannot lay out the demo installation"
touch "$RS_APP/.walkthrough"
mkdir -p "$RS_BACKUPS" "$RS_TEMP"
trap 'rc=$?; set +e; vk_drive look themed >/dev/null 2>&1; rm -rf "$RS_APP"; (exit $rc); _vk_cleanup' EXIT
vk_ini_write "Folder=$(vk_winpath "$RS_BACKUPS")"
vk_drive look themed >/dev/null || vk_fail "cannot switch to the themed look"
# Enough data for the progress window to stay up while it is looked at, and older backups for the
# restore window's list.
head -c $((64 * 1024 * 1024)) /dev/urandom >"$RS_APP/DATA/Scans.tps"
for weeks in 1 2 3 4; do
    day=$(date -d "-$((7 * weeks)) days" +%Y%m%d)
    zip="$RS_BACKUPS/Wayledger Backup_${day}_173000.zip"
    python3 "$RS_MAKE" "$zip" "DATA/Customer.tps=customers of $day" || vk_fail "cannot make $zip"
    touch -d "$day 17:30" "$zip"
done
customers=$(md5sum <"$RS_APP/DATA/Customer.tps")

declare -A PICTURES=()
picture() {  # NAME FILE: the README's name for a picture taken
    PICTURES[$1]=$2
    vk_log "picture $1: $2"
}

rs_start
picture main_window "$(vk_screenshot "$VK_MAIN" walkthrough_main_window)"

# The progress window is up only while the set is written: it is looked for from the moment the
# button is pressed and pictured as soon as it shows, and the run is made again (up to three times)
# when it closed first.
shot="$VK_ARTIFACTS/walkthrough_progress_window.png"
for attempt in 1 2 3; do
    : >"$VK_WORK/progress-watch"
    wine "$VK_VKDRIVE_EXE" screenshot --as-is --wait 60 "$PROGRESS_WINDOW" "$(vk_winpath "$shot")" \
        >/dev/null 2>"$VK_WORK/progress-watch" &
    watcher=$!
    vk_poll 100 0.1 grep -q waiting "$VK_WORK/progress-watch" || true
    vk_click "$VK_MAIN" 15
    wait "$watcher" && break
    [ "$attempt" = 3 ] && vk_fail "no picture of the progress window"
    vk_log "the progress window closed before its picture was taken: again"
    vk_wait_gone "$PROGRESS_WINDOW" 120
    rs_quit
    find "$RS_BACKUPS" -maxdepth 1 -name 'Wayledger Backup_*.zip' -newer "$RS_APP/DATA/Scans.tps" -delete
    rs_start
done
picture progress_window "$shot"
vk_wait_gone "$PROGRESS_WINDOW" 120
done_text() { [ "$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)" = "Backup Successfully Completed" ]; }
vk_poll 300 0.2 done_text || true
vk_expect_eq "$(vk_text "$VK_MAIN" 11)" "Backup Successfully Completed" "outcome"
picture main_window_backed_up "$(vk_screenshot "$VK_MAIN" walkthrough_main_window_backed_up)"
mapfile -t made < <(find "$RS_BACKUPS" -maxdepth 1 -name 'Wayledger Backup_*.zip' -newer "$RS_APP/DATA/Scans.tps")
vk_expect_eq "${#made[@]}" 1 "backups made"

# The data changes; the restore brings the backed-up set back.
printf 'customers changed after the backup\n' >"$RS_APP/DATA/Customer.tps"
rs_open
picture restore_window "$(vk_screenshot "$RS_WINDOW" walkthrough_restore_window)"
vk_click "$RS_WINDOW" 7
rs_expect_warning
picture restore_warning "$(vk_screenshot msgbox walkthrough_restore_warning)"
vk_answer Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT" 120
vk_answer OK
vk_expect_eq "$(md5sum <"$RS_APP/DATA/Customer.tps")" "$customers" "Customer.tps restored"
rs_close
rs_quit

if [ -n "${VK_PICTURES:-}" ]; then
    mkdir -p "$VK_PICTURES"
    for name in "${!PICTURES[@]}"; do cp "${PICTURES[$name]}" "$VK_PICTURES/$name.png"; done
    vk_log "pictures copied to $VK_PICTURES"
fi
vk_log "passed"
