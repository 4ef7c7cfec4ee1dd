#include "shell/check.h"

#include <string>

#include "app/check_record.h"
#include "app/reminder.h"
#include "app/settings.h"
#include "app/startup_values.h"
#include "app/state.h"
#include "backup/health.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"

namespace vk {

namespace {

LocalMoment NowOnTheLocalClock() {
    LocalMoment m;
    int hundredths = 0;
    YmdFromDate(Today(), m.year, m.month, m.day);
    HmsFromTime(Clock(), m.hour, m.minute, m.second, hundredths);
    return m;
}

}  // namespace

bool CheckRequested() {
    return HasCommand("Check");
}

int RunCheck(bool& openWindow) {
    openWindow = false;
    MakeStartupValues(false);  // nothing made: the check writes nothing

    HealthInputs in;
    in.now = NowOnTheLocalClock();
    in.remindDays = settings::RemindDays().value_or(settings::kRemindDaysDefault);
    // The last verified backup (the last backup of a settings file from before they were recorded).
    in.lastVerified = MomentFromSettings(settings::VerifiedBackupDate(), settings::VerifiedBackupTime());
    in.copyFolderSet = !settings::CopyFolder().empty();
    in.lastCopied = MomentFromSettings(settings::CopiedDate(), settings::CopiedTime());

    // The log of the scheduled runs: Log= as the scheduled task gives it, else the default one in the
    // backup folder.
    std::string logPath = AddBackslash(LOC.DESTINATIONFOLDER) + std::string(kDefaultLogName);
    if (HasCommand("Log") && !Clip(Command("Log")).empty()) logPath = InStartFolder(Command("Log"));
    std::string text;
    const LogRead read = ReadLogTail(logPath, text);
    if (read == LogRead::Read) in.runs = ParseLog(text);

    // Sets of the backup folder whose last check found them damaged (the record of checks).
    std::vector<FFRecord> listing;
    // Both folders as the start-up values took them (a relative one in the start folder).
    const std::string backupFolder = Clip(LOC.DESTINATIONFOLDER);
    Directory(listing, AddBackslash(backupFolder) + "*.zip", 0);
    const CheckRecord checks = ReadCheckRecord(backupFolder);
    for (const std::string& name : FailedSets(checks))
        for (const FFRecord& f : listing)
            if (EqualsNoCase(Clip(f.FILENAME), name)) in.failedChecks.push_back(Clip(f.FILENAME));
    // The same of the copy folder, from its own record (nothing when it cannot be reached).
    if (const std::string copyFolder = CopyFolder(); !copyFolder.empty()) {
        std::vector<FFRecord> copies;
        Directory(copies, AddBackslash(copyFolder) + "*.zip", 0);
        for (const std::string& name : FailedSets(ReadCheckRecord(copyFolder)))
            for (const FFRecord& f : copies)
                if (EqualsNoCase(Clip(f.FILENAME), name)) in.failedCopies.push_back(Clip(f.FILENAME));
    }

    const HealthVerdict verdict = JudgeHealth(in);
    if (!verdict.warn) return read == LogRead::Unreadable ? CHECK_UNREADABLE : CHECK_ALL_WELL;
    openWindow = Host().Message(verdict.message, "VaultKit", Icon::Exclamation, BUTTON_YES + BUTTON_NO,
                                BUTTON_YES) == BUTTON_YES;
    return CHECK_WARNED;
}

}  // namespace vk
