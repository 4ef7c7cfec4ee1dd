// Feeds bytes to the table file reader and, when they parse, to the checks the driver runs on an
// open and to the writer, which must reproduce a file it has read.
//
// Input starting with 'E' is an edit script for a generated valid file instead: 3-byte edits
// (offset, xor value) after which every checksum is recomputed, so that the search reaches the
// structure behind the checksums; the committed seeds (fuzz/seeds/tablefile_fuzz) start the plain form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/tables/diary.h"
#include "runtime/tables/memory_table.h"
#include "runtime/tables/tablefile.h"

namespace tf = vk::tables::tablefile;

namespace {

std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> Sample() {
    tf::FileImage image;
    tf::TableImage diary = tf::NewTable("DIARY", vk::tables::DiaryDef(), "", {});
    vk::tables::MemoryTable rec("X", vk::tables::DiaryDef());
    for (int id : {2, 1}) {
        rec.ClearRecord();
        rec.SetLong(0, id);
        (void)tf::AddRecord(diary, rec.Record().data());
    }
    image.tables.push_back(std::move(diary));
    vk::tables::TableDef small{{{"N", vk::tables::FieldType::String, 3}}, {{"K", {{0, true}}, true, true}}};
    tf::TableImage other = tf::NewTable("OTHER", small, "", {});
    const std::uint8_t r[3] = {'a', 'b', 'c'};
    (void)tf::AddRecord(other, r);
    image.tables.push_back(std::move(other));
    return tf::Serialize(image);
}

void FixChecksums(std::vector<std::uint8_t>& b) {
    if (b.size() < tf::kFileHeaderSize) return;
    std::size_t off = tf::kFileHeaderSize;
    const std::uint32_t count = Get32(b.data() + 12);
    for (std::uint32_t i = 0; i < count && i < 8 && b.size() - off >= tf::kFixedSectionSize; ++i) {
        std::uint8_t* s = b.data() + off;
        const std::uint64_t length = Get32(s + 4), layout = Get32(s + 8), rsize = Get32(s + 12),
                            rcount = Get32(s + 16), keys = Get32(s + 20);
        const std::uint64_t data = tf::kVerifierSize + layout + rsize * rcount;
        const std::uint64_t keyBytes = keys * rcount * 4;
        if (length > b.size() - off || rsize > (1u << 20) || rcount > (1u << 20) || keys > 1024) return;
        if (tf::kSectionHeaderSize + tf::kLockSize + data + keyBytes <= length) {
            Put32(s + 24, tf::Crc32(s + tf::kSectionHeaderSize + tf::kLockSize, data));
            Put32(s + 28, tf::Crc32(s + tf::kSectionHeaderSize + tf::kLockSize + data, keyBytes));
        }
        Put32(s + 32, tf::Crc32(s, 32));
        if (length == 0) return;
        off += length;
    }
    Put32(b.data() + 28, tf::Crc32(b.data(), 28));
}

void Check(const std::uint8_t* data, std::size_t size) {
    tf::FileImage image;
    int code = 0;
    if (tf::Parse(data, size, image, code) != tf::Status::Ok) return;
    bool repaired = false;
    for (tf::TableImage& t : image.tables) {
        (void)tf::LayoutMatches(t, vk::tables::DiaryDef());
        (void)tf::KeyDataValid(t);
        repaired |= t.lock.damaged || !t.keyChecksumOk;
    }
    // A damaged lock marker or key checksum (an open reports the latter as 46) is written back repaired;
    // everything else comes back byte for byte.
    const std::vector<std::uint8_t> again = tf::Serialize(image);
    if (!repaired && (again.size() != size || !std::equal(again.begin(), again.end(), data))) std::abort();
    for (tf::TableImage& t : image.tables)
        if (t.recordCount <= 2000 && tf::BuildKeyData(t) && !tf::KeyDataValid(t)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 1 && data[0] == 'E') {
        static const std::vector<std::uint8_t> sample = Sample();
        std::vector<std::uint8_t> b = sample;
        for (std::size_t i = 1; i + 3 <= size && i < 1 + 3 * 16; i += 3) {
            const std::size_t at = (data[i] | (data[i + 1] << 8)) % b.size();
            b[at] ^= data[i + 2];
        }
        FixChecksums(b);
        Check(b.data(), b.size());
        return 0;
    }
    Check(data, size);
    return 0;
}
