// The last-backup line and its reminder, at moments given by the test (no clock is read).
#include "app/reminder.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/datetime.h"

namespace vk {
namespace {

struct Moment {
    Date date;
    Time time;
};

Moment At(int y, int mo, int d, int h, int mi, int s = 0) {
    return {DateFromYmd(y, mo, d), TimeFromHms(h, mi, s)};
}

TEST(LastBackupLine, RemindsWhenTheLastBackupIsOlderThanTheSetting) {
    struct Case {
        const char* what;
        const char* date;
        const char* time;
        int remindDays;
        Moment now;
        const char* text;
        bool overdue;
    };
    const Moment jan29 = At(2026, 1, 29, 10, 0);
    const Case cases[] = {
        {"the issue's example", "12/01/2026", "09:05", 7, jan29,
         "Last Backup: 12/01/2026 @ 09:05 (17 days ago)", true},
        {"recent: the text of old", "27/01/2026", "09:05", 7, jan29, "Last Backup: 27/01/2026 @ 09:05",
         false},
        {"today", "29/01/2026", "09:05", 7, jan29, "Last Backup: 29/01/2026 @ 09:05", false},
        {"reminder off", "12/01/2026", "09:05", 0, jan29, "Last Backup: 12/01/2026 @ 09:05", false},
        {"off below zero too", "12/01/2026", "09:05", -1, jan29, "Last Backup: 12/01/2026 @ 09:05", false},
        // N days old to the minute is not older than N days; one minute more is.
        {"exactly 7 days", "22/01/2026", "10:00", 7, jan29, "Last Backup: 22/01/2026 @ 10:00", false},
        {"7 days and a minute", "22/01/2026", "09:59", 7, jan29,
         "Last Backup: 22/01/2026 @ 09:59 (7 days ago)", true},
        {"seconds do not count", "22/01/2026", "10:00", 7, At(2026, 1, 29, 10, 0, 59),
         "Last Backup: 22/01/2026 @ 10:00", false},
        {"8 days", "21/01/2026", "10:00", 7, jan29, "Last Backup: 21/01/2026 @ 10:00 (8 days ago)", true},
        {"one day", "28/01/2026", "09:59", 1, jan29, "Last Backup: 28/01/2026 @ 09:59 (1 day ago)", true},
        {"one day, not yet", "28/01/2026", "10:00", 1, jan29, "Last Backup: 28/01/2026 @ 10:00", false},
        // Around midnight: the age is in hours, the days shown are calendar days.
        {"before midnight", "22/01/2026", "23:59", 7, At(2026, 1, 29, 23, 59),
         "Last Backup: 22/01/2026 @ 23:59", false},
        {"midnight passed", "22/01/2026", "23:59", 7, At(2026, 1, 30, 0, 0),
         "Last Backup: 22/01/2026 @ 23:59 (8 days ago)", true},
        {"just after midnight", "22/01/2026", "00:00", 7, At(2026, 1, 29, 0, 0),
         "Last Backup: 22/01/2026 @ 00:00", false},
        {"across a year's end", "24/12/2025", "12:00", 7, At(2026, 1, 1, 12, 1),
         "Last Backup: 24/12/2025 @ 12:00 (8 days ago)", true},
        // A clock put back: a backup dated later than now is not old.
        {"future date", "12/03/2026", "09:05", 7, jan29, "Last Backup: 12/03/2026 @ 09:05", false},
        {"later today", "29/01/2026", "11:00", 1, jan29, "Last Backup: 29/01/2026 @ 11:00", false},
        {"no backup", "", "", 7, jan29, "Last Backup: none recorded", true},
        {"no backup, reminder off", "", "", 0, jan29, "", false},
        {"a date without a time is none", "12/01/2026", "", 7, jan29, "Last Backup: none recorded", true},
        {"trailing blanks", "27/01/2026  ", "09:05 ", 7, jan29, "Last Backup: 27/01/2026 @ 09:05", false},
        // A date that cannot be read cannot show the backup to be recent.
        {"no date", "", "09:05", 7, jan29, "Last Backup:  @ 09:05 (date unknown)", true},
        {"31 April", "31/04/2025", "09:05", 7, jan29, "Last Backup: 31/04/2025 @ 09:05 (date unknown)", true},
        {"other form", "2026-01-27", "09:05", 7, jan29, "Last Backup: 2026-01-27 @ 09:05 (date unknown)",
         true},
        {"long date: the reason stays", "01234567890123456789", "09:05", 7, jan29,
         "Last Backup: 01234567890123456789 @ (date unknown)", true},
        // A time that cannot be read counts as the start of its day.
        {"unreadable time", "22/01/2026", "noon", 7, At(2026, 1, 29, 0, 1),
         "Last Backup: 22/01/2026 @ noon (7 days ago)", true},
        {"largest setting", "12/01/2026", "09:05", 9999, jan29, "Last Backup: 12/01/2026 @ 09:05", false},
        {"very old", "01/01/1900", "09:05", 7, jan29, "Last Backup: 01/01/1900 @ 09:05 (46049 days ago)",
         true},
    };
    for (const Case& c : cases) {
        const LastBackupLine line = MakeLastBackupLine(c.date, c.time, c.remindDays, c.now.date, c.now.time);
        EXPECT_EQ(line.text, c.text) << c.what;
        EXPECT_EQ(line.overdue, c.overdue) << c.what;
        EXPECT_LE(line.text.size(), kLastBackupLineMax) << c.what;
    }
}

// The copied line: the moment of the last verified copy, overdue by the same rule, without the age.
TEST(CopiedLine, ShortAndOverdueAsTheBackupLine) {
    const auto jan29 = At(2026, 1, 29, 10, 0);
    const struct {
        const char* date;
        const char* time;
        int remindDays;
        const char* text;
        bool overdue;
    } cases[] = {
        {"28/01/2026", "18:00", 7, "Copied: 28/01/2026 @ 18:00", false},
        {"12/01/2026", "09:05", 7, "Copied: 12/01/2026 @ 09:05", true},
        {"12/01/2026", "09:05", 0, "Copied: 12/01/2026 @ 09:05", false},
        {"", "", 7, "Copied: none recorded", true},
        {"", "", 0, "Copied: none recorded", false},
    };
    for (const auto& c : cases) {
        const LastBackupLine line = MakeCopiedLine(c.date, c.time, c.remindDays, jan29.date, jan29.time);
        EXPECT_EQ(line.text, c.text) << c.date;
        EXPECT_EQ(line.overdue, c.overdue) << c.date;
    }
}

}  // namespace
}  // namespace vk
