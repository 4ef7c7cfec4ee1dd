#include "zip/extract.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <set>

#include "zip/files.h"
#include "zip/format.h"
#include "zip/journal.h"
#include "zip/result.h"
#include "zip/temporary.h"

namespace vkzip {
namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool StartsWithData(const std::string& name) {
    return name.size() > 5 && Lower(name.substr(0, 5)) == "data/";
}

std::string Parent(const std::string& path) {
    std::size_t p = path.find_last_of(files::Separator() == '/' ? "/" : "/\\");
    return p == std::string::npos ? std::string(".") : path.substr(0, p);
}

struct PlannedMember {
    std::size_t index = 0;
    std::string relative;  // '/' separators, native bytes
    std::string target;    // full native path
    bool folder = false;
    bool exists = false;
    std::string temporary;
    std::string backup;      // the old file's second name during the renames
    std::uint64_t size = 0;  // of the new file as written
    std::uint32_t crc = 0;
};

struct Plan {
    ZipReader reader;
    std::string reason;  // why the plan was refused, when the reader has nothing to say
    std::vector<PlannedMember> members;
    std::vector<std::string> folders;  // folders to create, parents first (relative)
};

std::string Join(const std::string& destination, const std::string& relative) {
    char sep = files::Separator();
    std::string path = destination;
    if (!path.empty() && path.back() != '/' && path.back() != sep) path += sep;
    for (char c : relative) path += c == '/' ? sep : c;
    return path;
}

// The longest temporary name in a target's folder: "~vkR-0.tmp/bb/~vkR-nnnnnnnn.tmp".
constexpr std::size_t kStagedNameLength = 17 + 1 + 2 + 1 + 24;

// `native` (relative, '/') under a destination of `destinationLength` units (its separator
// included): each part within the volume's limit, and the whole path, also for the temporary name
// that stands in for the file while it is written.
bool NameFits(const std::string& native, std::size_t destinationLength, std::size_t maxComponent,
              std::size_t maxPath) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = native.find('/', start);
        const std::string part =
            native.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (files::NameLength(part) > maxComponent) return false;
        if (end == std::string::npos) {
            const std::size_t parent = destinationLength + files::NameLength(native.substr(0, start));
            return parent + std::max(files::NameLength(part), kStagedNameLength) <= maxPath;
        }
        start = end + 1;
    }
}

// What is at each of `paths` (full paths), asked folder by folder (files::FileSystem::KindsIn),
// in the order of `paths`.
std::vector<files::PathKind> KindsOf(const std::vector<std::string>& paths) {
    std::map<std::string, std::vector<std::size_t>> byFolder;  // the folder with its separator
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t p = paths[i].find_last_of(files::Separator() == '/' ? "/" : "/\\");
        byFolder[p == std::string::npos ? std::string() : paths[i].substr(0, p + 1)].push_back(i);
    }
    std::vector<files::PathKind> kinds(paths.size(), files::PathKind::Missing);
    std::vector<std::string> names;
    std::vector<files::PathKind> found;
    for (const auto& [folder, indexes] : byFolder) {
        names.clear();
        for (const std::size_t i : indexes) names.push_back(paths[i].substr(folder.size()));
        files::Files().KindsIn(folder, names, found);
        for (std::size_t k = 0; k < indexes.size() && k < found.size(); ++k) kinds[indexes[k]] = found[k];
    }
    return kinds;
}

[[nodiscard]] int Twins(Plan& plan, const ZipEntry& e) {
    plan.reason = "The member \"" + e.name +
                  "\" would become the same file as another member: Windows does not tell their names apart.";
    return VKZ_ERR_DUPLICATE;
}

[[nodiscard]] int MakePlan(const std::string& archive, const std::string& destination,
                           const ExtractOptions& o, Plan& plan) {
    int rc = plan.reader.Open(archive, o.limits);
    if (rc != VKZ_OK) return rc;
    files::PathKind destKind = files::Files().Kind(destination);
    if (destination.empty() || (destKind != files::PathKind::Folder && destKind != files::PathKind::Link))
        return VKZ_ERR_DESTINATION;
    const auto& entries = plan.reader.Entries();
    MemberMap map = o.map;
    if (!map && o.mapDataFolder) map = MapDataFolder(entries);

    std::set<std::string> files, folders;  // folded: Windows names ignore case (files::FoldName)
    std::size_t maxComponent = 0, maxPath = 0;
    files::NameLimits(destination, maxComponent, maxPath);
    const std::size_t destinationLength = files::NameLength(destination) + 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        if (o.select && !o.select(e)) continue;
        std::string rel = e.name;
        if (map && !map(e, rel)) continue;
        bool folder = e.folder;
        if (folder) {
            while (!rel.empty() && rel.back() == '/') rel.pop_back();
            if (rel.empty()) continue;  // the destination itself
        }
        std::string native;
        if (!IsSafeRelativeName(rel) || !files::MemberNameToPath(rel, e.utf8, native) ||
            !IsSafeRelativeName(native))
            return VKZ_ERR_UNSAFE_NAME;
        if (!NameFits(native, destinationLength, maxComponent, maxPath)) {
            plan.reason =
                "The member \"" + e.name + "\" has a name too long for the destination folder's disk.";
            return VKZ_ERR_UNSAFE_NAME;
        }
        // Every parent folder of the target, shallowest first.
        for (std::size_t p = native.find('/'); p != std::string::npos; p = native.find('/', p + 1)) {
            std::string parent = native.substr(0, p);
            if (files.count(files::FoldName(parent))) return Twins(plan, e);
            if (folders.insert(files::FoldName(parent)).second) plan.folders.push_back(parent);
        }
        // Our own temporary files and the journal are removed or read by later runs: a member under
        // such a name would be lost or taken for ours.
        const std::string base =
            native.substr(native.rfind('/') == std::string::npos ? 0 : native.rfind('/') + 1);
        if (temporary::IsOurs(base) || files::FoldName(base) == files::FoldName(journal::kFileName))
            return VKZ_ERR_UNSAFE_NAME;
        std::string key = files::FoldName(native);
        if (folder) {
            if (files.count(key)) return Twins(plan, e);
            if (folders.insert(key).second) plan.folders.push_back(native);
            continue;
        }
        if (folders.count(key) || !files.insert(key).second) return Twins(plan, e);
        PlannedMember m;
        m.index = i;
        m.relative = native;
        m.target = Join(destination, native);
        plan.members.push_back(std::move(m));
    }
    if (plan.members.empty() && plan.folders.empty()) return VKZ_ERR_NO_MEMBERS;
    // Names were checked above; now what is already on disk: no links (they could lead outside the
    // destination) and nothing but folders where folders go.
    std::vector<std::string> folderPaths;
    for (const auto& f : plan.folders) folderPaths.push_back(Join(destination, f));
    const std::vector<files::PathKind> folderKinds = KindsOf(folderPaths);
    for (const files::PathKind k : folderKinds) {
        if (k == files::PathKind::Link) return VKZ_ERR_SYMLINK;
        if (k != files::PathKind::Missing && k != files::PathKind::Folder) return VKZ_ERR_REPLACE;
    }
    std::vector<std::string> targets;
    for (const auto& m : plan.members) targets.push_back(m.target);
    const std::vector<files::PathKind> targetKinds = KindsOf(targets);
    std::vector<PlannedMember> kept;
    for (std::size_t i = 0; i < plan.members.size(); ++i) {
        PlannedMember& m = plan.members[i];
        const files::PathKind k = targetKinds[i];
        if (k == files::PathKind::Link) return VKZ_ERR_SYMLINK;
        if (k != files::PathKind::Missing && k != files::PathKind::File) return VKZ_ERR_REPLACE;
        m.exists = k == files::PathKind::File;
        if (m.exists && !o.replaceExisting && !o.testOnly) continue;
        kept.push_back(std::move(m));
    }
    plan.members = std::move(kept);  // may now be empty: every target kept its file
    return VKZ_OK;
}

std::string Relative(const std::string& destination, const std::string& path) {
    std::string rel = path.substr(std::min(path.size(), destination.size()));
    while (!rel.empty() && (rel.front() == '/' || rel.front() == files::Separator())) rel.erase(0, 1);
    for (char& c : rel)
        if (c == files::Separator()) c = '/';
    return rel;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class Extraction {
  public:
    Extraction(Plan& plan, const std::string& destination, const ExtractOptions& o, bool& replacedAny)
        : plan_(plan), destination_(destination), o_(o), fs_(files::Files()), replacedOut_(replacedAny) {}
    ~Extraction() {
        if (!done_) Undo();
        replacedOut_ = replacedAny_;
    }

    [[nodiscard]] int Run() {
        int rc = run_.Start(destination_);
        if (rc != VKZ_OK) return rc;
        std::uint64_t total = 0;
        for (const auto& m : plan_.members) total += plan_.reader.Entries()[m.index].uncompressedSize;
        rc = CheckRoom(destination_, total, plan_.members.size(), o_.room);
        if (rc != VKZ_OK) return rc;
        // A file held open elsewhere (the companion application still running) is found before
        // anything is written; the rollback below covers one that becomes busy later.
        for (const auto& m : plan_.members)
            if (m.exists && !fs_.CanReplace(m.target)) return VKZ_ERR_REPLACE;
        // The first journal names every folder this run is about to make, so that a kill while the
        // new files are written leaves nothing behind once the next run has recovered.
        journal_.run = run_.Number();
        journal_.startedUtc = static_cast<std::int64_t>(std::time(nullptr));
        std::vector<std::string> toCreate;
        for (const auto& f : plan_.folders)
            if (fs_.Kind(Join(destination_, f)) != files::PathKind::Folder) toCreate.push_back(f);
        journal_.folders = toCreate;
        std::set<std::string> stages;
        for (const auto& m : plan_.members) {
            const std::size_t slash = m.relative.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : m.relative.substr(0, slash + 1);
            if (stages.insert(folder + temporary::StageName(run_.Number())).second)
                journal_.stages.push_back(folder + temporary::StageName(run_.Number()));
        }
        rc = WriteFirstJournal();
        if (rc != VKZ_OK) return rc;
        for (const auto& f : toCreate) {
            std::string path = Join(destination_, f);
            rc = fs_.MakeFolder(path);
            if (rc != VKZ_OK) return rc == VKZ_ERR_DISK_FULL ? rc : VKZ_ERR_EXTRACT_WRITE;
            created_.push_back(path);
        }
        auto started = std::chrono::steady_clock::now();
        std::vector<std::string> written;
        for (auto& m : plan_.members) {
            rc = WriteTemporary(m, total);
            if (rc != VKZ_OK) return rc;
            written.push_back(m.temporary);
        }
        // All at the end rather than one by one: much faster where each flush waits for the disk.
        rc = fs_.FlushFiles(written);
        if (rc != VKZ_OK) return rc == VKZ_ERR_DISK_FULL ? rc : VKZ_ERR_EXTRACT_WRITE;
        if (o_.timings) o_.timings->write = Seconds(started);
        started = std::chrono::steady_clock::now();
        if (o_.progress) o_.progress(100, "");

        // The whole journal says what is about to be renamed; it is on disk before the first rename.
        for (auto& m : plan_.members) {
            if (m.exists) {
                int made = VKZ_OK;
                m.backup = run_.StagedNameIn(Parent(m.target), &made);
                if (m.backup.empty()) return made == VKZ_ERR_DISK_FULL ? made : VKZ_ERR_EXTRACT_WRITE;
            }
            journal_.entries.push_back({Relative(destination_, m.target), Relative(destination_, m.temporary),
                                        m.exists ? Relative(destination_, m.backup) : std::string(), m.size,
                                        m.crc});
        }
        rc = WriteWholeJournal();
        if (rc != VKZ_OK) return rc;
        journalWhole_ = true;
        // Per target: the old file gets a second name in a bucket (a hard link where the volume has
        // them), then the new file moves from its bucket onto the target's name, which exists, so
        // neither step has to search a big folder for a free name. The old files stay until every
        // new one is in place.
        for (auto& m : plan_.members) {
            if (m.exists) touched_ = true;
            if (m.exists && fs_.KeepCopy(m.target, m.backup) != VKZ_OK) return VKZ_ERR_REPLACE;
            if (temporary::ReplaceOnto(m.temporary, m.target) != VKZ_OK) return VKZ_ERR_REPLACE;
        }
        std::set<std::string> folders;
        for (const auto& m : plan_.members) folders.insert(Parent(m.target));
        for (const auto& f : folders) (void)fs_.FlushFolder(f);
        done_ = true;  // from here on the new set stands: what follows only tidies
        replacedAny_ = touched_;
        for (auto& m : plan_.members)
            if (m.exists) (void)temporary::RemoveName(m.backup);
        for (const auto& f : folders) (void)fs_.FlushFolder(f);
        run_.RemoveStages();
        (void)fs_.RemoveFile(journalPath_);
        (void)fs_.FlushFolder(destination_);
        if (o_.timings) o_.timings->rename = Seconds(started);
        return VKZ_OK;
    }

  private:
    [[nodiscard]] static int WriteError(int rc) {
        return rc == VKZ_OK || rc == VKZ_ERR_DISK_FULL ? rc : VKZ_ERR_EXTRACT_WRITE;
    }

    [[nodiscard]] int WriteBytes(files::OutFile& file, const std::vector<std::uint8_t>& bytes) {
        int rc = file.Write(bytes.data(), bytes.size());
        if (rc == VKZ_OK) rc = file.Flush();
        if (rc == VKZ_OK) rc = file.Close();
        return WriteError(rc);
    }

    // Created under its own name: one that is there already belongs to a live run (the recovery
    // before this one removed any other).
    [[nodiscard]] int WriteFirstJournal() {
        journalPath_ = Join(destination_, journal::kFileName);
        int rc = VKZ_OK;
        std::unique_ptr<files::OutFile> file = fs_.CreateNew(journalPath_, rc);
        if (!file) {
            if (fs_.Kind(journalPath_) != files::PathKind::Missing) return VKZ_ERR_BUSY;
            return WriteError(rc);
        }
        journalWritten_ = true;
        rc = WriteBytes(*file, journal::Encode(journal_));
        if (rc == VKZ_OK) rc = WriteError(fs_.FlushFolder(destination_));
        return rc;
    }

    // Written beside it under a temporary name, then moved onto it in one step: at every moment the
    // journal's name holds one whole journal.
    [[nodiscard]] int WriteWholeJournal() {
        const std::string next = run_.NameIn(destination_);
        int rc = VKZ_OK;
        std::unique_ptr<files::OutFile> file = fs_.CreateNew(next, rc);
        if (!file) return WriteError(rc);
        rc = WriteBytes(*file, journal::Encode(journal_));
        file.reset();
        if (rc == VKZ_OK && fs_.Replace(next, journalPath_) != VKZ_OK) rc = VKZ_ERR_EXTRACT_WRITE;
        if (rc == VKZ_OK) rc = WriteError(fs_.FlushFolder(destination_));
        if (rc != VKZ_OK) (void)fs_.RemoveFile(next);
        return rc;
    }

    [[nodiscard]] int WriteTemporary(PlannedMember& m, std::uint64_t total) {
        const ZipEntry& e = plan_.reader.Entries()[m.index];
        if (o_.progress && !o_.progress(Percent(total), e.name)) return VKZ_ERR_CANCELLED;
        int made = VKZ_OK;
        m.temporary = run_.StagedNameIn(Parent(m.target), &made);
        if (m.temporary.empty()) return WriteError(made);
        int created = VKZ_OK;
        std::unique_ptr<files::OutFile> file = fs_.CreateNew(m.temporary, created);
        if (!file) {
            m.temporary.clear();
            return WriteError(created == VKZ_OK ? VKZ_ERR_CREATE : created);
        }
        int writeResult = VKZ_OK;
        bool cancelled = false;
        std::uint64_t sinceReport = 0;
        std::uint32_t crc = 0;
        int rc = plan_.reader.Read(m.index, o_.password, [&](const std::uint8_t* p, std::size_t n) {
            writeResult = file->Write(p, n);
            if (writeResult != VKZ_OK) return false;
            crc = static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
            m.size += n;
            written_ += n;
            sinceReport += n;
            if (o_.progress && sinceReport >= (4u << 20)) {
                sinceReport = 0;
                if (!o_.progress(Percent(total), e.name)) {
                    cancelled = true;
                    return false;
                }
            }
            return true;
        });
        m.crc = crc;
        if (cancelled) return VKZ_ERR_CANCELLED;
        if (writeResult != VKZ_OK) return WriteError(writeResult);
        if (rc != VKZ_OK) return rc;
        // The restored file keeps the time of the original; a failure here costs nothing else.
        std::int64_t when = e.modifiedUtc;
        auto t = format::FromDosDateTime({e.dosTime, e.dosDate});
        if (e.hasUtcTime || (t.month >= 1 && t.day >= 1 && files::LocalTimeToUtc(t, when)))
            (void)file->SetModified(when);
        if (file->Close() != VKZ_OK) return VKZ_ERR_EXTRACT_WRITE;
        return VKZ_OK;
    }

    int Percent(std::uint64_t total) const {
        return total == 0 ? 0 : static_cast<int>(written_ * 100 / total);
    }

    // After a failure: every old file back, then what this run made, the journal last, so that a
    // kill on the way leaves the journal to finish it.
    void Undo() {
        if (journalWhole_) {
            // Some renames may have happened: put every old file back the way recovery would, and
            // keep the journal if that fails, so that the next start finishes it.
            journal::RecoveryReport report;
            if (journal::Complete(destination_, journal_, false, report) != VKZ_OK) {
                // The restore failed: the next start puts back, it never completes it.
                journal_.putBack = true;
                (void)WriteWholeJournal();
                replacedAny_ = touched_;
                return;
            }
            replacedAny_ = touched_ && report.problems > 0;
        }
        for (auto it = plan_.members.rbegin(); it != plan_.members.rend(); ++it)
            if (!it->temporary.empty()) (void)temporary::RemoveName(it->temporary);
        run_.RemoveStages();
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) (void)fs_.RemoveFolder(*it);
        if (journalWritten_) {
            (void)fs_.RemoveFile(journalPath_);
            (void)fs_.FlushFolder(destination_);
        }
    }

    Plan& plan_;
    const std::string& destination_;
    const ExtractOptions& o_;
    files::FileSystem& fs_;
    temporary::Run run_;
    journal::Journal journal_;
    std::string journalPath_;
    bool journalWritten_ = false;  // the first journal exists
    bool journalWhole_ = false;    // ... and has been replaced by the whole one: renames may follow
    std::vector<std::string> created_;
    std::uint64_t written_ = 0;
    bool& replacedOut_;
    bool touched_ = false;      // a rename onto an existing target has begun
    bool replacedAny_ = false;  // ... and it was not put back
    bool done_ = false;
};

}  // namespace

MemberMap MapDataFolder(const std::vector<ZipEntry>& entries) {
    bool hasData =
        std::any_of(entries.begin(), entries.end(), [](const ZipEntry& e) { return StartsWithData(e.name); });
    if (!hasData) return {};
    return [](const ZipEntry& e, std::string& target) {
        if (!StartsWithData(e.name)) return false;
        target = e.name.substr(5);
        return true;
    };
}

int CheckRoom(const std::string& folder, std::uint64_t bytes, std::size_t files, RoomReport* report) {
    // Each file also takes the rest of its last cluster and an entry in its folder.
    constexpr std::uint64_t kPerFile = 8192;
    const std::uint64_t needed = bytes + kPerFile * (files + 2);
    std::uint64_t free = 0;
    const bool known = files::Files().FreeSpace(folder, free);
    if (report) *report = {needed, known ? free : 0};
    return known && needed > free ? VKZ_ERR_NO_ROOM : VKZ_OK;
}

int RecoverDestination(const std::string& destination, journal::RecoveryReport& report) {
    int rc = journal::Recover(destination, report);
    if (rc != VKZ_OK) return rc;
    // Only once no journal is left can nothing of ours there be needed any more.
    std::size_t removed = 0;
    (void)temporary::RemoveStale(destination, destination, removed);
    return VKZ_OK;
}

namespace {

// Why member `name` failed to read, for the user.
std::string MemberFailure(int rc, const std::string& name) {
    const std::string member = "The member \"" + name + "\" ";
    switch (rc) {
        case VKZ_ERR_PASSWORD_REQUIRED:
        case VKZ_ERR_WRONG_PASSWORD:
            return ResultText(rc);  // the same for every member: the name adds nothing
        case VKZ_ERR_CRC:
            return member + "is damaged: its data does not match its checksum";
        case VKZ_ERR_DECOMPRESS:
            return member + "is damaged: its compressed data is invalid";
        case VKZ_ERR_CORRUPT:
            return member + "is damaged: its data does not match the archive's directory";
        case VKZ_ERR_AUTH:
            return member + "failed its authentication check: it is damaged or was altered";
    }
    return member + "could not be read: " + ResultText(rc);
}

[[nodiscard]] int Extract(Plan& plan, const std::string& archive, const std::string& destination,
                          const ExtractOptions& options, std::string& failure, bool& replacedAny) {
    if (!options.testOnly) {
        journal::RecoveryReport recovered;
        int rc = RecoverDestination(destination, recovered);
        if (options.recovered) *options.recovered = recovered;
        if (rc != VKZ_OK) return rc;
    }
    int rc = MakePlan(archive, destination, options, plan);
    if (rc != VKZ_OK) return rc;
    if (options.testOnly) {
        std::uint64_t total = 0, done = 0;
        for (const auto& m : plan.members) total += plan.reader.Entries()[m.index].uncompressedSize;
        for (const auto& m : plan.members) {
            const ZipEntry& e = plan.reader.Entries()[m.index];
            if (options.progress &&
                !options.progress(total == 0 ? 0 : static_cast<int>(done * 100 / total), e.name))
                return VKZ_ERR_CANCELLED;
            rc = plan.reader.Test(m.index, options.password);
            if (rc != VKZ_OK) {
                failure = MemberFailure(rc, plan.reader.Entries()[m.index].name);
                return rc;
            }
            done += e.uncompressedSize;
        }
        if (options.progress) options.progress(100, "");
        return VKZ_OK;
    }
    for (const auto& f : plan.folders) {
        std::size_t removed = 0;
        const std::string path = Join(destination, f);
        if (files::Files().Kind(path) == files::PathKind::Folder)
            (void)temporary::RemoveStale(path, destination, removed);
    }
    Extraction x(plan, destination, options, replacedAny);
    return x.Run();
}

[[nodiscard]] int Reported(int rc, const Plan& plan, const ExtractOptions& options,
                           const std::string& failure = {}) {
    if (rc < 0 && options.reason) {
        *options.reason = !plan.reader.Reason().empty() ? plan.reader.Reason()
                          : !plan.reason.empty()        ? plan.reason
                          : !failure.empty()            ? failure
                                                        : ResultText(rc);
    }
    return rc;
}

}  // namespace

int ExtractArchive(const std::string& archive, const std::string& destination,
                   const ExtractOptions& options) {
    Plan plan;
    std::string failure;
    bool replacedAny = false;
    int rc = Extract(plan, archive, destination, options, failure, replacedAny);
    if (options.replacedAny) *options.replacedAny = replacedAny;
    // The code's own text says the old file was kept: not so when putting back failed too.
    if (rc < 0 && replacedAny)
        failure = "A file could not be replaced, and not every file that was replaced could be put back yet";
    return Reported(rc, plan, options, failure);
}

int ListTargetsToReplace(const std::string& archive, const std::string& destination,
                         const ExtractOptions& options, std::vector<std::string>& targets,
                         std::uint64_t* bytes) {
    targets.clear();
    if (bytes) *bytes = 0;
    Plan plan;
    int rc = Reported(MakePlan(archive, destination, options, plan), plan, options);
    if (rc != VKZ_OK) return rc;
    for (const auto& m : plan.members) {
        if (m.exists) targets.push_back(m.target);
        if (bytes) *bytes += plan.reader.Entries()[m.index].uncompressedSize;
    }
    return VKZ_OK;
}

}  // namespace vkzip
