#!/usr/bin/env bash
# Passwords of every script through the run without a window, started with a Unicode command line as a
# scheduled task starts it: each set opens in 7-Zip (and, for ZipCrypto, in Python's zipfile) with the
# password typed and not with a look-alike of the same shape. AES takes the UTF-8 bytes, ZipCrypto the
# code page's (Windows-1252 in this prefix, typed as such: 7-Zip in the C locale passes bytes on), and a
# ZipCrypto password the code page cannot hold writes nothing and says to use AES-256. A password of
# 65 characters protects with its first 64 characters, not bytes.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/backup_helpers.bash"
source "$(dirname "$0")/unattended_helpers.bash"

bk_setup backup_unattended_passwords
bk_random_file "$BK_APP/DATA/jobs.tps" 20
ua_start  # the window's start creates DIARY
vk_wait_window "$VK_MAIN"
bk_close_without_backup

# ua_run_wide CODE PARAM...: the run, its command line handed over as Unicode (vkdrive's start is ANSI).
ua_run_wide() {
    local code=$1 rc=0 temp
    shift
    temp=$(vk_winpath "$BK_TEMP")
    (cd "$BK_APP" && wine cmd /c "set TEMP=$temp&& set TMP=$temp&& vaultkit.exe $*" </dev/null \
        >"$VK_WORK/wide.out" 2>&1) || rc=$?
    vk_expect_eq "$rc" "$code" "exit code of Backup=Data $1"
}

py_opens() {  # ZIP PASSWORD: Python's zipfile tests ZIP with the password in Windows-1252
    python3 - "$1" "$2" <<'EOF'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
z.setpassword(sys.argv[2].encode("cp1252"))
try:
    sys.exit(0 if z.testzip() is None else 1)
except Exception:
    sys.exit(1)
EOF
}

sz_opens() {  # ENCRYPTION ZIP PASSWORD
    if [ "$1" = AES256 ]; then
        7z t -p"$3" "$2" >/dev/null 2>&1
    else
        local bytes
        bytes=$(printf '%s' "$3" | iconv -f UTF-8 -t CP1252) || return 1
        LC_ALL=C 7z t -p"$bytes" "$2" >/dev/null 2>&1
    fi
}

long_cyr="BackupBackupBackupBackupBackupBackupBackupBackupжжжжжжжжжжжжжжжжж"  # 65 characters
long_cp="BackupBackupBackupBackupBackupBackupBackupBackupBackupBaééééééééé"  # 65 characters
[ "${#long_cyr}" -eq 65 ] && [ "${#long_cp}" -eq 65 ] || vk_fail "test passwords are not 65 characters"

# label | encryption | typed | look-alike | what opens (the first 64 characters of what is typed)
cases=(
    "ASCII|AES256|Sesame42|Sesame43"
    "ASCII|ZipCrypto|Sesame42|Sesame43"
    "code page letters|AES256|Café2026|Cafè2026"
    "code page letters|ZipCrypto|Café2026|Cafè2026"
    "Cyrillic|AES256|пароль123|абвгде123"
    "Greek|AES256|κωδικός7|μυστικό7"
    "CJK|AES256|日本語パス|中文密码字"
    "emoji|AES256|📦boxes|📫boxes"
    "65 characters|AES256|$long_cyr|${long_cyr:0:63}з"
    "65 characters|ZipCrypto|$long_cp|${long_cp:0:63}è"
)
for c in "${cases[@]}"; do
    IFS='|' read -r label enc typed other <<<"$c"
    vk_log "case: $label, $enc"
    vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Encryption=$enc"
    ua_run_wide 0 Backup=Data "Password=$typed"
    name=$(ua_archives)
    zip="$BK_BACKUPS/$name"
    [ -f "$zip" ] || vk_fail "$label, $enc: no archive ($name)"
    bk_expect_members "$zip" DATA/Diary.wld DATA/jobs.tps DATA/upg_progpath.tps
    python3 "$BK_CHECKS" encrypted "$zip" || vk_fail "$label, $enc: members not encrypted"
    opens=${typed:0:64}
    sz_opens "$enc" "$zip" "$opens" || vk_fail "$label, $enc: 7z does not open the set with the password typed"
    ! sz_opens "$enc" "$zip" "$other" || vk_fail "$label, $enc: 7z opens the set with $other"
    if [ "${#typed}" -gt 64 ]; then
        ! sz_opens "$enc" "$zip" "$typed" || vk_fail "$label, $enc: all 65 characters open the set"
    fi
    if [ "$enc" = ZipCrypto ]; then
        py_opens "$zip" "$opens" || vk_fail "$label, $enc: Python does not open the set with the password typed"
        ! py_opens "$zip" "$other" || vk_fail "$label, $enc: Python opens the set with $other"
    fi
    vk_log "ok: $label, $enc: opened with the password typed, refused with $other"
    rm -f "$zip"
done

# ZipCrypto cannot hold a Cyrillic password on this system: nothing is written, and the log says why.
vk_ini_write "Folder=$(vk_winpath "$BK_BACKUPS")" "Encryption=ZipCrypto"
ua_run_wide 8 Backup=Data "Password=пароль123"
vk_expect_eq "$(ua_archives)" "" "archives after the refused ZipCrypto password"
vk_expect_match "$(ua_last_line)" 'exit=8 .*ZipCrypto protection cannot hold: protect the backups with AES-256' \
    "log line of the refused ZipCrypto password"
! grep -qF "пароль123" "$(ua_log)" || vk_fail "the password is in the log"
vk_log "passed"
