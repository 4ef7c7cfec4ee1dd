#!/usr/bin/env bash
# The main window as a user first meets it: started in a companion-application folder whose DATA\
# has no Diary.wld yet, it creates the table, shows the folders and the clock, and on Close warns
# that no backup was made before it ends with exit code 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
vk_begin main_window

app=$(vk_companion_folder "Wayledger app")
mkdir -p "$VK_WORK/tmp"
vk_start "$app" --env TEMP="$(vk_winpath "$VK_WORK/tmp")"
vk_wait_window "$VK_MAIN"

[ -f "$app/DATA/Diary.wld" ] || vk_fail "DATA\\Diary.wld was not created"
vk_log "ok: DATA\\Diary.wld created"
[ -d "$VK_WORK/tmp/vaultkit" ] || vk_fail "the scratch folder under TEMP was not created"
[ -d "$app/Backups" ] || vk_fail "the default backup folder was not created"

appwin=$(vk_winpath "$app")
vk_expect_eq "$(vk_text "$VK_MAIN" 5)" "$appwin\\DATA\\" "data folder"
vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$appwin\\Backups" "backup folder"
# No backup recorded yet: the reminder says so.
vk_expect_eq "$(vk_text "$VK_MAIN" 13)" "Last Backup: none recorded" "last-backup line"
vk_expect_eq "$(vk_text "$VK_MAIN" 15)" "Backup Data" "backup button"
vk_visible "$VK_MAIN" 10 && vk_fail "the tick is shown at start"
vk_visible "$VK_MAIN" 12 && vk_fail "the cross is shown at start"

# The clock: weekday and date in zone 2, hours and minutes in zone 3 (read twice around midnight).
expected_day=$(LC_ALL=C date '+%A, %B %-d, %Y')
zone2=$(vk_status "$VK_MAIN" 2)
[ "$zone2" = "$expected_day" ] || zone2_retry=$(LC_ALL=C date '+%A, %B %-d, %Y')
vk_expect_eq "$zone2" "${zone2_retry:-$expected_day}" "status zone 2"
vk_expect_match "$(vk_status "$VK_MAIN" 3)" '^[12]?[0-9]:[0-5][0-9]$' "status zone 3"

shot=$(vk_screenshot "$VK_MAIN" main_window)
vk_log "screenshot: $shot"

vk_click "$VK_MAIN" Close
vk_expect_msgbox "No Backup Performed" "Warning!|You have NOT performed a backup."
vk_answer OK
vk_expect_exit 0
# Nothing is written to the settings file at start-up or on closing.
[ -f "$(vk_ini_path)" ] && vk_fail "the settings file was written"
vk_log "passed"
