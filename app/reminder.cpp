/*
 * Builds the two backup lines of the main window and decides whether each is overdue.
 * MakeLastBackupLine reads the recorded texts back into a date and minutes, compares their age
 * with the limit, and has Overdue append the reason. MakeCopiedLine takes only the flag from it
 * and words its own text, so both lines follow one rule.
 */
#include "app/reminder.h"

#include <cstdint>
#include <optional>

#include "runtime/text.h"

namespace vk {

namespace {

constexpr std::int64_t kMinutesPerDay = 24 * 60;

// "nn" at `at` of `text`, or -1.
int TwoDigits(std::string_view text, std::size_t at) {
    // Text too short gives -1, which lets ReadMinutes call this before it tests the length.
    if (at + 2 > text.size()) return -1;
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    return (a - '0') * 10 + (b - '0');
}

// "dd/mm/yyyy" as the backup run writes it, or nothing.
std::optional<Date> ReadDate(std::string_view text) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return std::nullopt;
    const int day = TwoDigits(text, 0), month = TwoDigits(text, 3);
    const int century = TwoDigits(text, 6), year = TwoDigits(text, 8);
    if (day < 1 || month < 1 || month > 12 || century < 18 || year < 0) return std::nullopt;
    const Date date = DateFromYmd(century * 100 + year, month, day);
    // The tests above do not know the lengths of months; only a date that converts back to the
    // same three numbers is accepted.
    int y = 0, m = 0, d = 0;
    YmdFromDate(date, y, m, d);
    if (y != century * 100 + year || m != month || d != day) return std::nullopt;  // 31/04 and the like
    return date;
}

// Minutes after midnight of "hh:mm"; 0 (midnight, the oldest reading) when it cannot be read.
int ReadMinutes(std::string_view text) {
    const int hours = TwoDigits(text, 0), minutes = TwoDigits(text, 3);
    if (text.size() != 5 || text[2] != ':' || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return 0;
    return hours * 60 + minutes;
}

int MinutesOf(Time now) {
    int h = 0, m = 0, s = 0, hs = 0;
    HmsFromTime(now, h, m, s, hs);
    return h * 60 + m;
}

LastBackupLine Overdue(std::string text, std::string_view why) {
    // The reason is what the line is for: the recorded text gives way to it.
    const std::string reason = " (" + std::string(why) + ")";
    // With " (17 days ago)", 14 characters, the text may take 36 of the 50; a usual line takes 31.
    return {Cut(text, kLastBackupLineMax - reason.size()) + reason, true};
}

}  // namespace

LastBackupLine MakeLastBackupLine(std::string_view date, std::string_view time, int remindDays, Date today,
                                  Time now) {
    const std::string shownTime = Clip(time);
    const std::string shownDate = Clip(date);
    // The time alone decides whether there was a backup; a date without a time counts as none.
    if (shownTime.empty()) {
        if (remindDays <= 0) return {};
        return {"Last Backup: none recorded", true};
    }
    std::string text = "Last Backup: ";
    text += shownDate;
    text += " @ ";
    text += shownTime;
    if (remindDays <= 0) return {Cut(text, kLastBackupLineMax), false};
    const std::optional<Date> day = ReadDate(shownDate);
    if (!day) return Overdue(std::move(text), "date unknown");
    const std::int64_t days = static_cast<std::int64_t>(today) - *day;
    // With a limit of 7 days and a backup on 25/10 at 09:05, 01/11 at 09:05 gives 10080 minutes,
    // still within the limit; 09:06 gives 10081 and reminds.
    const std::int64_t age = days * kMinutesPerDay + MinutesOf(now) - ReadMinutes(shownTime);
    if (age <= remindDays * kMinutesPerDay) return {Cut(text, kLastBackupLineMax), false};  // also the future
    // `days` is at least 1 here: the age is over 1440 minutes, and the two clock times differ by
    // at most 1439.
    return Overdue(std::move(text), days == 1 ? "1 day ago" : std::to_string(days) + " days ago");
}

LastBackupLine MakeCopiedLine(std::string_view date, std::string_view time, int remindDays, Date today,
                              Time now) {
    if (Clip(time).empty()) return {"Copied: none recorded", remindDays > 0};
    const bool overdue = MakeLastBackupLine(date, time, remindDays, today, now).overdue;
    return {Cut("Copied: " + Clip(date) + " @ " + Clip(time), kLastBackupLineMax), overdue};
}

}  // namespace vk
