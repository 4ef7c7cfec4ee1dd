// The choice of old backup sets to remove.
#include "backup/retention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/datetime.h"

namespace vk {
namespace {

// The date and time default to 0, so a record made from a name alone can only be ranked by the
// moment in that name.
FFRecord File(const std::string& name, Date date = 0, Time time = 0) {
    FFRecord r;
    r.FILENAME = name;
    r.FILEDATE = date;
    r.FILETIME = time;
    return r;
}

const std::string kNew = "Wayledger Backup_20260112_090500.zip";

// Six dated sets (the newest is the one just written), two safety archives and unrelated files.
std::vector<FFRecord> Folder() {
    // The sets are listed out of order on purpose: a result in the right order can only come from
    // sorting.
    return {File("Wayledger Backup_20260107_090500.zip"),
            File("Wayledger Backup_20260112_090500.zip"),
            File("Wayledger Backup_20260108_090500.zip"),
            File("Wayledger Backup_20260111_090500.zip"),
            File("Wayledger Backup_20260109_090500.zip"),
            File("Wayledger Backup_20260110_090500.zip"),
            File("Wayledger Before Restore_20250101_000000.zip"),
            File("Wayledger Before Restore_x.zip"),
            File("notes.zip"),
            File("Other Backup_20200101_000000.zip"),
            File("Wayledger Backup_2020.txt")};
}

// With keep = 3 the sets of 12, 11 and 10 January stay, and those of 9, 8 and 7 January are
// returned, newest first. A keep of 0 or less removes nothing, and neither does one that covers
// all six sets.
TEST(Retention, KeepsTheNewestAndNeverTouchesOtherFiles) {
    struct Case {
        int keep;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {}},
        {-1, {}},
        {6, {}},
        {100, {}},
        {3,
         {"Wayledger Backup_20260109_090500.zip", "Wayledger Backup_20260108_090500.zip",
          "Wayledger Backup_20260107_090500.zip"}},
        {1,
         {"Wayledger Backup_20260111_090500.zip", "Wayledger Backup_20260110_090500.zip",
          "Wayledger Backup_20260109_090500.zip", "Wayledger Backup_20260108_090500.zip",
          "Wayledger Backup_20260107_090500.zip"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetsToPrune("Wayledger", Folder(), kNew, c.keep), c.expected) << c.keep;
}

// Sets whose last check failed are neither counted among the kept nor removed; names in the record
// in another case match; a failed name that is no set of the folder changes nothing.
TEST(Retention, FailedSetsAreNotCountedAndNeverRemoved) {
    const std::string d10 = "Wayledger Backup_20260110_090500.zip",
                      d11 = "Wayledger Backup_20260111_090500.zip";
    const std::string d09 = "Wayledger Backup_20260109_090500.zip",
                      d08 = "Wayledger Backup_20260108_090500.zip";
    const std::string d07 = "Wayledger Backup_20260107_090500.zip";
    struct Case {
        int keep;
        std::vector<std::string> failed;
        std::vector<std::string> expected;
    } cases[] = {
        {3, {d11}, {d08, d07}},  // 12, 10, 09 kept; 11 stays
        {3, {"WAYLEDGER BACKUP_20260111_090500.ZIP"}, {d08, d07}},
        {3, {d08}, {d09, d07}},  // an old damaged set is not removed
        {3, {"notes.zip"}, {d09, d08, d07}},
        {1, {d11, d10, d09, d08, d07}, {}},  // every other set damaged: nothing goes
        {3, {kNew}, {}},                     // the new set failed: nothing goes
        {6, {d07}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetsToPrune("Wayledger", Folder(), kNew, c.keep, c.failed), c.expected) << c.keep;
}

// The catch-up of the copy folder: of the newest Keep sets (the newest one without Keep), those the copy
// folder lacks, newest first; names there in another case count as there, other files do not.
TEST(Retention, SetsToCopyCatchUpTheNewestTheCopyFolderLacks) {
    const std::vector<FFRecord> copies = {File("wayledger backup_20260111_090500.ZIP"),
                                          File("Wayledger Backup_20260109_090500.zip"), File("notes.zip")};
    struct Case {
        int keep;
        std::vector<FFRecord> copies;
        std::vector<std::string> expected;
    } cases[] = {
        {0, copies, {kNew}},
        {-1, {}, {kNew}},
        {1, copies, {kNew}},
        {3, copies, {kNew, "Wayledger Backup_20260110_090500.zip"}},
        {100,
         copies,
         {kNew, "Wayledger Backup_20260110_090500.zip", "Wayledger Backup_20260108_090500.zip",
          "Wayledger Backup_20260107_090500.zip"}},
        {2, {File("Wayledger Backup_20260112_090500.zip"), File("Wayledger Backup_20260111_090500.zip")}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetsToCopy("Wayledger", Folder(), c.copies, c.keep), c.expected) << c.keep;
}

// If the set just written is not among those to be kept, the order cannot be relied on, so nothing
// is removed. Here the three kept would be those of January 2026, and the new set, dated 2025,
// would itself be up for removal.
TEST(Retention, NothingWhenTheNewArchiveIsNotAmongTheKept) {
    // The clock was set back: the set just written sorts below three others.
    std::vector<FFRecord> folder = Folder();
    folder.push_back(File("Wayledger Backup_20250101_120000.zip"));
    EXPECT_TRUE(SetsToPrune("Wayledger", folder, "Wayledger Backup_20250101_120000.zip", 3).empty());
    // The archive is not in the folder at all (the listing failed, or another name was written).
    EXPECT_TRUE(SetsToPrune("Wayledger", Folder(), "Wayledger Backup_20270101_000000.zip", 3).empty());
    EXPECT_TRUE(SetsToPrune("Wayledger", {}, kNew, 3).empty());
}

// A valid moment in the name outranks the file time. With three kept, those are 12 January, the
// copy at 10 January 12:00 and the set named 10 January 09:05. The rest follow newest first: 9
// January 2026 from its name, then 2 and 1 January 2020 from their file times.
TEST(Retention, NamesWithoutAValidMomentFallBackToTheFileTime) {
    const Date jan10 = DateFromYmd(2026, 1, 10);
    const std::vector<FFRecord> folder = {
        File(kNew),
        File("Wayledger Backup_copy.zip", jan10, TimeFromHms(12, 0, 0)),        // newer than 10 Jan 09:05
        File("Wayledger Backup_20260231_000000.zip", DateFromYmd(2020, 1, 1)),  // 31 February: file time
        File("Wayledger Backup_20260110_250000.zip", DateFromYmd(2020, 1, 2)),  // hour 25: file time
        File("Wayledger Backup_20260110_090500.zip", jan10, TimeFromHms(23, 0, 0)),
        File("WAYLEDGER BACKUP_20260109_090500.ZIP"),  // the name's case does not matter
    };
    EXPECT_EQ(SetsToPrune("Wayledger", folder, kNew, 3),
              (std::vector<std::string>{"WAYLEDGER BACKUP_20260109_090500.ZIP",
                                        "Wayledger Backup_20260110_250000.zip",
                                        "Wayledger Backup_20260231_000000.zip"}));
}

TEST(Retention, EqualMomentsDoNotDependOnTheListingOrder) {
    const Date d = DateFromYmd(2026, 1, 5);
    // Both sets have the same file time, so the name decides: "b" ranks as newer and stays beside
    // the new archive, and "a" goes.
    std::vector<FFRecord> folder = {File(kNew), File("Wayledger Backup_a.zip", d, 1),
                                    File("Wayledger Backup_b.zip", d, 1)};
    const std::vector<std::string> expected = {"Wayledger Backup_a.zip"};
    EXPECT_EQ(SetsToPrune("Wayledger", folder, kNew, 2), expected);
    // The same files in the other order must give the same answer.
    std::swap(folder[1], folder[2]);
    EXPECT_EQ(SetsToPrune("Wayledger", folder, kNew, 2), expected);
}

// A set's name is the prefix without its trailing blanks, then " Backup_", and it ends in ".zip",
// with case ignored throughout. The prefix must match whole and at the start, so "Way" does not
// claim the sets of a longer prefix.
TEST(Retention, SetNames) {
    struct Case {
        const char* prefix;
        const char* name;
        bool set;
    } cases[] = {
        {"Wayledger", "Wayledger Backup_20260112_090500.zip", true},
        {"Wayledger  ", "wayledger backup_x.ZIP", true},
        {"Wayledger", "Wayledger Before Restore_20260112_090500.zip", false},
        {"Wayledger", "Wayledger Backup_.zip.txt", false},
        {"Wayledger", "My Wayledger Backup_20260112_090500.zip", false},
        {"Way", "Wayledger Backup_20260112_090500.zip", false},
        {"Wayledger", "notes.zip", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsBackupSetName(c.prefix, c.name), c.set) << c.name;
}

}  // namespace
}  // namespace vk
