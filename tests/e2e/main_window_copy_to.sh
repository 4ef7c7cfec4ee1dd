#!/usr/bin/env bash
# CopyTo in the main window: a copy folder on the disk of the backup folder gives a message at start
# (the copy is still made); the copied line beside the last-backup line reads "Copied: none recorded"
# in dark red (aa0000) before any copy; after a backup the progress line says where the set was copied
# and the copied line gives today's copy in grey (808080).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

PIXELS="$(dirname "$0")/pixels.py"
RED=aa0000
GREY=808080
bk_setup main_window_copy_to
bk_random_file "$BK_APP/DATA/jobs.tps" 20
COPIES="$VK_WORK/copies"
mkdir -p "$COPIES"
COPY_WIN=$(vk_winpath "$COPIES")
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "CopyTo=$COPY_WIN"

copy_line_pixels() {  # PNG COLOUR
    local rect
    rect=$(vk_drive rect "$VK_MAIN" 18) || vk_fail "no rectangle of the copied line"
    read -r _ _ _ _ cx cy cw ch <<<"$rect"
    python3 "$PIXELS" count "$1" "$cx" "$cy" "$cw" "$ch" "$2"
}
copy_line_colour() {  # NAME WANTED UNWANTED
    local attempt shot wanted unwanted
    for attempt in 1 2 3; do
        shot=$(vk_screenshot "$VK_MAIN" "$1")
        wanted=$(copy_line_pixels "$shot" "$2")
        unwanted=$(copy_line_pixels "$shot" "$3")
        vk_log "$1: $wanted pixels of $2 and $unwanted of $3 on the copied line (attempt $attempt)"
        [ "$wanted" -gt 50 ] && [ "$unwanted" -eq 0 ] && return 0
        sleep 1
    done
    vk_fail "$1: the copied line is not drawn in $2 alone"
}

bk_start
vk_expect_msgbox "Copy on the same disk" \
    "The copy folder $COPY_WIN (CopyTo) is on the same disk as the backup folder $(vk_winpath "$BK_BACKUPS"):|such a copy does not survive a failed disk or a theft.||The copy is still made. Set CopyTo to a folder on another drive, a share or a synced folder."
vk_answer OK
vk_expect_eq "$(vk_text "$VK_MAIN" 18)" "Copied: none recorded" "copied line before a copy"
copy_line_colour e2e_main_window_copy_to_none "$RED" "$GREY"

bk_backup_data
vk_poll 600 0.1 bash -c "[ -n \"\$(find '$COPIES' -name '*.zip')\" ]" || vk_fail "no copy was made"
progress=""
for _ in $(seq 600); do
    progress=$(vk_text "$VK_MAIN" 11)
    [[ "$progress" == "Backup Successfully Completed"* ]] && break
    sleep 0.1
done
vk_expect_eq "$progress" "Backup Successfully Completed; copied to $COPY_WIN" "progress line"
vk_expect_match "$(vk_text "$VK_MAIN" 18)" "^Copied: $(date +%d/%m/%Y) @ [0-9]{2}:[0-9]{2}$" "copied line after the backup"
copy_line_colour e2e_main_window_copy_to_done "$GREY" "$RED"
zip=$(find "$BK_BACKUPS" -maxdepth 1 -name '*.zip' -printf '%f\n')
cmp -s "$BK_BACKUPS/$zip" "$COPIES/$zip" || vk_fail "the copy differs from the set"
bk_close_after_backup
vk_log "passed"
