#!/usr/bin/env bash
# What a scheduled task meets on Windows: started without "Start in" it runs in the system folder, where
# there is no DATA\ and the run ends with exit code 5 before it makes a backup folder or a log there;
# and a settings file that the program makes itself is UTF-16LE with its byte-order mark (the profile
# calls then keep values outside the ANSI code page).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_task_world

# No "Start in": the system folder is the current folder (SysWOW64 for this 32-bit program).
system_dirs=("$WINEPREFIX/drive_c/windows/system32" "$WINEPREFIX/drive_c/windows/syswow64")
exists_in_system() { local d; for d in "${system_dirs[@]}"; do [ -e "$d/Backups" ] && return 0; done; return 1; }
exists_in_system && vk_fail "a Backups folder is in the system folder before the run"
vk_ini_remove
UA_WINDOWS="$VK_WORK/windows.system"
VK_EXIT_FILE="$VK_WORK/exit-code.system"
wine "$VK_VKDRIVE_EXE" start --env "TEMP=$(vk_winpath "$BK_TEMP")" --env "TMP=$(vk_winpath "$BK_TEMP")" \
    --windows-file "$(vk_winpath "$UA_WINDOWS")" --exit-file "$(vk_winpath "$VK_EXIT_FILE")" \
    'C:\windows\system32' "$(vk_winpath "$BK_APP/vaultkit.exe")" Backup=Data >"$VK_WORK/pid.system" 2>&1 &
VK_START_JOB=$!
ua_expect_end 5
wait "$VK_START_JOB" 2>/dev/null || true
exists_in_system && vk_fail "the run made a backup folder in the system folder"
[ -f "$(vk_ini_path)" ] && vk_fail "the run wrote the settings file although it backed nothing up"

# No settings file yet: the run makes it in UTF-16LE with its mark, and reads back what it wrote.
bk_random_file "$BK_APP/DATA/Diary.wld" 4
vk_ini_remove
ua_run 0 Backup=Data
ini=$(vk_ini_path)
[ -f "$ini" ] || vk_fail "no settings file after the run"
vk_expect_eq "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' \n')" "fffe" "the settings file's first bytes"
vk_expect_eq "$(vk_ini_get Folder)" "$(vk_winpath "$BK_APP/Backups")" "Folder in the settings file"
vk_expect_match "$(vk_ini_get Date)" '^[0-9]{2}/[0-9]{2}/[0-9]{4}$' "Date in the settings file"
vk_expect_eq "$(vk_ini_get VerifiedDate)" "$(vk_ini_get Date)" "VerifiedDate in the settings file"
vk_expect_eq "$(find "$BK_APP/Backups" -maxdepth 1 -name 'Wayledger Backup_*.zip' | wc -l)" 1 "archives"
vk_log "passed"
