// The record of checks: its text read and written, the order of re-checks.
#include "app/check_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vk {
namespace {

// Nine lines go in. Five are well formed, but two of these name the same set in different case, so
// four entries come out. The blank line is dropped, and both CRLF and a bare LF end a line.
TEST(CheckRecord, LinesReadBackAndForeignLinesAreKept) {
    const std::string text =
        "# record of checks\r\n"
        "Wayledger Backup_20261231_180000.zip\t2026-12-31 19:00:05\twhole\r\n"
        "Wayledger Backup_20261230_180000.zip\t2026-12-31 19:00:09\tdamaged\tDATA/jobs.tps: CRC\r\n"
        "\r\n"
        "Wayledger Backup_20261229_180000.zip\t2026-12-31 19:01:00\tnot-checked\tneeds the password\n"
        "Wayledger Backup_x.zip\t2026-12-31 19:01\twhole\r\n"                     // moment cut short
        "Wayledger Backup_y.zip\t2026-12-31 19:01:00\tsound\r\n"                  // a word of a later version
        "wayledger backup_20261231_180000.ZIP\t2026-12-31 20:00:00\tdamaged\r\n"  // a later line, any case
        "Файл 📁.zip\t2027-01-01 08:00:00\twhole";                                 // no line break at the end
    const CheckRecord r = ParseCheckRecord(text);
    ASSERT_EQ(r.entries.size(), 4u);
    // The later line replaces the earlier entry in place: it is read near the end of the text, yet
    // its outcome, moment and spelling of the name stand at index 0.
    EXPECT_EQ(r.entries[0].outcome, CheckOutcome::Damaged);
    EXPECT_EQ(r.entries[0].when, "2026-12-31 20:00:00");
    EXPECT_EQ(r.entries[1].reason, "DATA/jobs.tps: CRC");
    EXPECT_EQ(r.entries[2].outcome, CheckOutcome::NotChecked);
    EXPECT_EQ(r.entries[3].name, "Файл 📁.zip");
    EXPECT_EQ(r.other, (std::vector<std::string>{"# record of checks",
                                                 "Wayledger Backup_x.zip\t2026-12-31 19:01\twhole",
                                                 "Wayledger Backup_y.zip\t2026-12-31 19:01:00\tsound"}));
    // A set that was not checked is not a failed one, so the entry that needs the password is left
    // out.
    EXPECT_EQ(FailedSets(r), (std::vector<std::string>{"wayledger backup_20261231_180000.ZIP",
                                                       "Wayledger Backup_20261230_180000.zip"}));
    // Written and read again: the same record; a tab or line break in a field cannot split a line.
    CheckRecord again = ParseCheckRecord(CheckRecordText(r));
    EXPECT_EQ(CheckRecordText(again), CheckRecordText(r));
    SetCheck(again, {"a.zip", "2027-01-02 00:00:00", CheckOutcome::Damaged, "line\r\nbreak\tand tab"});
    const CheckRecord third = ParseCheckRecord(CheckRecordText(again));
    ASSERT_NE(FindCheck(third, "A.ZIP"), nullptr);
    // CR, LF and tab become one space apiece, hence the two spaces after "line".
    EXPECT_EQ(FindCheck(third, "A.ZIP")->reason, "line  break and tab");
    // Had the line break survived, "break..." would have been read as a fourth foreign line.
    EXPECT_EQ(third.other.size(), 3u);
}

// Never-checked sets come first in the order of the list given, then the others by moment, oldest
// first. The outcome plays no part: c.zip precedes b.zip because it was checked a day earlier, not
// because it is damaged.
TEST(CheckRecord, LeastRecentlyCheckedComeFirst) {
    CheckRecord r;
    SetCheck(r, {"b.zip", "2026-12-30 10:00:00", CheckOutcome::Whole, ""});
    SetCheck(r, {"c.zip", "2026-12-29 10:00:00", CheckOutcome::Damaged, ""});
    // The oldest moment of all, but the set is not in the list below, so it must not take up a
    // place in the result.
    SetCheck(r, {"gone.zip", "2020-01-01 10:00:00", CheckOutcome::Whole, ""});
    const std::vector<std::string> sets = {"a.zip", "b.zip", "c.zip", "d.zip"};
    struct Case {
        std::size_t count;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {}},
        {2, {"a.zip", "d.zip"}},
        {3, {"a.zip", "d.zip", "c.zip"}},
        {10, {"a.zip", "d.zip", "c.zip", "b.zip"}},
    };
    for (const Case& c : cases) EXPECT_EQ(LeastRecentlyChecked(r, sets, c.count), c.expected) << c.count;
}

}  // namespace
}  // namespace vk
