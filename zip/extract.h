// Safe extraction: the whole archive is checked before anything is written, the destination's volume
// must have room for every new file, every member goes to a temporary file beside its target and is
// verified, and only when all are good are the targets replaced: a journal (zip/journal.h) is written
// first, then each old file takes a second name and the new file the target's name. On failure
// nothing is replaced; if the process dies midway, the next extraction into the folder (or the
// program's next start) finds the journal and completes or undoes the restore.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/secret.h"
#include "zip/journal.h"
#include "zip/reader.h"

namespace vkzip {

// Chooses where a member goes: sets `target` to a relative path ('/' separators) under the
// destination and returns true, or returns false to leave the member out.
using MemberMap = std::function<bool(const ZipEntry& entry, std::string& target)>;

// Progress by bytes of the selected members: percent done and the member being written.
// Returning false cancels (VKZ_ERR_CANCELLED, nothing replaced).
using ExtractProgress = std::function<bool(int percent, const std::string& name)>;

// The room check: what the new files need on the destination's volume and what is free there.
struct RoomReport {
    std::uint64_t needed = 0;
    std::uint64_t free = 0;
};

// Where an extraction's time went (seconds): writing and flushing the new files, then the journal,
// the renames and the removal of the old files' second names.
struct ExtractTimings {
    double write = 0;
    double rename = 0;
};

struct ExtractOptions {
    vk::base::SecretText password;  // wiped with the options
    bool replaceExisting = true;    // false: a target that exists keeps its file, its member is left out
    bool testOnly = false;          // check and verify everything, write nothing
    MemberMap map;                  // empty: every member to its own name, or the mapping below
    bool mapDataFolder = false;     // with no `map`: MapDataFolder of the archive's members
    // Applied before the mapping: a member is selected when this returns true (empty: all).
    std::function<bool(const ZipEntry&)> select;
    ReaderLimits limits;
    ExtractProgress progress;
    // When set, receives on failure why, in words for the user (zip/result.h's text when the
    // reader has nothing more precise, such as the member and the method it uses).
    std::string* reason = nullptr;
    RoomReport* room = nullptr;                    // filled by the room check (also when it refuses)
    ExtractTimings* timings = nullptr;             // filled by a finished extraction
    journal::RecoveryReport* recovered = nullptr;  // what the recovery before the extraction found
    // When set, receives whether an existing file may now hold other bytes than before the call:
    // true after a finished extraction that replaced one, false after a failure that never touched
    // one or put every one back (the word of the extraction itself, not of time stamps).
    bool* replacedAny = nullptr;
};

// The restore's mapping: when the archive has members under "DATA/", those go into the
// destination without the folder name and all others are left out; otherwise every member goes
// to its own name.
MemberMap MapDataFolder(const std::vector<ZipEntry>& entries);

// Extracts `archive` into the existing folder `destination`. Refused before anything is written:
// two members that Windows would take for one file (names compared as its file systems do,
// files::FoldName), and a name that the destination's volume cannot hold (a part or the whole
// path too long).
[[nodiscard]] int ExtractArchive(const std::string& archive, const std::string& destination,
                                 const ExtractOptions& options);

// The full paths of the existing files that ExtractArchive with the same arguments would replace,
// after the same checks of the archive (its members are not decompressed); `bytes`, when given,
// receives the uncompressed size of every member it would write.
[[nodiscard]] int ListTargetsToReplace(const std::string& archive, const std::string& destination,
                                       const ExtractOptions& options, std::vector<std::string>& targets,
                                       std::uint64_t* bytes = nullptr);

// What a run does first in a destination, and the program at its start in the data folder: completes
// or undoes an interrupted extraction (zip/journal.h), then removes the stale temporary files of ours
// there. VKZ_ERR_BUSY when a live run is extracting into it; its files are left alone.
[[nodiscard]] int RecoverDestination(const std::string& destination, journal::RecoveryReport& report);

// The uncompressed bytes `bytes` of `files` new files need on the volume of `folder`, compared with
// its free space: VKZ_ERR_NO_ROOM when they do not fit. Unknown free space counts as room.
[[nodiscard]] int CheckRoom(const std::string& folder, std::uint64_t bytes, std::size_t files,
                            RoomReport* report);

}  // namespace vkzip
