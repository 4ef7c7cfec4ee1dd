// The start-up work of the main window: the last-backup line. The folders and the other values a run
// starts from are made in app/startup_values.h.
#pragma once
#include <string>

#include "app/reminder.h"

namespace vk {

// The main window's last-backup line from the settings file (the last verified backup, else the last
// attempt) at the moment `today`/`now`, reminding after `remindDays` (0: never).
LastBackupLine LastBackupLineAt(int remindDays, Date today, Time now);
// "Last Backup: <date> @ <time>" from the settings file; blank when no time is recorded.
std::string LastBackupText();

}  // namespace vk
