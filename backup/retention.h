// Which older backup sets a run removes when the settings ask to keep only the newest few.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.h"

namespace vk {

// True when `name` is a backup set of `prefix`: "<prefix> Backup_*.zip", any case. The archives
// written before a restore ("<prefix> Before Restore_*.zip") and every other file are not.
bool IsBackupSetName(std::string_view prefix, std::string_view name);

// The names in `listing` (one folder's plain files) to delete so that the newest `keep` sets remain.
// Sets are ordered by the date and time in their names ("_yyyymmdd_hhmmss"), falling back to the file
// time when a name holds no valid moment. Nothing is chosen when `keep` is 0 or less, or when
// `newArchive` (the set just written) is not among the kept ones: a clock set back would otherwise
// make the run delete good sets in favour of one that sorts as old.
std::vector<std::string> SetsToPrune(std::string_view prefix, const std::vector<FFRecord>& listing,
                                     std::string_view newArchive, int keep);

}  // namespace vk
