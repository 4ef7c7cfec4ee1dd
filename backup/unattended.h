// A backup run without a window (a scheduled task's "vaultkit.exe Backup=Data"): what it was asked,
// how it ended, and the line it appends to its log. Portable; the run itself is in backup/backup.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backup/run_result_list.h"

namespace vk {

enum RunResult : int {
#define VK_RUN_RESULT_ENUM(name, code, text, meaning) name = code,
    VK_RUN_RESULT_LIST(VK_RUN_RESULT_ENUM)
#undef VK_RUN_RESULT_ENUM
};

// The short text of a result ("The data files are in use"); "Unknown result" for other numbers.
const char* RunResultText(int result);

// The result of a failed write from the zip writer's code: a written archive that did not read back
// is RUN_VERIFY_FAILED, every other failure RUN_WRITE_FAILED.
RunResult WriteFailureResult(int zipResult);

// The value of Backup=: "Data" or "Program", any case, blanks around allowed. Empty for anything else
// (a blank value too); set: whether the program files go into the set.
std::optional<bool> ParseBackupKind(std::string_view value);

// The value of Retry=: how many minutes a run whose data files are in use goes on testing them, once a
// minute, before it gives up; blank is 0 (no retry). Empty for anything but a whole number from 0 to
// kRetryMinutesMax.
inline constexpr int kRetryMinutesMax = 1440;
std::optional<int> ParseRetryMinutes(std::string_view value);

// The log file's name in the backup folder when Log= is not given.
inline constexpr std::string_view kDefaultLogName = "VaultKit.log";

// A moment on the local clock.
struct LocalMoment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One run, as its log line tells it.
struct RunRecord {
    LocalMoment start, end;
    std::string kind;  // the value of Backup= as given ("Data", "Program", or the bad value)
    int result = RUN_OK;
    std::string text;     // what happened, in words (the failure, or notes such as old sets removed)
    std::string archive;  // the archive's name (written runs)
    int members = 0;
    std::uint64_t bytes = 0;
    double seconds = 0;  // the whole run
    double waited = 0;   // of which waiting for another run's staging lock
};

// The record as one line (no line break), for example
//   2026-01-12 18:00:01 - 2026-01-12 18:00:04 Backup=Data exit=0 archive="Wayledger
//   Backup_20260112_180002.zip" members=3 bytes=20480 seconds=2.9 waited=0.0 result="Written and verified (2
//   old sets removed)"
// (one line; the archive fields only for a written run). Texts lose their line breaks ('|' and control
// characters) and double quotes; `secret` (the password), when it has 4 characters or more, is
// replaced by "*****" wherever it would appear.
std::string LogLine(const RunRecord& record, std::string_view secret);

}  // namespace vk
