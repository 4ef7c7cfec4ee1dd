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

// True when the command line names Verify.
[[nodiscard]] bool VerifyRequested();

// Verify=N (no window, Password= and Log= as for Backup=): checks the N sets of the backup folder that
// were checked least recently (never-checked ones first), then as many of the copy folder ("CopyTo")
// when it is set, each read past the file cache where the volume allows it; one log line per set
// (folder="..." on those of the copy folder), each check recorded in the record of checks of the
// set's own folder. A copy folder that cannot be reached gets one line of its own. RUN_CHECK_FAILED
// when a set is damaged, RUN_NOT_CHECKED when one could not be read (no password, vanished) or the
// copy folder could not be reached, else RUN_OK.
int RunVerify();

}  // namespace vk
