// What a restore will change, as a table: the archive's data members against the data folder.
#include "restore/restore_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

// Only the letters a to z are raised, so "Jobs.TPS" and "jobs.tps" both become "JOBS.TPS", while
// digits, dots and bytes outside ASCII pass through. The result does not depend on the locale. The
// test hands this function to the comparison as its rule for matching names.
std::string AsciiUpper(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

constexpr std::int64_t kMade = 1798718400;  // the backup's files were last changed at this moment

TEST(RestoreCompare, ChangesAsATable) {
    // Three members, so in each row replaced plus added comes to 3: a member either meets a data
    // file of its name or is new to the folder.
    const std::vector<FileFacts> backup = {
        {"Diary.wld", 1000, kMade}, {"jobs.tps", 2000, kMade}, {"staff.tps", 3000, kMade}};
    // The field what labels a failing row. newest is empty in the rows where changedAfter is 0.
    struct Case {
        const char* what;
        std::vector<FileFacts> data;
        std::size_t replaced, differ, changedAfter, added, kept;
        const char* newest;
        const char* text;
    };
    // In the mixed row Diary.wld has the same size but is 60 seconds newer, so it counts in differ
    // and changedAfter. jobs.tps is shorter and an hour older, so it counts in differ alone.
    // staff.tps is missing and counts as added, and notes.tps is in no member and counts as kept.
    const Case cases[] = {
        {"identical", backup, 3, 0, 0, 0, 0, "", "The data folder holds exactly what this backup holds."},
        {"names in another case, time within the DOS resolution",
         {{"DIARY.WLD", 1000, kMade + 1}, {"Jobs.TPS", 2000, kMade - 1}, {"staff.tps", 3000, kMade}},
         3,
         0,
         0,
         0,
         0,
         "",
         "The data folder holds exactly what this backup holds."},
        {"two changed after the backup",
         {{"Diary.wld", 1000, kMade}, {"jobs.tps", 2500, kMade + 3600}, {"staff.tps", 3000, kMade + 7200}},
         3,
         2,
         2,
         0,
         0,
         "staff.tps",
         "2 of the 3 files were changed after this backup was made (the newest: DATA\\staff.tps, today at "
         "14:02). "
         "Restoring this backup loses those changes."},
        {"one changed after, one older, one missing, one new",
         {{"Diary.wld", 1000, kMade + 60}, {"jobs.tps", 1999, kMade - 3600}, {"notes.tps", 10, kMade}},
         2,
         2,
         1,
         1,
         1,
         "Diary.wld",
         "1 of the 3 files was changed after this backup was made (DATA\\Diary.wld, today at 14:02). "
         "Restoring "
         "this backup loses that change. The backup adds 1 file that the data folder lacks. 1 data file that "
         "the "
         "backup does not hold stays as it is."},
        {"only older copies",
         {{"Diary.wld", 999, kMade - 86400}},
         1,
         1,
         0,
         2,
         0,
         "",
         "1 file differs from this backup, none changed after it was made. The backup adds 2 files that the "
         "data "
         "folder lacks."},
        {"an empty data folder",
         {},
         0,
         0,
         0,
         3,
         0,
         "",
         "No file was changed after this backup was made. The backup adds 3 files that the data folder "
         "lacks."},
    };
    for (const Case& c : cases) {
        const RestoreChanges r = CompareWithDataFolder(backup, c.data, AsciiUpper);
        EXPECT_EQ(r.members, 3u) << c.what;
        EXPECT_EQ(r.replaced, c.replaced) << c.what;
        EXPECT_EQ(r.differ, c.differ) << c.what;
        EXPECT_EQ(r.changedAfter, c.changedAfter) << c.what;
        EXPECT_EQ(r.added, c.added) << c.what;
        EXPECT_EQ(r.kept, c.kept) << c.what;
        EXPECT_EQ(r.newestName, c.newest) << c.what;
        // The moment arrives as ready text, so the expected sentences do not depend on the clock
        // or the time zone.
        EXPECT_EQ(ChangesText(r, "today at 14:02"), c.text) << c.what;
    }
}

}  // namespace
}  // namespace vk
