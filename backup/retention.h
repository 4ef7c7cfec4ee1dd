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

// The backup sets of `listing` (one folder's files), newest first: by the date and time in their names
// ("_yyyymmdd_hhmmss"), else by the file time; equal moments by name.
std::vector<std::string> SetsNewestFirst(std::string_view prefix, const std::vector<FFRecord>& listing);

// The names in `listing` (one folder's plain files) to delete so that the newest `keep` sets remain.
// Sets are ordered by the date and time in their names ("_yyyymmdd_hhmmss"), falling back to the file
// time when a name holds no valid moment. Nothing is chosen when `keep` is 0 or less, or when
// `newArchive` (the set just written) is not among the kept ones: a clock set back would otherwise
// make the run delete good sets in favour of one that sorts as old. The sets named in `failed` (their
// last check found them damaged; any case) are neither counted among the kept ones nor chosen: Keep
// keeps that many sets that can be restored, and a damaged set stays until the user removes it.
std::vector<std::string> SetsToPrune(std::string_view prefix, const std::vector<FFRecord>& listing,
                                     std::string_view newArchive, int keep,
                                     const std::vector<std::string>& failed = {});

// The sets of the backup folder (`backups`) that a run copies into the copy folder (`copies`, its
// listing): of the newest `keep` sets (the newest one when `keep` is 0 or less), those the copy folder
// lacks, newest first. A copy that could not be made at one run is so made at a later one.
std::vector<std::string> SetsToCopy(std::string_view prefix, const std::vector<FFRecord>& backups,
                                    const std::vector<FFRecord>& copies, int keep);

}  // namespace vk
