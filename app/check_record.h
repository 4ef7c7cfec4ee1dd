// The record of checks: which backup sets were read back whole, and when, kept as one small text
// file in the folder of the sets: the backup folder, and the copy folder ("CopyTo") for the copies
// there. Written by the restore window's check and by "vaultkit.exe Verify=N"; read by Keep in
// either folder (a set that failed its check there is neither counted nor deleted) and by the logon
// check (the backup folder's).
//
// The file ("VaultKit Checks.txt", UTF-8) holds one line per set, fields apart by a tab:
//   <set's file name> TAB <yyyy-mm-dd hh:mm:ss, local time> TAB <outcome> [TAB <reason>]
// where the outcome is "whole", "damaged" or "not-checked" (the check could not read the set: it
// needs the password, or it vanished). Lines that are not of this form (a heading, lines of a later
// version) are passed over when read and kept as they are when the file is written again.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

inline constexpr std::string_view kCheckRecordName = "VaultKit Checks.txt";

enum class CheckOutcome { Whole, Damaged, NotChecked };

struct CheckEntry {
    std::string name;  // the set's file name, no folder
    std::string when;  // "yyyy-mm-dd hh:mm:ss" on the local clock: sorts as the moments do
    CheckOutcome outcome = CheckOutcome::Whole;
    std::string reason;  // the member and what is wrong with it; blank when whole
};

struct CheckRecord {
    std::vector<CheckEntry> entries;  // one per set (names compared without regard to case)
    std::vector<std::string> other;   // lines not understood, kept as they are
};

// The record of a file's text; never fails (a line it cannot read goes to `other`).
CheckRecord ParseCheckRecord(std::string_view text);
// The file's text of a record: the entries, then the other lines, each ending in CR LF.
std::string CheckRecordText(const CheckRecord& record);

// The entry of `name`, when the record holds one.
const CheckEntry* FindCheck(const CheckRecord& record, std::string_view name);
// Puts `entry` in place of the entry of its set, or adds it.
void SetCheck(CheckRecord& record, CheckEntry entry);
// The names of the sets whose last check found them damaged.
std::vector<std::string> FailedSets(const CheckRecord& record);
// Of `sets` (file names), those checked least recently first: never-checked ones first (in the
// given order), then by the moment of their last check. At most `count`.
std::vector<std::string> LeastRecentlyChecked(const CheckRecord& record, const std::vector<std::string>& sets,
                                              std::size_t count);

// The record file of a backup folder: read (an empty record when there is none or it cannot be
// read) and written whole through a temporary file that then replaces it, so that a reader never
// sees half a file. False when it could not be written.
CheckRecord ReadCheckRecord(const std::string& backupFolder);
bool WriteCheckRecord(const std::string& backupFolder, const CheckRecord& record);
// Reads, sets `entry`, writes.
bool RecordCheck(const std::string& backupFolder, const CheckEntry& entry);

}  // namespace vk
