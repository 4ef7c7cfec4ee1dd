// What a restore will change: the archive's data members against the data folder as it is now, from
// the central directory and the folder's listing only (no data extracted). Portable.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// A file as a listing or a central directory tells it.
struct FileFacts {
    std::string name;  // relative to the data folder ("jobs.tps"), as stored or listed
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970 (UTC)
};

struct RestoreChanges {
    std::size_t members = 0;       // data files the backup holds
    std::size_t replaced = 0;      // of them, files the data folder holds now (they will be replaced)
    std::size_t differ = 0;        // of those, files whose size or time differs from the backup's
    std::size_t changedAfter = 0;  // of those, files changed later than the backup's copy of them
    std::size_t added = 0;         // files the backup holds and the data folder does not
    std::size_t kept = 0;          // data files the backup does not hold: they stay as they are
    std::string newestName;        // the most recent change among changedAfter
    std::int64_t newestModified = 0;
};

// Times closer than this are the same: the archive's DOS time has a resolution of two seconds.
inline constexpr std::int64_t kSameTimeSeconds = 2;

// Names are matched as Windows matches file names (without regard to case), by `fold`: the name as
// it compares (for example, upper-cased as the file system does).
using NameFold = std::string (*)(std::string_view name);
RestoreChanges CompareWithDataFolder(const std::vector<FileFacts>& members,
                                     const std::vector<FileFacts>& data, NameFold fold);

// The warning's sentence, e.g. "12 of the 341 files were changed after this backup was made (the
// newest: DATA\jobs.tps, today at 14:02). Restoring this backup loses those changes." or "The data
// folder holds exactly what this backup holds." `newestWhen` is the newest change's moment in words
// ("today at 14:02").
std::string ChangesText(const RestoreChanges& changes, std::string_view newestWhen);

}  // namespace vk
