/*
 * Checks the table file format on byte vectors in memory: a sample image is built with NewTable
 * and AddRecord, turned into bytes by Serialize and read back by Parse. The damage tests change
 * bytes at offsets taken from the image, and recompute checksums where a change has to get past
 * them to reach a later check. Parse refuses damage to headers or records with a status and a
 * code. Damaged key data is different: the file still parses, the table is flagged, and
 * BuildKeyData restores the order from the records.
 */
#include "runtime/tables/tablefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/tables/diary.h"
#include "runtime/tables/memory_table.h"

namespace vk::tables::tablefile {
namespace {

constexpr std::array<std::uint8_t, 16> kSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A DIARY with three records and a second table, written as a whole file.
struct Sample {
    FileImage image;
    std::vector<std::uint8_t> bytes;
    Sample() {
        TableImage diary = NewTable("diary", DiaryDef(), "owner", kSalt, 50);
        MemoryTable rec("X", DiaryDef());
        // Out of order on purpose, so that record order differs from both key orders tested. The
        // block names run the other way: 40 - 30 gives BLOCK10, then BLOCK30 and BLOCK20.
        const int ids[] = {30, 10, 20};
        for (int id : ids) {
            rec.ClearRecord();
            rec.SetLong(0, id);
            rec.SetString(1, "BLOCK" + std::to_string(40 - id));
            EXPECT_TRUE(AddRecord(diary, rec.Record().data()));
        }
        image.tables.push_back(std::move(diary));
        TableDef small{{{"N", FieldType::Long, 4}}, {}};
        image.tables.push_back(NewTable("OTHER", small, "", kSalt));
        bytes = Serialize(image);
    }
    // Start of a table's section in the bytes, as recorded in the image.
    std::size_t Section(int i) const { return image.tables[i].sectionOffset; }
    // Offset of the first table's key data (it ends the section, which the next one follows).
    std::size_t KeyData() const { return Section(1) - 11 * 3 * 4; }
};

Status ParseBytes(const std::vector<std::uint8_t>& bytes, FileImage& out, int& code) {
    return Parse(bytes.data(), bytes.size(), out, code);
}

// Recomputes the checksum over the first 28 header bytes and stores it in the next four, so that a
// deliberate header change is judged by its content and not stopped at the checksum.
void FixFileHeader(std::vector<std::uint8_t>& b) {
    const std::uint32_t crc = Crc32(b.data(), 28);
    std::memcpy(b.data() + 28, &crc, 4);  // little-endian host in both builds
}

TEST(TableFile, RoundTripKeepsLayoutRecordsKeysAndOwner) {
    Sample s;
    FileImage back;
    int code = 0;
    ASSERT_EQ(ParseBytes(s.bytes, back, code), Status::Ok) << code;
    ASSERT_EQ(back.tables.size(), 2u);
    TableImage* diary = FindTable(back, "Diary");  // names compare without regard to case
    ASSERT_NE(diary, nullptr);
    EXPECT_TRUE(LayoutMatches(*diary, DiaryDef()));
    EXPECT_EQ(diary->recordCount, 3u);
    EXPECT_TRUE(diary->keyChecksumOk);
    EXPECT_TRUE(KeyDataValid(*diary));
    // Entries are record numbers from 0 in the order of adding: 30 is record 0, 10 is record 1 and
    // 20 is record 2.
    EXPECT_EQ(diary->keyData[0], (std::vector<std::uint32_t>{1, 2, 0}));  // by id: 10, 20, 30
    EXPECT_EQ(diary->keyData[1], (std::vector<std::uint32_t>{0, 2, 1}));  // by block: BLOCK10, 20, 30
    EXPECT_TRUE(OwnerMatches(*diary, "owner"));
    // Unlike table names, the owner is compared with regard to case. A table that has an owner
    // does not match a blank one, nor the other way round.
    EXPECT_FALSE(OwnerMatches(*diary, "Owner"));
    EXPECT_FALSE(OwnerMatches(*diary, ""));
    EXPECT_EQ(FindTable(back, "MISSING"), nullptr);
    TableImage* other = FindTable(back, "other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(OwnerMatches(*other, ""));
    EXPECT_FALSE(OwnerMatches(*other, "owner"));
    // The owner password itself is nowhere in the file.
    const std::string text(s.bytes.begin(), s.bytes.end());
    EXPECT_EQ(text.find("owner"), std::string::npos);
    // Writing the parsed image again must give the same bytes, which would show up anything Parse
    // drops or changes.
    EXPECT_EQ(Serialize(back), s.bytes);
}

TEST(TableFile, DamageIsReportedByKind) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&, const Sample&)> damage;
        Status status;
        int code;
    } cases[] = {
        {"another format", [](auto& b, auto&) { b[0] = 'X'; }, Status::NotOurFormat, 0},
        {"empty file", [](auto& b, auto&) { b.clear(); }, Status::NotOurFormat, 0},
        {"truncated", [](auto& b, auto&) { b.pop_back(); }, Status::Damaged, DRV_BadHeader},
        {"header only", [](auto& b, auto&) { b.resize(20); }, Status::Damaged, DRV_BadHeader},
        {"header bit", [](auto& b, auto&) { b[12] ^= 1; }, Status::Damaged, DRV_BadHeader},
        {"newer version",
         [](auto& b, auto&) {
             // The header checksum is redone so that the version check is what refuses the file,
             // giving DRV_Version and not DRV_BadHeader.
             b[8] = 2;
             FixFileHeader(b);
         },
         Status::Damaged, DRV_Version},
        {"trailing bytes",
         [](auto& b, auto&) {
             b.push_back(0);
             // Raised together with the byte added at the end, and the checksum redone after both,
             // so the refusal does not come from the header checksum.
             b[16]++;
             FixFileHeader(b);
         },
         Status::Damaged, DRV_BadHeader},
        {"section header", [](auto& b, auto& s) { b[s.Section(0) + 16] ^= 1; }, Status::Damaged,
         DRV_BadSection},
        {"record byte", [](auto& b, auto& s) { b[s.KeyData() - 5] ^= 0x20; }, Status::Damaged, DRV_BadData},
        {"verifier byte", [](auto& b, auto& s) { b[s.Section(0) + 140] ^= 1; }, Status::Damaged, DRV_BadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sample for each case, because the damage is done in place. The lambda gets the
        // sample a second time as const, for its offsets.
        Sample s;
        c.damage(s.bytes, s);
        FileImage out;
        // Starts at -1 so that an expected 0 proves Parse set the code. A refused file must also
        // leave no tables behind in out.
        int code = -1;
        EXPECT_EQ(ParseBytes(s.bytes, out, code), c.status);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(out.tables.empty());
    }
}

TEST(TableFile, DamagedKeyDataIsFoundAndRebuilt) {
    // A flipped byte fails the checksum; a wrong order under a correct checksum fails the check.
    for (bool fixChecksum : {false, true}) {
        SCOPED_TRACE(fixChecksum);
        Sample s;
        std::vector<std::uint8_t> b = s.bytes;
        const std::size_t keys = s.KeyData();
        // Swapping the low bytes is enough, as the numbers are little-endian and below 256. Key 0
        // goes from 1, 2, 0 to 2, 1, 0, which is ids 20, 10, 30.
        std::swap(b[keys], b[keys + 4]);  // key 0: record numbers 1 and 2 swapped
        if (fixChecksum) {
            // The order matters: the key data checksum sits at offset 28, inside the 32 bytes that
            // the section header checksum covers, so it has to be written before that one is
            // computed.
            const std::uint32_t crc = Crc32(b.data() + keys, 11 * 3 * 4);
            std::memcpy(b.data() + s.Section(0) + 28, &crc, 4);
            const std::uint32_t head = Crc32(b.data() + s.Section(0), 32);
            std::memcpy(b.data() + s.Section(0) + 32, &head, 4);
        }
        FileImage out;
        int code = 0;
        ASSERT_EQ(ParseBytes(b, out, code), Status::Ok);
        TableImage& t = out.tables[0];
        EXPECT_EQ(t.keyChecksumOk, fixChecksum);
        EXPECT_FALSE(KeyDataValid(t));
        ASSERT_TRUE(BuildKeyData(t));
        EXPECT_TRUE(KeyDataValid(t));
        // The rebuilt keys give back the undamaged file byte for byte, checksums included.
        EXPECT_EQ(Serialize(out), s.bytes);
    }
}

TEST(TableFile, LayoutMismatchesAreFound) {
    Sample s;
    TableImage& t = s.image.tables[0];
    EXPECT_TRUE(LayoutMatches(t, DiaryDef()));
    // Each change alone must be enough for a mismatch, on the field side as well as the key side.
    std::vector<std::function<void(TableDef&)>> changes = {
        [](TableDef& d) { d.fields[5].size = 251; },
        [](TableDef& d) {
            d.fields[0].type = FieldType::Short;
            d.fields[0].size = 4;
        },
        [](TableDef& d) { d.fields.pop_back(); },
        [](TableDef& d) { d.fields[3].name = "DIA:OTHER"; },
        [](TableDef& d) { d.keys[2].parts[1].descending = true; },
        [](TableDef& d) { d.keys[0].duplicates = true; },
        [](TableDef& d) { d.keys.pop_back(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Starts again from the full definition, so that changes do not add up and hide one that
        // goes unnoticed.
        TableDef d = DiaryDef();
        changes[i](d);
        EXPECT_FALSE(LayoutMatches(t, d)) << "change " << i;
    }
}

TEST(TableFile, AUniqueKeyRefusesDuplicates) {
    Sample s;
    TableImage& t = s.image.tables[0];
    // A copy of the first record, so that the bytes passed in do not lie inside the vector
    // AddRecord may extend. The refusal must leave both the count and the key data as they were.
    std::vector<std::uint8_t> rec(t.records.begin(), t.records.begin() + t.recordSize);  // id 30 again
    EXPECT_FALSE(AddRecord(t, rec.data()));
    EXPECT_EQ(t.recordCount, 3u);
    EXPECT_TRUE(KeyDataValid(t));
}

TEST(TableFile, LockMarkerRoundTripAndDamage) {
    LockMarker m;
    m.held = true;
    m.pid = 4242;
    // Eight different bytes, so that a cut or swapped half would show.
    m.started = 0x0123456789ABCDEFull;
    m.lockedAt = 1700000000;
    m.machine = "WORKSTATION-7";
    auto block = EncodeLock(m);
    LockMarker back = DecodeLock(block.data());
    EXPECT_TRUE(back.held);
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.pid, 4242u);
    EXPECT_EQ(back.started, m.started);
    EXPECT_EQ(back.lockedAt, m.lockedAt);
    EXPECT_EQ(back.machine, "WORKSTATION-7");
    // A default marker encodes as a valid "not held", which is distinct from a damaged one.
    EXPECT_FALSE(DecodeLock(EncodeLock(LockMarker{}).data()).held);
    block[5] ^= 1;
    back = DecodeLock(block.data());
    EXPECT_TRUE(back.held);  // a damaged marker counts as held by an unknown owner
    EXPECT_TRUE(back.damaged);

    // The marker lies outside every other checksum, so it can be written in place.
    Sample s;
    const auto held = EncodeLock(m);
    // Written over the sample's own marker with no checksum redone. Parse still accepts the file
    // and reports the new holder.
    std::memcpy(s.bytes.data() + s.Section(0) + kLockOffsetInSection, held.data(), held.size());
    FileImage out;
    int code = 0;
    ASSERT_EQ(ParseBytes(s.bytes, out, code), Status::Ok);
    EXPECT_TRUE(out.tables[0].lock.held);
    EXPECT_EQ(out.tables[0].lock.pid, 4242u);
}

}  // namespace
}  // namespace vk::tables::tablefile
