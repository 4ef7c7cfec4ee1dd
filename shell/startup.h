// The start-up work of the main window: the last-backup line. The folders and the other values a run
// starts from are made in app/startup_values.h.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "app/reminder.h"

namespace vk {

// The main window's last-backup line from the settings file (the last verified backup, else the last
// attempt) at the moment `today`/`now`, reminding after `remindDays` (0: never).
LastBackupLine LastBackupLineAt(int remindDays, Date today, Time now);
// "Last Backup: <date> @ <time>" from the settings file; blank when no time is recorded.
std::string LastBackupText();

// What Windows does to this process's folders that a user would not expect, one text per finding
// (empty when nothing): the data or backup folder lies under a folder whose writes Windows keeps in
// this user's own VirtualStore (the process is virtualised), the backup folder is on a mapped drive
// letter (`forTask`: a scheduled task may not see it), the settings file `iniFile` begins with a
// UTF-8 byte-order mark.
std::vector<std::string> WindowsFindings(std::string_view dataFolder, std::string_view backupFolder,
                                         std::string_view iniFile, bool forTask);
// The same findings from given facts, for tests: `roots` are the virtualised folders (empty when the
// process is not virtualised), `remote` tells whether a drive letter is a network drive.
std::vector<std::string> WindowsFindingsOf(std::string_view dataFolder, std::string_view backupFolder,
                                           const std::vector<std::string>& roots, bool (*remote)(char drive),
                                           bool utf8Mark, std::string_view iniPath, bool forTask);
// Shows the findings (not for a task) at the start of the main window.
void WarnOfWindowsFindings();

}  // namespace vk
