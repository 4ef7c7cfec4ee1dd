/*
 * Exercises the in-memory table and the keyed view over it with backup history records, then key
 * comparison and unique keys on small tables built in place. Calls report through ErrorCode(), so
 * each check reads it straight after the call it is about. A view has no record buffer of its own
 * here: view_.Next() leaves the record in table_, and the tests take the name from there. Search
 * values travel the same way, set in the table's buffer before a positioning call. Position()
 * gives a string that Reget turns back into the record and Reset into a place to read on from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tables/backuphist.h"
#include "runtime/tables/memory_table.h"
#include "runtime/tables/view.h"
#include "runtime/text.h"

namespace vk::tables {
namespace {

// Gives each test an open, empty table and a view on its date and time key that is still closed.
// Tests open the view themselves, as some need it to start from a position set beforehand.
class BackupHistTest : public ::testing::Test {
  protected:
    BackupHistTest() : table_(kBackupHistName, BackupHistDef()), view_(table_, BAC_BYDATETIME) {}
    void SetUp() override {
        table_.Open();
        ASSERT_EQ(ErrorCode(), ERR_None);
    }
    // The record is cleared first so that a field not set here cannot keep a value from the record
    // before. A failed ASSERT in this helper leaves the helper, not the test that called it.
    void Add(std::int32_t date, std::int32_t time, const std::string& name) {
        table_.ClearRecord();
        table_.SetLong(BAC_DATE, date);
        table_.SetLong(BAC_TIME, time);
        table_.SetString(BAC_FILENAME, name);
        table_.Add();
        ASSERT_EQ(ErrorCode(), ERR_None);
    }
    // Archives added oldest, newest, middle; two on one date with the same time go by name.
    void AddSample() {
        Add(98, 100, "d");
        Add(100, 500, "a");
        Add(99, 800, "c");
        Add(100, 300, "b1");
        Add(100, 300, "b2");
    }
    // Clip drops trailing blanks, so a name compares equal to a short literal whatever padding the
    // field carries.
    std::string Name() const { return Clip(table_.GetString(BAC_FILENAME)); }
    // Reads from wherever the view stands, so callers open or Set it first. The loop stops at the
    // first error of whatever kind; the check after it makes sure that was the end of the table
    // and not a failed read that would pass for a short list.
    std::vector<std::string> ReadAll(bool forward) {
        std::vector<std::string> names;
        for (;;) {
            forward ? view_.Next() : view_.Previous();
            if (ErrorCode() != ERR_None) break;
            names.push_back(Name());
        }
        EXPECT_EQ(ErrorCode(), ERR_EndOfTable);
        return names;
    }
    // Must stay declared before view_: members are built in this order, and the view's constructor
    // is handed the table.
    MemoryTable table_;
    View view_;
};

TEST_F(BackupHistTest, KeyReadsNewestFirstForwardAndOldestFirstBackward) {
    AddSample();
    view_.Open();
    ASSERT_EQ(ErrorCode(), ERR_None);
    // The key runs by date descending, time descending, then name ascending: 100/500 a, 100/300 b1
    // and b2, 99/800 c, 98/100 d.
    EXPECT_EQ(ReadAll(true), (std::vector<std::string>{"a", "b1", "b2", "c", "d"}));
    // The forward pass left the view at its end. Set drops that place, and with no place set
    // Previous starts from the last record in key order, d.
    view_.Set();
    EXPECT_EQ(ReadAll(false), (std::vector<std::string>{"d", "c", "b2", "b1", "a"}));
    // Table order is the order of adding.
    table_.Set();
    std::vector<std::string> order;
    for (table_.Next(); ErrorCode() == ERR_None; table_.Next()) order.push_back(Name());
    EXPECT_EQ(order, (std::vector<std::string>{"d", "a", "c", "b1", "b2"}));
    EXPECT_EQ(table_.Records(), 5u);
}

// Dates and times descend in this key, so "after" a value means older. For 100/400, a at 100/500
// lies before it and b1 at 100/300 after it, so Next gives b1 and Previous gives a. Where a record
// equals the whole key, both directions return that record; otherwise each direction returns the
// neighbour on its side.
TEST_F(BackupHistTest, PositioningAtAValueFindsTheFirstRecordAtOrAfterItInKeyOrder) {
    AddSample();
    struct Case {
        std::int32_t date, time;
        const char* name;
        const char* next;      // nullptr: end of table
        const char* previous;  // nullptr: end of table
    } cases[] = {
        {99999999, 99999999, "", "a", nullptr},  // above the newest: the fill's way to the newest archive
        {100, 400, "", "b1", "a"},               // between two times of one date
        {100, 300, "", "b1", "a"},               // a blank name comes before every archive of that moment
        {100, 300, "b2", "b2", "b2"},            // the whole key: that archive itself in both directions
        {100, 300, "B1", "b1", "b1"},            // names compared without regard to case
        {100, 300, "b15", "b2", "b1"},
        {99, 900, "", "c", "b2"},  // between dates
        {99, 800, "c", "c", "c"},
        {97, 1, "", nullptr, "d"},  // below the oldest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.date) + "/" + std::to_string(c.time) + "/" + c.name);
        // Way 0 positions and reads through the table, way 1 uses SetToValue on the open view, and
        // way 2 positions the table first and lets the view's Open take that over. The answers
        // must agree.
        for (int way = 0; way < 3; ++way) {
            for (bool forward : {true, false}) {
                // The values are set again for each direction because the read before replaced the
                // buffer with the record it found.
                table_.ClearRecord();
                table_.SetLong(BAC_DATE, c.date);
                table_.SetLong(BAC_TIME, c.time);
                table_.SetString(BAC_FILENAME, c.name);
                // Through the table, through the view, and a view opened on the table's position.
                if (way == 0) {
                    table_.SetKeyToValue(BAC_BYDATETIME);
                    forward ? table_.Next() : table_.Previous();
                } else {
                    // The view is closed so that Open runs afresh on each pass; in way 2 it is
                    // Open that picks up the table's position. The first pass through here finds
                    // it not yet open.
                    if (view_.IsOpen()) view_.Close();
                    if (way == 2) table_.SetKeyToValue(BAC_BYDATETIME);
                    view_.Open();
                    // The search values were put in the buffer before Open, so this way also
                    // relies on Open leaving the buffer alone.
                    if (way == 1) view_.SetToValue();
                    forward ? view_.Next() : view_.Previous();
                }
                const char* want = forward ? c.next : c.previous;
                if (want) {
                    ASSERT_EQ(ErrorCode(), ERR_None) << "way " << way;
                    EXPECT_EQ(Name(), want) << "way " << way;
                } else {
                    EXPECT_EQ(ErrorCode(), ERR_EndOfTable) << "way " << way;
                }
            }
        }
    }
}

// Running off an end leaves the view just outside the end record, so turning back returns that
// record again instead of skipping it.
TEST_F(BackupHistTest, ReadsAtBothEndsReportEndOfTableAndTurnBack) {
    AddSample();
    view_.Open();
    view_.Next();
    ASSERT_EQ(Name(), "a");
    view_.Previous();  // before the newest
    EXPECT_EQ(ErrorCode(), ERR_EndOfTable);
    EXPECT_EQ(Name(), "a");  // the buffer keeps the last record read
    // The view stands before a, so this read gives a once more and not b1.
    view_.Next();
    EXPECT_EQ(Name(), "a");
    // Four reads from a: b1, b2, c, d.
    for (int i = 0; i < 4; ++i) view_.Next();
    ASSERT_EQ(Name(), "d");
    view_.Next();
    EXPECT_EQ(ErrorCode(), ERR_EndOfTable);
    // A second read past the end must not move the view further out, or the single Previous below
    // would not reach d.
    view_.Next();
    EXPECT_EQ(ErrorCode(), ERR_EndOfTable);
    view_.Previous();
    ASSERT_EQ(ErrorCode(), ERR_None);
    EXPECT_EQ(Name(), "d");

    // With no records at all both directions report the end at once, and the first failure does
    // not change the second.
    MemoryTable empty("EMPTY", BackupHistDef());
    empty.Open();
    View v(empty, BAC_BYDATETIME);
    v.Open();
    v.Next();
    EXPECT_EQ(ErrorCode(), ERR_EndOfTable);
    v.Previous();
    EXPECT_EQ(ErrorCode(), ERR_EndOfTable);
}

// Reget loads the record a position string stands for. The strings are collected in key order and
// tried again after two of the records have been deleted.
TEST_F(BackupHistTest, PositionsReReadTheirRecordsUntilDeleted) {
    AddSample();
    view_.Open();
    std::vector<std::string> positions;
    for (view_.Next(); ErrorCode() == ERR_None; view_.Next()) {
        const std::string pos = view_.Position();
        // Positions may be stored blank-padded to kMaxPosition. That works because they fit that
        // length and hold no blank themselves, so the padding can be told from the content.
        EXPECT_LE(pos.size(), kMaxPosition);
        EXPECT_EQ(pos.find(' '), std::string::npos);
        positions.push_back(pos);
    }
    ASSERT_EQ(positions.size(), 5u);  // a, b1, b2, c, d

    // Delete b2 and d through the table.
    for (int i : {2, 4}) {
        // Delete removes the current record, so Reget has to make the wanted one current first.
        // Indexes 2 and 4 are b2 and d.
        table_.Reget(positions[i]);
        ASSERT_EQ(ErrorCode(), ERR_None);
        table_.Delete();
        ASSERT_EQ(ErrorCode(), ERR_None);
    }
    const char* names[] = {"a", "b1", nullptr, "c", nullptr};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        table_.ClearRecord();
        // A marker value: if Reget fails, finding it still there shows that the buffer was not
        // overwritten.
        table_.SetString(BAC_FILENAME, "untouched");
        // Blank-padded as the browse keeps it.
        view_.Reget(Pad(positions[i], kMaxPosition));
        if (names[i]) {
            ASSERT_EQ(ErrorCode(), ERR_None);
            EXPECT_EQ(Name(), names[i]);
            EXPECT_EQ(view_.Position(), positions[i]);
        } else {
            EXPECT_EQ(ErrorCode(), ERR_RecordNotAvailable);
            EXPECT_EQ(Name(), "untouched");
        }
    }
    EXPECT_EQ(table_.Records(), 3u);
    view_.Close();  // a re-read needs only the table
    view_.Reget(positions[0]);
    EXPECT_EQ(ErrorCode(), ERR_None);
    EXPECT_EQ(Name(), "a");
}

// Reset places the view without reading. The first read in either direction then returns the
// position's own record, and the second one moves on.
TEST_F(BackupHistTest, ResetMakesThePositionsRecordTheNextReadInEitherDirection) {
    AddSample();
    view_.Open();
    std::vector<std::string> positions;
    for (view_.Next(); ErrorCode() == ERR_None; view_.Next()) positions.push_back(view_.Position());
    ASSERT_EQ(positions.size(), 5u);

    // Index 2 is b2, so forward gives b2 then c, and backward gives b2 then b1.
    view_.Reset(positions[2]);
    view_.Next();
    EXPECT_EQ(Name(), "b2");
    view_.Next();
    EXPECT_EQ(Name(), "c");
    view_.Reset(positions[2]);
    view_.Previous();
    EXPECT_EQ(Name(), "b2");
    view_.Previous();
    EXPECT_EQ(Name(), "b1");

    // A deleted record's position still places the view between its neighbours.
    view_.Reget(positions[3]);
    // Index 3 is c. With it gone, reading on from its position gives d forward and b2 backward,
    // and Reset still reports no error, unlike Reget on a deleted record.
    table_.Delete();
    view_.Reset(positions[3]);
    ASSERT_EQ(ErrorCode(), ERR_None);
    view_.Next();
    EXPECT_EQ(Name(), "d");
    view_.Reset(positions[3]);
    view_.Previous();
    EXPECT_EQ(Name(), "b2");

    // A string that is not a position at all is refused, which sets it apart from the position of
    // a deleted record.
    view_.Reset("garbage");
    EXPECT_EQ(ErrorCode(), ERR_RecordNotAvailable);
}

TEST_F(BackupHistTest, ReadAndDeleteInTableOrderEmptiesTheTable) {
    AddSample();
    // Taken before the loop, since Records() shrinks with each Delete.
    const std::size_t count = table_.Records();
    table_.Set();
    for (std::size_t i = 0; i < count; ++i) {
        table_.Next();
        ASSERT_EQ(ErrorCode(), ERR_None);
        // Deleting the current record must keep the place in table order, so that the Next of the
        // following round finds the record after it. A lost place would leave records behind or
        // end the loop early.
        table_.Delete();
        ASSERT_EQ(ErrorCode(), ERR_None);
    }
    EXPECT_EQ(table_.Records(), 0u);
    table_.Delete();  // nothing current any more
    EXPECT_EQ(ErrorCode(), ERR_RecordNotAvailable);
}

TEST_F(BackupHistTest, UseCountAndOpenStateAreReported) {
    // UseCount() gives access to the counter itself, so the increment stays in the table. The
    // expected 1 also shows that it starts at 0.
    table_.UseCount()++;
    EXPECT_EQ(table_.UseCount(), 1);
    // SetUp has already opened the table. The refused second Open leaves it usable, as the Add
    // below shows.
    table_.Open();
    EXPECT_EQ(ErrorCode(), ERR_AlreadyOpen);
    Add(1, 1, "x");
    table_.Close();
    EXPECT_EQ(ErrorCode(), ERR_None);
    // A view cannot open over a closed table; the error is the table's ERR_NotOpen, the same one
    // that Add gives.
    view_.Open();
    EXPECT_EQ(ErrorCode(), ERR_NotOpen);
    table_.Add();
    EXPECT_EQ(ErrorCode(), ERR_NotOpen);
    table_.Open();
    EXPECT_EQ(table_.Records(), 0u);  // nothing carries over a close
}

// Two records are compared under a key over three fields, which count in the order of the key's
// parts: a later part decides only when the earlier ones are equal. 200 against 7 in the byte
// field gives 1 because the byte is unsigned; read as signed, 200 would be -56 and come first.
TEST(MemoryTableKeys, ComponentsCompareByTypeDirectionAndCase) {
    TableDef def{{{"NAME", FieldType::String, 4}, {"N", FieldType::Short, 2}, {"B", FieldType::Byte, 1}}, {}};
    struct Case {
        const char* a;
        int an, ab;
        const char* b;
        int bn, bb;
        bool nocase, descName;
        int expect;  // sign
    } cases[] = {
        {"ab", 0, 0, "ab  ", 0, 0, false, false, 0},  // blank padding is no difference
        {"Zz", 0, 0, "aa", 0, 0, false, false, -1},   // byte order: capitals first
        {"Zz", 0, 0, "aa", 0, 0, true, false, 1},     // nocase
        {"abc", 0, 0, "ABC", 0, 0, true, false, 0},
        {"ab", -5, 0, "ab", 3, 0, false, false, -1},  // signed short
        {"ab", 1, 200, "ab", 1, 7, false, false, 1},  // unsigned byte
        {"a", 0, 0, "b", 0, 0, false, true, 1},       // descending
    };
    for (const Case& c : cases) {
        // Parts pair a field index with a descending flag. The two flags after them allow
        // duplicates and ignore case.
        KeyDef key{"K", {{0, c.descName}, {1, false}, {2, false}}, true, c.nocase};
        MemoryTable t("T", TableDef{def.fields, {key}});
        t.SetString(0, c.a);
        t.SetLong(1, c.an);
        t.SetLong(2, c.ab);
        // Copied, since the second record is set up in the same buffer.
        const std::vector<std::uint8_t> a = t.Record();
        t.SetString(0, c.b);
        t.SetLong(1, c.bn);
        t.SetLong(2, c.bb);
        const int r = CompareByKey(t.Def(), key, a.data(), t.Record().data());
        // CompareByKey promises a sign, not a size, so the result is reduced to -1, 0 or 1 before
        // the check.
        EXPECT_EQ((r > 0) - (r < 0), c.expect) << c.a << " vs " << c.b;
    }
}

TEST(MemoryTableKeys, AUniqueKeyRefusesASecondEqualValue) {
    TableDef def{{{"ID", FieldType::Long, 4}}, {{"BYID", {{0, false}}, false, false}}};
    MemoryTable t("T", def);
    t.Open();
    t.SetLong(0, 7);
    t.Add();
    EXPECT_EQ(ErrorCode(), ERR_None);
    // Add leaves the buffer as it was, so this offers ID 7 a second time. The refusal must come
    // without storing anything, hence the count of 1 below.
    t.Add();
    EXPECT_EQ(ErrorCode(), ERR_DuplicateKey);
    EXPECT_EQ(t.Records(), 1u);
}

}  // namespace
}  // namespace vk::tables
