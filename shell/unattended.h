// The program started with Backup= (a scheduled task): one backup run with no window and no message,
// its outcome in the exit code and in one line appended to a log file.
#pragma once

namespace vk {

// True when the command line names Backup (with any value, or none).
[[nodiscard]] bool UnattendedRequested();

// The run: parameters (Backup=Data|Program, Password=, Log=), the log, the backup run without a
// window. Returns the exit code (backup/run_result_list.h); when something would have ended the
// windowed program, the process ends inside with RUN_STOPPED after writing its log line.
int RunUnattended();

}  // namespace vk
