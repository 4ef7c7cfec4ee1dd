/*
 * Compares a backup's data files with the data folder and words the result for the warning.
 * CompareWithDataFolder indexes the folder's files by folded name and looks the members up in that
 * index; ChangesText turns the counts into sentences. Neither touches the disk or the clock: the
 * caller supplies both lists, the fold and the time in words.
 */
#include "restore/restore_compare.h"

#include <unordered_map>

namespace vk {

namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

RestoreChanges CompareWithDataFolder(const std::vector<FileFacts>& members,
                                     const std::vector<FileFacts>& data, NameFold fold) {
    RestoreChanges c;
    std::unordered_map<std::string, const FileFacts*> now;
    now.reserve(data.size());
    // The index points into `data`, which must stay unchanged during the comparison. Of two names
    // that fold alike, the first is kept.
    for (const FileFacts& f : data) now.emplace(fold(f.name), &f);
    std::size_t matched = 0;
    for (const FileFacts& m : members) {
        ++c.members;
        const auto it = now.find(fold(m.name));
        if (it == now.end()) {
            ++c.added;
            continue;
        }
        ++matched;
        ++c.replaced;
        const FileFacts& f = *it->second;
        // Positive when the folder's file is the newer one. A difference of 1 second counts as the
        // same time, 2 seconds as a change; a file of another size but the same time differs
        // without counting as changed after.
        const std::int64_t later = f.modified - m.modified;
        const bool sameTime = later < kSameTimeSeconds && later > -kSameTimeSeconds;
        if (f.size == m.size && sameTime) continue;
        ++c.differ;
        if (later >= kSameTimeSeconds) {
            ++c.changedAfter;
            if (c.newestName.empty() || f.modified > c.newestModified) {
                c.newestName = f.name;
                c.newestModified = f.modified;
            }
        }
    }
    c.kept = data.size() - matched;
    return c;
}

std::string ChangesText(const RestoreChanges& c, std::string_view newestWhen) {
    if (c.differ == 0 && c.added == 0 && c.kept == 0)
        return "The data folder holds exactly what this backup holds.";
    std::string text;
    // Files changed later take precedence: with 5 differing and 2 of them changed later, the text
    // speaks of the 2.
    if (c.changedAfter > 0) {
        text = std::to_string(c.changedAfter) + " of the " + Count(c.members, "file", "files") +
               (c.changedAfter == 1 ? " was" : " were") + " changed after this backup was made (";
        text += c.changedAfter == 1 ? "DATA\\" : "the newest: DATA\\";
        text += c.newestName;
        text += ", ";
        text += newestWhen;
        text += "). Restoring this backup loses ";
        text += c.changedAfter == 1 ? "that change." : "those changes.";
    } else if (c.differ > 0) {
        text = Count(c.differ, "file differs", "files differ") +
               " from this backup, none changed after it was made.";
    } else {
        // Nothing differs here, but something is added or kept, so at least one sentence below
        // follows.
        text = "No file was changed after this backup was made.";
    }
    if (c.added > 0) {
        text += " The backup adds ";
        text += Count(c.added, "file", "files");
        text += " that the data folder lacks.";
    }
    if (c.kept > 0) {
        text += ' ';
        text += Count(c.kept, "data file", "data files");
        text += c.kept == 1 ? " that the backup does not hold stays as it is."
                            : " that the backup does not hold stay as they are.";
    }
    return text;
}

}  // namespace vk
