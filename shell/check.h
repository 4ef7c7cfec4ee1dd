// The program started with Check (a logon task or the Startup folder): whether backups work, said
// only when they do not. Reads the settings and the scheduled runs' log; writes nothing.
#pragma once

namespace vk {

// True when the command line names Check.
[[nodiscard]] bool CheckRequested();

// The check: nothing is shown when all is well; otherwise one message saying what is wrong, since
// when and what to do, with Yes to back up now. Returns the exit code (CHECK_* of backup/health.h);
// `openWindow` is set when the user answered Yes, and the main window is then to open.
int RunCheck(bool& openWindow);

}  // namespace vk
