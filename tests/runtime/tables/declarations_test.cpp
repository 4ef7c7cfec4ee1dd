/*
 * Pins the record layouts and keys of two tables, and the rules by which the owner password is
 * read from the environment. Fields are addressed by index, and key parts refer to them by that
 * index, so inserting or reordering a field changes offsets and what the keys mean. The tests
 * compare names, sizes and positions to catch such a shift.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/tables/backuphist.h"
#include "runtime/tables/diary.h"
#include "support/test_env.h"

namespace vk::tables {
namespace {

TEST(Declarations, DiaryIs59FieldsOf3220BytesWithElevenKeysInOrder) {
    const TableDef& def = DiaryDef();
    ASSERT_EQ(def.fields.size(), 59u);
    EXPECT_EQ(def.RecordSize(), 3220u);
    EXPECT_STREQ(def.fields.front().name, "DIA:DIARYID");
    EXPECT_STREQ(def.fields[18].name, "DIA:STORAGE");  // the right-hand column starts here
    EXPECT_STREQ(def.fields.back().name, "DIA:USERLASTAMENDED");
    const char* keys[] = {"DIA:BYDIARYID",       "DIA:BYBLOCKIDDATE",     "DIA:BYDATETIME",
                          "DIA:BYDATECUSNAME",   "DIA:BYDATETYPECUSNAME", "DIA:BYDATETIMECREATED",
                          "DIA:BYTYPEDATETIME",  "DIA:BYTYPEDATECUSNAME", "DIA:BYDATETIMEAMENDED",
                          "DIA:BYTRUCKDATETIME", "DIA:BYDRIVERDATETIME"};
    ASSERT_EQ(def.keys.size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) EXPECT_STREQ(def.keys[i].name, keys[i]);
    // Components by name, for two keys that mix the columns.
    auto partNames = [&def](int key) {
        std::string s;
        // A key part holds only a field index; turning it into a name shows a part that points at
        // the wrong column.
        for (const KeyPart& p : def.keys[key].parts) s += std::string(def.fields[p.field].name) + ",";
        return s;
    };
    EXPECT_EQ(partNames(4), "DIA:DATE,DIA:TYPE,DIA:CUSTOMERNAME,");
    EXPECT_EQ(partNames(10), "DIA:DRIVER1,DIA:DATE,DIA:DEPOTTIME,");
    // Field 58 is the last of the 59. Its offset depends on the widths of the fields before it,
    // and 3220 - 3200 leaves 20 bytes for it.
    EXPECT_EQ(def.Offset(58), 3200u);
}

TEST(Declarations, BackupHistIs263BytesNewestFirst) {
    const TableDef& def = BackupHistDef();
    EXPECT_EQ(def.RecordSize(), 263u);
    // Date and time come first in 8 bytes, which leaves 263 - 8 = 255 bytes from the name onwards.
    EXPECT_EQ(def.Offset(BAC_FILENAME), 8u);
    ASSERT_EQ(def.keys.size(), 1u);
    ASSERT_EQ(def.keys[BAC_BYDATETIME].parts.size(), 3u);
    EXPECT_EQ(def.keys[0].parts[0].field, BAC_DATE);
    // Date and time both descend, so reading the key forwards meets the newest backup first;
    // entries with the same date and time then follow by ascending name.
    EXPECT_TRUE(def.keys[0].parts[0].descending);
    EXPECT_EQ(def.keys[0].parts[1].field, BAC_TIME);
    EXPECT_TRUE(def.keys[0].parts[1].descending);
    // The name makes the key name one archive even where several share a date and time.
    EXPECT_EQ(def.keys[0].parts[2].field, BAC_FILENAME);
    EXPECT_FALSE(def.keys[0].parts[2].descending);
    EXPECT_TRUE(def.keys[0].nocase);
}

TEST(Declarations, OwnerPasswordComesFromTheEnvironmentWithTheBuiltInDefault) {
    {
        // Each setting lives in its own block, so it ends before the next one is made.
        auto unset = test::ScopedEnv::Unset(kDiaryOwnerVariable);
        EXPECT_EQ(DiaryOwnerPassword(), "Qorv4n58$");
    }
    {
        // A value of blanks only counts as no setting.
        test::ScopedEnv blank(kDiaryOwnerVariable, "   ");
        EXPECT_EQ(DiaryOwnerPassword(), "Qorv4n58$");
    }
    {
        test::ScopedEnv set(kDiaryOwnerVariable, "other secret");
        EXPECT_EQ(DiaryOwnerPassword(), "other secret");
        EXPECT_FALSE(DiaryOwnerSettingTooLong());
    }
    // The longest the setting may be is taken whole; one more is refused, never replaced by the default.
    {
        test::ScopedEnv longest(kDiaryOwnerVariable, std::string(kDiaryOwnerMax, 'p'));
        EXPECT_EQ(DiaryOwnerPassword(), std::string(kDiaryOwnerMax, 'p'));
        EXPECT_FALSE(DiaryOwnerSettingTooLong());
    }
    {
        test::ScopedEnv tooLong(kDiaryOwnerVariable, std::string(kDiaryOwnerMax + 1, 'p'));
        // The password alone does not tell why it is empty; this flag does, so a caller has to ask
        // for it to report an overlong setting.
        EXPECT_TRUE(DiaryOwnerSettingTooLong());
        EXPECT_EQ(DiaryOwnerPassword(), "");
    }
}

}  // namespace
}  // namespace vk::tables
