// The zip writer: turns an include specification into a list of files and writes them into one archive
// through a temporary file beside it, flushed, verified and then renamed. Results are zip/result.h codes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.h"

namespace vkzip {

enum class Protection { None, Aes256, ZipCrypto };

struct SourceFile {
    std::string path;  // as opened, relative to the current folder or absolute (UTF-8)
    std::string name;  // the member name: relative path with '/'
};

// Test seam: makes the writer meet the failures that are hard to cause for real.
struct WriteFaults {
    std::int64_t diskFullAfter = -1;     // archive bytes after which every write fails as "disk full"
    std::string unreadableMember;        // member whose reading fails on its last block
    std::string corruptMember;           // member whose written bytes are damaged before verification
    std::function<void()> beforeRename;  // runs just before the finished file takes its name
};

// Percent of the source bytes done (0-100) and the member being written; called on the calling thread.
using ProgressFn = std::function<void(int percent, std::string_view member)>;

struct WriteOptions {
    int level = 9;  // 0 stores
    Protection protection = Protection::None;
    // Wiped with the options. UTF-8 text: AES keys are made from these bytes, ZipCrypto keys from the
    // code page's (zip/password_forms.h).
    vk::base::SecretText password;
    bool verify = true;
    unsigned threads = 0;                          // 0: one per hardware thread
    std::size_t blockSize = std::size_t{1} << 20;  // large members are compressed in blocks of this size
    ProgressFn progress;
    const WriteFaults* faults = nullptr;
};

// Splits an include specification ("*.* DATA\*.*": blank-separated patterns, each with an optional
// folder part; a pattern with blanks may be quoted). VKZ_ERR_ARGUMENT for an empty one,
// VKZ_ERR_UNSAFE_NAME for absolute paths, drives, ".." or wildcards in a folder part.
[[nodiscard]] int ParseInclude(std::string_view spec, std::vector<std::string>& patterns);

// The plain files the patterns name, relative to `base` ("" = the current folder), in pattern order and
// by name within a folder, each once. VKZ_ERR_NO_FILES when nothing matched.
[[nodiscard]] int ExpandInclude(const std::vector<std::string>& patterns, const std::string& base,
                                std::vector<SourceFile>& files);

// Case-insensitive wildcard match with '*' and '?'; a pattern ending in ".*" also matches names without
// a dot ("*.*" is every file), as on Windows.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Writes `files` into a new archive at `zipPath`. An existing file of that name is never replaced.
[[nodiscard]] int WriteArchive(const std::string& zipPath, const std::vector<SourceFile>& files,
                               const WriteOptions& options);

// Reads an archive back: central directory, local headers, every member decompressed, its CRC (when
// stored) and size checked, AES codes and ZipCrypto check bytes tested with `password`.
// `expectedCrcs`, when given, holds each member's CRC in directory order: AE-2 members store none.
// Members marked in `dataChecked` had their data checked already: only their headers are read.
// `keyBytes`, when given, are the bytes the writer made its members' keys from (for ZipCrypto the code
// page's form of `password`): the writer's own members are checked with them.
[[nodiscard]] int VerifyArchive(const std::string& zipPath, std::string_view password,
                                const std::vector<std::uint32_t>* expectedCrcs = nullptr,
                                unsigned threads = 0, const std::vector<char>* dataChecked = nullptr,
                                std::string_view keyBytes = {});

}  // namespace vkzip
