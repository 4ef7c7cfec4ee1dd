/*
 * Picks from folder listings which backup sets are surplus and which still lack a copy, and
 * returns only names. Both choices start from SetsNewestFirst, which filters a listing by name,
 * gives each set one sortable number and returns the names newest first. That number comes from
 * the moment in the name where it is valid, otherwise from the file's own date and time.
 */
#include "backup/retention.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "runtime/datetime.h"
#include "runtime/text.h"

namespace vk {

namespace {

constexpr std::string_view kSetMark = " Backup_";
constexpr std::string_view kZip = ".zip";

bool Digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Checks nothing itself: callers pass digits only, and at most four of them, so the int cannot
// overflow.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The moment in a set's name ("yyyymmdd_hhmmss" between the mark and ".zip"), or false.
bool MomentInName(std::string_view stem, Date& date, Time& time) {
    // 15 is 8 digits, the underscore and 6 digits. `date` and `time` stay untouched on every false
    // return, so the caller can preset a fallback in them.
    if (stem.size() != 15 || stem[8] != '_' || !Digits(stem.substr(0, 8)) || !Digits(stem.substr(9)))
        return false;
    const int y = Number(stem.substr(0, 4)), mo = Number(stem.substr(4, 2)), d = Number(stem.substr(6, 2));
    const int h = Number(stem.substr(9, 2)), mi = Number(stem.substr(11, 2)), s = Number(stem.substr(13, 2));
    if (y < 1801 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    const Date named = DateFromYmd(y, mo, d);
    int ry = 0, rm = 0, rd = 0;
    YmdFromDate(named, ry, rm, rd);
    if (ry != y || rm != mo || rd != d) return false;  // 31 April and the like
    date = named;
    time = TimeFromHms(h, mi, s);
    return true;
}

struct Set {
    std::int64_t moment;
    std::string name;
};

}  // namespace

bool IsBackupSetName(std::string_view prefix, std::string_view name) {
    const std::string head = Lower(Clip(prefix) + std::string(kSetMark));
    const std::string lower = Lower(std::string(name));
    // The length test keeps head and ending from sharing characters. A name with nothing between
    // them passes and is dated by its file time.
    return lower.size() >= head.size() + kZip.size() && lower.compare(0, head.size(), head) == 0 &&
           lower.compare(lower.size() - kZip.size(), kZip.size(), kZip) == 0;
}

std::vector<std::string> SetsNewestFirst(std::string_view prefix, const std::vector<FFRecord>& listing) {
    // Must match the head IsBackupSetName builds: prefix "Wayledger" gives 9 + 8 = 17, so a
    // 36-character name leaves 36 - 17 - 4 = 15 for the moment.
    const std::size_t headSize = Clip(prefix).size() + kSetMark.size();
    std::vector<Set> sets;
    for (const FFRecord& entry : listing) {
        const std::string name = Clip(entry.FILENAME);
        if ((entry.FILEATTRIB & ff_DIRECTORY) || !IsBackupSetName(prefix, name)) continue;
        Date date = entry.FILEDATE;
        Time time = entry.FILETIME;
        (void)MomentInName(std::string_view(name).substr(headSize, name.size() - headSize - kZip.size()),
                           date, time);
        // The day outweighs the time while times stay below 8640001. Widening comes before the
        // multiplication because from day number 249 on the product exceeds a signed 32-bit
        // integer.
        sets.push_back({static_cast<std::int64_t>(date) * 8640001 + time, name});
    }
    // Newest first; equal moments by name, so the choice does not depend on the listing's order.
    std::sort(sets.begin(), sets.end(), [](const Set& a, const Set& b) {
        return a.moment != b.moment ? a.moment > b.moment : Lower(a.name) > Lower(b.name);
    });
    std::vector<std::string> names;
    names.reserve(sets.size());
    for (Set& set : sets) names.push_back(std::move(set.name));
    return names;
}

std::vector<std::string> SetsToPrune(std::string_view prefix, const std::vector<FFRecord>& listing,
                                     std::string_view newArchive, int keep,
                                     const std::vector<std::string>& failed) {
    if (keep <= 0) return {};
    std::vector<std::string> sets = SetsNewestFirst(prefix, listing);
    // Damaged sets leave before the counting: with five sets, keep 3 and the second newest failed,
    // four remain, three are kept and only the oldest is returned.
    sets.erase(std::remove_if(sets.begin(), sets.end(),
                              [&](const std::string& s) {
                                  return std::any_of(failed.begin(), failed.end(), [&](const std::string& f) {
                                      return EqualsNoCase(f, s);
                                  });
                              }),
               sets.end());
    const std::size_t kept = std::min(sets.size(), static_cast<std::size_t>(keep));
    const std::string wanted = Lower(Clip(newArchive));
    // With no sets left, or the new archive itself among the failed ones, nothing matches and
    // nothing is deleted.
    const bool newKept = std::any_of(sets.begin(), sets.begin() + static_cast<std::ptrdiff_t>(kept),
                                     [&](const std::string& s) { return Lower(s) == wanted; });
    if (!newKept) return {};
    return {sets.begin() + static_cast<std::ptrdiff_t>(kept), sets.end()};
}

std::vector<std::string> SetsToCopy(std::string_view prefix, const std::vector<FFRecord>& backups,
                                    const std::vector<FFRecord>& copies, int keep) {
    const std::vector<std::string> sets = SetsNewestFirst(prefix, backups);
    std::vector<std::string> there;
    for (const FFRecord& entry : copies)
        if (!(entry.FILEATTRIB & ff_DIRECTORY)) there.push_back(Lower(Clip(entry.FILENAME)));
    // Unlike pruning, a keep of 0 still asks for one set. With keep 3 and only the newest already
    // copied, the second and third are returned; names alone decide.
    const std::size_t wanted = std::min(sets.size(), static_cast<std::size_t>(keep > 0 ? keep : 1));
    std::vector<std::string> copy;
    for (std::size_t i = 0; i < wanted; ++i)
        if (std::find(there.begin(), there.end(), Lower(sets[i])) == there.end()) copy.push_back(sets[i]);
    return copy;
}

}  // namespace vk
