// The backup run, started from the main window or, without any window, by a scheduled task.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "backup/unattended.h"
#include "runtime/datetime.h"

namespace vk::ui {
class Window;
}

namespace vk {

// The user's answer when the data files are in use elsewhere (no question when they are free);
// TestAgain: test them once more (a run without a window that waits for them to be closed).
enum class InUseAnswer { GoOn, Stop, TestAgain };
// How a backup run ended. Stopped: the data files were in use and the user chose not to go on; the
// main window then closes and the program ends (the shell does that).
enum class BackupOutcome { Written, Failed, Stopped };

// One backup run of the main window's buttons (backup/backup_run.h, told to the main window's
// observer); besides the outcome, the result is shown in the main window's controls and kept in LOC.
// The progress window shows the staging and the write. A stopped run leaves the main window as it was.
[[nodiscard]] BackupOutcome RunBackup(ui::Window& mainWindow, bool includeProgram);

// The files-in-use test without a question: DIARY opened for sole use and closed again. Missing:
// DIARY (or the data folder) is not there; Denied: this user may not open it so (a read-only file or
// share, missing permissions), which says nothing of other workstations. `detail` gets the table's
// error text otherwise.
enum class DataFiles { Free, InUse, Missing, Denied };
[[nodiscard]] DataFiles TestFilesInUse(std::string* detail = nullptr);

// How a run without a window ended: the result code and what the log says about it.
struct QuietOutcome {
    RunResult result = RUN_STOPPED;
    std::string text;     // the failure, or notes of a written run (old sets removed)
    std::string archive;  // the archive's name (LOC.ARCHIVENAME)
    int members = 0;
    std::uint64_t bytes = 0;
    double waited = 0;  // seconds spent waiting for another run's staging lock
};
// The same backup run with no window and no message, told to the quiet observer: files in use give
// no backup; the staging lock is waited for up to `lockWait`. Uses GLO and LOC as the window's run does.
// With `retryMinutes` above 0, data files in use are tested again every `retryPause` (a minute) until
// that many minutes have passed; the text then says how long the run waited and what was held last.
[[nodiscard]] QuietOutcome RunBackupQuietly(bool includeProgram, std::chrono::milliseconds lockWait,
                                            int retryMinutes = 0,
                                            std::chrono::milliseconds retryPause = std::chrono::minutes(1));
// The pause between the tests of data files in use: a minute, or VAULTKIT_RETRY_MINUTE_MS (0 to
// 600000) for tests.
std::chrono::milliseconds RetryPause();
// Deletes the plain files of a folder, except help files (.CHM) and never at a drive root.
void EmptyFolder(const std::string& path);

// After a run that wrote and verified LOC.ARCHIVENAME: removes the sets beyond the newest "Keep" in
// the backup folder. `text` says what it did for the progress line ("2 old sets removed"), blank when
// there was nothing to do, or why it removed nothing when the setting is not valid; `complete` is
// false then, or when a set could not be removed.
struct Pruned {
    std::string text;
    bool complete = true;
    bool sharp = false;  // nothing removed: the new set differs sharply from the newest older one
};
Pruned PruneOldSets();
// After a run that wrote and verified LOC.ARCHIVENAME, with "CopyTo" set: copies it (and the sets an
// earlier run could not copy) into the copy folder and verifies them there; "CopiedDate" and
// "CopiedTime" record a verified copy of the set. Told to `observer`; CopyEnd::None without "CopyTo".
struct CopyOutcome;
class BackupObserver;
CopyOutcome CopyWrittenSet(BackupObserver& observer);

// The staging folder: the temporary folder in lower case followed by "vaultkit" (no trailing '\').
std::string StagingFolder();
// "<prefix> Backup_yyyymmdd_hhmmss.zip".
std::string ArchiveName(std::string_view prefix, Date today, Time now);

}  // namespace vk
