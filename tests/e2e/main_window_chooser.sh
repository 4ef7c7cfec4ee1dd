#!/usr/bin/env bash
# The "..." folder chooser: cancelling changes nothing; choosing a folder changes the backup folder
# shown, also one named with Cyrillic, Greek and CJK letters, and the choice does not reach the
# settings file (only a backup run writes it).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
vk_begin main_window_chooser

app=$(vk_companion_folder app)
mkdir -p "$VK_WORK/Picked Folder"
picked=$(vk_winpath "$VK_WORK/Picked Folder")
vk_start "$app"
vk_wait_window "$VK_MAIN"
before=$(vk_text "$VK_MAIN" 7)

vk_click "$VK_MAIN" 8
vk_wait_window "Choose a File"
vk_click "Choose a File" Cancel
vk_wait_gone "Choose a File"
vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$before" "backup folder after cancel"

vk_click "$VK_MAIN" 8
vk_wait_window "Choose a File"
vk_drive set-text "Choose a File" 1152 "$picked" || vk_fail "cannot type into the chooser"
vk_click "Choose a File" 1
vk_wait_gone "Choose a File"
for ((i = 0; i < 30; i++)); do [ "$(vk_text "$VK_MAIN" 7)" = "$picked" ] && break; sleep 0.1; done
vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$picked" "backup folder after choosing"

# A folder named outside the ANSI code page comes back from the chooser as it is.
mkdir -p "$VK_WORK/Выбранная Επιλεγμένη 選択"
picked=$(vk_winpath "$VK_WORK/Выбранная Επιλεγμένη 選択")
vk_click "$VK_MAIN" 8
vk_wait_window "Choose a File"
vk_drive set-text "Choose a File" 1152 "$picked" || vk_fail "cannot type into the chooser"
vk_click "Choose a File" 1
vk_wait_gone "Choose a File"
for ((i = 0; i < 30; i++)); do [ "$(vk_text "$VK_MAIN" 7)" = "$picked" ] && break; sleep 0.1; done
vk_expect_eq "$(vk_text "$VK_MAIN" 7)" "$picked" "backup folder after choosing a Unicode name"
[ -f "$(vk_ini_path)" ] && vk_fail "the choice was written to the settings file"

vk_click "$VK_MAIN" Close
vk_answer OK
vk_expect_exit 0
vk_log "passed"
