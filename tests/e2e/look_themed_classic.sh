#!/usr/bin/env bash
# The three windows in the themed and the classic look, as a user sees them: in the themed look
# every entry is ringed by the visual style's one-pixel edit frame and the restore list's highlight
# bar is RGB(198,200,181); in the classic look the entries keep their plain sunken edge and the bar
# is the system's highlight colour. Theme-changed messages from another process change nothing.
# Screenshots of both looks are left as artefacts (e2e_…_themed.png, e2e_…_classic.png).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

PIXELS="$(dirname "$0")/pixels.py"
RING=aeaeae
PROGRESS_WINDOW="Backing up..."

rs_setup look_themed_classic
# The look goes back to the themed one however the scenario ends (the GUI tests share the prefix).
# (set +e: under errexit the handler would stop at the first failing command, before the clean-up.)
trap 'rc=$?; set +e; vk_drive look themed >/dev/null 2>&1; (exit $rc); _vk_cleanup' EXIT
# Enough data for the progress window to stay up while it is looked at.
head -c $((64 * 1024 * 1024)) /dev/urandom >"$RS_APP/DATA/big.tps"
vk_ini_write "Folder=$(vk_winpath "$RS_BACKUPS")"

# ring CAPTION CONTROL PNG yes|no: whether the control's client area is ringed by the edit frame.
ring() {
    local rect out
    rect=$(vk_drive rect "$1" "$2") || vk_fail "no rectangle of $2 in \"$1\""
    read -r _ _ _ _ cx cy cw ch <<<"$rect"
    if out=$(python3 "$PIXELS" ring "$3" "$cx" "$cy" "$cw" "$ch" "$RING"); then
        [ "$4" = yes ] || vk_fail "control $2 of \"$1\" is ringed in the classic look"
    else
        [ "$4" = no ] || vk_fail "control $2 of \"$1\" is not ringed: $out"
    fi
    vk_log "ok: control $2 of \"$1\" ringed: $4"
}

# Whether the main window's progress line says the backup succeeded.
backed_up() { [ "$(vk_drive text "$VK_MAIN" 11 2>/dev/null || true)" = "Backup Successfully Completed" ]; }

for look in themed classic; do
    vk_drive look "$look" || vk_fail "cannot switch to the $look look"
    vk_expect_eq "$(vk_drive look status)" "$look" "look"
    ringed=$([ "$look" = themed ] && echo yes || echo no)

    rs_start
    shot=$(vk_screenshot "$VK_MAIN" "e2e_main_window_$look")
    ring "$VK_MAIN" 5 "$shot" "$ringed"
    ring "$VK_MAIN" 7 "$shot" "$ringed"

    # The progress window is up only while the set is written: it is looked for from the moment
    # the button is pressed.
    shot="$VK_ARTIFACTS/e2e_progress_window_$look.png"
    # It may close before the picture is taken: then the run is made again, up to three times.
    for attempt in 1 2 3; do
        : >"$VK_WORK/progress-watch"
        wine "$VK_VKDRIVE_EXE" screenshot --as-is --wait 60 --rect 7 "$PROGRESS_WINDOW" "$(vk_winpath "$shot")" \
            >"$VK_WORK/progress-shot" 2>"$VK_WORK/progress-watch" &
        watcher=$!
        vk_poll 100 0.1 grep -q waiting "$VK_WORK/progress-watch" || true
        vk_click "$VK_MAIN" 15
        wait "$watcher" && break
        [ "$attempt" = 3 ] && vk_fail "no screenshot of the progress window"
        vk_log "the progress window closed before its picture was taken: again"
        vk_wait_gone "$PROGRESS_WINDOW" 120
        vk_poll 300 0.2 backed_up || true
        rs_quit
        rs_start
    done
    tr -d '\r' <"$VK_WORK/progress-shot" | sed -n 2p >"$VK_WORK/progress-rect"
    read -r _ _ _ _ cx cy cw ch <"$VK_WORK/progress-rect"
    if out=$(python3 "$PIXELS" ring "$shot" "$cx" "$cy" "$cw" "$ch" "$RING"); then
        [ "$ringed" = yes ] || vk_fail "the progress window's folder is ringed in the classic look"
    else
        [ "$ringed" = no ] || vk_fail "the progress window's folder is not ringed: $out"
    fi
    vk_log "ok: control 7 of \"$PROGRESS_WINDOW\" ringed: $ringed"
    vk_wait_gone "$PROGRESS_WINDOW" 120
    vk_poll 300 0.2 backed_up || true
    vk_expect_eq "$(vk_text "$VK_MAIN" 11)" "Backup Successfully Completed" "outcome"
    shot=$(vk_screenshot "$VK_MAIN" "e2e_main_window_after_backup_$look")
    ring "$VK_MAIN" 5 "$shot" "$ringed"

    # A storm of theme-changed messages from this other process: the look stays as it is.
    vk_drive theme-changed "$VK_MAIN" 100 || vk_fail "cannot send theme-changed messages"
    shot=$(vk_screenshot "$VK_MAIN" "e2e_main_window_after_theme_changes_$look")
    ring "$VK_MAIN" 5 "$shot" "$ringed"
    ring "$VK_MAIN" 7 "$shot" "$ringed"

    rs_open
    shot=$(vk_screenshot "$RS_WINDOW" "e2e_restore_window_$look")
    ring "$RS_WINDOW" 4 "$shot" "$ringed"
    ring "$RS_WINDOW" 6 "$shot" "$ringed"
    read -r _ _ _ _ lx ly _ lh <<<"$(vk_drive rect "$RS_WINDOW" 10)"
    bar=$([ "$look" = themed ] && echo c6c8b5 || vk_drive syscolor 13)
    python3 "$PIXELS" find "$shot" $((lx + 4)) "$ly" $((ly + lh)) "$bar" ||
        vk_fail "the restore list's highlight bar is not $bar in the $look look"
    vk_log "ok: highlight bar $bar"
    rs_close
    rs_quit
done
vk_log "passed"
