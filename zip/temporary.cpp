/*
 * Hands out temporary paths for one run, all carrying its random 32-bit number, and cleans up
 * after runs that have ended. Run::Start claims a number by holding its lock file; NameIn and
 * StagedNameIn then build paths from that number and one shared counter, and RemoveStages and the
 * destructor take down the folders and the lock. RemoveStale needs no record of past runs: IsOurs
 * reads the number back out of a name, and the lock of that number decides whether the entry may
 * go. Start has to succeed before names are requested, since the number is 0 until then.
 */
#include "zip/temporary.h"

#include <cstdio>
#include <vector>

#include "zip/crypto.h"
#include "zip/result.h"

namespace vkzip::temporary {
namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHex accepted; for example 'b' and 'B' both give 11.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool IsOurs(std::string_view name, std::uint32_t* run) {
    // "~vk" + 8 hex digits + optionally "-" and 1 to 8 hex digits + ".tmp"
    if (name.size() < 3 + 8 + 4 || !EqualNoCase(name.substr(0, 3), "~vk") ||
        !EqualNoCase(name.substr(name.size() - 4), ".tmp"))
        return false;
    // The length check leaves at least 8 characters here. "~vk0012ab34-1f.tmp" has 18 characters,
    // so the middle is the 11 characters "0012ab34-1f", the run is 0x0012ab34 and the rest is
    // "-1f".
    std::string_view middle = name.substr(3, name.size() - 7);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        if (!IsHex(middle[i])) return false;
        value = value << 4 | static_cast<std::uint32_t>(HexValue(middle[i]));
    }
    std::string_view rest = middle.substr(8);
    if (!rest.empty()) {
        if (rest[0] != '-' || rest.size() < 2 || rest.size() > 9) return false;
        for (char c : rest.substr(1))
            if (!IsHex(c)) return false;
    }
    // Written only after the whole name has matched, so a caller's value is untouched when the
    // answer is false.
    if (run) *run = value;
    return true;
}

// Bucket names are printed with two hexadecimal digits and IsStagedBeside accepts exactly two, so
// this must not exceed 256.
constexpr unsigned kBuckets = 64;

std::string StageName(std::uint32_t run) {
    char name[32];
    std::snprintf(name, sizeof name, "~vk%08x-0.tmp", run);
    return name;
}

std::string LockName(std::uint32_t run) {
    char name[32];
    std::snprintf(name, sizeof name, "~vk%08x.tmp", run);
    return name;
}

// An empty folder and "." both give the bare name, and a separator already at the end is not
// doubled.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    char last = folder.back();
    if (last == '/' || last == files::Separator()) return folder + name;
    return folder + files::Separator() + name;
}

std::string FolderOf(const std::string& path) {
    std::size_t p = path.find_last_of(files::Separator() == '/' ? "/" : "/\\");
    if (p == std::string::npos) return ".";
    // A file directly under the root: "/a" gives "/", not an empty string.
    if (p == 0) return path.substr(0, 1);
    return path.substr(0, p);
}

Run::~Run() {
    if (!lock_) return;
    // The handle has to be closed first, because Windows does not remove a file that is held open
    // without sharing. It may already be gone by then, so the result of the removal is ignored.
    lock_.reset();
    (void)files::Files().RemoveFile(lockPath_);
}

int Run::Start(const std::string& folder) {
    files::FileSystem& fs = files::Files();
    // Each attempt draws a fresh number, so meeting a number that is already taken costs only
    // another draw.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint8_t b[4] = {};
        if (!crypto::RandomBytes(b)) return VKZ_ERR_CRYPTO;
        std::uint32_t n = static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                          static_cast<std::uint32_t>(b[2]) << 8 | b[3];
        std::string path = Join(folder, LockName(n));
        int result = VKZ_OK;
        std::unique_ptr<files::Lock> lock = fs.HoldLock(path, result);
        if (lock) {
            number_ = n;
            lockPath_ = path;
            lock_ = std::move(lock);
            return VKZ_OK;
        }
        // When nothing exists at the path, the number was not taken: the folder itself cannot hold
        // a lock, and another number would not help. When something is there, the loop tries
        // again.
        if (fs.Kind(path) == files::PathKind::Missing) return result == VKZ_OK ? VKZ_ERR_CREATE : result;
    }
    return VKZ_ERR_CREATE;
}

// Only finds a free name and creates nothing. Each try uses up a counter value, so a name that was
// skipped or returned is not offered again.
std::string Run::NameIn(const std::string& folder) {
    files::FileSystem& fs = files::Files();
    for (;;) {
        std::string path = Join(folder, NextName());
        if (fs.Kind(path) == files::PathKind::Missing) return path;
    }
}

std::string Run::NextName() {
    char name[40];
    std::snprintf(name, sizeof name, "~vk%08x-%x.tmp", number_, next_++);
    return name;
}

std::string Run::StagedNameIn(const std::string& folder, int* result) {
    files::FileSystem& fs = files::Files();
    const std::string stage = Join(folder, StageName(number_));
    char bucket[8];
    // The counter is read here before NextName advances it, so consecutive files go to consecutive
    // buckets: 65 (0x41) gives bucket "01" and a file ending in "-41.tmp".
    std::snprintf(bucket, sizeof bucket, "%02x", next_ % kBuckets);
    const std::string inBucket = Join(stage, bucket);
    // The stage folder comes first because the bucket is made inside it; madeFolders_ gets the
    // same order, which RemoveStages relies on.
    for (const std::string& f : {stage, inBucket}) {
        // A folder this run made or found is asked about once, not for every name.
        if (readyFolders_.count(f)) continue;
        bool made = false;
        if (fs.Kind(f) != files::PathKind::Folder) {
            const int rc = fs.MakeFolder(f);
            if (rc != VKZ_OK) {
                if (result) *result = rc == VKZ_ERR_DISK_FULL ? rc : VKZ_ERR_CREATE;
                return {};
            }
            madeFolders_.push_back(f);
            made = true;
        }
        readyFolders_.emplace(f, made);
    }
    // In a bucket that this run made, only this run makes names of its number (it holds the run's
    // lock), each once: the name is free without asking. Creating the file still refuses a taken name.
    if (readyFolders_[inBucket]) return Join(inBucket, NextName());
    // A bucket that was already there may hold such names, so each candidate is checked.
    return NameIn(inBucket);
}

void Run::RemoveStages() {
    files::FileSystem& fs = files::Files();
    // Backwards, so that buckets go before the stage folder that contains them.
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) (void)fs.RemoveFolder(*it);
    madeFolders_.clear();
    // Forgotten too, so that a later StagedNameIn makes the folders again instead of counting on
    // removed ones.
    readyFolders_.clear();
}

bool IsStagedBeside(std::string_view rel, std::string_view targetFolder) {
    if (rel.substr(0, targetFolder.size()) != targetFolder) return false;
    rel.remove_prefix(targetFolder.size());
    std::size_t a = rel.find('/');
    if (a == std::string_view::npos) return IsOurs(rel);
    std::size_t b = rel.find('/', a + 1);
    // With "d/" taken off, "d/~vk0012ab34-0.tmp/3f/~vk0012ab34-7f.tmp" has its slashes at 17 and
    // 20: exactly two characters of bucket between them. Both run numbers must also agree.
    if (b == std::string_view::npos || b != a + 3) return false;
    std::uint32_t stageRun = 0, fileRun = 0;
    return IsOurs(rel.substr(0, a), &stageRun) && IsHex(rel[a + 1]) && IsHex(rel[a + 2]) &&
           IsOurs(rel.substr(b + 1), &fileRun) && stageRun == fileRun;
}

int RemoveStale(const std::string& folder, const std::string& lockFolder, std::size_t& removed) {
    files::FileSystem& fs = files::Files();
    std::vector<std::string> names, folders;
    if (!fs.ListFiles(folder, names) || !fs.ListFolders(folder, folders)) return VKZ_ERR_READ;
    int result = VKZ_OK;
    // A run counts as live only while its lock file exists and is held; a lock file left by a
    // killed process does not protect anything and is itself removed by the loop below.
    auto live = [&](std::uint32_t run) {
        const std::string lock = Join(lockFolder, LockName(run));
        return fs.Kind(lock) == files::PathKind::File && fs.IsHeld(lock);
    };
    for (const std::string& name : names) {
        std::uint32_t run = 0;
        if (!IsOurs(name, &run) || live(run)) continue;
        // One failure does not stop the sweep; it is only remembered for the result.
        if (RemoveName(Join(folder, name)) == VKZ_OK)
            ++removed;
        else
            result = VKZ_ERR_WRITE;
    }
    // A stage folder of a run that is gone.
    for (const std::string& name : folders) {
        std::uint32_t run = 0;
        if (!IsOurs(name, &run) || live(run)) continue;
        if (RemoveStageFolder(Join(folder, name), removed) != VKZ_OK) result = VKZ_ERR_WRITE;
    }
    return result;
}

int RemoveStageFolder(const std::string& stage, std::size_t& removed) {
    files::FileSystem& fs = files::Files();
    if (fs.Kind(stage) == files::PathKind::Missing) return VKZ_OK;
    std::vector<std::string> buckets;
    if (!fs.ListFolders(stage, buckets)) return VKZ_ERR_WRITE;
    for (const std::string& b : buckets) {
        const std::string bucket = Join(stage, b);
        std::vector<std::string> inside;
        // A bucket that cannot be listed is passed over; the stage folder around it then cannot be
        // removed, which the last line reports.
        if (!fs.ListFiles(bucket, inside)) continue;
        for (const std::string& f : inside)
            if (IsOurs(f) && RemoveName(Join(bucket, f)) == VKZ_OK) ++removed;
        (void)fs.RemoveFolder(bucket);
    }
    return fs.RemoveFolder(stage) == VKZ_OK ? VKZ_OK : VKZ_ERR_WRITE;
}

int ReplaceOnto(const std::string& from, const std::string& to) {
    files::FileSystem& fs = files::Files();
    // Asked in this order, a target that is not read-only (nearly every one) costs one question.
    const bool readOnly = fs.IsReadOnly(to) && fs.Kind(to) == files::PathKind::File;
    if (readOnly && fs.SetReadOnly(to, false) != VKZ_OK) return VKZ_ERR_RENAME;
    const int result = fs.Replace(from, to);
    // On the new file, or back on the old one when the step failed.
    if (readOnly) (void)fs.SetReadOnly(to, true);
    return result;
}

int RemoveName(const std::string& path) {
    files::FileSystem& fs = files::Files();
    int result = fs.RemoveFile(path);
    // The attribute is touched only after a plain removal has failed, so ordinary files cost a
    // single call.
    if (result != VKZ_OK && fs.IsReadOnly(path) && fs.SetReadOnly(path, false) == VKZ_OK)
        result = fs.RemoveFile(path);
    return result;
}

}  // namespace vkzip::temporary
