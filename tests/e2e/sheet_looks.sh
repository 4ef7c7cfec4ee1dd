#!/usr/bin/env bash
# The program's sheets in the themed and the classic look, as a user sees them. Themed: the
# restore window's "Backups" tab is drawn selected above the style's pane and its prompts show the
# pane through; the main and progress windows' wizard sheets are a pane without a tab row, with
# their labels and the "Progress" group box transparent on it. Classic: none of the pane's white
# behind them. In both, the main window's progress text shows only its newest text after a backup
# run (a text set from outside the program, by WM_SETTEXT, is not repainted beneath: probes §7).
# Screenshots of both looks are left as artefacts.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

PIXELS="$(dirname "$0")/pixels.py"
PROGRESS_WINDOW="Backing up..."
PANE=ffffff    # inside the style's tab pane (Wine's light style)
FACE=f5f5f5    # the button face while the style is on

rs_setup sheet_looks
trap 'rc=$?; set +e; vk_drive look themed >/dev/null 2>&1; (exit $rc); _vk_cleanup' EXIT
# Enough data for the progress window to stay up while it is looked at.
head -c $((400 * 1024 * 1024)) /dev/urandom >"$RS_APP/DATA/big.tps"

# rect CAPTION CONTROL: sets X Y W H to the control's client area in a screenshot of the window.
rect() {
    local r
    r=$(vk_drive rect "$1" "$2") || vk_fail "no rectangle of $2 in \"$1\""
    read -r _ _ _ _ X Y W H <<<"$r"
}

# behind LOOK PNG CAPTION CONTROL [ROWS]: the colour most pixels of the control's client area (or
# of its first ROWS rows) have is the pane's white themed, another one classic.
behind() {
    rect "$3" "$4"
    local rows=${5:-$H} most
    read -r most _ <<<"$(python3 "$PIXELS" most "$2" "$X" "$Y" "$W" "$rows" "$PANE")"
    if [ "$1" = themed ]; then
        vk_expect_eq "$most" "$PANE" "colour behind control $4 of \"$3\""
    else
        [ "$most" != "$PANE" ] || vk_fail "control $4 of \"$3\" shows the pane's white in the classic look"
        vk_log "ok: control $4 of \"$3\" on $most"
    fi
}

pixel() { python3 "$PIXELS" pixel "$1" "$2" "$3"; }

# fresh CAPTION CONTROL NAME: the control's client area as the screen shows it (a picture of the
# display itself: the program's own pictures repaint first, or read back what it painted) equals
# the same area repainted afresh: no old text left under a transparent label.
fresh() {
    local stale="$VK_ARTIFACTS/$3_screen.png" repainted listing frame fl ft
    sleep 0.5
    import -display "$DISPLAY" -window root "$stale" || vk_fail "cannot take a picture of the display"
    repainted=$(vk_screenshot "$1" "$3")
    listing=$(vk_drive list "$1") || vk_fail "cannot list \"$1\""
    frame=$(sed -n 1p <<<"$listing" | sed -E 's/.*rect=([-0-9,]+).*/\1/')
    IFS=, read -r fl ft _ _ <<<"$frame"
    rect "$1" "$2"
    python3 "$PIXELS" same "$stale" "$repainted" "$X" "$Y" "$W" "$H" "$fl" "$ft" ||
        vk_fail "control $2 of \"$1\" shows old painting ($3)"
    vk_log "ok: control $2 of \"$1\" on the screen as painted afresh ($3)"
}

for look in themed classic; do
    vk_drive look "$look" >/dev/null || vk_fail "cannot switch to the $look look"
    rs_start

    # The main window: a wizard sheet, its labels and the group box transparent on the pane.
    shot=$(vk_screenshot "$VK_MAIN" "e2e_sheet_main_window_$look")
    behind "$look" "$shot" "$VK_MAIN" 4
    behind "$look" "$shot" "$VK_MAIN" 6
    behind "$look" "$shot" "$VK_MAIN" 9 8
    rect "$VK_MAIN" 2
    # No tab row: the top rows of the sheet are the pane, right under its top edge.
    behind "$look" "$shot" "$VK_MAIN" 2 20
    if [ "$look" = themed ]; then
        vk_expect_eq "$(pixel "$shot" $((X + W / 2)) $((Y + 3)))" "$PANE" "inside the wizard pane at its top"
    fi

    # A backup run, its progress window looked at on the display a while after it appeared, while
    # it writes (its own loop does not run meanwhile, so it must have been themed whole).
    shot="$VK_ARTIFACTS/e2e_sheet_progress_window_$look.png"
    rm -f "$shot" "$VK_WORK"/progress-*
    : >"$VK_WORK/progress-watch"
    (
        wine "$VK_VKDRIVE_EXE" screenshot --as-is --wait 60 --rect 2 "$PROGRESS_WINDOW" \
            "$(vk_winpath "$VK_WORK/progress-first.png")" >"$VK_WORK/progress-rect" 2>"$VK_WORK/progress-watch" || exit 1
        import -display "$DISPLAY" -window root PNG24:"$VK_WORK/progress-screen.png" || exit 1
        # Still up after the picture (so that it shows the window): where it lies on the display.
        wine "$VK_VKDRIVE_EXE" list "$PROGRESS_WINDOW" >"$VK_WORK/progress-list" 2>/dev/null
    ) &
    watcher=$!
    vk_poll 100 0.1 grep -q waiting "$VK_WORK/progress-watch" || true
    rs_backup
    fl=0 ft=0 fr=0 fb=0
    if wait "$watcher"; then
        frame=$(sed -n 1p "$VK_WORK/progress-list" | tr -d '\r' | sed -E 's/.*rect=([-0-9,]+).*/\1/')
        IFS=, read -r fl ft fr fb <<<"$frame"
        convert "$VK_WORK/progress-screen.png" -crop "$((fr - fl))x$((fb - ft))+$fl+$ft" +repage PNG24:"$shot"
    fi
    if [ -s "$shot" ]; then
        # The pane's right margin, right of every control on it, from top to bottom.
        read -r _ _ _ _ X Y W H < <(tr -d '\r' <"$VK_WORK/progress-rect" | sed -n 2p)
        read -r most _ <<<"$(python3 "$PIXELS" most "$shot" $((X + W - 6)) $((Y + 4)) 1 $((H - 8)) "$PANE")"
        if [ "$look" = themed ]; then
            vk_expect_eq "$most" "$PANE" "the progress window's wizard pane on the display"
        else
            [ "$most" != "$PANE" ] || vk_fail "the progress window's sheet shows the pane's white in the classic look"
            vk_log "ok: the progress window's sheet on $most"
        fi
    else
        # The window may close before its picture on a fast machine: then only the outcome counts.
        vk_log "the progress window closed before its picture was taken"
    fi
    vk_expect_eq "$(vk_text "$VK_MAIN" 11)" "Backup Successfully Completed" "outcome"
    fresh "$VK_MAIN" 11 "e2e_sheet_progress_text_after_backup_$look"

    # The restore window: the "Backups" tab drawn selected above the pane, the prompts on the pane.
    rs_open
    shot=$(vk_screenshot "$RS_WINDOW" "e2e_sheet_restore_window_$look")
    for prompt in 3 5 9; do behind "$look" "$shot" "$RS_WINDOW" "$prompt"; done
    rect "$RS_WINDOW" 1
    tab=$(pixel "$shot" $((X + 4)) $((Y + 5)))
    beyond=$(pixel "$shot" $((X + W - 8)) $((Y + 5)))
    pane=$(pixel "$shot" $((X + W / 2)) $((Y + 30)))
    if [ "$look" = themed ]; then
        vk_expect_eq "$tab $beyond $pane" "$PANE $FACE $PANE" "selected tab, the strip beyond it, the pane"
    else
        [ "$tab" != "$PANE" ] || vk_fail "the classic selected tab is white"
        vk_log "ok: classic tab $tab, strip $beyond, pane $pane"
    fi
    rs_close
    rs_quit
done
vk_log "passed"
