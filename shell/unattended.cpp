#include "shell/unattended.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/password.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/staging_lock.h"
#include "backup/unattended.h"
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
    const std::string line = LogLine(run.record, LOC.PASSWORD) + "\r\n";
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

    GLO = GlobalValues{};
    LOC = MainWindowValues{};
    GLO.DATAPATH = DataFolder();
    GLO.PROGRAMPATH = ProgramFolder();
    GLO.PREFIX = "Wayledger";
    GLO.INIFILE = "VAULTKIT.INI";
    LOC.DESTINATIONFOLDER = BackupFolder();
    std::string password = Command("Password");
    LOC.PASSWORD = PasswordParameter(password);

    // The log first: a run whose outcome cannot be recorded does nothing, and a log named wrongly is
    // never replaced by another file.
    std::string logPath = AddBackslash(LOC.DESTINATIONFOLDER) + std::string(kDefaultLogName);
    if (HasCommand("Log")) {
        logPath = Clip(Command("Log"));
        if (logPath.empty()) return RUN_BAD_PARAMETER;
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

    GLO.TEMPPATH = TemporaryFolder();
    // A restore that was interrupted is finished first, as at every start; the data folder is
    // backed up only when it holds one whole set again.
    const std::size_t keptBefore = quiet.quiet.Kept().size();
    const bool recovered = RecoverInterruptedRestore(GLO.DATAPATH);
    std::string recovery = quiet.quiet.Kept().size() > keptBefore ? quiet.quiet.Kept().back() : std::string();
    if (!recovered) return Report(run, RUN_RESTORE_UNFINISHED, recovery);

    const QuietOutcome outcome = RunBackupQuietly(*includeProgram, StagingLockWait());
    run.record.archive = outcome.archive;
    run.record.members = outcome.members;
    run.record.bytes = outcome.bytes;
    run.record.waited = outcome.waited;
    std::string text = outcome.text;
    if (!recovery.empty()) text = recovery + (text.empty() ? "" : "|") + text;
    return Report(run, outcome.result, text);
}

}  // namespace vk
