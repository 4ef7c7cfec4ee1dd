#!/usr/bin/env bash
# Started in a folder without DATA\, the DIARY table cannot be created: the program says so and ends.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
vk_begin main_window_no_data

app=$(vk_companion_folder app --no-data)
vk_start "$app"
out=$(vk_drive msgbox 30) || vk_fail "no message box"
vk_expect_eq "$(sed -n 1p <<<"$out")" "File Creation Error" "message box caption"
vk_expect_match "$(sed -n 2p <<<"$out")" '^Error: \(.+\) creating DATA\\Diary\.wld\\!DIARY\.  Press OK to end this application\.$' \
    "message box text"
vk_answer OK
vk_expect_msgbox "Error" "File Creation Error!"
vk_answer OK
vk_expect_exit 1
vk_drive wait-gone "$VK_MAIN" 1 >/dev/null || vk_fail "the main window is still shown"
[ -e "$app/DATA" ] && vk_fail "a DATA folder was made"
vk_log "passed"
