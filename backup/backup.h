// The backup run, started from the main window.
#pragma once
#include <string>
#include <string_view>

#include "runtime/datetime.h"

namespace vk::ui {
class Window;
}

namespace vk {

// One backup run; the outcome is left in the main window's controls and in LOC.
void RunBackup(ui::Window& mainWindow, bool includeProgram);
// Returns when the run may go on; when the user declines, closes the main window and ends the program.
void CheckFilesInUse(ui::Window& mainWindow);
// Deletes the plain files of a folder, except help files (.CHM) and never at a drive root.
void EmptyFolder(const std::string& path);

// The staging folder: the temporary folder in lower case followed by "vaultkit" (no trailing '\').
std::string StagingFolder();
// "<prefix> Backup_yyyymmdd_hhmmss.zip".
std::string ArchiveName(std::string_view prefix, Date today, Time now);

}  // namespace vk
