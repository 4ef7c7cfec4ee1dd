/*
 * Brings a second folder up to date with the backup folder and proves each copy by reading it
 * back. CopySets drives the work: it tests the folder, compares the listings of both folders,
 * hands one name after another to CopyOne and prunes only once every copy succeeded. CopyOne
 * writes under a temporary name, and CheckCopy must pass before the file is given its final one.
 * Failures travel upward as two sentences, what went wrong and what to do, which CopyWords joins
 * for display. Files are reached through the seam that zf::Files() returns.
 */
#include "backup/copy_step.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/check_record.h"
#include "backup/retention.h"
#include "runtime/files.h"
#include "zip/files.h"
#include "zip/reader.h"
#include "zip/result.h"
#include "zip/temporary.h"

namespace vk {

namespace {

namespace zf = vkzip::files;

// Bytes moved per read and write, 4 MiB: a set of 10 MiB takes three rounds, of 4, 4 and 2 MiB.
constexpr std::size_t kCopyChunk = 4u << 20;
// The upper limit of checking threads for one copy, the calling thread included.
constexpr std::size_t kCheckThreads = 4;

// A separator already at the end of the folder, of either kind, is kept and not doubled, so "E:\"
// and "E:\Sets" both give a usable path.
std::string Joined(const std::string& folder, const std::string& name) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
    return folder + zf::Separator() + name;
}

// One folder's plain files as a listing the choice of sets takes (the names carry the moments).
bool Listing(const std::string& folder, std::vector<FFRecord>& listing) {
    std::vector<std::string> names;
    if (!zf::Files().ListFiles(folder, names)) return false;
    for (std::string& name : names) {
        FFRecord entry;
        entry.FILENAME = std::move(name);
        listing.push_back(std::move(entry));
    }
    return true;
}

// The sets of the copy folder whose last check there found them damaged (its record of checks,
// app/check_record.h), read through the seam: none when it holds no record or one that cannot be
// read.
std::vector<std::string> FailedCopies(const std::string& folder) {
    constexpr std::uint64_t kRecordMaxBytes = 4u << 20;
    int r = vkzip::VKZ_OK;
    std::unique_ptr<zf::InFile> in =
        zf::Files().OpenRead(Joined(folder, std::string(kCheckRecordName)), zf::Share::Everyone, r);
    zf::FileInfo info;
    // A record above 4 MiB is not read at all. Like the other failures here this yields an empty
    // list, so the pruning then goes on without knowing of damaged copies.
    if (!in || in->Info(info) != vkzip::VKZ_OK || info.size > kRecordMaxBytes) return {};
    std::string text(static_cast<std::size_t>(info.size), '\0');
    std::size_t got = 0;
    if (!text.empty() && in->ReadAt(0, text.data(), text.size(), got) != vkzip::VKZ_OK) return {};
    // A read may return fewer bytes than the size announced; the zero bytes left over must not
    // reach the parser.
    text.resize(got);
    return FailedSets(ParseCheckRecord(text));
}

// How one set's copy went.
struct OneCopy {
    int result = vkzip::VKZ_OK;
    std::string why, advice;
    // Stays true until an uncached open reports otherwise, so a copy that fails before its
    // read-back does not clear `readFromMedium` in the outcome.
    bool uncached = true;
};

// Ends several pieces of advice after a semicolon, hence the small first letter and the full stop.
const char* kNextRun = "the copy is made at the next backup.";

// Reads the copy at `path` back from the medium: its size is the original's, and every member reads
// and checks (CRC, and the password's code when protected).
OneCopy CheckCopy(const std::string& path, std::uint64_t size, std::string_view password,
                  const std::string& folder, const std::string& name) {
    OneCopy out;
    int r = vkzip::VKZ_OK;
    std::unique_ptr<zf::InFile> in = zf::Files().OpenUncached(path, out.uncached, r);
    zf::FileInfo info;
    vkzip::ZipReader reader;
    // Turns VKZ_OK into VKZ_ERR_VERIFY, so that this path can't return success by accident. The
    // message already says that the copy was removed: the removal itself is left to CopyOne, which
    // must do it whenever this result is not VKZ_OK.
    auto failed = [&](int code, const std::string& detail) {
        out.result = code == vkzip::VKZ_OK ? vkzip::VKZ_ERR_VERIFY : code;
        out.why = "the copy of " + name + " in " + folder + " did not read back correctly (" + detail +
                  "), so it was removed";
        out.advice = "Check the backup drive; " + std::string(kNextRun);
        return out;
    };
    if (!in) return failed(vkzip::VKZ_ERR_READ, "it could not be opened");
    // Comparing sizes first catches a shortened or lengthened copy before any member is read.
    if (in->Info(info) != vkzip::VKZ_OK || info.size != size)
        return failed(vkzip::VKZ_ERR_VERIFY, "its size differs from the set's");
    // The reader takes over the handle. The extra threads therefore open the path again for
    // themselves.
    r = reader.OpenFile(std::move(in));
    if (r != vkzip::VKZ_OK)
        return failed(r, reader.Reason().empty() ? vkzip::ResultText(r) : reader.Reason());
    // The members are read on a few threads, each with a reader of its own over its own handle: the
    // reads past the cache wait for the medium, and the checks of one thread overlap them.
    const std::size_t count = reader.Entries().size();
    // The smallest of three limits: 2 members on 8 processors use 2 threads, 50 members use 4.
    // With no members it is 0, and the calling thread still runs `work` once, finds nothing to
    // test and the copy passes.
    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>({count, static_cast<std::size_t>(zf::UsableProcessors()), kCheckThreads}));
    // The next member to hand out. Each thread takes an index with fetch_add, so no member is
    // tested twice and a thread that gets small members simply takes more of them.
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    // `count` stands for "nothing bad found", as no member has that index. This and the two
    // variables after it are written under the mutex.
    std::size_t badIndex = count;
    int badResult = vkzip::VKZ_OK;
    std::string badWhy;
    // Taken on the calling thread and put in force in each worker by ScopedFiles, so that all
    // threads work through the same seam.
    zf::FileSystem& seam = zf::Files();
    auto work = [&](const vkzip::ZipReader* own) {
        zf::ScopedFiles scoped(seam);
        std::unique_ptr<vkzip::ZipReader> opened;
        // Pool threads pass null and open a reader of their own; the calling thread brings the one
        // already open.
        if (!own) {
            bool uncached = true;
            int openResult = vkzip::VKZ_OK;
            opened = std::make_unique<vkzip::ZipReader>();
            openResult = opened->OpenFile(seam.OpenUncached(path, uncached, openResult));
            if (openResult != vkzip::VKZ_OK) {
                std::lock_guard<std::mutex> lock(mutex);
                // A failed open takes index 0, which no later test result can undercut. It can't
                // be mistaken for "nothing bad", because extra threads exist only when `count` is
                // at least 2.
                if (badIndex == count)
                    badIndex = 0, badResult = openResult, badWhy = vkzip::ResultText(openResult);
                return;
            }
            own = opened.get();
        }
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            if (own->Entries()[i].folder) continue;
            const int tested = own->Test(i, password);
            if (tested != vkzip::VKZ_OK) {
                std::lock_guard<std::mutex> lock(mutex);
                // The lowest bad index wins among the failures seen: if member 7 fails first and
                // member 5, already under way, fails after it, the message names member 5.
                if (i < badIndex) {
                    badIndex = i;
                    badResult = tested;
                    badWhy = own->Entries()[i].name + ": " +
                             (own->Reason().empty() ? std::string(vkzip::ResultText(tested)) : own->Reason());
                }
                // Stops the handing out of further members. Tests already running on other threads
                // still finish.
                next = count;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, nullptr);
    work(&reader);
    // Only after the joins may the result be read without the mutex.
    for (std::thread& t : pool) t.join();
    if (badIndex != count) return failed(badResult, badWhy);
    return out;
}

// For example 350200000 needed and 12000000 free read "350.2 MB and 12.0 MB are free".
std::string FullText(const std::string& folder, std::uint64_t need, std::uint64_t free) {
    return folder + " is full: the set needs " + ShownBytes(need) + " and " + ShownBytes(free) + " are free";
}

// Copies `name` from the backup folder into the copy folder through a temporary file of `run`, then
// checks it there and gives it its name.
OneCopy CopyOne(const CopyRequest& q, vkzip::temporary::Run& run, const std::string& name) {
    OneCopy out;
    const std::string from = Joined(q.backupFolder, name);
    const std::string to = Joined(q.copyFolder, name);
    auto fail = [&](int code, std::string why, std::string advice) {
        out.result = code;
        out.why = std::move(why);
        out.advice = std::move(advice);
        return out;
    };
    int r = vkzip::VKZ_OK;
    std::unique_ptr<zf::InFile> in = zf::Files().OpenRead(from, zf::Share::Readers, r);
    zf::FileInfo info;
    if (!in || in->Info(info) != vkzip::VKZ_OK)
        return fail(vkzip::VKZ_ERR_OPEN_SOURCE, name + " could not be read in " + q.backupFolder,
                    "Run the backup again.");
    std::uint64_t free = 0;
    // An early refusal that spares a long copy bound to fail. When the free space can't be told,
    // the copy is tried all the same, and a disk that fills up meanwhile is handled after the
    // write.
    if (zf::Files().FreeSpace(q.copyFolder, free) && free < info.size)
        return fail(vkzip::VKZ_ERR_DISK_FULL, FullText(q.copyFolder, info.size, free),
                    "Make room on the backup drive (or remove old sets there); " + std::string(kNextRun));
    const std::string temp = run.NameIn(q.copyFolder);
    std::unique_ptr<zf::OutFile> outFile = zf::Files().CreateNew(temp, r);
    if (!outFile)
        return fail(r, q.copyFolder + " cannot be written (" + std::string(vkzip::ResultText(r)) + ")",
                    "Check that the folder may be written by this user; " + std::string(kNextRun));
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t done = 0;
    int readResult = vkzip::VKZ_OK;
    while (r == vkzip::VKZ_OK && done < info.size) {
        std::size_t got = 0;
        readResult = in->ReadAt(done, buffer.data(), buffer.size(), got);
        // A read of 0 bytes before the end means that the source is shorter than announced.
        // Leaving the loop avoids an endless one, and the test of `done` below reports it as a
        // read failure.
        if (readResult != vkzip::VKZ_OK || got == 0) break;
        r = outFile->Write(buffer.data(), got);
        done += got;
    }
    // Flushed only when every byte has arrived; an incomplete file is going to be removed anyway.
    if (r == vkzip::VKZ_OK && readResult == vkzip::VKZ_OK && done == info.size) r = outFile->Flush();
    // Closed on every path, since the file must be closed before it is removed, reopened for the
    // check or renamed. A close error counts only if nothing failed earlier, so the first cause is
    // the one reported.
    const int closed = outFile->Close();
    outFile.reset();
    in.reset();
    if (r == vkzip::VKZ_OK) r = closed;
    // Failures of the source are told apart from those of the copy drive, because the advice
    // differs: run the backup again here, look at the drive below.
    if (r == vkzip::VKZ_OK && (readResult != vkzip::VKZ_OK || done != info.size)) {
        (void)vkzip::temporary::RemoveName(temp);
        return fail(vkzip::VKZ_ERR_READ, name + " could not be read in " + q.backupFolder,
                    "Run the backup again.");
    }
    if (r != vkzip::VKZ_OK) {
        (void)vkzip::temporary::RemoveName(temp);
        // The free space is asked again, as the figure from before the copy no longer fits a disk
        // that has filled up since.
        if (r == vkzip::VKZ_ERR_DISK_FULL) {
            (void)zf::Files().FreeSpace(q.copyFolder, free);
            return fail(r, FullText(q.copyFolder, info.size, free),
                        "Make room on the backup drive (or remove old sets there); " + std::string(kNextRun));
        }
        return fail(r,
                    "the copy to " + q.copyFolder + " failed (" + std::string(vkzip::ResultText(r)) +
                        "): the drive or share went away or refused the data",
                    "Check the connection to the backup drive; " + std::string(kNextRun));
    }
    // Checked while still under the temporary name: a run that is killed during the check leaves
    // no unproven file that looks like a finished set.
    out = CheckCopy(temp, info.size, q.password, q.copyFolder, name);
    if (out.result != vkzip::VKZ_OK) {
        (void)vkzip::temporary::RemoveName(temp);
        return out;
    }
    const bool uncached = out.uncached;
    // An existing file of the final name is not replaced. The folder is flushed after the rename
    // so that the new name reaches the medium too, not just the contents.
    r = zf::Files().RenameNoReplace(temp, to);
    if (r == vkzip::VKZ_OK) r = zf::Files().FlushFolder(q.copyFolder);
    if (r != vkzip::VKZ_OK) {
        (void)vkzip::temporary::RemoveName(temp);
        out = fail(r, name + " could not be given its name in " + q.copyFolder,
                   "Check the backup drive; " + std::string(kNextRun));
    }
    out.uncached = uncached;
    return out;
}

}  // namespace

// Units are decimal: 999 gives "999 bytes", 12345 gives "12 KB" and 350200000 gives "350.2 MB".
std::string ShownBytes(std::uint64_t bytes) {
    char text[32];
    if (bytes >= 1000ull * 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    else if (bytes >= 1000ull * 1000)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else if (bytes >= 1000)
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

// Without a copy folder the outcome stays CopyEnd::None. Otherwise it is NotCopied from the start,
// so that every early return reports a failure, and becomes Copied only after the last copy.
CopyOutcome CopySets(const CopyRequest& q) {
    CopyOutcome out;
    out.folder = q.copyFolder;
    if (q.copyFolder.empty()) return out;
    out.end = CopyEnd::NotCopied;
    // A link or junction (a mount point, a synced folder) is taken for what it leads to: the lock
    // file below tells whether that is a folder.
    const zf::PathKind kind = zf::Files().Kind(q.copyFolder);
    auto unreachable = [&] {
        out.why = q.copyFolder + " cannot be reached";
        out.advice = "Connect the backup drive; " + std::string(kNextRun);
        return out;
    };
    if (kind != zf::PathKind::Folder && kind != zf::PathKind::Link) return unreachable();
    // A copy that a killed run left half written has no final name: only its temporary file is gone.
    std::size_t removed = 0;
    (void)vkzip::temporary::RemoveStale(q.copyFolder, q.copyFolder, removed);
    vkzip::temporary::Run run;
    // Also serves as the test of whether the folder can be written. A link that fails here is
    // reported as unreachable, since it may lead to a drive that is not connected.
    int r = run.Start(q.copyFolder);
    if (r != vkzip::VKZ_OK && kind == zf::PathKind::Link) return unreachable();
    if (r != vkzip::VKZ_OK) {
        out.why = q.copyFolder + " cannot be written (" + std::string(vkzip::ResultText(r)) + ")";
        out.advice = "Check that the folder may be written by this user; " + std::string(kNextRun);
        return out;
    }
    std::vector<FFRecord> backups, copies;
    if (!Listing(q.backupFolder, backups) || !Listing(q.copyFolder, copies)) {
        out.why = q.copyFolder + " cannot be read";
        out.advice = "Check the connection to the backup drive; " + std::string(kNextRun);
        return out;
    }
    std::vector<std::string> toCopy = SetsToCopy(q.prefix, backups, copies, q.keep);
    // The set just written goes first, also when its moment does not sort as the newest.
    const bool present =
        std::any_of(copies.begin(), copies.end(), [&](const FFRecord& e) { return e.FILENAME == q.archive; });
    // Taken out first, then put in front if the folder lacks it, so the new set can't be copied
    // twice. One already present there counts as copied without another check.
    toCopy.erase(std::remove(toCopy.begin(), toCopy.end(), q.archive), toCopy.end());
    if (!present)
        toCopy.insert(toCopy.begin(), q.archive);
    else
        out.newCopied = true;
    for (const std::string& name : toCopy) {
        const OneCopy one = CopyOne(q, run, name);
        if (!one.uncached) out.readFromMedium = false;
        // The first failure ends the whole step, pruning included, so no old copy is removed in a
        // run that could not make its new ones. `newCopied` and `caughtUp` keep what was achieved
        // before it.
        if (one.result != vkzip::VKZ_OK) {
            out.why = one.why;
            out.advice = one.advice;
            return out;
        }
        if (name == q.archive)
            out.newCopied = true;
        else
            ++out.caughtUp;
    }
    out.end = CopyEnd::Copied;
    if (q.keep > 0) {
        // Listed afresh, because the first listing lacks the sets copied since. If this listing
        // fails the pruning is skipped and the outcome stays Copied.
        copies.clear();
        if (Listing(q.copyFolder, copies))
            for (const std::string& name :
                 SetsToPrune(q.prefix, copies, q.archive, q.keep, FailedCopies(q.copyFolder)))
                ++(vkzip::temporary::RemoveName(Joined(q.copyFolder, name)) == vkzip::VKZ_OK ? out.pruned
                                                                                             : out.notPruned);
    }
    return out;
}

// Two sets caught up and one removed give "copied to E:\VaultKit (2 earlier sets copied too, 1 old
// copy removed)"; without notes the brackets are left out.
std::string CopyWords(const CopyOutcome& o) {
    if (o.end == CopyEnd::None) return {};
    if (o.end == CopyEnd::NotCopied) return "not copied: " + o.why + ". " + o.advice;
    std::string text = "copied to " + o.folder;
    std::vector<std::string> notes;
    if (o.caughtUp)
        notes.push_back(std::to_string(o.caughtUp) + (o.caughtUp == 1 ? " earlier set" : " earlier sets") +
                        " copied too");
    if (o.pruned)
        notes.push_back(std::to_string(o.pruned) +
                        (o.pruned == 1 ? " old copy removed" : " old copies removed"));
    if (o.notPruned)
        notes.push_back(std::to_string(o.notPruned) + (o.notPruned == 1 ? " old copy" : " old copies") +
                        " could not be removed");
    for (std::size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? " (" : ", ") + notes[i];
    if (!notes.empty()) text += ")";
    return text;
}

}  // namespace vk
