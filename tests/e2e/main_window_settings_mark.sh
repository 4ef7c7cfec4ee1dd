#!/usr/bin/env bash
# A settings file saved by Notepad with a UTF-8 byte-order mark: Windows may not read its first
# section, so the main window says so once at start and then goes on as usual; without the mark it says
# nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"

bk_setup main_window_settings_mark
ini=$(vk_ini_path)
{ printf '\xef\xbb\xbf'; printf '[Copy Data Files]\r\nFolder=%s\r\n' "$(vk_winpath "$BK_BACKUPS")"; } >"$ini"
bk_start
# Read the path the way the message shows it (the Windows folder as the program sees it).
out=$(vk_drive msgbox 20) || vk_fail "no message box about the settings file"
vk_expect_eq "$(sed -n 1p <<<"$out")" "Settings file" "message box caption"
vk_expect_match "$(sed -n 2p <<<"$out")" '^The settings file .*VAULTKIT\.INI begins with a UTF-8 byte-order mark \(as Notepad may save it\), so Windows may not read its first section\.\|Save it again as "ANSI" or "Unicode" \(UTF-16 LE\), or delete it and choose the backup folder again\.$' "message box text"
vk_answer OK
bk_close_without_backup

vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")"
bk_start
vk_no_msgbox 2
bk_close_without_backup
vk_log "passed"
