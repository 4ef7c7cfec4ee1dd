// The guard before old sets are removed, as a table: which new sets differ sharply from the last one.
#include "backup/prune_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

// `files` data members of `each` bytes, stored at `share` of their size, plus a program file.
std::vector<SetMember> Set(int files, std::uint64_t each, double share, const char* prefix = "DATA/t") {
    std::vector<SetMember> set;
    for (int i = 0; i < files; ++i)
        set.push_back({std::string(prefix) + std::to_string(i) + ".tps", each,
                       static_cast<std::uint64_t>(static_cast<double>(each) * share)});
    set.push_back({"wayledger.exe", 5000000, 2000000});
    return set;
}

TEST(PruneGuard, RuleAsATable) {
    const auto last = Set(341, 900000, 0.30);  // 307 MB of tables, stored at 30 %
    struct Case {
        const char* what;
        std::vector<SetMember> newer;
        bool sharp;
        const char* says;
    };
    std::vector<SetMember> renamed = Set(341, 900000, 0.30, "DATA/u");
    std::vector<SetMember> upper = Set(341, 900000, 0.30, "Data/T");
    std::vector<SetMember> grown = Set(400, 900000, 0.31);
    std::vector<SetMember> someGone = Set(260, 900000, 0.30);     // 81 of 341 gone: under a quarter
    std::vector<SetMember> quarterGone = Set(255, 900000, 0.30);  // 86 gone: over a quarter
    const Case cases[] = {
        {"the same set again", last, false, ""},
        {"names differing in case only", upper, false, ""},
        {"a normal next set, grown", grown, false, ""},
        {"under a quarter of the files gone", someGone, false, ""},
        {"over a quarter of the files gone", quarterGone, true, "255 files instead of 341"},
        {"the data folder emptied to a few files", Set(12, 170000, 0.30), true,
         "This backup differs sharply from the last one: 12 files instead of 341, 2 MB instead of 307 MB, "
         "329 "
         "files of the last one missing. No older backup was removed; check the data folder."},
        {"every file renamed", renamed, true, "341 files of the last one missing"},
        {"less than half the bytes", Set(341, 400000, 0.30), true, "136 MB instead of 307 MB"},
        {"files replaced by random bytes", Set(341, 900000, 1.0), true,
         "This backup differs sharply from the last one: its files compress to 100 % of their size instead "
         "of "
         "30 %, as files replaced by encrypted ones do. No older backup was removed; check the data folder."},
        {"two thirds replaced by random bytes", Set(341, 900000, 0.77), true, "77 % of their size"},
        {"a few files replaced", Set(341, 900000, 0.45), false, ""},
    };
    for (const Case& c : cases) {
        const GuardVerdict v = CompareWithLastSet(c.newer, last);
        EXPECT_EQ(v.sharp, c.sharp) << c.what << ": " << v.text;
        EXPECT_EQ(v.text.empty(), !c.sharp) << c.what;
        EXPECT_NE(v.text.find(c.says), std::string::npos) << c.what << ": " << v.text;
    }
}

// "DATA/Ä_t…" against "data/ä_t…": the same files under Windows, so nothing is missing.
TEST(PruneGuard, NamesDifferingInTheCaseOfALetterOutsideAsciiAreTheSameFiles) {
    const GuardVerdict v = CompareWithLastSet(Set(341, 900000, 0.30, "DATA/\xc3\x84_t"),
                                              Set(341, 900000, 0.30, "data/\xc3\xa4_t"));
    EXPECT_FALSE(v.sharp) << v.text;
}

// A set that Keep would remove, older than the last one, is named: "the last one" would be untrue.
TEST(PruneGuard, AnOlderSetThanTheLastIsNamed) {
    const GuardVerdict v = CompareWithLastSet(Set(12, 170000, 0.30), Set(341, 900000, 0.30),
                                              "Wayledger Backup_20261220_180000.zip");
    ASSERT_TRUE(v.sharp);
    EXPECT_EQ(
        v.text,
        "This backup differs sharply from the older backup Wayledger Backup_20261220_180000.zip: 12 files "
        "instead of 341, 2 MB instead of 307 MB, 329 files of that one missing. No older backup was "
        "removed; check the data folder.");
}

TEST(PruneGuard, SmallOrIncompressibleOlderSetsAreNotJudgedByBytes) {
    // A few kilobytes of tables: their size moves by large shares in ordinary use.
    EXPECT_FALSE(CompareWithLastSet(Set(3, 1000, 0.9), Set(3, 9000, 0.2)).sharp);
    // Data that never compressed says nothing by not compressing now.
    EXPECT_FALSE(CompareWithLastSet(Set(20, 900000, 1.0), Set(20, 900000, 0.9)).sharp);
    // No older set's data to compare with.
    EXPECT_FALSE(CompareWithLastSet(Set(20, 900000, 1.0), {}).sharp);
    // Program files come and go with Backup=Program: only data members count.
    auto withoutProgram = Set(20, 900000, 0.3);
    withoutProgram.pop_back();
    EXPECT_FALSE(CompareWithLastSet(withoutProgram, Set(20, 900000, 0.3)).sharp);
}

}  // namespace
}  // namespace vk
