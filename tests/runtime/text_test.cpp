/*
 * Checks the helpers that trim, cut, pad and change the case of text, and FixedText, which applies
 * the same trimming and cutting to text of a fixed capacity.
 */
#include "runtime/text.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(Text, ClipCutPad) {
    struct Case {
        const char* in;
        const char* clip;
        std::size_t width;
        const char* pad;
    } cases[] = {
        {"", "", 3, "   "},
        {"   ", "", 2, "  "},
        {"C:\\A  ", "C:\\A", 6, "C:\\A  "},
        {" lead ", " lead", 3, " le"},
    };
    // Clip drops trailing blanks only, while Pad both fills and cuts: " lead " at width 3 gives "
    // le", and empty text gives three blanks.
    for (const auto& c : cases) {
        EXPECT_EQ(Clip(c.in), c.clip) << c.in;
        EXPECT_EQ(Pad(c.in, c.width), c.pad) << c.in;
    }
    EXPECT_EQ(Cut("abcdef", 4), "abcd");
    EXPECT_EQ(Cut("ab", 4), "ab");
    // Capacities count characters of UTF-8, and a cut never splits one.
    EXPECT_EQ(Cut("\xC5\x81\xC3\xB3\x64\xC5\xBA", 2), "\xC5\x81\xC3\xB3");
    EXPECT_EQ(Cut("\xF0\x9F\x93\xA6 boxes", 1), "\xF0\x9F\x93\xA6");
}

TEST(Text, FixedTextCutsAtCapacityAndReadsClipped) {
    FixedText<5> t("Wayledger");
    EXPECT_EQ(t.Get(), "Wayle");
    EXPECT_EQ(t.Padded(), "Wayle");
    // With a capacity of 5, "ab  " reads back as "ab" and pads to "ab" plus three blanks.
    t = "ab  ";
    EXPECT_EQ(t.Get(), "ab");
    EXPECT_EQ(t.Padded(), "ab   ");
    EXPECT_STREQ(t.CStr(), "ab");
    EXPECT_FALSE(t.Blank());
    t = "    ";
    EXPECT_TRUE(t.Blank());
}

TEST(Text, CaseHelpers) {
    EXPECT_EQ(Upper("Wayledger-old.zip"), "WAYLEDGER-OLD.ZIP");
    EXPECT_EQ(Lower("UPG_BACKUP.TPS"), "upg_backup.tps");
    EXPECT_TRUE(EqualsNoCase("upg_Backup.TPS", "UPG_BACKUP.tps"));
    EXPECT_FALSE(EqualsNoCase("upg.tps", "upg_backup.tps"));
}

}  // namespace
}  // namespace vk
