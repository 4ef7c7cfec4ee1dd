// The second copy of a backup set: the set just written and verified in the backup folder is copied
// into the copy folder ("CopyTo") under the same name, through a temporary file, written through to
// the medium, read back from the medium and checked member by member before it takes its name. Sets
// that an earlier run could not copy are caught up; "Keep" applies to the copy folder too, with the
// copy folder's own record of checks: a set whose last check there failed is neither counted nor
// removed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

struct CopyRequest {
    std::string backupFolder;   // where the sets were written
    std::string copyFolder;     // where they are copied; blank: no copy
    std::string prefix;         // of the sets' names
    std::string archive;        // the set just written (its name)
    std::string_view password;  // the archive form, blank for sets without one
    int keep = 0;               // "Keep": sets kept in the copy folder, 0 all of them
};

enum class CopyEnd {
    None,       // no copy folder set
    Copied,     // the set just written, and every set caught up, copied and verified
    NotCopied,  // the set just written, or one to catch up, could not be copied or did not verify
};

struct CopyOutcome {
    CopyEnd end = CopyEnd::None;
    std::string folder;          // the copy folder, as the user wrote it (resolved)
    bool newCopied = false;      // the set just written is in the copy folder, verified
    int caughtUp = 0;            // older sets copied and verified as well
    int pruned = 0;              // old sets removed from the copy folder by "Keep"
    int notPruned = 0;           // old sets of the copy folder that could not be removed
    bool readFromMedium = true;  // every read-back went past the system's file cache
    // NotCopied: what went wrong ("E:\VaultKit cannot be reached"), and what the user can do.
    std::string why;
    std::string advice;
};

// Copies and verifies as described above. Stale temporary files of a killed run are removed from
// the copy folder first. Uses only the zip library's file seam.
CopyOutcome CopySets(const CopyRequest& request);

// "E:\VaultKit" and the like as the words of a copy's outcome for the log line and the progress line:
// "copied to E:\VaultKit" (with what was caught up or removed), or "not copied: <why>. <advice>".
std::string CopyWords(const CopyOutcome& outcome);

// Bytes as the messages show them: "350.2 MB", "12 KB".
std::string ShownBytes(std::uint64_t bytes);

}  // namespace vk
