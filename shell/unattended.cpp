#include "shell/unattended.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/check_record.h"
#include "app/startup_values.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/retention.h"
#include "backup/staging_lock.h"
#include "backup/unattended.h"
#include "restore/backup_check.h"
#include "restore/restore_recovery.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/quiet_host.h"
#include "runtime/tables/diary.h"
#include "runtime/text.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"
#include "shell/startup.h"

namespace vk {

namespace {

LocalMoment NowOnTheLocalClock() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}

// The log file, open for appending (others may read and append too: two runs may share one log).
class LogFile {
  public:
    bool Open(const std::string& path) {
        h_.Reset(CreateFileW(win::Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(h_);
    }
    // One write call, so that lines of two runs never interleave.
    bool Append(const std::string& line) {
        DWORD wrote = 0;
        return h_ && WriteFile(h_.Get(), line.data(), static_cast<DWORD>(line.size()), &wrote, nullptr) &&
               wrote == line.size() && FlushFileBuffers(h_.Get());
    }

  private:
    win::UniqueHandle h_;
};

// What the run reports, wherever it ends.
struct Run {
    RunRecord record;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    LogFile log;
};
Run* g_run = nullptr;

// Appends the run's line; the exit code (RUN_LOG_UNWRITABLE when the line could not be written).
int Report(Run& run, int result, std::string_view text) {
    run.record.result = result;
    run.record.text = std::string(text);
    run.record.end = NowOnTheLocalClock();
    run.record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.began).count();
    const std::string line = LogLine(run.record, GLO.PASSWORD) + "\r\n";
    return run.log.Append(line) ? result : RUN_LOG_UNWRITABLE;
}

// Where something would have ended the windowed program with a message.
void EndedByTheProgram(std::string_view text, int) {
    int code = RUN_STOPPED;
    if (g_run) code = Report(*g_run, RUN_STOPPED, text);
    ExitProcess(static_cast<UINT>(code));
}

// Installs the quiet host for the run and puts the previous one back afterwards.
struct QuietScope {
    QuietHost quiet{EndedByTheProgram};
    HostServices* previous = SetHost(&quiet);
    UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ~QuietScope() {
        SetErrorMode(errorMode);
        SetHost(previous);
    }
    QuietScope() = default;
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};

struct RunScope {
    explicit RunScope(Run& run) { g_run = &run; }
    ~RunScope() { g_run = nullptr; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
};

}  // namespace

bool UnattendedRequested() {
    return HasCommand("Backup");
}

int RunUnattended() {
    QuietScope quiet;
    Run run;
    run.record.start = NowOnTheLocalClock();

    // Without DATA\ here (a task without "Start in" starts in the system folder, SysWOW64 for this
    // program) nothing is backed up, and no backup folder or log is made under this folder.
    MakeStartupValues(false);
    const bool dataHere = IsFolder(GLO.DATAPATH);
    if (!dataHere && !HasCommand("Log")) return RUN_DATA_MISSING;
    if (dataHere) (void)MakeFolder(LOC.DESTINATIONFOLDER);

    // The log first: a run whose outcome cannot be recorded does nothing, and a log named wrongly is
    // never replaced by another file. A relative name is taken in the folder the task started in.
    std::string logPath = AddBackslash(LOC.DESTINATIONFOLDER) + std::string(kDefaultLogName);
    if (HasCommand("Log")) {
        logPath = Clip(Command("Log"));
        if (logPath.empty()) return RUN_BAD_PARAMETER;
        logPath = InStartFolder(logPath);
    }
    if (!run.log.Open(logPath)) return RUN_LOG_UNWRITABLE;
    RunScope scope(run);

    const std::string kind = Clip(Command("Backup"));
    run.record.kind = kind;
    const std::optional<bool> includeProgram = ParseBackupKind(kind);
    if (!includeProgram)
        return Report(run, RUN_BAD_PARAMETER,
                      "Backup=" + kind + " is not Data or Program, so nothing was backed up");
    if (tables::DiaryOwnerSettingTooLong())
        return Report(run, RUN_BAD_PARAMETER,
                      std::string("the owner password in ") + tables::kDiaryOwnerVariable +
                          " is longer than " + std::to_string(tables::kDiaryOwnerMax) +
                          " characters, so nothing was backed up");
    const std::string retryValue = Clip(Command("Retry"));
    const std::optional<int> retry = ParseRetryMinutes(retryValue);
    if (!retry)
        return Report(run, RUN_BAD_PARAMETER,
                      "Retry=" + Cut(retryValue, 40) + " is not a number of minutes from 0 to " +
                          std::to_string(kRetryMinutesMax) + ", so nothing was backed up");

    MakeTemporaryFolder();
    // A restore that was interrupted is finished first, as at every start; the data folder is
    // backed up only when it holds one whole set again.
    const std::size_t keptBefore = quiet.quiet.Kept().size();
    const bool recovered = RecoverInterruptedRestore(GLO.DATAPATH);
    std::string recovery = quiet.quiet.Kept().size() > keptBefore ? quiet.quiet.Kept().back() : std::string();
    if (!recovered) return Report(run, RUN_RESTORE_UNFINISHED, recovery);

    const QuietOutcome outcome = RunBackupQuietly(*includeProgram, StagingLockWait(), *retry, RetryPause());
    run.record.archive = outcome.archive;
    run.record.members = outcome.members;
    run.record.bytes = outcome.bytes;
    run.record.waited = outcome.waited;
    std::string text = outcome.text;
    if (!recovery.empty()) text = recovery + (text.empty() ? "" : "|") + text;
    for (const std::string& finding : WindowsFindings(GLO.DATAPATH, LOC.DESTINATIONFOLDER, GLO.INIFILE, true))
        text += (text.empty() ? "" : "|") + finding;
    return Report(run, outcome.result, text);
}

namespace {

std::string Moment(const LocalMoment& m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day, m.hour, m.minute,
                  m.second);
    return buf;
}

// A log field's text: no line breaks or double quotes, and never the password.
std::string Quoted(std::string text) {
    for (char& c : text)
        if (c == '"' || c == '|' || static_cast<unsigned char>(c) < 0x20) c = ' ';
    const std::string secret = Clip(GLO.PASSWORD);
    if (secret.size() >= 4)
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 5))
            text.replace(at, secret.size(), "*****");
    return "\"" + text + "\"";
}

// The value of Verify=: a whole number from 1 to kVerifyMax.
constexpr int kVerifyMax = 1000;
std::optional<int> ParseVerifyCount(std::string_view value) {
    const std::string v = Clip(std::string(value));
    if (v.empty() || v.size() > 4) return std::nullopt;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kVerifyMax) return std::nullopt;
    return n;
}

}  // namespace

bool VerifyRequested() {
    return HasCommand("Verify");
}

int RunVerify() {
    QuietScope quiet;
    MakeStartupValues(false);
    const std::string folder = AddBackslash(LOC.DESTINATIONFOLDER);
    std::string logPath = folder + std::string(kDefaultLogName);
    if (HasCommand("Log")) {
        logPath = Clip(Command("Log"));
        if (logPath.empty()) return RUN_BAD_PARAMETER;
        logPath = InStartFolder(logPath);
    }
    LogFile log;
    if (!log.Open(logPath)) return RUN_LOG_UNWRITABLE;
    const std::string value = Clip(Command("Verify"));
    const std::string kind = "Verify=" + Quoted(value).substr(1, value.size());
    // `folderField`: blank, or folder="..." for a line of the copy folder.
    auto line = [&](const LocalMoment& start, int code, const std::string& folderField,
                    const std::string& archive, const std::string& text) {
        std::string l = Moment(start) + " - " + Moment(NowOnTheLocalClock()) + " " + kind +
                        " exit=" + std::to_string(code);
        if (!folderField.empty()) l += " " + folderField;
        if (!archive.empty()) l += " archive=" + Quoted(archive);
        l += " result=" + Quoted(text) + "\r\n";
        return log.Append(l);
    };
    const LocalMoment began = NowOnTheLocalClock();
    const std::optional<int> count = ParseVerifyCount(value);
    if (!count) {
        const bool ok = line(began, RUN_BAD_PARAMETER, {}, {},
                             "Verify=" + value + " is not a whole number from 1 to " +
                                 std::to_string(kVerifyMax) + ", so nothing was checked");
        return ok ? RUN_BAD_PARAMETER : RUN_LOG_UNWRITABLE;
    }
    int result = RUN_OK;
    SilentCheckDisplay display;
    // Checks the `count` sets of `setsFolder` that were checked least recently, one line each, and
    // records each check in that folder's record; `shown` is the folder= field of the copy folder's
    // lines (blank for the backup folder's). False when a line could not be written.
    auto checkFolder = [&](const std::string& setsFolder, const std::string& shown) {
        const LocalMoment folderBegan = NowOnTheLocalClock();
        std::vector<FFRecord> listing;
        Directory(listing, setsFolder + Clip(GLO.PREFIX) + " Backup_*.zip", 0);
        const std::vector<std::string> sets = SetsNewestFirst(GLO.PREFIX, listing);
        const std::vector<std::string> chosen =
            LeastRecentlyChecked(ReadCheckRecord(setsFolder), sets, static_cast<std::size_t>(*count));
        const std::string folderField = shown.empty() ? std::string() : "folder=" + Quoted(shown);
        if (chosen.empty())
            return line(
                folderBegan, RUN_OK, folderField, {},
                "no backup set in " + (shown.empty() ? Clip(LOC.DESTINATIONFOLDER) : shown) + " to check");
        for (const std::string& name : chosen) {
            const LocalMoment start = NowOnTheLocalClock();
            const BackupCheck check =
                CheckBackup(setsFolder + name, GLO.PASSWORD, display, CheckRead::FromMedium);
            int code = RUN_OK;
            std::string text;
            if (check.outcome == CheckOutcome::Whole) {
                text = "whole: " + std::to_string(check.files) + " files";
            } else if (check.outcome == CheckOutcome::Damaged) {
                code = RUN_CHECK_FAILED;
                text = "damaged: " + check.reason;
            } else {
                code = RUN_NOT_CHECKED;
                text = "not checked: " + check.reason;
            }
            // The volume would not let the archive be read past the file cache.
            if (check.outcome != CheckOutcome::NotChecked && !check.fromMedium)
                text += " (read through the cache)";
            // A set that vanished has no place in the record any more.
            if (!(check.outcome == CheckOutcome::NotChecked && !check.needsPassword) &&
                !RecordCheck(setsFolder, CheckEntryOf(name, check)))
                text += " (the record of checks could not be written)";
            if (!line(start, code, folderField, name, text)) return false;
            if (code == RUN_CHECK_FAILED || (code == RUN_NOT_CHECKED && result == RUN_OK)) result = code;
        }
        return true;
    };
    // The sets of the backup folder, then those of the copy folder: a copy folder that cannot be
    // reached (a drive not connected, a share gone) has its own line and leaves the checks of the
    // backup folder as they are.
    if (!checkFolder(folder, {})) return RUN_LOG_UNWRITABLE;
    const std::string copyFolder = Clip(CopyFolder());
    if (!copyFolder.empty() && !EqualsNoCase(AddBackslash(copyFolder), folder)) {
        if (IsFolder(copyFolder)) {
            if (!checkFolder(AddBackslash(copyFolder), copyFolder)) return RUN_LOG_UNWRITABLE;
        } else {
            if (!line(NowOnTheLocalClock(), RUN_NOT_CHECKED, "folder=" + Quoted(copyFolder), {},
                      "not checked: the copy folder cannot be reached (connect the backup drive)"))
                return RUN_LOG_UNWRITABLE;
            if (result == RUN_OK) result = RUN_NOT_CHECKED;
        }
    }
    return result;
}

}  // namespace vk
