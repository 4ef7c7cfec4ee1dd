// Whether backups work, as "vaultkit.exe Check" (a logon task) and the main window judge it from what
// is recorded: the last verified backup in the settings and the scheduled runs' log lines. Portable;
// nothing here reads or writes a file.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/unattended.h"

namespace vk {

// The exit codes of "vaultkit.exe Check", in one list: X(name, code, text, meaning). Apart from the
// backup run's codes (backup/run_result_list.h), which a scheduled task reports; a code, once shipped,
// never changes meaning.
// clang-format off
#define VK_CHECK_RESULT_LIST(X) \
    X(CHECK_ALL_WELL, 0, "Backups work", \
      "The last verified backup is within `RemindDays` and the last scheduled run in the log backed " \
      "up (or none is recorded). Nothing was shown.") \
    X(CHECK_WARNED, 20, "Backups need attention", \
      "The last verified backup is older than `RemindDays` (or none is recorded), or the last " \
      "scheduled run did not back up: the message said what is wrong and what to do.") \
    X(CHECK_UNREADABLE, 21, "The log could not be read", \
      "The log file exists but could not be read, and nothing else was wrong: nothing was shown, " \
      "since the check cannot tell whether the scheduled runs work.")
// clang-format on

enum CheckResult : int {
#define VK_CHECK_RESULT_ENUM(name, code, text, meaning) name = code,
    VK_CHECK_RESULT_LIST(VK_CHECK_RESULT_ENUM)
#undef VK_CHECK_RESULT_ENUM
};

// The record of one run read back from its log line; empty for a line that is not one (a blank line,
// a line of another program, a line cut short). Lines of older versions, without some of the fields,
// are read with those fields left at their defaults.
std::optional<RunRecord> ParseLogLine(std::string_view line);

// Every run line of a log's text, in the order written; other lines are passed over.
std::vector<RunRecord> ParseLog(std::string_view text);

enum class LogRead { Read, Missing, Unreadable };
// The log file at `path` (UTF-8): its last kLogTailBytes at the most, from the start of a line. Missing
// when there is no such file (no scheduled run has written one); Unreadable when it is there and
// cannot be read (a folder of that name, no access).
inline constexpr std::size_t kLogTailBytes = 1 << 20;
LogRead ReadLogTail(const std::string& path, std::string& text);

// True when the run wrote and verified its archive (exit codes 0, 10, 14 and 15).
bool RunBackedUp(int result);

struct HealthInputs {
    std::optional<LocalMoment> lastVerified;  // the last verified backup, when one is recorded
    int remindDays = 7;                       // 0: the age of the last backup is not judged
    std::vector<RunRecord> runs;              // the scheduled runs' log lines, oldest first
    std::vector<std::string> failedChecks;    // the sets whose last check found them damaged
    std::vector<std::string> failedCopies;    // the same, of the copy folder's sets (its own record)
    LocalMoment now;
    // With a copy folder ("CopyTo") set, its last verified copy ("CopiedDate", "CopiedTime") is judged
    // as the backup is: within remindDays.
    bool copyFolderSet = false;
    std::optional<LocalMoment> lastCopied;
};

struct HealthVerdict {
    bool warn = false;
    // What is wrong and since when, what to do, and "Back up now?", apart by blank lines ("||"); blank
    // when all is well.
    std::string message;
    // For the main window's line: the scheduled run that did not back up, e.g. "the scheduled backup
    // of 31/12 did not run: files in use"; blank when the last scheduled run backed up.
    std::string scheduledNote;
};

HealthVerdict JudgeHealth(const HealthInputs& in);

// "dd/mm/yyyy" and "hh:mm" as the settings hold them, as a moment; empty when either cannot be read.
std::optional<LocalMoment> MomentFromSettings(std::string_view date, std::string_view time);

}  // namespace vk
