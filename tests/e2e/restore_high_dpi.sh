#!/usr/bin/env bash
# The themed restore window at 144 dots per inch: the list's ring still encloses its vertical bar,
# which is wider there, and the header band is the style's; a screenshot is left as an artefact.
# The setting goes back to 96 however the scenario ends.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

dpi() { wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1; }

rs_setup restore_high_dpi
trap 'rc=$?; dpi 96; (exit $rc); _vk_cleanup' EXIT
for i in $(seq 1 20); do
    zip="$RS_BACKUPS/Wayledger Backup_202403$(printf %02d "$i")_090500.zip"
    python3 "$RS_MAKE" "$zip" "DATA/jobs.tps=jobs $i" || vk_fail "cannot make $zip"
    touch -d "2024-03-$(printf %02d "$i") 09:05" "$zip"
done
vk_drive look themed >/dev/null || vk_fail "cannot switch to the themed look"
dpi 144 || vk_fail "cannot set 144 dots per inch"

pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | tr 'a-f' 'A-F' | cut -c1-6; }

rs_start
rs_open
shot=$(vk_screenshot "$RS_WINDOW" restore_window_144dpi)
listing=$(vk_drive list "$RS_WINDOW") || vk_fail "cannot list the restore window"
IFS=, read -r fl ft _ _ <<<"$(printf '%s\n' "$listing" | head -n 1 | sed -E 's/.*rect=([-0-9,]+).*/\1/')"
IFS=, read -r ll lt lr lb <<<"$(printf '%s\n' "$listing" | grep 'class=VkList' | head -n 1 | sed -E 's/.*rect=([-0-9,]+).*/\1/')"
[ -n "$ll" ] || vk_fail "no list in the restore window"
x0=$((ll - fl)) y0=$((lt - ft)) x1=$((lr - fl - 1)) y1=$((lb - ft - 1))
# The right side of the ring lies beyond the 26-pixel bar; the top and bottom run over the bar too.
vk_expect_eq "$(pixel "$shot" "$x1" $((y0 + 40)))" "AEAEAE" "ring right of the bar"
vk_expect_eq "$(pixel "$shot" $((x1 - 10)) "$y0")" "AEAEAE" "ring above the bar"
vk_expect_eq "$(pixel "$shot" $((x1 - 10)) "$y1")" "AEAEAE" "ring below the bar"
vk_expect_eq "$(pixel "$shot" "$x0" $((y0 + 40)))" "AEAEAE" "ring at the left"
vk_expect_eq "$(pixel "$shot" $((x0 + 4)) $((y0 + 2)))" "FFFFFF" "header band"
rs_close
rs_quit
vk_log "passed"
