#include "zip/extract.h"

#include <algorithm>
#include <set>

#include "zip/files.h"
#include "zip/format.h"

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
    std::string backup;
    bool committed = false;
};

struct Plan {
    ZipReader reader;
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

    std::set<std::string> files, folders;  // lower case: Windows names ignore case
    std::set<std::string> folderList;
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
        // Every parent folder of the target, shallowest first.
        for (std::size_t p = native.find('/'); p != std::string::npos; p = native.find('/', p + 1)) {
            std::string parent = native.substr(0, p);
            if (files.count(Lower(parent))) return VKZ_ERR_DUPLICATE;
            if (folders.insert(Lower(parent)).second) plan.folders.push_back(parent);
        }
        std::string key = Lower(native);
        if (folder) {
            if (files.count(key)) return VKZ_ERR_DUPLICATE;
            if (folders.insert(key).second) plan.folders.push_back(native);
            continue;
        }
        if (folders.count(key) || !files.insert(key).second) return VKZ_ERR_DUPLICATE;
        PlannedMember m;
        m.index = i;
        m.relative = native;
        m.target = Join(destination, native);
        plan.members.push_back(std::move(m));
    }
    if (plan.members.empty() && plan.folders.empty()) return VKZ_ERR_NO_MEMBERS;
    // Names were checked above; now what is already on disk: no links (they could lead outside the
    // destination) and nothing but folders where folders go.
    for (const auto& f : plan.folders) {
        files::PathKind k = files::Files().Kind(Join(destination, f));
        if (k == files::PathKind::Link) return VKZ_ERR_SYMLINK;
        if (k != files::PathKind::Missing && k != files::PathKind::Folder) return VKZ_ERR_REPLACE;
    }
    std::vector<PlannedMember> kept;
    for (auto& m : plan.members) {
        files::PathKind k = files::Files().Kind(m.target);
        if (k == files::PathKind::Link) return VKZ_ERR_SYMLINK;
        if (k != files::PathKind::Missing && k != files::PathKind::File) return VKZ_ERR_REPLACE;
        m.exists = k == files::PathKind::File;
        if (m.exists && !o.replaceExisting && !o.testOnly) continue;
        kept.push_back(std::move(m));
    }
    plan.members = std::move(kept);  // may now be empty: every target kept its file
    return VKZ_OK;
}

class Extraction {
  public:
    Extraction(Plan& plan, const std::string& destination, const ExtractOptions& o)
        : plan_(plan), destination_(destination), o_(o), fs_(files::Files()) {}
    ~Extraction() {
        if (!done_) Undo();
    }

    [[nodiscard]] int Run() {
        // A file held open elsewhere (the companion application still running) is found before
        // anything is written; the rollback below covers one that becomes busy later.
        for (const auto& m : plan_.members)
            if (m.exists && !fs_.CanReplace(m.target)) return VKZ_ERR_REPLACE;
        for (const auto& f : plan_.folders) {
            std::string path = Join(destination_, f);
            if (fs_.Kind(path) == files::PathKind::Folder) continue;
            if (fs_.MakeFolder(path) != VKZ_OK) return VKZ_ERR_EXTRACT_WRITE;
            created_.push_back(path);
        }
        std::uint64_t total = 0;
        for (const auto& m : plan_.members) total += plan_.reader.Entries()[m.index].uncompressedSize;
        std::vector<std::string> written;
        for (auto& m : plan_.members) {
            int rc = WriteTemporary(m, total);
            if (rc != VKZ_OK) return rc;
            written.push_back(m.temporary);
        }
        // All at the end rather than one by one: much faster where each flush waits for the disk.
        if (fs_.FlushFiles(written) != VKZ_OK) return VKZ_ERR_EXTRACT_WRITE;
        // Old files first get a second name, so that each can come back if a later step fails.
        for (auto& m : plan_.members) {
            if (!m.exists) continue;
            m.backup = files::TemporaryNameBeside(m.target, "vkold");
            if (fs_.KeepCopy(m.target, m.backup) != VKZ_OK) {
                m.backup.clear();
                return VKZ_ERR_REPLACE;
            }
        }
        for (auto& m : plan_.members) {
            if (fs_.Replace(m.temporary, m.target) != VKZ_OK) return VKZ_ERR_REPLACE;
            m.temporary.clear();
            m.committed = true;
        }
        // The old files' second names go only once the new names are on disk.
        std::set<std::string> folders;
        for (const auto& m : plan_.members) folders.insert(Parent(m.target));
        for (const auto& f : folders) (void)fs_.FlushFolder(f);
        for (auto& m : plan_.members)
            if (!m.backup.empty()) (void)fs_.RemoveFile(m.backup);
        done_ = true;
        if (o_.progress) o_.progress(100, "");
        return VKZ_OK;
    }

  private:
    [[nodiscard]] int WriteTemporary(PlannedMember& m, std::uint64_t total) {
        const ZipEntry& e = plan_.reader.Entries()[m.index];
        if (o_.progress && !o_.progress(Percent(total), e.name)) return VKZ_ERR_CANCELLED;
        m.temporary = files::TemporaryNameBeside(m.target, "vk");
        int created = VKZ_OK;
        std::unique_ptr<files::OutFile> file = fs_.CreateNew(m.temporary, created);
        if (!file) {
            m.temporary.clear();
            return VKZ_ERR_EXTRACT_WRITE;
        }
        int writeResult = VKZ_OK;
        bool cancelled = false;
        std::uint64_t sinceReport = 0;
        int rc = plan_.reader.Read(m.index, o_.password, [&](const std::uint8_t* p, std::size_t n) {
            writeResult = file->Write(p, n);
            if (writeResult != VKZ_OK) return false;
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
        if (cancelled) return VKZ_ERR_CANCELLED;
        if (writeResult != VKZ_OK)
            return writeResult == VKZ_ERR_DISK_FULL ? writeResult : VKZ_ERR_EXTRACT_WRITE;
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

    void Undo() {
        for (auto it = plan_.members.rbegin(); it != plan_.members.rend(); ++it) {
            if (it->committed) {
                if (!it->backup.empty()) {
                    if (fs_.Replace(it->backup, it->target) == VKZ_OK) it->backup.clear();
                } else {
                    (void)fs_.RemoveFile(it->target);
                }
            }
            if (!it->temporary.empty()) (void)fs_.RemoveFile(it->temporary);
            if (!it->backup.empty() && !it->committed) (void)fs_.RemoveFile(it->backup);
        }
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) (void)fs_.RemoveFolder(*it);
    }

    Plan& plan_;
    const std::string& destination_;
    const ExtractOptions& o_;
    files::FileSystem& fs_;
    std::vector<std::string> created_;
    std::uint64_t written_ = 0;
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
                          const ExtractOptions& options, std::string& failure) {
    int rc = MakePlan(archive, destination, options, plan);
    if (rc != VKZ_OK) return rc;
    if (options.testOnly) {
        for (const auto& m : plan.members) {
            rc = plan.reader.Test(m.index, options.password);
            if (rc != VKZ_OK) {
                failure = MemberFailure(rc, plan.reader.Entries()[m.index].name);
                return rc;
            }
        }
        return VKZ_OK;
    }
    Extraction x(plan, destination, options);
    return x.Run();
}

[[nodiscard]] int Reported(int rc, const Plan& plan, const ExtractOptions& options,
                           const std::string& failure = {}) {
    if (rc < 0 && options.reason) {
        *options.reason = !plan.reader.Reason().empty() ? plan.reader.Reason()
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
    int rc = Extract(plan, archive, destination, options, failure);
    return Reported(rc, plan, options, failure);
}

int ListTargetsToReplace(const std::string& archive, const std::string& destination,
                         const ExtractOptions& options, std::vector<std::string>& targets) {
    targets.clear();
    Plan plan;
    int rc = Reported(MakePlan(archive, destination, options, plan), plan, options);
    if (rc != VKZ_OK) return rc;
    for (const auto& m : plan.members)
        if (m.exists) targets.push_back(m.target);
    return VKZ_OK;
}

}  // namespace vkzip
