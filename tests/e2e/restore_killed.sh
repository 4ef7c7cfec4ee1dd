#!/usr/bin/env bash
# The program is killed (kill -9 of its process) while it restores 2,000 files: during the test pass,
# while it writes the new files, and while it renames them into place. Started again, it says once what
# it found and did when the restore had begun writing, and the data folder is exactly the old set or exactly the
# new one, with no temporary file left; a whole restore afterwards leaves nothing of ours in the
# backup folder either.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/restore_helpers.bash"

rs_setup restore_killed
N=2000
DATA="$RS_APP/DATA"
OLD="$VK_WORK/old"
mkdir -p "$OLD"
python3 - "$OLD" "$RS_BACKUPS/Wayledger Backup_20240307_090530.zip" "$N" <<'PY'
import os, random, sys, zipfile
old, archive, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
random.seed(3)
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(n):
        name = "job%04d.tps" % i
        open(os.path.join(old, name), "w").write("old %d\n" % i)
        # Records that deflate a little, so that testing and writing take a while.
        body = "".join("JOB%06d|%s|%d\n" % (i, random.choice(["Leeds", "York", "Hull"]), random.randint(0, 10**9))
                       for _ in range(1500))
        z.writestr(zipfile.ZipInfo("DATA/" + name, (2024, 3, 7, 9, 5, 30)), body)
PY
NEW="$VK_WORK/new"
mkdir -p "$NEW"
(cd "$NEW" && unzip -q "$RS_BACKUPS/Wayledger Backup_20240307_090530.zip" && mv DATA/* . && rmdir DATA)
# The program makes DATA\Diary.wld when it is missing; the archive does not hold it.
data_tree() { rs_tree "$1" | grep -v ' \./Diary\.wld$'; }
old_tree=$(data_tree "$OLD")
new_tree=$(data_tree "$NEW")

reset_data() {
    rm -f "$RS_BACKUPS"/*"Before Restore"*
    rm -rf "$DATA"
    mkdir -p "$DATA"
    cp "$OLD"/* "$DATA"/
}

# The Linux process of this scenario's vaultkit.exe under Wine: the one whose whole command line is
# its own path, which lies in this scenario's work folder (never another run's program).
vk_unix_pid() {
    local exe
    exe=$(vk_winpath "$RS_APP/vaultkit.exe")
    local pids
    pids=$(pgrep -x -f "$(printf '%s' "$exe" | sed 's/[][\\.^$*+?(){}|]/\\&/g')" || true)
    [ "$(wc -w <<<"$pids")" = 1 ] && printf '%s\n' "$pids"
}

ARCHIVE_NAME="Wayledger Backup_20240307_090530.zip"
none_in() { [ -z "$(find "$1" -name '~vk*' -print -quit)" ]; }

# reached MOMENT PID: the stopped program is in the middle of that step.
reached() {
    case "$1" in
        # The archive is open and nothing has been written yet, neither the safety archive nor a file.
        test) ls -l "/proc/$2/fd" 2>/dev/null | grep -qF "$ARCHIVE_NAME" && none_in "$DATA" && none_in "$RS_BACKUPS" &&
            [ -z "$(find "$RS_BACKUPS" -name '*Before Restore*' -print -quit)" ] ;;
        # Writing: the first journal names the run's folders; no target holds its new contents yet.
        writing) [ -e "$DATA/~vkrestore.vkj" ] &&
            [ "$(find "$DATA" -mindepth 3 -name '~vk*.tmp' 2>/dev/null | wc -l)" -ge 400 ] &&
            [ "$(find "$DATA" -maxdepth 1 -name 'job*.tps' -size +1k | wc -l)" = 0 ] ;;
        # Renaming: a quarter of the targets already hold their new, longer contents.
        renaming) [ -e "$DATA/~vkrestore.vkj" ] &&
            [ "$(find "$DATA" -maxdepth 1 -name 'job*.tps' -size +1k | wc -l)" -ge 500 ] ;;
    esac
}

# kill_when MOMENT: starts a restore and kills the program (kill -9) in the middle of that step;
# false when the step went by unseen. The program is stopped (SIGSTOP) for each look, so what is
# seen is where it is when it dies.
kill_when() {
    local moment="$1" i pid
    rs_start
    rs_open
    vk_click "$RS_WINDOW" 7
    rs_expect_warning
    pid=$(vk_unix_pid)
    [ -n "$pid" ] || vk_fail "no process for vaultkit.exe"
    vk_answer Yes
    local hit=1
    for ((i = 0; i < 20000; i++)); do
        kill -STOP "$pid" 2>/dev/null || break
        if reached "$moment" "$pid"; then
            hit=0
            break
        fi
        kill -CONT "$pid"
        sleep 0.002
    done
    kill -9 "$pid" 2>/dev/null || true
    kill -CONT "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    VK_PID=""
    return "$hit"
}

for moment in test writing renaming; do
    hit=0
    for attempt in 1 2 3; do
        reset_data
        if kill_when "$moment"; then hit=1; break; fi
        vk_log "missed the moment '$moment' (attempt $attempt)"
    done
    [ "$hit" = 1 ] || vk_fail "could not kill the program while $moment"
    journal=no
    [ -e "$DATA/~vkrestore.vkj" ] && journal=yes
    vk_log "killed while $moment (journal: $journal, $(find "$DATA" -name '~vk*' | wc -l) temporary names)"

    # Started again: one message when the restore had begun writing (its journal was there), none
    # otherwise; then the main window.
    vk_start "$RS_APP" --env "TEMP=$(vk_winpath "$RS_TEMP")" --env "TMP=$(vk_winpath "$RS_TEMP")"
    if [ "$journal" = yes ]; then
        out=$(vk_drive msgbox 30) || vk_fail "no message after the kill while $moment"
        vk_expect_eq "$(sed -n 1p <<<"$out")" "Restore Data" "recovery message caption"
        vk_expect_match "$(sed -n 2p <<<"$out")" \
            '^A restore was interrupted (on [0-9]{2}/[0-9]{2}/[0-9]{4} at [0-9]{2}:[0-9]{2}; (it has now been completed: the data folder holds the 2000 restored files\.|the data folder has been put back to its state before that restore\.)|before it had changed any file; the data folder is as it was before that restore\.)$' \
            "recovery message"
        vk_answer OK
    fi
    vk_wait_window "$VK_MAIN"
    now=$(data_tree "$DATA")
    if [ "$now" = "$new_tree" ]; then
        vk_log "ok: after the kill while $moment the data folder is the new set"
    elif [ "$now" = "$old_tree" ]; then
        vk_log "ok: after the kill while $moment the data folder is the old set"
    else
        vk_fail "after the kill while $moment the data folder is neither the old nor the new set"
    fi
    [ -z "$(find "$DATA" -name '~vk*' -print -quit)" ] || vk_fail "temporary files left after the kill while $moment"
    rs_quit
    # Once more: the message came once.
    vk_start "$RS_APP" --env "TEMP=$(vk_winpath "$RS_TEMP")" --env "TMP=$(vk_winpath "$RS_TEMP")"
    vk_wait_window "$VK_MAIN"
    vk_no_msgbox 1
    rs_quit
done

# The whole restore, after the killed ones.
reset_data
rs_start
rs_open
rs_restore Yes
vk_expect_msgbox "Data Restored" "$RS_DONE_TEXT" 120
vk_answer OK
vk_expect_eq "$(data_tree "$DATA")" "$new_tree" "data after the whole restore"
# The safety archive's write removed what killed runs had left in the backup folder.
[ -z "$(find "$RS_BACKUPS" -name '~vk*' -print -quit)" ] || vk_fail "temporary files left in the backup folder"
rs_close
rs_quit
vk_log "passed"
