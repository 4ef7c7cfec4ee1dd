/*
 * Judges whether a new backup set differs so sharply from an older one that the older sets should
 * be kept. ReadSetMembers takes the member list from an archive's entries, and CompareWithLastSet
 * weighs two such lists against each other. It looks for three signs: far fewer bytes, too many
 * missing files, and files that compress much worse than before. The outcome is a verdict with a
 * text for the user; nothing is deleted here.
 */
#include "backup/prune_guard.h"

#include <cstdio>
#include <set>
#include <string_view>

#include "zip/name_fold.h"
#include "zip/reader.h"

namespace vk {

namespace {

// Names as Windows matches them, so that "Ä_jobs.tps" and "ä_jobs.tps" are one file here too.
std::string Folded(std::string_view name) {
    return vkzip::FoldByTable(name);
}

bool IsData(std::string_view name) {
    // The length test leaves out a bare "DATA/", and the folding lets "data/jobs.tps" count as
    // data.
    return name.size() > 5 && Folded(name.substr(0, 5)) == "DATA/";
}

// The data members, or every member when the set has none under DATA/.
std::vector<const SetMember*> DataOf(const std::vector<SetMember>& set, bool dataOnly) {
    // Points into `set`, so the caller's vector must stay unchanged while the result is in use.
    std::vector<const SetMember*> out;
    for (const SetMember& m : set)
        if (!dataOnly || IsData(m.name)) out.push_back(&m);
    return out;
}

struct Totals {
    std::uint64_t files = 0, size = 0, stored = 0;
};

Totals Sum(const std::vector<const SetMember*>& members) {
    Totals t;
    for (const SetMember* m : members) {
        ++t.files;
        t.size += m->size;
        t.stored += m->stored;
    }
    return t;
}

std::string Bytes(std::uint64_t n) {
    char buf[32];
    // Decimal units. KB rounds up, so a single byte shows as "1 KB" and not as nothing; MB rounds
    // to the nearest, so 1,500,000 shows as "2 MB".
    if (n < 1000 * 1000)
        std::snprintf(buf, sizeof buf, "%llu KB", static_cast<unsigned long long>((n + 999) / 1000));
    else
        std::snprintf(buf, sizeof buf, "%llu MB", static_cast<unsigned long long>((n + 500000) / 1000000));
    return buf;
}

std::string Files(std::uint64_t n) {
    return n == 1 ? "1 file" : std::to_string(n) + " files";
}

int Percent(double share) {
    return static_cast<int>(share * 100 + 0.5);
}

}  // namespace

GuardVerdict CompareWithLastSet(const std::vector<SetMember>& newer, const std::vector<SetMember>& older,
                                const std::string& olderName) {
    // One DATA member on either side narrows both sides, so like is compared with like. A new set
    // that has lost its whole DATA folder then counts as 0 files, with all the older data files
    // missing.
    bool dataOnly = false;
    for (const SetMember& m : newer) dataOnly = dataOnly || IsData(m.name);
    for (const SetMember& m : older) dataOnly = dataOnly || IsData(m.name);
    const auto n = DataOf(newer, dataOnly);
    const auto o = DataOf(older, dataOnly);
    const Totals nt = Sum(n), ot = Sum(o);
    GuardVerdict v;
    if (ot.files == 0) return v;  // nothing to compare with

    // Only older names absent from the newer set count as missing; added files do not, nor does a
    // name whose case alone changed.
    std::set<std::string> names;
    for (const SetMember* m : n) names.insert(Folded(m->name));
    std::uint64_t missing = 0;
    for (const SetMember* m : o) missing += names.count(Folded(m->name)) ? 0 : 1;

    // An older set below this size switches off both the byte test and the compression test,
    // leaving only the missing files to judge.
    const bool judgeBytes = ot.size >= kGuardMinBytes;
    const bool fewerBytes = judgeBytes && static_cast<double>(nt.size) < kGuardMinByteShare * ot.size;
    const bool fewerFiles = static_cast<double>(missing) > kGuardMaxMissingShare * ot.files;
    bool worse = false;
    double oldShare = 0, newShare = 0;
    // The size check keeps the division below from dividing by zero when the new set holds no
    // bytes.
    if (judgeBytes && nt.size > 0) {
        oldShare = static_cast<double>(ot.stored) / ot.size;
        newShare = static_cast<double>(nt.stored) / nt.size;
        const double oldSaving = 1 - oldShare, newSaving = 1 - newShare;
        // The loss is measured against the old saving. If 100 MB were stored as 20 and are now
        // stored as 90, the saving falls from 0.8 to 0.1, a loss of 87.5 % of it. Sets that hardly
        // compressed before are not judged, as they have little saving to lose.
        worse = oldSaving >= kGuardMinSaving && oldSaving - newSaving > kGuardMaxSavingLost * oldSaving;
    }
    if (!fewerBytes && !fewerFiles && !worse) return v;

    v.sharp = true;
    v.text = olderName.empty() ? "This backup differs sharply from the last one: "
                               : "This backup differs sharply from the older backup " + olderName + ": ";
    if (fewerBytes || fewerFiles) {
        v.text += Files(nt.files) + " instead of " + std::to_string(ot.files) + ", " + Bytes(nt.size) +
                  " instead of " + Bytes(ot.size);
        // The byte test alone can bring us here, so the missing files are named only when their
        // own limit was passed.
        if (missing > 0 && fewerFiles)
            v.text += ", " + Files(missing) + (olderName.empty() ? " of the last one" : " of that one") +
                      " missing";
    }
    if (worse) {
        if (fewerBytes || fewerFiles) v.text += "; ";
        v.text += "its files compress to " + std::to_string(Percent(newShare)) +
                  " % of their size instead of " + std::to_string(Percent(oldShare)) +
                  " %, as files replaced by encrypted ones do";
    }
    v.text += ". No older backup was removed; check the data folder.";
    return v;
}

bool ReadSetMembers(const std::string& path, std::vector<SetMember>& members) {
    // Cleared first, so a failed open leaves no members of an earlier set behind; the return value
    // tells that case from an archive without files.
    members.clear();
    vkzip::ZipReader reader;
    if (reader.Open(path) != vkzip::VKZ_OK) return false;
    for (const vkzip::ZipEntry& e : reader.Entries())
        if (!e.folder) members.push_back({e.name, e.uncompressedSize, e.compressedSize});
    return true;
}

}  // namespace vk
