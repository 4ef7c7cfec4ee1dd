#include "zip/journal.h"

#include <zlib.h>

#include <set>

#include "zip/files.h"
#include "zip/reader.h"
#include "zip/result.h"
#include "zip/temporary.h"

namespace vkzip::journal {
namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'K', 'R', 'J'};
constexpr std::uint16_t kVersion = 2;
constexpr std::uint16_t kFirstVersion = 1;
constexpr std::uint16_t kPutBack = 1;  // in the flags
// Parse refuses more than these 67,108,864 bytes. Recover reads at most one byte beyond them, so
// an oversized file still shows as too long.
constexpr std::size_t kMaxBytes = 64u << 20;

// Low byte first whatever the machine's byte order: 0x0102 in two bytes becomes 02 01. Bits above
// the given width are dropped.
void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, const std::string& s) {
    Put(out, s.size(), 2);
    out.insert(out.end(), s.begin(), s.end());
}

class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> b) : b_(b) {}
    bool Get(std::uint64_t& v, int bytes) {
        // pos_ moves only after a check like this one and so stays within the size, which keeps
        // the subtraction from wrapping below zero.
        if (b_.size() - pos_ < static_cast<std::size_t>(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint64_t{b_[pos_ + i]} << (8 * i);
        pos_ += static_cast<std::size_t>(bytes);
        return true;
    }
    bool Text(std::string& s) {
        std::uint64_t n = 0;
        // Get has to come first: it moves pos_ past the length, and n is then compared with what
        // is left after it.
        if (!Get(n, 2) || b_.size() - pos_ < n) return false;
        s.assign(reinterpret_cast<const char*>(b_.data() + pos_), static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    bool AtEnd() const { return pos_ == b_.size(); }

  private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

// zlib takes a length as uInt, so longer input goes through in pieces of 1 GiB, each continuing
// the sum of the one before; the result equals a single pass.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0;
    while (n > 0) {
        uInt part = static_cast<uInt>(n > (1u << 30) ? (1u << 30) : n);
        crc = static_cast<std::uint32_t>(crc32(crc, p, part));
        p += part;
        n -= part;
    }
    return crc;
}

// A temporary name of ours for `target`: in a bucket of a stage folder beside it, or beside it.
bool IsTemporaryBeside(const std::string& name, const std::string& target) {
    // "DATA/a.txt" gives the folder "DATA/" with its slash; "a.txt" gives an empty folder, meaning
    // the destination itself.
    std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return temporary::IsStagedBeside(name, folder);
}

std::string Native(const std::string& destination, const std::string& relative) {
    std::string path = relative;
    if (files::Separator() != '/')
        for (char& c : path)
            if (c == '/') c = files::Separator();
    return temporary::Join(destination, path);
}

bool IsFile(files::FileSystem& fs, const std::string& path) {
    return fs.Kind(path) == files::PathKind::File;
}

// The file at `path` has the new file's size and CRC-32.
bool Matches(files::FileSystem& fs, const std::string& path, const Entry& e) {
    int result = VKZ_OK;
    std::unique_ptr<files::InFile> in = fs.OpenRead(path, files::Share::Readers, result);
    if (!in) return false;
    files::FileInfo info;
    // A file of the wrong length is turned down without reading it. An empty one skips the loop
    // below and matches a CRC of 0.
    if (in->Info(info) != VKZ_OK || info.size != e.size) return false;
    std::vector<std::uint8_t> buf(1 << 18);
    std::uint64_t offset = 0;
    std::uint32_t crc = 0;
    while (offset < e.size) {
        std::size_t got = 0;
        // A read of no bytes means the file ended early; without this test the loop would not
        // finish.
        if (in->ReadAt(offset, buf.data(), buf.size(), got) != VKZ_OK || got == 0) return false;
        crc = static_cast<std::uint32_t>(crc32(crc, buf.data(), static_cast<uInt>(got)));
        offset += got;
    }
    return offset == e.size && crc == e.crc;
}

}  // namespace

std::vector<std::uint8_t> Encode(const Journal& j) {
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    Put(out, kVersion, 2);
    Put(out, j.putBack ? kPutBack : 0, 2);
    Put(out, j.run, 4);
    Put(out, static_cast<std::uint64_t>(j.startedUtc), 8);
    Put(out, j.folders.size(), 4);
    Put(out, j.entries.size(), 4);
    Put(out, j.stages.size(), 4);
    for (const std::string& f : j.folders) PutText(out, f);
    for (const std::string& f : j.stages) PutText(out, f);
    for (const Entry& e : j.entries) {
        Put(out, e.size, 8);
        Put(out, e.crc, 4);
        PutText(out, e.target);
        PutText(out, e.fresh);
        PutText(out, e.old);
    }
    Put(out, Crc(out.data(), out.size()), 4);
    return out;
}

bool Parse(std::span<const std::uint8_t> bytes, Journal& j) {
    j = Journal{};
    if (bytes.size() < 32 || bytes.size() > kMaxBytes) return false;
    for (int i = 0; i < 4; ++i)
        if (bytes[static_cast<std::size_t>(i)] != kMagic[i]) return false;
    const std::size_t body = bytes.size() - 4;
    std::uint64_t stored = 0;
    Cursor tail(bytes.subspan(body));
    if (!tail.Get(stored, 4) || stored != Crc(bytes.data(), body)) return false;
    Cursor c(bytes.subspan(4, body - 4));
    std::uint64_t version = 0, flags = 0, run = 0, started = 0, folders = 0, entries = 0, stages = 0;
    if (!c.Get(version, 2) || (version != kVersion && version != kFirstVersion) || !c.Get(flags, 2) ||
        (flags & ~static_cast<std::uint64_t>(version == kFirstVersion ? 0 : kPutBack)) != 0 ||
        !c.Get(run, 4) || !c.Get(started, 8) || !c.Get(folders, 4) || !c.Get(entries, 4))
        return false;
    j.putBack = (flags & kPutBack) != 0;
    // The first version had no stage folders: they follow from the entries' names.
    if (version != kFirstVersion && !c.Get(stages, 4)) return false;
    if (folders > body || entries > body || stages > body) return false;  // each takes at least one byte
    j.run = static_cast<std::uint32_t>(run);
    j.startedUtc = static_cast<std::int64_t>(started);
    std::set<std::string> seen;  // no name twice: two entries on one file could undo each other
    for (std::uint64_t i = 0; i < folders; ++i) {
        std::string f;
        if (!c.Text(f) || !IsSafeRelativeName(f)) return false;
        j.folders.push_back(std::move(f));
    }
    const std::string stageName = files::FoldName(temporary::StageName(j.run));
    for (std::uint64_t i = 0; i < stages; ++i) {
        std::string f;
        if (!c.Text(f) || !IsSafeRelativeName(f)) return false;
        const std::size_t slash = f.rfind('/');
        if (files::FoldName(f.substr(slash == std::string::npos ? 0 : slash + 1)) != stageName) return false;
        j.stages.push_back(std::move(f));
    }
    for (std::uint64_t i = 0; i < entries; ++i) {
        Entry e;
        std::uint64_t crc = 0;
        if (!c.Get(e.size, 8) || !c.Get(crc, 4) || !c.Text(e.target) || !c.Text(e.fresh) || !c.Text(e.old))
            return false;
        e.crc = static_cast<std::uint32_t>(crc);
        if (!IsSafeRelativeName(e.target) || e.target.back() == '/' || temporary::IsOurs(e.target) ||
            !IsTemporaryBeside(e.fresh, e.target) || (!e.old.empty() && !IsTemporaryBeside(e.old, e.target)))
            return false;
        for (const std::string* name : {&e.target, &e.fresh, &e.old})
            if (!name->empty() && !seen.insert(files::FoldName(*name)).second) return false;
        j.entries.push_back(std::move(e));
    }
    return c.AtEnd();
}

namespace {

struct State {
    std::string relative;  // the target, for the report
    std::string target, fresh, old;
    bool hasFresh = false, hasOld = false, newReady = false;
};

// What is on disk now for every entry; `forward` says whether every new file is there and whole.
std::vector<State> ReadStates(const std::string& destination, const Journal& j, bool forwardAllowed,
                              bool& forward) {
    files::FileSystem& fs = files::Files();
    std::vector<State> states;
    forward = forwardAllowed;
    for (const Entry& e : j.entries) {
        State s;
        s.relative = e.target;
        s.target = Native(destination, e.target);
        s.fresh = Native(destination, e.fresh);
        if (!e.old.empty()) s.old = Native(destination, e.old);
        s.hasFresh = IsFile(fs, s.fresh);
        s.hasOld = !s.old.empty() && IsFile(fs, s.old);
        // Without its temporary name the new file can only be under the target's name.
        if (forwardAllowed || !s.hasFresh)
            s.newReady =
                s.hasFresh ? Matches(fs, s.fresh, e) : IsFile(fs, s.target) && Matches(fs, s.target, e);
        forward = forward && s.newReady;
        states.push_back(std::move(s));
    }
    return states;
}

void Stuck(RecoveryReport& report, const State& s) {
    if (report.stuck.empty()) report.stuck = s.relative;
}

// Every new file onto its target. False, with nothing of the old set lost, when one cannot take
// its name: the old files keep their second names until every new file has its own.
bool Forward(const std::vector<State>& states, RecoveryReport& report) {
    for (const State& s : states)
        if (s.hasFresh && temporary::ReplaceOnto(s.fresh, s.target) != VKZ_OK) {
            Stuck(report, s);
            return false;
        }
    return true;
}

[[nodiscard]] int Backward(const std::vector<State>& states, RecoveryReport& report) {
    int result = VKZ_OK;
    for (const State& s : states) {
        const bool existed = !s.old.empty();
        bool failed = false;
        if (s.hasOld) {
            // The second name may still be a link to the target itself: then it only goes.
            failed =
                temporary::ReplaceOnto(s.old, s.target) != VKZ_OK || temporary::RemoveName(s.old) != VKZ_OK;
        } else if (existed && !s.hasFresh && s.newReady) {
            ++report.problems;  // the old file is gone (its content may have been the same)
        } else if (!existed && !s.hasFresh && s.newReady) {
            failed = temporary::RemoveName(s.target) != VKZ_OK;
        }
        if (s.hasFresh && temporary::RemoveName(s.fresh) != VKZ_OK) failed = true;
        if (failed) {
            Stuck(report, s);
            result = VKZ_ERR_RECOVER;
        }
    }
    return result;
}

// The stage folders of the journal: recorded (from the first journal on), or found from the
// entries' names.
std::set<std::string> StageFolders(const Journal& j) {
    std::set<std::string> stages(j.stages.begin(), j.stages.end());
    for (const Entry& e : j.entries)
        for (const std::string* name : {&e.fresh, &e.old}) {
            const std::size_t file = name->rfind('/');
            if (file == std::string::npos || file < 3) continue;
            const std::size_t stageEnd = file - 3;  // "<stage>/<bb>/<file>"
            if ((*name)[stageEnd] != '/') continue;
            const std::size_t stageStart = name->rfind('/', stageEnd - 1);
            const std::string stage = name->substr(0, stageEnd);
            if (!temporary::IsOurs(stage.substr(stageStart == std::string::npos ? 0 : stageStart + 1)))
                continue;
            stages.insert(stage);
        }
    return stages;
}

}  // namespace

int Complete(const std::string& destination, const Journal& j, bool forwardAllowed, RecoveryReport& report) {
    files::FileSystem& fs = files::Files();
    report.files = j.entries.size();
    report.startedUtc = j.startedUtc;
    report.problems = 0;
    report.stuck.clear();
    bool forward = false;
    std::vector<State> states = ReadStates(destination, j, forwardAllowed, forward);
    forward = forward && !j.entries.empty();
    std::set<std::string> folders;
    for (const State& s : states) folders.insert(temporary::FolderOf(s.target));
    int result = VKZ_OK;
    if (forward && !Forward(states, report)) {
        // A new file cannot take its name (one the volume refuses, a target held open): the old set
        // comes back instead, which every entry still allows.
        for (const std::string& f : folders) (void)fs.FlushFolder(f);
        states = ReadStates(destination, j, false, forward);
        forward = false;
    }
    report.forward = forward;
    if (forward) {
        // The old files' second names go only once the new names are on disk.
        for (const std::string& f : folders) (void)fs.FlushFolder(f);
        for (const State& s : states)
            if (s.hasOld && temporary::RemoveName(s.old) != VKZ_OK) {
                Stuck(report, s);
                result = VKZ_ERR_RECOVER;
            }
    } else {
        result = Backward(states, report);
    }
    for (const std::string& f : folders) (void)fs.FlushFolder(f);
    // The stage folders with their buckets: whatever of ours is left in them once every file is
    // where it belongs (never while a second name may still hold an old file), else only the empty
    // ones. Then, going back, the folders the extraction created, deepest first, which are empty
    // only now.
    for (const std::string& stage : StageFolders(j)) {
        const std::string path = Native(destination, stage);
        if (result == VKZ_OK) {
            std::size_t removed = 0;
            (void)temporary::RemoveStageFolder(path, removed);
        } else {
            std::vector<std::string> buckets;
            if (fs.ListFolders(path, buckets))
                for (const std::string& b : buckets) (void)fs.RemoveFolder(temporary::Join(path, b));
            (void)fs.RemoveFolder(path);
        }
    }
    if (!forward)
        for (auto it = j.folders.rbegin(); it != j.folders.rend(); ++it)
            (void)fs.RemoveFolder(Native(destination, *it));  // only when empty: nothing else was put there
    return result;
}

int Recover(const std::string& destination, RecoveryReport& report) {
    report = RecoveryReport{};
    files::FileSystem& fs = files::Files();
    const std::string path = temporary::Join(destination, kFileName);
    if (fs.Kind(path) == files::PathKind::Missing) return VKZ_OK;
    report.found = true;
    int result = VKZ_OK;
    std::vector<std::uint8_t> bytes;
    {
        std::unique_ptr<files::InFile> in = fs.OpenRead(path, files::Share::Readers, result);
        files::FileInfo info;
        if (!in || in->Info(info) != VKZ_OK) return VKZ_ERR_RECOVER;
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(info.size, kMaxBytes + 1)));
        std::size_t got = 0;
        if (in->ReadAt(0, bytes.data(), bytes.size(), got) != VKZ_OK) return VKZ_ERR_RECOVER;
        bytes.resize(got);
    }
    Journal j;
    if (!Parse(bytes, j)) {
        // Each journal is on disk whole before what it covers begins, and the second takes the
        // first one's place in one step: one that is not whole was cut short while the first was
        // written, before any folder or file of the run.
        report.damaged = true;
        report.unchanged = true;
        return fs.RemoveFile(path) == VKZ_OK ? VKZ_OK : VKZ_ERR_RECOVER;
    }
    report.startedUtc = j.startedUtc;
    report.files = j.entries.size();
    const std::string lock = temporary::Join(destination, temporary::LockName(j.run));
    if (fs.Kind(lock) == files::PathKind::File && fs.IsHeld(lock)) {
        report.busy = true;
        return VKZ_ERR_BUSY;
    }
    result = Complete(destination, j, !j.putBack, report);
    report.unchanged = j.entries.empty();
    if (result != VKZ_OK) return result;
    if (fs.RemoveFile(path) != VKZ_OK) return VKZ_ERR_RECOVER;
    (void)fs.FlushFolder(destination);
    return VKZ_OK;
}

}  // namespace vkzip::journal
