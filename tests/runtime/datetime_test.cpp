/*
 * Checks the conversions between stored numbers and readable dates and times, and the pictures
 * that format them. A Date counts days from 28 December 1800, while a time counts hundredths of a
 * second from midnight plus one, which leaves 0 free to mean no time. Fixed day numbers pin the
 * calendar, a day-by-day walk covers 1600 to 2500, and the picture tests build most of their
 * values with the same conversions.
 */
#include "runtime/datetime.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

// Day numbers worked out independently (proleptic Gregorian calendar, day 0 = 28 December 1800).
struct KnownDay {
    int y, m, d;
    Date date;
    int weekday;  // 0 = Sunday
};
// The two rows for 1900 lie 36222 - 36163 = 59 days apart, 31 for January and 28 for February, so
// 1900 is no leap year. Days before day 0 are negative.
constexpr KnownDay kKnownDays[] = {
    {1800, 12, 28, 0, 0},       {1801, 1, 1, 4, 4},       {1900, 1, 1, 36163, 1},   {1900, 3, 1, 36222, 4},
    {2000, 2, 29, 72746, 2},    {2022, 10, 25, 81020, 2}, {2024, 3, 7, 81519, 4},   {2038, 1, 19, 86585, 2},
    {2038, 1, 20, 86586, 3},    {2100, 3, 1, 109271, 1},  {1752, 9, 14, -17636, 4}, {1600, 1, 1, -73410, 6},
    {9999, 12, 31, 2994626, 5}, {1, 1, 1, -657432, 1},
};

TEST(DateTest, KnownDaysConvertBothWaysWithTheirWeekday) {
    for (const KnownDay& k : kKnownDays) {
        SCOPED_TRACE(std::to_string(k.y) + "-" + std::to_string(k.m) + "-" + std::to_string(k.d));
        EXPECT_EQ(DateFromYmd(k.y, k.m, k.d), k.date);
        int y = 0, m = 0, d = 0;
        YmdFromDate(k.date, y, m, d);
        EXPECT_EQ(y, k.y);
        EXPECT_EQ(m, k.m);
        EXPECT_EQ(d, k.d);
        EXPECT_EQ(Weekday(k.date), k.weekday);
    }
}

TEST(DateTest, EveryDayFrom1600To2500FollowsItsPredecessor) {
    const Date first = DateFromYmd(1600, 1, 1);
    const Date last = DateFromYmd(2500, 12, 31);
    int py = 0, pm = 0, pd = 0;
    // Starts from 31 December 1599, so the first pass of the loop has a predecessor and is
    // accepted through nextYear.
    YmdFromDate(first - 1, py, pm, pd);
    for (Date date = first; date <= last; ++date) {
        int y = 0, m = 0, d = 0;
        YmdFromDate(date, y, m, d);
        const bool nextDay = y == py && m == pm && d == pd + 1;
        const bool nextMonth = y == py && m == pm + 1 && d == 1;
        const bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
        // ASSERT ends the walk at the first bad day; the range holds over 329,000 days, and one
        // slip could otherwise be reported for many of them.
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << date << ": " << y << "-" << m << "-" << d;
        ASSERT_EQ(DateFromYmd(y, m, d), date);
        py = y, pm = m, pd = d;
    }
}

TEST(DateTest, FebruaryFollowsTheGregorianLeapRule) {
    const struct {
        int year;
        int days;
    } cases[] = {{1800, 28}, {1900, 28}, {2000, 29}, {2023, 28}, {2024, 29}, {2100, 28}};
    for (const auto& c : cases) {
        EXPECT_EQ(DateFromYmd(c.year, 3, 1) - DateFromYmd(c.year, 2, 1), c.days) << c.year;
    }
}

// In C++ -1 % 7 is -1, so Weekday has to bring a negative remainder back into 0 to 6. Weekday
// names count from 0 but month names from 1, which is why 7 and month 0 give an empty text.
TEST(DateTest, WeekdayOfNegativeDayNumbersStaysInRange) {
    EXPECT_EQ(Weekday(-1), 6);
    EXPECT_EQ(Weekday(-7), 0);
    EXPECT_EQ(Weekday(-8), 6);
    EXPECT_EQ(WeekdayName(0), "Sunday");
    EXPECT_EQ(WeekdayName(6), "Saturday");
    EXPECT_EQ(WeekdayName(7), "");
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12), "December");
    EXPECT_EQ(MonthName(0), "");
}

TEST(TimeTest, HundredthsAfterMidnightPlusOne) {
    EXPECT_EQ(TimeFromHms(0, 0, 0), 1);
    EXPECT_EQ(TimeFromHms(9, 5, 7), 9 * 360000 + 5 * 6000 + 7 * 100 + 1);
    // The last hundredth of the day is 8639999 after midnight; the added one makes it 8640000, the
    // highest time value.
    EXPECT_EQ(TimeFromHms(23, 59, 59, 99), 8640000);
    int h = 0, m = 0, s = 0, cs = 0;
    HmsFromTime(TimeFromHms(13, 45, 30, 12), h, m, s, cs);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(m, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(cs, 12);
}

struct PictureCase {
    std::int64_t value;
    const char* picture;
    const char* text;
};

TEST(PictureTest, DatesTimesAndNumbers) {
    const Date oct25 = DateFromYmd(2022, 10, 25);
    const Date mar7 = DateFromYmd(2024, 3, 7);
    // The picture decides what the number means: 0 is a date under D06, no time under T04 and a
    // padded zero under N3. Hundredths are dropped, not rounded, so 23:59:59.99 stays 23:59:59.
    const PictureCase cases[] = {
        {oct25, "D4", "October 25, 2022"},
        {mar7, "D4", "March 7, 2024"},
        {mar7, "D06", "07/03/2024"},
        {mar7, "d06", "07/03/2024"},
        {mar7, "@d06@", "07/03/2024"},  // as written in a list format
        {oct25, "D12", "20221025"},
        {mar7, "D12", "20240307"},
        {0, "D06", "28/12/1800"},
        {0, "D4", "December 28, 1800"},
        {DateFromYmd(1899, 1, 2), "D12", "18990102"},
        {DateFromYmd(2150, 6, 30), "D06", "30/06/2150"},
        {TimeFromHms(9, 5, 7), "T1", "9:05"},
        {TimeFromHms(9, 5, 7), "T01", "09:05"},
        {TimeFromHms(9, 5, 7), "T04", "09:05:07"},
        {TimeFromHms(9, 5, 7), "T05", "090507"},
        {TimeFromHms(0, 0, 0), "T01", "00:00"},  // midnight
        {TimeFromHms(0, 0, 0), "T05", "000000"},
        {TimeFromHms(0, 0, 0), "T1", "0:00"},
        {TimeFromHms(23, 59, 59, 99), "T04", "23:59:59"},
        {TimeFromHms(14, 30, 0), "@T04@", "14:30:00"},
        {0, "T04", ""},  // no time
        {5, "N3", "  5"},
        {42, "N3", " 42"},
        {100, "N3", "100"},
        {0, "N3", "  0"},
        {-5, "N3", " -5"},
        {1000, "N3", "###"},  // does not fit: never a cut, wrong number
    };
    for (const PictureCase& c : cases) {
        EXPECT_EQ(Format(c.value, c.picture), c.text) << c.picture << " of " << c.value;
    }
}

// The width is only an upper limit: shorter text comes back without padding.
TEST(PictureTest, TextPictureCutsAtItsWidth) {
    const std::string longText(300, 'x');
    EXPECT_EQ(FormatText(longText, "s255"), std::string(255, 'x'));
    EXPECT_EQ(FormatText("C:\\Backups", "s255"), "C:\\Backups");
    EXPECT_EQ(FormatText("", "@s255@"), "");
    EXPECT_EQ(FormatText("abcdef", "s3"), "abc");
}

}  // namespace
}  // namespace vk
