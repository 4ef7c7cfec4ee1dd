// The guard before old sets are removed: a new set that differs sharply from the one before it (the
// data folder emptied, most files replaced by encrypted ones) must not make the run delete the good
// sets that came before. Judged from the two sets' central directories; no member data is read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

// One data member of a set, as its central directory tells it.
struct SetMember {
    std::string name;          // as stored ("DATA/jobs.tps")
    std::uint64_t size = 0;    // uncompressed bytes
    std::uint64_t stored = 0;  // compressed bytes
};

// The new set holds less than this share of the older set's bytes.
inline constexpr double kGuardMinByteShare = 0.5;
// The new set lacks more than this share of the older set's files.
inline constexpr double kGuardMaxMissingShare = 0.25;
// The new set's data lost more than this share of the older set's saving by compression (the older
// set stored 30 % of its bytes, saving 70 %; a new set storing over 65 % lost more than half of it).
inline constexpr double kGuardMaxSavingLost = 0.5;
// The saving is judged only where the older set saved at least this share: data that never
// compressed well says nothing by compressing badly.
inline constexpr double kGuardMinSaving = 0.2;
// Sets this small (older set's bytes) are not judged by bytes or compression: a few kilobytes of
// tables move by large shares in ordinary use.
inline constexpr std::uint64_t kGuardMinBytes = 64 * 1024;

struct GuardVerdict {
    bool sharp = false;
    // "This backup differs sharply from the last one: 12 files instead of 341, 2 MB instead of
    // 310 MB. No older backup was removed; check the data folder." Blank when not sharp.
    std::string text;
};

// Compares the data members (under "DATA/", any case; all members when neither set has any there) of
// the new set with those of an older set. Names are matched as Windows matches them (without regard
// to case, by the file system's table). `olderName` blank: the older set is the newest one before the
// new set ("the last one"); otherwise its file name, which the text names.
GuardVerdict CompareWithLastSet(const std::vector<SetMember>& newer, const std::vector<SetMember>& older,
                                const std::string& olderName = {});

// The members of the archive at `path` (UTF-8), from its central directory. False when it cannot be
// read; the guard then does not judge.
[[nodiscard]] bool ReadSetMembers(const std::string& path, std::vector<SetMember>& members);

}  // namespace vk
