// The start-up work of the main window: folders, settings, the DIARY table, the last-backup line.
#pragma once
#include <string>
#include <string_view>

#include "app/reminder.h"

namespace vk {

// Current folder (long form) + "\DATA\".
std::string DataFolder();
// Folder of the running executable, ending in '\'; empty when its path holds no '\'.
std::string ProgramFolder();
// The scratch folder from TEMP, TMP or the fallback folder, long form, ending in '\'. Shows the
// "Error creating temporary folder" message and stops the program when none can be had.
std::string TemporaryFolder();
// The backup folder of the settings (missing or blank: the default under the current folder);
// created (one level) when missing.
std::string BackupFolder();
// The main window's last-backup line from the settings file (the last verified backup, else the last
// attempt) at the moment `today`/`now`, reminding after `remindDays` (0: never).
LastBackupLine LastBackupLineAt(int remindDays, Date today, Time now);
// "Last Backup: <date> @ <time>" from the settings file; blank when no time is recorded.
std::string LastBackupText();

// Tests: the parent of the fallback scratch folder ("c:\temp" unless set; empty view restores it).
void SetTempFallbackForTest(std::string_view parent);

}  // namespace vk
