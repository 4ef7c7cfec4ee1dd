// Dates, times and display pictures.
// A date is a day number: day 0 is 28 December 1800, a Sunday. A time is the time of day in
// hundredths of a second after midnight, plus one (1 = 00:00:00.00).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

using Date = std::int32_t;
using Time = std::int32_t;

Date DateFromYmd(int year, int month, int day);
void YmdFromDate(Date date, int& year, int& month, int& day);
Time TimeFromHms(int hours, int minutes, int seconds, int hundredths = 0);
void HmsFromTime(Time time, int& hours, int& minutes, int& seconds, int& hundredths);
// 0 = Sunday; the day number modulo 7, taken non-negative.
int Weekday(Date date);
std::string_view WeekdayName(int weekday);  // "Sunday" .. "Saturday"
std::string_view MonthName(int month);      // 1 = "January"

// Display pictures: "D4" (October 25, 2022), "D06"/"d06" (25/10/2022), "D12" (20221025),
// "T1" (9:05), "T01" (09:05), "T04" (09:05:07), "T05" (090507): a 0 after the letter means leading
// zeros. "N3": number right-aligned in 3 ("###" when it does not fit). A picture may be written
// between '@' as in list formats ("@d06@"). A time value of 0 (no time) shows blank.
std::string Format(std::int64_t value, std::string_view picture);
// "s255" and other text pictures: the text cut to the picture's width.
std::string FormatText(std::string_view text, std::string_view picture);

}  // namespace vk
