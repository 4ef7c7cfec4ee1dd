/*
 * Converts calendar dates and clock times to plain integers and back, and turns integers into text
 * by a picture such as D06. Dates count days from 28 December 1800; times count hundredths of a
 * second from midnight plus one, which leaves 0 free for "no time". DaysFromCivil and
 * CivilFromDays are inverses, and the public date conversions shift their day numbers by kEpoch.
 * Format strips the picture with Bare and lets its first letter pick the formatter; a letter it
 * does not know gives the bare number.
 */
#include "runtime/datetime.h"

#include <array>
#include <cstdio>
#include <string>

#include "runtime/text.h"

namespace vk {
namespace {

// Days from 1 March of year 0 in the proleptic Gregorian calendar (era arithmetic, no time_t, so
// every year from long before 1800 to long after 2038 converts the same way).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // The year is taken to begin in March, so a leap day falls at its end and shifts no other
    // month; January and February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: -1 gives (-1 - 399) / 400 = -1, which keeps yoe in
    // 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days before the month, counting March as 0, plus the day: 1 April gives (153 * 1 + 2) / 5 +
    // 0 = 31.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days before the division. On the last day of an era,
    // 146096, they give 146096 - 100 + 4 - 1 = 145999 and year 399; without the last term it would
    // be 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp 0..9 are March to December; 10 and 11 are January and February, which belong to the next
    // calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Day 0 of a Date, so 1 January 1801 is 4. It was a Sunday, which is why Weekday needs no offset.
const std::int64_t kEpoch = DaysFromCivil(1800, 12, 28);

constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

std::string Two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string Year(std::int64_t y) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(y));
    return buf;
}

// A picture as written in a list format ("@d06@") or alone ("d06").
std::string_view Bare(std::string_view picture) {
    while (!picture.empty() && picture.front() == '@') picture.remove_prefix(1);
    while (!picture.empty() && (picture.back() == '@' || picture.back() == ' ')) picture.remove_suffix(1);
    return picture;
}

// Width digits of a picture such as "N3" or "s255"; -1 when there are none or they are not digits.
int Width(std::string_view digits) {
    // At most six digits keep w within 999999, so it cannot overflow.
    if (digits.empty() || digits.size() > 6) return -1;
    int w = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        w = w * 10 + (c - '0');
    }
    return w;
}

std::string FormatDate(Date date, std::string_view pic) {
    std::int64_t y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(kEpoch + date, y, m, d);
    if (pic == "D4" || pic == "D04") {
        std::string day = pic == "D04" ? Two(d) : std::to_string(d);
        return std::string(kMonths[static_cast<std::size_t>(m - 1)]) + " " + day + ", " + Year(y);
    }
    if (pic == "D06" || pic == "d06") return Two(d) + "/" + Two(m) + "/" + Year(y);
    if (pic == "D6" || pic == "d6") return std::to_string(d) + "/" + Two(m) + "/" + Year(y);
    if (pic == "D12") return Year(y) + Two(m) + Two(d);
    return std::to_string(date);
}

std::string FormatTime(Time time, std::string_view pic) {
    // 0 is "no time" and shows blank, as an unset time field does.
    if (time <= 0) return {};
    // 14:05 is stored as 5070001; less one, it gives h = 14 and mi = 845 % 60 = 5. The remainder
    // wraps times past one day.
    const std::int32_t t = (time - 1) % kHundredthsPerDay;
    const int h = t / 360000;
    const int mi = t / 6000 % 60;
    const int s = t / 100 % 60;
    if (pic == "T1") return std::to_string(h) + ":" + Two(mi);
    if (pic == "T01") return Two(h) + ":" + Two(mi);
    if (pic == "T4") return std::to_string(h) + ":" + Two(mi) + ":" + Two(s);
    if (pic == "T04") return Two(h) + ":" + Two(mi) + ":" + Two(s);
    if (pic == "T5") return std::to_string(h) + Two(mi) + Two(s);
    if (pic == "T05") return Two(h) + Two(mi) + Two(s);
    return std::to_string(time);
}

// A minus sign takes up a place: -12 fits N3 but shows as ## with N2.
std::string FormatNumber(std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (width <= 0) return digits;
    const auto w = static_cast<std::size_t>(width);
    // A number that does not fit its picture shows as a row of '#', never as a wrong value.
    if (digits.size() > w) return std::string(w, '#');
    return std::string(w - digits.size(), ' ') + digits;
}

}  // namespace

Date DateFromYmd(int year, int month, int day) {
    // Months outside 1..12 carry into the year, so DateFromYmd(2022, 13, 1) is 1 January 2023.
    std::int64_t y = year;
    std::int64_t m0 = month - 1;
    // Rounds down: month 0 has m0 = -1, and (-1 - 11) / 12 = -1 takes it to December of the year
    // before.
    y += (m0 >= 0 ? m0 : m0 - 11) / 12;
    m0 = ((m0 % 12) + 12) % 12;
    // Days outside the month carry as well: day 0 is the last day of the previous month.
    return static_cast<Date>(DaysFromCivil(y, static_cast<int>(m0) + 1, 1) + (day - 1) - kEpoch);
}

void YmdFromDate(Date date, int& year, int& month, int& day) {
    std::int64_t y = 0;
    CivilFromDays(kEpoch + date, y, month, day);
    year = static_cast<int>(y);
}

Time TimeFromHms(int hours, int minutes, int seconds, int hundredths) {
    // Ranges are not checked: 24 hours gives 8640001, which FormatTime wraps to 00:00 but
    // HmsFromTime returns as 24 hours.
    return hours * 360000 + minutes * 6000 + seconds * 100 + hundredths + 1;
}

void HmsFromTime(Time time, int& hours, int& minutes, int& seconds, int& hundredths) {
    // "No time" and negative values come back as midnight, so a caller that must tell them apart
    // tests time first.
    const std::int32_t t = time > 0 ? time - 1 : 0;
    hours = t / 360000;
    minutes = t / 6000 % 60;
    seconds = t / 100 % 60;
    hundredths = t % 100;
}

int Weekday(Date date) {
    // A C++ remainder keeps the sign, so 7 is added: -1 becomes 6, Saturday.
    return ((date % 7) + 7) % 7;
}

std::string_view WeekdayName(int weekday) {
    if (weekday < 0 || weekday > 6) return {};
    return kWeekdays[static_cast<std::size_t>(weekday)];
}

std::string_view MonthName(int month) {
    if (month < 1 || month > 12) return {};
    return kMonths[static_cast<std::size_t>(month - 1)];
}

std::string Format(std::int64_t value, std::string_view picture) {
    const std::string_view pic = Bare(picture);
    if (pic.empty()) return std::to_string(value);
    switch (pic.front()) {
        case 'D':
        case 'd':
            return FormatDate(static_cast<Date>(value), pic);
        case 'T':
        case 't':
            return FormatTime(static_cast<Time>(value), pic);
        case 'N':
        case 'n':
            return FormatNumber(value, Width(pic.substr(1)));
        case 'S':
        case 's':
            return FormatText(std::to_string(value), pic);
        default:
            return std::to_string(value);
    }
}

std::string FormatText(std::string_view text, std::string_view picture) {
    const std::string_view pic = Bare(picture);
    if (pic.size() < 2 || (pic.front() != 's' && pic.front() != 'S')) return std::string(text);
    const int w = Width(pic.substr(1));
    // A picture without a usable width leaves the text whole.
    if (w < 0) return std::string(text);
    return Cut(text, static_cast<std::size_t>(w));
}

}  // namespace vk
