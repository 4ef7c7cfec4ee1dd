// Safe extraction: the whole archive is checked before anything is written, every member goes to a
// temporary file beside its target and is verified, and only when all are good are the targets
// replaced (each keeps its old file until the new one is in place). On failure nothing is replaced.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/secret.h"
#include "zip/reader.h"

namespace vkzip {

// Chooses where a member goes: sets `target` to a relative path ('/' separators) under the
// destination and returns true, or returns false to leave the member out.
using MemberMap = std::function<bool(const ZipEntry& entry, std::string& target)>;

// Progress by bytes of the selected members: percent done and the member being written.
// Returning false cancels (VKZ_ERR_CANCELLED, nothing replaced).
using ExtractProgress = std::function<bool(int percent, const std::string& name)>;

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
};

// The restore's mapping: when the archive has members under "DATA/", those go into the
// destination without the folder name and all others are left out; otherwise every member goes
// to its own name.
MemberMap MapDataFolder(const std::vector<ZipEntry>& entries);

// Extracts `archive` into the existing folder `destination`.
[[nodiscard]] int ExtractArchive(const std::string& archive, const std::string& destination,
                                 const ExtractOptions& options);

// The full paths of the existing files that ExtractArchive with the same arguments would replace,
// after the same checks of the archive (its members are not decompressed).
[[nodiscard]] int ListTargetsToReplace(const std::string& archive, const std::string& destination,
                                       const ExtractOptions& options, std::vector<std::string>& targets);

}  // namespace vkzip
