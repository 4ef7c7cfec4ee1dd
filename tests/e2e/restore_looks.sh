#!/usr/bin/env bash
# The restore window in the themed and the classic look, as the program shows it: themed, the
# list has the style's ring, a white header band and its highlight bar in the window's own colour;
# classic, none of these. Screenshots of both looks are left as artefacts. Nothing here counts the
# rows of a page: the themed line is taller, so a page holds fewer.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_looks
for i in $(seq 1 28); do
    zip="$RS_BACKUPS/Wayledger Backup_202403$(printf %02d "$i")_090500.zip"
    python3 "$RS_MAKE" "$zip" "DATA/jobs.tps=jobs $i" || vk_fail "cannot make $zip"
    touch -d "2024-03-$(printf %02d "$i") 09:05" "$zip"
done

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | tr 'a-f' 'A-F' | cut -c1-6; }

# The frame's and the list's rectangles on the screen, from the driver's listing.
geometry() {
    local listing
    listing=$(vk_drive list "$RS_WINDOW") || vk_fail "cannot list the restore window"
    FRAME=$(printf '%s\n' "$listing" | head -n 1 | sed -E 's/.*rect=([-0-9,]+).*/\1/')
    LIST=$(printf '%s\n' "$listing" | grep 'class=VkList' | head -n 1 | sed -E 's/.*rect=([-0-9,]+).*/\1/')
    [ -n "$FRAME" ] && [ -n "$LIST" ] || vk_fail "no list in the restore window"
    IFS=, read -r fl ft _ _ <<<"$FRAME"
    IFS=, read -r ll lt lr lb <<<"$LIST"
    X0=$((ll - fl)) Y0=$((lt - ft)) X1=$((lr - fl - 1)) Y1=$((lb - ft - 1))
}

for look in themed classic; do
    vk_drive look "$look" >/dev/null || vk_fail "cannot switch to the $look look"
    rs_start
    rs_open
    shot=$(vk_screenshot "$RS_WINDOW" "restore_window_${look}_e2e")
    geometry
    ring="$(pixel "$shot" "$X0" $((Y0 + 40))) $(pixel "$shot" "$X1" $((Y0 + 40))) $(pixel "$shot" $((X0 + 40)) "$Y1")"
    band=$(pixel "$shot" $((X0 + 4)) $((Y0 + 2)))
    # The highlighted first row, right of its text: pixels of the themed bar's colour.
    bar=0
    for ((y = Y0 + 1; y < Y0 + 80; y++)); do
        case "$(pixel "$shot" $((X1 - 30)) "$y")" in C6C7B5 | C6C8B5) bar=$((bar + 1)) ;; esac
    done
    if [ "$look" = themed ]; then
        vk_expect_eq "$ring" "AEAEAE AEAEAE AEAEAE" "themed ring left, right, bottom"
        vk_expect_eq "$band" "FFFFFF" "themed header band"
        [ "$bar" -ge 5 ] || vk_fail "no highlight bar in the themed colour ($bar pixels)"
        vk_log "ok: themed highlight bar ($bar pixels)"
    else
        [ "$ring" != "AEAEAE AEAEAE AEAEAE" ] || vk_fail "classic list has the themed ring"
        [ "$band" != "FFFFFF" ] || vk_fail "classic header band is white"
        vk_expect_eq "$bar" 0 "pixels of the themed bar's colour in the classic look"
    fi
    rs_close
    rs_quit
done
vk_drive look themed >/dev/null || true
vk_log "passed"
