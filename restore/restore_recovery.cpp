#include "restore/restore_recovery.h"

#include <windows.h>

#include "runtime/datetime.h"
#include "runtime/host.h"
#include "zip/extract.h"
#include "zip/journal.h"
#include "zip/result.h"

namespace vk {

namespace {

// "on 18/12/2026 at 14:05", in local time.
std::string When(std::int64_t utc) {
    if (utc <= 0) return "";
    const std::uint64_t ticks = static_cast<std::uint64_t>(utc + 11644473600LL) * 10000000ull;
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME st, local;
    if (!FileTimeToSystemTime(&ft, &st) || !SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return "";
    return " on " + Format(DateFromYmd(local.wYear, local.wMonth, local.wDay), "D06") + " at " +
           Format(TimeFromHms(local.wHour, local.wMinute, local.wSecond), "T01");
}

}  // namespace

std::string RecoveryMessage(const vkzip::journal::RecoveryReport& report, int result) {
    if (!report.found) return "";
    if (report.damaged)
        return "A restore was interrupted before it had changed any file; the data folder is as it was "
               "before "
               "that restore.";
    const std::string head = "A restore was interrupted" + When(report.startedUtc);
    if (report.busy)
        return head + " and is still running in another program; the data folder has not been changed.";
    if (result != vkzip::VKZ_OK)
        return head + "; the data folder could not be put right yet (" + vkzip::ResultText(result) +
               ").|Close every program that uses the data files and start VaultKit again.";
    std::string text = report.forward
                           ? head + "; it has now been completed: the data folder holds the " +
                                 std::to_string(report.files) + " restored files."
                           : head + "; the data folder has been put back to its state before that restore.";
    if (report.problems > 0)
        text += "|" + std::to_string(report.problems) + " of its files could not be put back.";
    return text;
}

bool RecoverInterruptedRestore(const std::string& dataFolder) {
    vkzip::journal::RecoveryReport report;
    const int result = vkzip::RecoverDestination(dataFolder, report);
    const std::string text = RecoveryMessage(report, result);
    if (!text.empty()) {
        const bool bad = result != vkzip::VKZ_OK || report.problems > 0;
        Host().Play(bad ? Sound::Exclamation : Sound::Asterisk);
        Host().Message(text, "Restore Data", bad ? Icon::Exclamation : Icon::Information, BUTTON_OK,
                       BUTTON_OK);
    }
    return result == vkzip::VKZ_OK;
}

}  // namespace vk
