/*
 * Converts table files between bytes and TableImage values, and keeps the key data of an image in
 * step with its records. Parse checks the header, then walks the sections in order, handing the
 * layout to ParseLayout and the lock block to DecodeLock; Serialize writes the same form back
 * through EncodeLayout and EncodeLock. Key data is a list of record numbers per key: BuildKeyData
 * sorts it, KeyDataValid checks it, and AddRecord rebuilds it after appending. Parse only flags a
 * bad key checksum, so a parsed order has to be validated or rebuilt before anything relies on it.
 */
#include "runtime/tables/tablefile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "runtime/tables/memory_table.h"
#include "runtime/tables/sha256.h"

namespace vk::tables::tablefile {

// A code outside the switch, 0 included, gets the general text, so the result is never null. The
// strings are literals and must not be freed.
const char* DriverText(int code) {
    switch (code) {
        case DRV_NotTableFile:
            return "Not a table file";
        case DRV_Version:
            return "Unsupported table file version";
        case DRV_BadHeader:
            return "Damaged table file header";
        case DRV_BadSection:
            return "Damaged table section";
        case DRV_BadData:
            return "Damaged table data";
        case DRV_WrongOwner:
            return "Invalid owner password";
        case DRV_TableExists:
            return "Table already exists";
        case DRV_ForeignFile:
            return "File is not a table file of this program";
        case DRV_DuplicateKey:
            return "Duplicate value in a unique key";
        case DRV_TooLarge:
            return "Table file too large";
        case DRV_ForeignKeys:
            return "Keys of a file of another format cannot be rebuilt";
        default:
            return "Table driver error";
    }
}

// Feeds zlib in pieces of at most 1 GiB because its length parameter is a uInt, which can be
// narrower than size_t: 5 GiB takes five calls, each continuing from the previous crc. Empty input
// gives 0, which is therefore the stored key checksum of a table without records or keys.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt n = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return static_cast<std::uint32_t>(crc);
}

namespace {

std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Bytes are read low first whatever the machine's own order, and without alignment needs. The
// casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::uint64_t Get64(const std::uint8_t* p) {
    return Get32(p) | (std::uint64_t(Get32(p + 4)) << 32);
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes low byte first, so 0x12345678 becomes 78 56 34 12, the order Get32 expects.
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* p, std::uint64_t v) {
    Put32(p, static_cast<std::uint32_t>(v));
    Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Folds only a to z and ignores the locale, so a name stored on one machine compares the same on
// another. Bytes outside ASCII pass unchanged.
std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Numeric, date and time types have one fixed width; a string may have any width from 1 up. A
// zero-width field is thus refused for every type.
bool ValidFieldSize(FieldType type, std::uint16_t size) {
    switch (type) {
        case FieldType::Byte:
            return size == 1;
        case FieldType::Short:
            return size == 2;
        case FieldType::Long:
        case FieldType::Date:
        case FieldType::Time:
            return size == 4;
        case FieldType::String:
            return size >= 1;
    }
    return false;
}

// A TableDef view of a stored layout; its names point into `table`, which must outlive it.
TableDef DefOf(const TableImage& table) {
    TableDef def;
    for (const StoredField& f : table.fields) def.fields.push_back(FieldDef{f.name.c_str(), f.type, f.size});
    for (const StoredKey& k : table.keys)
        def.keys.push_back(KeyDef{k.name.c_str(), k.parts, k.duplicates, k.nocase});
    return def;
}

// Used on reserved and unused areas, which must hold zeros to be accepted. An empty range counts
// as zero.
bool AllZero(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

// A bounds-checked cursor over the layout bytes. Since at_ never passes n_, the subtraction n_ -
// at_ cannot wrap, and comparing the remainder avoids an overflowing sum. A failed Text may
// already have consumed its length byte, so a caller must give up at the first false.
class Reader {
  public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool U8(std::uint8_t& v) {
        if (n_ - at_ < 1) return false;
        v = p_[at_++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        if (n_ - at_ < 2) return false;
        v = Get16(p_ + at_);
        at_ += 2;
        return true;
    }
    bool Text(std::string& s) {
        std::uint8_t len;
        if (!U8(len) || n_ - at_ < len) return false;
        s.assign(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        return true;
    }
    // True only when the input was used up exactly, which is how ParseLayout refuses trailing
    // bytes.
    bool Done() const { return at_ == n_; }

  private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// Reads the name, the fields and the keys in the order EncodeLayout writes them, appending to `t`.
// The caller must have set t.recordSize already, because the field widths are checked against it.
// On false, `t` is left partly filled and has to be dropped.
bool ParseLayout(const std::uint8_t* p, std::size_t n, TableImage& t) {
    Reader r(p, n);
    std::uint16_t fieldCount, keyCount;
    if (!r.Text(t.name) || !r.U16(fieldCount)) return false;
    std::uint64_t recordSize = 0;
    for (std::uint16_t i = 0; i < fieldCount; ++i) {
        StoredField f;
        std::uint8_t type;
        if (!r.U8(type) || !r.U16(f.size) || !r.Text(f.name)) return false;
        // The range is checked before the cast so that no value outside the known types reaches
        // the switch in ValidFieldSize.
        if (type < 1 || type > 6) return false;
        f.type = static_cast<FieldType>(type);
        if (!ValidFieldSize(f.type, f.size)) return false;
        recordSize += f.size;
        t.fields.push_back(std::move(f));
    }
    // The widths must add up to the section's record size: a Long of 4 and a String of 20 need
    // exactly 24. Comparisons by key depend on this to stay within a record.
    if (recordSize != t.recordSize || !r.U16(keyCount)) return false;
    for (std::uint16_t i = 0; i < keyCount; ++i) {
        StoredKey k;
        std::uint8_t flags, parts;
        // Only the two low flag bits are defined, so a flag byte of 4 is refused while 3 means
        // duplicates and nocase together. A key needs at least one part.
        if (!r.U8(flags) || !r.U8(parts) || !r.Text(k.name) || (flags & ~3u) != 0 || parts == 0) return false;
        k.duplicates = (flags & 1) != 0;
        k.nocase = (flags & 2) != 0;
        for (std::uint8_t j = 0; j < parts; ++j) {
            std::uint16_t field;
            std::uint8_t desc;
            // Field numbers count from 0, so with three fields the highest valid one is 2. This
            // check lets later code index the fields without testing again.
            if (!r.U16(field) || !r.U8(desc) || field >= fieldCount || desc > 1) return false;
            k.parts.push_back(KeyPart{field, desc == 1});
        }
        t.keys.push_back(std::move(k));
    }
    return r.Done();
}

// The inverse of ParseLayout; a change to the order or width of anything here must be made there
// too.
std::vector<std::uint8_t> EncodeLayout(const TableImage& t) {
    std::vector<std::uint8_t> out;
    auto text = [&out](const std::string& s) {
        // The length is stored in one byte, so a longer name is cut to its first 255 bytes.
        const std::size_t n = std::min<std::size_t>(s.size(), 255);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text(t.name);
    u16(static_cast<std::uint16_t>(t.fields.size()));
    for (const StoredField& f : t.fields) {
        out.push_back(static_cast<std::uint8_t>(f.type));
        u16(f.size);
        text(f.name);
    }
    u16(static_cast<std::uint16_t>(t.keys.size()));
    for (const StoredKey& k : t.keys) {
        // Bit 0 is duplicates and bit 1 is nocase: a unique key that ignores case is stored as 2.
        out.push_back(static_cast<std::uint8_t>((k.duplicates ? 1 : 0) | (k.nocase ? 2 : 0)));
        out.push_back(static_cast<std::uint8_t>(k.parts.size()));
        text(k.name);
        for (const KeyPart& part : k.parts) {
            u16(static_cast<std::uint16_t>(part.field));
            out.push_back(part.descending ? 1 : 0);
        }
    }
    return out;
}

}  // namespace

// A free lock is all zeros apart from its checksum, because owner details are written only when it
// is held. The block has its own checksum and lies outside the section's other checksums, so it
// can be replaced in place without recomputing them.
std::array<std::uint8_t, kLockSize> EncodeLock(const LockMarker& lock) {
    std::array<std::uint8_t, kLockSize> b{};
    Put32(b.data(), lock.held ? 1 : 0);
    if (lock.held) {
        Put32(b.data() + 4, lock.pid);
        Put64(b.data() + 8, lock.started);
        Put64(b.data() + 16, static_cast<std::uint64_t>(lock.lockedAt));
        // At most 31 bytes are copied to offset 24, ending before 55, so a zero always follows the
        // name and the checksum at 60 is not touched.
        std::memcpy(b.data() + 24, lock.machine.data(), std::min(lock.machine.size(), kMaxMachine));
    }
    Put32(b.data() + 60, Crc32(b.data(), 60));
    return b;
}

// Never fails outright: a block that can't be trusted comes back as held and damaged, so doubt
// about the owner never reads as a free lock. The block must have kLockSize readable bytes.
LockMarker DecodeLock(const std::uint8_t* b) {
    LockMarker lock;
    const std::uint32_t state = Get32(b);
    // A matching checksum is not enough, since a state other than 0 or 1 has no meaning here.
    if (Get32(b + 60) != Crc32(b, 60) || state > 1) {
        lock.held = true;
        lock.damaged = true;
        return lock;
    }
    lock.held = state == 1;
    if (lock.held) {
        lock.pid = Get32(b + 4);
        lock.started = Get64(b + 8);
        lock.lockedAt = static_cast<std::int64_t>(Get64(b + 16));
        const char* m = reinterpret_cast<const char*>(b + 24);
        lock.machine.assign(m, strnlen(m, kMaxMachine));
    }
    // Only the canonical form is accepted: stray bytes mean the block was not written by us.
    if (std::memcmp(EncodeLock(lock).data(), b, kLockSize) != 0) {
        // Starting from a fresh marker drops the pid, time and machine already decoded, so a
        // damaged lock names no owner.
        lock = LockMarker{};
        lock.held = true;
        lock.damaged = true;
    }
    return lock;
}

// The size test comes first so that a file shorter than the magic is never read past its end.
bool HasMagic(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

// Fills `out` only on success; every failure leaves it without tables. NotOurFormat keeps
// driverCode at 0, while Damaged sets it. Checks run from the outside in, so sizes and counts are
// verified before the data they describe is read.
Status Parse(const std::uint8_t* data, std::size_t size, FileImage& out, int& driverCode) {
    out.tables.clear();
    driverCode = 0;
    if (!HasMagic(data, size)) return Status::NotOurFormat;
    auto fail = [&driverCode, &out](int code) {
        driverCode = code;
        out.tables.clear();
        return Status::Damaged;
    };
    // The checksum is tested before the version, so a damaged version field is reported as a bad
    // header and not as an unsupported version.
    if (size < kFileHeaderSize || Get32(data + 28) != Crc32(data, 28)) return fail(DRV_BadHeader);
    if (Get16(data + 8) != kVersion) return fail(DRV_Version);
    // The stored size must equal the real one, which catches files that were cut short or had
    // bytes appended.
    if (Get16(data + 10) != kFileHeaderSize || Get32(data + 16) != size || !AllZero(data + 20, 8))
        return fail(DRV_BadHeader);
    const std::uint32_t count = Get32(data + 12);
    // Limits the count by the smallest possible section, 184 bytes: a file of 216 bytes has room
    // for one table after its 32-byte header, so a count of 2 is refused at once.
    if (count > (size - kFileHeaderSize) / kFixedSectionSize) return fail(DRV_BadHeader);
    std::size_t off = kFileHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - off < kFixedSectionSize) return fail(DRV_BadSection);
        const std::uint8_t* s = data + off;
        if (std::memcmp(s, "VKTB", 4) != 0 || Get32(s + 32) != Crc32(s, 32) || !AllZero(s + 36, 28))
            return fail(DRV_BadSection);
        const std::uint64_t length = Get32(s + 4);
        const std::uint64_t layoutSize = Get32(s + 8);
        const std::uint64_t recordSize = Get32(s + 12);
        const std::uint64_t recordCount = Get32(s + 16);
        const std::uint64_t keyCount = Get32(s + 20);
        if (length > size - off || recordSize == 0 || layoutSize > length) return fail(DRV_BadSection);
        // Every product below is bounded by the file's size before it is formed.
        const std::uint64_t room = length - kFixedSectionSize;
        if (layoutSize > room || (recordCount != 0 && recordSize > (room - layoutSize) / recordCount))
            return fail(DRV_BadSection);
        const std::uint64_t recordBytes = recordSize * recordCount;
        const std::uint64_t left = room - layoutSize - recordBytes;
        // Dividing what is left avoids forming a large product. With no records the key data is
        // empty whatever the key count, and the division by zero is skipped.
        if (recordCount != 0 && keyCount > left / (4 * recordCount)) return fail(DRV_BadSection);
        const std::uint64_t keyBytes = keyCount * recordCount * 4;
        // The parts must fill the section exactly. For example, an 18-byte layout, three 4-byte
        // records and one key give 184 + 18 + 12 + 12 = 226.
        if (kFixedSectionSize + layoutSize + recordBytes + keyBytes != length) return fail(DRV_BadSection);
        const std::size_t dataSize = static_cast<std::size_t>(kVerifierSize + layoutSize + recordBytes);
        // Covers the verifier, layout and records in one run. The lock and the key data are left
        // out, as each has a checksum of its own.
        if (Get32(s + 24) != Crc32(s + kSectionHeaderSize + kLockSize, dataSize)) return fail(DRV_BadData);

        TableImage t;
        t.sectionOffset = off;
        t.recordSize = static_cast<std::uint32_t>(recordSize);
        t.recordCount = static_cast<std::uint32_t>(recordCount);
        t.lock = DecodeLock(s + kLockOffsetInSection);
        const std::uint8_t* v = s + kSectionHeaderSize + kLockSize;
        const std::uint32_t algorithm = Get32(v);
        // Without a password the rest of the verifier must be zero, which is what Serialize leaves
        // there.
        if (algorithm > 1 || (algorithm == 0 && !AllZero(v + 4, kVerifierSize - 4))) return fail(DRV_BadData);
        t.verifier.present = algorithm == 1;
        t.verifier.iterations = Get32(v + 4);
        // Zero rounds are refused, and the upper limit bounds the time OwnerMatches can spend on a
        // count taken from a file.
        if (t.verifier.present && (t.verifier.iterations == 0 || t.verifier.iterations > kMaxIterations))
            return fail(DRV_BadData);
        std::memcpy(t.verifier.salt.data(), v + 8, 16);
        std::memcpy(t.verifier.hash.data(), v + 24, 32);
        const std::uint8_t* layout = v + kVerifierSize;
        // The key count stands both in the section header and in the layout. They must agree,
        // because the header's count sized the key data and the layout's count is used to index
        // it.
        if (!ParseLayout(layout, static_cast<std::size_t>(layoutSize), t) || t.keys.size() != keyCount)
            return fail(DRV_BadData);
        const std::uint8_t* records = layout + layoutSize;
        t.records.assign(records, records + recordBytes);
        const std::uint8_t* keys = records + recordBytes;
        // A mismatch is recorded, not treated as damage, since the key data can be recomputed from
        // the records by BuildKeyData. The numbers below are loaded either way and are not
        // range-checked here.
        t.keyChecksumOk = Get32(s + 28) == Crc32(keys, static_cast<std::size_t>(keyBytes));
        t.keyData.resize(static_cast<std::size_t>(keyCount));
        // Entries lie key after key: with three records, entry 2 of key 1 is number 1 * 3 + 2 = 5,
        // at byte 20.
        for (std::size_t k = 0; k < keyCount; ++k) {
            t.keyData[k].resize(static_cast<std::size_t>(recordCount));
            for (std::size_t r = 0; r < recordCount; ++r)
                t.keyData[k][r] = Get32(keys + 4 * (k * recordCount + r));
        }
        // Names must be unique in the file, as FindTable stops at the first match.
        for (const TableImage& other : out.tables)
            if (other.name == t.name) return fail(DRV_BadSection);
        out.tables.push_back(std::move(t));
        off += static_cast<std::size_t>(length);
    }
    // Bytes after the last counted section make the file damaged. A file with no tables is valid
    // when it is just the header.
    if (off != size) return fail(DRV_BadHeader);
    return Status::Ok;
}

// Each section is laid out in zeroed space, so whatever is not written stays zero as Parse
// requires. Key data is written as it stands, without checking its order.
std::vector<std::uint8_t> Serialize(FileImage& file) {
    std::vector<std::uint8_t> out(kFileHeaderSize, 0);
    for (TableImage& t : file.tables) {
        const std::vector<std::uint8_t> layout = EncodeLayout(t);
        const std::size_t recordBytes = static_cast<std::size_t>(t.recordSize) * t.recordCount;
        const std::size_t keyBytes = t.keys.size() * static_cast<std::size_t>(t.recordCount) * 4;
        const std::size_t length = kFixedSectionSize + layout.size() + recordBytes + keyBytes;
        t.sectionOffset = out.size();
        out.resize(out.size() + length, 0);
        // Taken after the resize, which may move the buffer; pointers into earlier sections are no
        // longer valid here.
        std::uint8_t* s = out.data() + t.sectionOffset;
        std::memcpy(s, "VKTB", 4);
        Put32(s + 4, static_cast<std::uint32_t>(length));
        Put32(s + 8, static_cast<std::uint32_t>(layout.size()));
        Put32(s + 12, t.recordSize);
        Put32(s + 16, t.recordCount);
        Put32(s + 20, static_cast<std::uint32_t>(t.keys.size()));
        const auto lock = EncodeLock(t.lock);
        std::memcpy(s + kLockOffsetInSection, lock.data(), lock.size());
        std::uint8_t* v = s + kSectionHeaderSize + kLockSize;
        Put32(v, t.verifier.present ? 1 : 0);
        if (t.verifier.present) {
            Put32(v + 4, t.verifier.iterations);
            std::memcpy(v + 8, t.verifier.salt.data(), 16);
            std::memcpy(v + 24, t.verifier.hash.data(), 32);
        }
        std::uint8_t* p = v + kVerifierSize;
        std::memcpy(p, layout.data(), layout.size());
        p += layout.size();
        // The copy is skipped for an empty table and never reads past the end of t.records.
        if (recordBytes) std::memcpy(p, t.records.data(), std::min(recordBytes, t.records.size()));
        p += recordBytes;
        std::uint8_t* keys = p;
        for (std::size_t k = 0; k < t.keys.size(); ++k)
            for (std::size_t r = 0; r < t.recordCount; ++r) {
                const std::uint32_t value =
                    k < t.keyData.size() && r < t.keyData[k].size() ? t.keyData[k][r] : 0;
                Put32(p, value);
                p += 4;
            }
        // The order matters: the data and key checksums lie inside the first 32 bytes, so they
        // must be in place before the header's own checksum at 32 is computed.
        Put32(s + 24, Crc32(v, kVerifierSize + layout.size() + recordBytes));
        Put32(s + 28, Crc32(keys, keyBytes));
        Put32(s + 32, Crc32(s, 32));
    }
    // The file header comes last because its size field needs the finished length and its checksum
    // covers that field.
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    Put16(out.data() + 8, kVersion);
    Put16(out.data() + 10, kFileHeaderSize);
    Put32(out.data() + 12, static_cast<std::uint32_t>(file.tables.size()));
    Put32(out.data() + 16, static_cast<std::uint32_t>(out.size()));
    Put32(out.data() + 28, Crc32(out.data(), 28));
    return out;
}

// Builds an image with no records and one empty order per key, so it is ready for AddRecord. The
// name is folded to upper case for FindTable, and null field or key names become empty ones.
TableImage NewTable(std::string_view name, const TableDef& def, std::string_view owner,
                    const std::array<std::uint8_t, 16>& salt, std::uint32_t iterations) {
    TableImage t;
    t.name = UpperAscii(name);
    for (const FieldDef& f : def.fields)
        t.fields.push_back(StoredField{f.name ? f.name : "", f.type, f.size});
    for (const KeyDef& k : def.keys)
        t.keys.push_back(StoredKey{k.name ? k.name : "", k.parts, k.duplicates, k.nocase});
    t.recordSize = static_cast<std::uint32_t>(def.RecordSize());
    t.keyData.assign(t.keys.size(), {});
    // An empty owner means no password: the verifier stays absent and `salt` and `iterations` are
    // ignored. Otherwise only the derived 32-byte hash is kept, with the salt and count needed to
    // derive it again.
    if (!owner.empty()) {
        t.verifier.present = true;
        t.verifier.iterations = iterations;
        t.verifier.salt = salt;
        const std::vector<std::uint8_t> hash = Pbkdf2Sha256(owner, salt.data(), salt.size(), iterations, 32);
        std::copy(hash.begin(), hash.end(), t.verifier.hash.begin());
    }
    return t;
}

// Only the argument is folded, so stored names must already be upper case. The pointer leads into
// file.tables and is lost when that vector grows; null means no such table.
TableImage* FindTable(FileImage& file, std::string_view name) {
    const std::string upper = UpperAscii(name);
    for (TableImage& t : file.tables)
        if (t.name == upper) return &t;
    return nullptr;
}

// Order matters for fields, keys and key parts, while names match without regard to ASCII case and
// a null name equals an empty one. The table's own name is not compared.
bool LayoutMatches(const TableImage& table, const TableDef& def) {
    if (table.fields.size() != def.fields.size() || table.keys.size() != def.keys.size()) return false;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const StoredField& s = table.fields[i];
        const FieldDef& d = def.fields[i];
        if (s.type != d.type || s.size != d.size || UpperAscii(s.name) != UpperAscii(d.name ? d.name : ""))
            return false;
    }
    for (std::size_t i = 0; i < def.keys.size(); ++i) {
        const StoredKey& s = table.keys[i];
        const KeyDef& d = def.keys[i];
        if (UpperAscii(s.name) != UpperAscii(d.name ? d.name : "") || s.duplicates != d.duplicates ||
            s.nocase != d.nocase || s.parts.size() != d.parts.size())
            return false;
        for (std::size_t j = 0; j < d.parts.size(); ++j)
            if (s.parts[j].field != d.parts[j].field || s.parts[j].descending != d.parts[j].descending)
                return false;
    }
    return true;
}

// A table without a password accepts only an empty owner, so giving one where none is set is a
// mismatch too. With a verifier, the hash is derived again using the stored salt and count.
bool OwnerMatches(const TableImage& table, std::string_view owner) {
    if (!table.verifier.present) return owner.empty();
    if (owner.empty()) return false;
    const std::vector<std::uint8_t> hash = Pbkdf2Sha256(
        owner, table.verifier.salt.data(), table.verifier.salt.size(), table.verifier.iterations, 32);
    // Differences from all 32 bytes are gathered before the result is tested, so the loop's length
    // does not show where the first mismatch lies.
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < 32; ++i) diff |= static_cast<std::uint8_t>(hash[i] ^ table.verifier.hash[i]);
    return diff == 0;
}

// Works from the records alone and does not consult keyChecksumOk. The size tests come first
// because the loop below computes record addresses from these numbers.
bool KeyDataValid(const TableImage& table) {
    if (table.keyData.size() != table.keys.size()) return false;
    const TableDef def = DefOf(table);
    const std::uint32_t n = table.recordCount;
    if (table.records.size() != static_cast<std::size_t>(n) * table.recordSize) return false;
    std::vector<bool> seen(n);
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
        const std::vector<std::uint32_t>& order = table.keyData[k];
        if (order.size() != n) return false;
        std::fill(seen.begin(), seen.end(), false);
        for (std::uint32_t r = 0; r < n; ++r) {
            const std::uint32_t rec = order[r];
            // With exactly n entries, each below n and none repeated, the list must be a full
            // permutation: for three records 2, 0, 1 passes, while 2, 0, 2 and 2, 0, 3 fail.
            if (rec >= n || seen[rec]) return false;
            seen[rec] = true;
            if (r == 0) continue;
            const std::uint32_t prev = order[r - 1];
            const int c =
                CompareByKey(def, def.keys[k], table.records.data() + std::size_t(prev) * table.recordSize,
                             table.records.data() + std::size_t(rec) * table.recordSize);
            // Neighbours must not descend. Equal values are allowed only in a key with duplicates,
            // and then with the lower record number first, which is the order BuildKeyData
            // produces.
            if (c > 0 || (c == 0 && (!table.keys[k].duplicates || prev > rec))) return false;
        }
    }
    return true;
}

// Sorts record numbers, never the records themselves. On false the failing key is sorted but the
// keys after it are still empty, so the caller must undo its change and rebuild, as AddRecord
// does.
bool BuildKeyData(TableImage& table) {
    const TableDef def = DefOf(table);
    const std::uint32_t n = table.recordCount;
    table.keyData.assign(table.keys.size(), {});
    for (std::size_t k = 0; k < table.keys.size(); ++k) {
        std::vector<std::uint32_t>& order = table.keyData[k];
        order.resize(n);
        // Starting from 0, 1, 2 and sorting stably keeps equal values in record order. Values B,
        // A, B thus give 1, 0, 2.
        for (std::uint32_t r = 0; r < n; ++r) order[r] = r;
        auto rec = [&table](std::uint32_t r) {
            return table.records.data() + std::size_t(r) * table.recordSize;
        };
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return CompareByKey(def, def.keys[k], rec(a), rec(b)) < 0;
        });
        // After sorting, equal values are neighbours, so comparing adjacent pairs is enough to
        // find any duplicate.
        if (!table.keys[k].duplicates)
            for (std::uint32_t r = 1; r < n; ++r)
                if (CompareByKey(def, def.keys[k], rec(order[r - 1]), rec(order[r])) == 0) return false;
    }
    table.keyChecksumOk = true;
    return true;
}

// Appends first and lets the rebuild find duplicates, so each call sorts every key again. `record`
// must not point into table.records, which may be reallocated by the insert.
bool AddRecord(TableImage& table, const std::uint8_t* record) {
    table.records.insert(table.records.end(), record, record + table.recordSize);
    ++table.recordCount;
    if (BuildKeyData(table)) return true;
    // Records and count are both restored before the keys are rebuilt, since BuildKeyData relies
    // on the two agreeing.
    table.records.erase(table.records.end() - static_cast<std::ptrdiff_t>(table.recordSize),
                        table.records.end());
    --table.recordCount;
    (void)BuildKeyData(table);  // back to the keys of the records as they were
    return false;
}

}  // namespace vk::tables::tablefile
