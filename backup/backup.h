// The backup run, started from the main window.
#pragma once
#include <string>
#include <string_view>

#include "runtime/datetime.h"

namespace vk::ui {
class Window;
}

namespace vk {

// The user's answer when the data files are in use elsewhere (no question when they are free).
enum class InUseAnswer { GoOn, Stop };
// How a backup run ended. Stopped: the data files were in use and the user chose not to go on; the
// main window then closes and the program ends (the shell does that).
enum class BackupOutcome { Written, Failed, Stopped };

// One backup run; besides the outcome, the result is shown in the main window's controls and kept in
// LOC. A stopped run leaves the main window as it was.
[[nodiscard]] BackupOutcome RunBackup(ui::Window& mainWindow, bool includeProgram);
// Asks whether to go on when DIARY cannot be opened for sole use.
[[nodiscard]] InUseAnswer CheckFilesInUse();
// Deletes the plain files of a folder, except help files (.CHM) and never at a drive root.
void EmptyFolder(const std::string& path);

// After a run that wrote and verified LOC.ARCHIVENAME: removes the sets beyond the newest "Keep" in
// the backup folder. Returns what it did for the progress line ("2 old sets removed"), blank when
// there was nothing to do, or why it removed nothing when the setting is not valid.
std::string PruneOldSets();

// The staging folder: the temporary folder in lower case followed by "vaultkit" (no trailing '\').
std::string StagingFolder();
// "<prefix> Backup_yyyymmdd_hhmmss.zip".
std::string ArchiveName(std::string_view prefix, Date today, Time now);

}  // namespace vk
