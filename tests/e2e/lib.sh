# Shared helpers of the end-to-end scenarios (sourced by tests/e2e/*.sh). A scenario reads like what
# a user does:
#
#   source "$(dirname "$0")/lib.sh"
#   vk_begin main_window                  # work folder, settings file put aside, Wine ready
#   app=$(vk_companion_folder app)        # a companion-application folder with DATA\ and vaultkit.exe
#   vk_start "$app" Password=secret       # start vaultkit.exe there with these parameters
#   vk_wait_window "$VK_MAIN"             # wait for the main window
#   vk_click "$VK_MAIN" 1                 # press Close (control number or text)
#   vk_expect_msgbox "No Backup Performed" "Warning!|You have NOT performed a backup."
#   vk_answer OK
#   vk_expect_exit 0
#
# Needs VK_VAULTKIT_EXE and VK_VKDRIVE_EXE (ctest sets them; so does tools/run_demo.sh), and a display
# (without one the scenario restarts itself under xvfb-run). Everything a scenario makes lives under
# $VK_WORK and is removed at the end unless VK_KEEP_WORK=1; the settings file in the Windows folder
# is restored as it was.

set -euo pipefail

VK_MAIN="Backup/Restore Data Files"

vk_log() { printf 'e2e: %s\n' "$*" >&2; }

# The Windows form of a Unix path (Wine maps / to Z:, and the prefix's drive_c to C:).
vk_winpath() {
    local p c
    p=$(realpath -m "$1")
    c=$(realpath -m "${WINEPREFIX:-$HOME/.wine}/drive_c")
    case "$p" in
        "$c") printf 'C:\\' ;;
        "$c"/*) p=${p#"$c"}; printf 'C:%s' "${p//\//\\}" ;;
        *) printf 'Z:%s' "${p//\//\\}" ;;
    esac
}

# One vkdrive command; its output without carriage returns.
vk_drive() {
    local out rc=0
    out=$(wine "$VK_VKDRIVE_EXE" "$@" 2> >(tr -d '\r' >&2)) || rc=$?
    printf '%s' "${out//$'\r'/}"
    [ -n "$out" ] && printf '\n'
    return $rc
}

vk_fail() {
    vk_log "FAILED: $*"
    if [ -n "${VK_WORK:-}" ]; then
        wine "$VK_VKDRIVE_EXE" list >"$VK_WORK/windows-at-failure.txt" 2>&1 || true
        vk_log "windows at the failure: $VK_WORK/windows-at-failure.txt"
        sed 's/\r$//' "$VK_WORK/windows-at-failure.txt" | head -40 >&2 || true
        VK_KEEP_WORK=1
    fi
    exit 1
}

# A case the machine cannot run is left out with a line in the log; in CI (CI=true) that is a
# failure, since the test machine set up by tools/setup.sh must run every case.
vk_skip_case() {
    if [ "${CI:-}" = true ]; then vk_fail "case left out in CI: $*"; fi
    vk_log "case left out: $*"
}

vk_expect_eq() {  # ACTUAL EXPECTED WHAT
    [ "$1" == "$2" ] || vk_fail "$3: expected \"$2\", got \"$1\""
    vk_log "ok: $3 = \"$1\""
}

vk_expect_match() {  # ACTUAL REGEX WHAT
    [[ "$1" =~ $2 ]] || vk_fail "$3: \"$1\" does not match /$2/"
    vk_log "ok: $3 = \"$1\""
}

# The settings file the program reads and writes (VAULTKIT.INI in the Windows folder of the prefix).
vk_ini_path() {
    local windir="$WINEPREFIX/drive_c/windows" found
    found=$(find "$windir" -maxdepth 1 -iname 'vaultkit.ini' -print -quit 2>/dev/null || true)
    printf '%s' "${found:-$windir/VAULTKIT.INI}"
}

# Writes the settings file: vk_ini_write "Folder=C:\x" "Date=25/10/2022" "Time=09:05"
vk_ini_write() {
    local path
    path=$(vk_ini_path)
    {
        printf '[Copy Data Files]\r\n'
        local kv
        for kv in "$@"; do printf '%s\r\n' "$kv"; done
    } >"$path"
}

vk_ini_remove() { rm -f "$(vk_ini_path)"; }

# The same in UTF-16 with its byte-order mark, the form in which the settings file holds names
# outside the ANSI code page: vk_ini_write_wide "Folder=C:\Копии"
vk_ini_write_wide() {
    local path kv
    path=$(vk_ini_path)
    {
        printf '\xff\xfe'
        {
            printf '[Copy Data Files]\r\n'
            for kv in "$@"; do printf '%s\r\n' "$kv"; done
        } | iconv -f UTF-8 -t UTF-16LE
    } >"$path"
}

# The settings file as UTF-8 text: the program makes a new one in UTF-16LE with its byte-order mark.
vk_ini_text() {
    local path
    path=$(vk_ini_path)
    [ -f "$path" ] || return 0
    if [ "$(head -c 2 "$path" | od -An -tx1 | tr -d ' \n')" = fffe ]; then iconv -f UTF-16 -t UTF-8 "$path"; else cat "$path"; fi
}

# A key of the settings file (blank when absent).
vk_ini_get() {
    vk_ini_text | sed 's/\r$//' | awk -F= -v key="$1" 'tolower($1) == tolower(key) { sub(/^[^=]*=/, ""); print; exit }'
}

_vk_cleanup() {
    local rc=$?
    if [ -n "${VK_PID:-}" ] && [ ! -s "${VK_EXIT_FILE:-/nonexistent}" ]; then
        wine taskkill /f /pid "$VK_PID" >/dev/null 2>&1 || true
    fi
    [ -n "${VK_START_JOB:-}" ] && wait "$VK_START_JOB" 2>/dev/null || true
    local ini
    ini=$(vk_ini_path)
    rm -f "$ini"
    if [ -n "${VK_WORK:-}" ] && [ -f "$VK_WORK/.ini-saved" ]; then cp "$VK_WORK/.ini-saved" "$ini"; fi
    if [ -n "${VK_WORK:-}" ]; then
        if [ "${VK_KEEP_WORK:-0}" = 1 ]; then vk_log "work folder kept: $VK_WORK"; else rm -rf "$VK_WORK"; fi
    fi
    [ "${VK_OWN_SERVER:-0}" = 1 ] && wineserver -k 2>/dev/null || true
    exit $rc
}

# vk_begin NAME: checks the tools, puts the settings file aside and makes the work folder $VK_WORK.
vk_begin() {
    : "${VK_VAULTKIT_EXE:?VK_VAULTKIT_EXE must name vaultkit.exe}"
    : "${VK_VKDRIVE_EXE:?VK_VKDRIVE_EXE must name vkdrive.exe}"
    local here
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    source "$here/../../tools/env.sh"
    export VK_ARTIFACTS="${VK_ARTIFACTS:-$here/../../build/artifacts}"
    mkdir -p "$VK_ARTIFACTS"
    local base="${VK_BINARY_DIR:-${TMPDIR:-/tmp}}/e2e-work"
    mkdir -p "$base"
    VK_WORK=$(mktemp -d "$base/$1.XXXXXX")
    trap _vk_cleanup EXIT
    # A server of our own unless one runs already; services started detached so no pipe waits on them.
    if wineserver -p 2>/dev/null; then VK_OWN_SERVER=1; fi
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    local ini
    ini=$(vk_ini_path)
    if [ -f "$ini" ]; then cp "$ini" "$VK_WORK/.ini-saved"; rm -f "$ini"; fi
    vk_log "scenario $1 in $VK_WORK"
}

# vk_companion_folder NAME [--no-data]: a companion-application folder under $VK_WORK with
# vaultkit.exe and a few program files, and (unless --no-data) an empty DATA folder. Prints its path.
vk_companion_folder() {
    local dir="$VK_WORK/$1"
    mkdir -p "$dir"
    cp "$VK_VAULTKIT_EXE" "$dir/vaultkit.exe"
    printf 'MZ-wayledger\n' >"$dir/Wayledger.exe"
    printf 'upgrade table\n' >"$dir/upg.tps"
    [ "${2:-}" = "--no-data" ] || mkdir -p "$dir/DATA"
    printf '%s' "$dir"
}

# vk_start FOLDER [--env NAME=VALUE]... [--unset NAME]... [--windows-file WINPATH] [PARAM=VALUE]...:
# starts FOLDER/vaultkit.exe with FOLDER as its current folder (--windows-file: vkdrive notes every
# visible top-level window of the program there, from its start to its end). Sets VK_PID.
vk_start() {
    local dir="$1"
    shift
    local opts=() args=()
    while (($#)); do
        case "$1" in
            --env | --unset | --windows-file) opts+=("$1" "$2"); shift 2 ;;
            *) args+=("$1"); shift ;;
        esac
    done
    VK_EXIT_FILE="$VK_WORK/exit-code.$RANDOM"
    rm -f "$VK_EXIT_FILE"
    local pidfile="$VK_WORK/pid.$RANDOM"
    wine "$VK_VKDRIVE_EXE" start "${opts[@]}" --exit-file "$(vk_winpath "$VK_EXIT_FILE")" \
        "$(vk_winpath "$dir")" "$(vk_winpath "$dir/vaultkit.exe")" "${args[@]}" >"$pidfile" 2>"$pidfile.err" &
    VK_START_JOB=$!
    local i
    VK_PID=""
    for ((i = 0; i < 200; i++)); do
        [ -s "$pidfile" ] && VK_PID=$(tr -d '\r\n' <"$pidfile")
        [ -n "${VK_PID:-}" ] && break
        kill -0 "$VK_START_JOB" 2>/dev/null || { cat "$pidfile.err" >&2; vk_fail "vaultkit.exe did not start"; }
        sleep 0.1
    done
    [ -n "$VK_PID" ] || vk_fail "no process id from vkdrive start"
    vk_log "started vaultkit.exe (pid $VK_PID) in $dir ${args[*]:-}"
}

# vk_poll TRIES PAUSE COMMAND...: runs COMMAND until it succeeds, up to TRIES times, PAUSE seconds
# apart; fails when it never did.
vk_poll() {
    local tries="$1" pause="$2" i
    shift 2
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep "$pause"
    done
    return 1
}

# vk_wait_exit [SECONDS]: waits for the program to end; prints its exit code.
vk_wait_exit() {
    local seconds="${1:-30}" i
    for ((i = 0; i < seconds * 10; i++)); do
        if [ -s "$VK_EXIT_FILE" ]; then
            tr -d '\r\n' <"$VK_EXIT_FILE"
            printf '\n'
            return 0
        fi
        sleep 0.1
    done
    vk_fail "vaultkit.exe did not end within ${seconds}s"
}

vk_expect_exit() {  # CODE [SECONDS]
    local code
    code=$(vk_wait_exit "${2:-30}")
    vk_expect_eq "$code" "$1" "exit code"
    VK_PID=""
}

vk_wait_window() { vk_drive wait-window "$1" "${2:-30}" >/dev/null || vk_fail "no window \"$1\""; }
vk_wait_gone() { vk_drive wait-gone "$1" "${2:-30}" || vk_fail "window \"$1\" did not close"; }
vk_click() { vk_drive click "$1" "$2" || vk_fail "cannot press $2 in \"$1\""; }
vk_text() { vk_drive text "$1" "$2" || vk_fail "cannot read $2 of \"$1\""; }
vk_status() { vk_drive status "$1" "$2" || vk_fail "cannot read status zone $2 of \"$1\""; }
vk_menu() { vk_drive menu "$1" "${2:-20}" || vk_fail "cannot pick \"$1\" from the popup menu"; }
vk_key() { vk_drive key "$1" "$2" "$3" || vk_fail "cannot press $3 in $2 of \"$1\""; }
vk_activate() { vk_drive activate "$1" || vk_fail "cannot activate \"$1\""; }
vk_answer() { vk_drive answer "$1" "${2:-20}" || vk_fail "cannot answer \"$1\""; }
vk_no_msgbox() { vk_drive no-msgbox "${1:-2}" || vk_fail "unexpected message box"; }
vk_visible() { [ "$(vk_drive visible "$1" "$2" || true)" = yes ]; }
vk_enabled() { [ "$(vk_drive enabled "$1" "$2" || true)" = yes ]; }

# vk_expect_msgbox CAPTION TEXT [SECONDS]: a message box with this caption and text ('|' = line break).
vk_expect_msgbox() {
    local out caption text
    out=$(vk_drive msgbox "${3:-20}") || vk_fail "no message box \"$1\""
    caption=$(sed -n 1p <<<"$out")
    text=$(sed -n 2p <<<"$out")
    vk_expect_eq "$caption" "$1" "message box caption"
    vk_expect_eq "$text" "$2" "message box text"
}

# vk_screenshot CAPTION|msgbox NAME: a PNG under $VK_ARTIFACTS; prints its path.
vk_screenshot() {
    local file="$VK_ARTIFACTS/$2.png"
    vk_drive screenshot "$1" "$(vk_winpath "$file")" >/dev/null || vk_fail "cannot take a screenshot of \"$1\""
    printf '%s\n' "$file"
}

# Restart under a virtual display when there is none.
if [ -z "${DISPLAY:-}" ] && [ -z "${VK_E2E_XVFB:-}" ]; then
    export VK_E2E_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
