// The extracting call set the restore window uses. Settings are kept between calls until
// LSUZ_RESET; LSUZ_EXECUTE runs a checked, all-or-nothing extraction (zip/extract.h). Texts are
// UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zip/extract.h"

// The archive to read: 1 when accepted, 0 when blank or not an existing file.
[[nodiscard]] int LSUZ_ZIPNAME(const char* path);
// Which members to take: wildcard patterns ('*', '?') separated by blanks, matched against the
// member names without regard to case; "*.*" takes every member. 1 when accepted, 0 when blank.
[[nodiscard]] int LSUZ_INCLUDE(const char* spec);
// The destination folder: 1 when accepted, 0 when blank or not an existing folder.
[[nodiscard]] int LSUZ_EXTRACTTO(const char* folder);
// The password of an encrypted archive; blank clears it. Always 1.
int LSUZ_PASSWORD(const char* password);
// Runs the extraction. `action`: 1 = test only (write nothing), 2 = extract, keeping files that
// already exist, 3 = extract, replacing existing files. `paths`: 1 = every member to its own
// name, 2 = members under DATA/ into the destination without the folder name (other members
// left out; an archive without DATA/ members restores every member to its own name).
// 0 on success, a negative result (zip/result.h) otherwise.
[[nodiscard]] int LSUZ_EXECUTE(int action, int paths);
// Forgets every setting (the password included).
void LSUZ_RESET();

namespace vkzip {
// The existing files that LSUZ_EXECUTE(3, paths) would replace with the current settings (UTF-8
// paths, like the ones the settings were given in).
// `bytes`, when given, receives the uncompressed size of every member it would write.
[[nodiscard]] int LsuzTargetsToReplace(int paths, std::vector<std::string>& targets,
                                       std::uint64_t* bytes = nullptr);
// Progress of the following LSUZ_EXECUTE calls (the test pass too), until LSUZ_RESET.
void LsuzProgress(ExtractProgress progress);
// Why the last LSUZ_EXECUTE (or LsuzTargetsToReplace) failed, in words for the user ("The member "a.txt" is
// compressed with LZMA, which VaultKit does not read"); empty after a success and after LSUZ_RESET.
std::string LsuzLastReason();
// Whether the last LSUZ_EXECUTE left an existing file with other bytes than before it (a finished
// restore that replaced one; false after a failure that never touched one or put every one back).
bool LsuzLastReplacedAny();
}  // namespace vkzip
