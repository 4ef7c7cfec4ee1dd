// The main window's last-backup line, and the reminder it carries when the last backup is old.
#pragma once
#include <string>
#include <string_view>

#include "runtime/datetime.h"

namespace vk {

inline constexpr std::size_t kLastBackupLineMax = 50;
// The main window's second line under it: what the last scheduled run did not do.
inline constexpr std::size_t kScheduledNoteMax = 80;
// RGB(170, 0, 0): a dark red that keeps a contrast of at least 4.5 to 1 on the sheet's white of the
// themed look and on the button face of the plain one.
inline constexpr std::uint32_t kReminderColor = 0x0000AA;

struct LastBackupLine {
    std::string text;      // "Last Backup: 25/10/2022 @ 09:05", with " (17 days ago)" when overdue
    bool overdue = false;  // shown in kReminderColor
};

// The line for the recorded date (dd/mm/yyyy) and time (hh:mm) of the last backup (the last verified
// one: settings::VerifiedBackupDate and VerifiedBackupTime), at the moment `today`/`now`. A blank time
// means no backup: the line is blank. With `remindDays` above 0 the line
// reminds when the last backup is more than `remindDays` times 24 hours old ("(8 days ago)", counted
// in calendar days, "(1 day ago)"), when there is none ("Last Backup: none recorded") and when its
// date cannot be read ("(date unknown)"). A backup dated after `today` (the clock was put back)
// brings no reminder. Otherwise, and always with `remindDays` 0, the text is the plain one.
LastBackupLine MakeLastBackupLine(std::string_view date, std::string_view time, int remindDays, Date today,
                                  Time now);

// The copied line beside it, with "CopyTo" set: "Copied: 25/10/2022 @ 09:05" for the recorded
// "CopiedDate" and "CopiedTime", "Copied: none recorded" when none is; overdue (in kReminderColor) by
// the same rule as the last-backup line. Short, without the age, so that the two fit side by side.
LastBackupLine MakeCopiedLine(std::string_view date, std::string_view time, int remindDays, Date today,
                              Time now);

}  // namespace vk
