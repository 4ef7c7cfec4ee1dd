/*
 * Finishes or undoes an interrupted restore through the zip layer and turns its report into one
 * message for the user. RecoverInterruptedRestore has RecoverDestination fill the report, passes
 * report and result to RecoveryMessage, and shows the text with a sound unless it is empty.
 * ExtractionRun calls it before its test pass and gives up when it returns false; after it come
 * the calls to RemoveStaleTemporaries for the two backup folders.
 */
#include "restore/restore_recovery.h"

#include <windows.h>

#include "runtime/datetime.h"
#include "runtime/host.h"
#include "zip/extract.h"
#include "zip/journal.h"
#include "zip/result.h"
#include "zip/temporary.h"

namespace vk {

namespace {

// "on 18/12/2026 at 14:05", in local time. Texts here are built by appending (GCC 12 at -O3 warns
// falsely about chains of + on strings).
std::string When(std::int64_t utc) {
    if (utc <= 0) return "";
    // A FILETIME counts 100-nanosecond ticks from 1601, `utc` seconds from 1970: the offset shifts
    // the epoch, so 1 becomes 11644473601 seconds, times ten million.
    const std::uint64_t ticks = static_cast<std::uint64_t>(utc + 11644473600LL) * 10000000ull;
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME st, local;
    // A blank result still leaves a whole sentence, since the callers append it directly after a
    // word.
    if (!FileTimeToSystemTime(&ft, &st) || !SystemTimeToTzSpecificLocalTime(nullptr, &st, &local)) return "";
    std::string text = " on ";
    text += Format(DateFromYmd(local.wYear, local.wMonth, local.wDay), "D06");
    text += " at ";
    text += Format(TimeFromHms(local.wHour, local.wMinute, local.wSecond), "T01");
    return text;
}

}  // namespace

std::string RecoveryMessage(const vkzip::journal::RecoveryReport& report, int result) {
    if (!report.found) return "";
    // With a failing result these two flags are passed over, and the texts below tell the failure.
    if ((report.damaged || report.unchanged) && result == vkzip::VKZ_OK)
        return "A restore was interrupted before it had changed any file; the data folder is as it was "
               "before "
               "that restore.";
    std::string text;
    // Tested before the result, so a running restore is never reported as a failed recovery.
    if (report.busy) {
        text = "Another restore into the data folder is under way (started";
        text += When(report.startedUtc);
        text += "); the data folder is left to it.";
        return text;
    }
    text = "A restore was interrupted";
    text += When(report.startedUtc);
    if (result != vkzip::VKZ_OK) {
        text += "; the data folder could not be put right yet (";
        text += vkzip::ResultText(result);
        text += ").";
        if (!report.stuck.empty()) {
            std::string name = report.stuck;
            for (char& c : name)
                if (c == '/') c = '\\';
            text += "|DATA\\";
            text += name;
            text += " could not be moved: another program may hold it open, or it may be protected.";
        }
        text +=
            "|Close every program that uses the data files on every workstation, make sure the data "
            "folder can be written, and start VaultKit again. No restore can run until then; the "
            "data files are safe meanwhile.";
        return text;
    }
    if (report.forward) {
        text += "; it has now been completed: the data folder holds the ";
        text += std::to_string(report.files);
        text += " restored files.";
    } else {
        text += "; the data folder has been put back to its state before that restore.";
    }
    // Follows either ending, completed or put back.
    if (report.problems > 0) {
        text += "|";
        text += std::to_string(report.problems);
        text += " of its files could not be put back.";
    }
    return text;
}

void RemoveStaleTemporaries(const std::string& folder) {
    // ExtractionRun passes folder settings that may be blank.
    if (folder.empty()) return;
    std::size_t removed = 0;
    (void)vkzip::temporary::RemoveStale(folder, folder, removed);
}

bool RecoverInterruptedRestore(const std::string& dataFolder) {
    vkzip::journal::RecoveryReport report;
    const int result = vkzip::RecoverDestination(dataFolder, report);
    const std::string text = RecoveryMessage(report, result);
    if (!text.empty()) {
        // Files that could not be put back make the message a warning even when the result is
        // VKZ_OK.
        const bool bad = result != vkzip::VKZ_OK || report.problems > 0;
        Host().Play(bad ? Sound::Exclamation : Sound::Asterisk);
        Host().Message(text, "Restore Data", bad ? Icon::Exclamation : Icon::Information, BUTTON_OK,
                       BUTTON_OK);
    }
    // Only the result counts here: with VKZ_OK and problems above 0 the user is warned, yet the
    // caller goes on.
    return result == vkzip::VKZ_OK;
}

}  // namespace vk
