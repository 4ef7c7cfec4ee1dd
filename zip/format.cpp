/*
 * Turns the records of a zip archive into little-endian bytes and back. The Write functions put a
 * ByteWriter over the caller's vector and append fields in their stored order; the Parse functions
 * read the same order through a ByteReader and report its error state once, at the end. Extra
 * blocks go through ForEachExtraField, on which FindExtraField and then ApplyZip64Extra are built.
 * The field order in a writer and its parser must change together, since nothing but position
 * identifies a field. The remaining functions interpret stored values: host system, name encoding
 * and DOS time.
 */
#include "zip/format.h"

#include <algorithm>

namespace vkzip::format {

void ByteWriter::U16(std::uint16_t v) {
    std::uint8_t b[2];
    Put16(b, v);
    out_.insert(out_.end(), b, b + 2);
}
void ByteWriter::U32(std::uint32_t v) {
    std::uint8_t b[4];
    Put32(b, v);
    out_.insert(out_.end(), b, b + 4);
}
void ByteWriter::U64(std::uint64_t v) {
    std::uint8_t b[8];
    Put64(b, v);
    out_.insert(out_.end(), b, b + 8);
}

// Checks that n more bytes exist without moving pos_. Comparing n with the remainder cannot
// overflow as pos_ + n could, and relies on pos_ never passing the end. A failure sticks: later
// reads fail too, even if they would fit, which is why callers can test ok() just once.
bool ByteReader::Take(std::size_t n) {
    if (!ok_ || n > in_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}
std::uint8_t ByteReader::U8() {
    if (!Take(1)) return 0;
    return in_[pos_++];
}
std::uint16_t ByteReader::U16() {
    if (!Take(2)) return 0;
    std::uint16_t v = Get16(in_.data() + pos_);
    pos_ += 2;
    return v;
}
std::uint32_t ByteReader::U32() {
    if (!Take(4)) return 0;
    std::uint32_t v = Get32(in_.data() + pos_);
    pos_ += 4;
    return v;
}
std::uint64_t ByteReader::U64() {
    if (!Take(8)) return 0;
    std::uint64_t v = Get64(in_.data() + pos_);
    pos_ += 8;
    return v;
}
// The span is a view into the input, not a copy, so the input must outlive it. An empty span may
// mean failure or n == 0; ok() tells which.
std::span<const std::uint8_t> ByteReader::Bytes(std::size_t n) {
    if (!Take(n)) return {};
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
}
std::string ByteReader::Text(std::size_t n) {
    auto b = Bytes(n);
    return std::string(b.begin(), b.end());
}

void WriteLocalHeader(std::vector<std::uint8_t>& out, const LocalHeader& h) {
    ByteWriter w(out);
    w.U32(kLocalHeaderSig);
    w.U16(h.versionNeeded);
    w.U16(h.flags);
    w.U16(h.method);
    w.U16(h.dosTime);
    w.U16(h.dosDate);
    w.U32(h.crc32);
    w.U32(h.compressedSize);
    w.U32(h.uncompressedSize);
    // Lengths are stored in 16 bits, so name and extra must each be at most 65535 bytes for the
    // header to describe what follows it.
    w.U16(static_cast<std::uint16_t>(h.name.size()));
    w.U16(static_cast<std::uint16_t>(h.extra.size()));
    w.Text(h.name);
    w.Bytes(h.extra);
}

void WriteCentralHeader(std::vector<std::uint8_t>& out, const CentralHeader& h) {
    ByteWriter w(out);
    w.U32(kCentralHeaderSig);
    w.U16(h.versionMadeBy);
    w.U16(h.versionNeeded);
    w.U16(h.flags);
    w.U16(h.method);
    w.U16(h.dosTime);
    w.U16(h.dosDate);
    w.U32(h.crc32);
    w.U32(h.compressedSize);
    w.U32(h.uncompressedSize);
    // The three lengths stand together here, ahead of further fixed fields; the data they measure
    // follows at the end in the same order.
    w.U16(static_cast<std::uint16_t>(h.name.size()));
    w.U16(static_cast<std::uint16_t>(h.extra.size()));
    w.U16(static_cast<std::uint16_t>(h.comment.size()));
    w.U16(h.diskStart);
    w.U16(h.internalAttributes);
    w.U32(h.externalAttributes);
    w.U32(h.localHeaderOffset);
    w.Text(h.name);
    w.Bytes(h.extra);
    w.Text(h.comment);
}

void WriteEndRecord(std::vector<std::uint8_t>& out, const EndRecord& e) {
    ByteWriter w(out);
    w.U32(kEndSig);
    w.U16(e.diskNumber);
    w.U16(e.centralDisk);
    w.U16(e.entriesOnDisk);
    w.U16(e.entriesTotal);
    w.U32(e.centralSize);
    w.U32(e.centralOffset);
    w.U16(static_cast<std::uint16_t>(e.comment.size()));
    w.Text(e.comment);
}

void WriteZip64EndRecord(std::vector<std::uint8_t>& out, const Zip64EndRecord& e) {
    ByteWriter w(out);
    w.U32(kZip64EndSig);
    // Counts the bytes after the signature and this field itself (4 + 8 = 12), so the fixed record
    // of 56 bytes stores 44.
    w.U64(e.recordSize);
    w.U16(e.versionMadeBy);
    w.U16(e.versionNeeded);
    w.U32(e.diskNumber);
    w.U32(e.centralDisk);
    w.U64(e.entriesOnDisk);
    w.U64(e.entriesTotal);
    w.U64(e.centralSize);
    w.U64(e.centralOffset);
}

void WriteZip64Locator(std::vector<std::uint8_t>& out, const Zip64Locator& l) {
    ByteWriter w(out);
    w.U32(kZip64LocatorSig);
    w.U32(l.endDisk);
    w.U64(l.endOffset);
    w.U32(l.totalDisks);
}

void WriteAesExtra(std::vector<std::uint8_t>& out, const AesExtra& a) {
    ByteWriter w(out);
    w.U16(kExtraAes);
    // Data length without the 4 bytes of id and length: 2 for the version, 2 for the letters, 1
    // for the strength, 2 for the method.
    w.U16(7);
    w.U16(a.vendorVersion);
    w.U8('A');
    w.U8('E');
    w.U8(static_cast<std::uint8_t>(a.strength));
    w.U16(a.actualMethod);
}

void WriteDataDescriptor(std::vector<std::uint8_t>& out, std::uint32_t crc, std::uint64_t compressed,
                         std::uint64_t uncompressed, bool zip64) {
    ByteWriter w(out);
    w.U32(kDataDescriptorSig);
    w.U32(crc);
    // The record takes 24 bytes with 64-bit sizes and 16 otherwise. Nothing in it says which form
    // was used, so a reader has to know that from elsewhere.
    if (zip64) {
        w.U64(compressed);
        w.U64(uncompressed);
    } else {
        w.U32(static_cast<std::uint32_t>(compressed));
        w.U32(static_cast<std::uint32_t>(uncompressed));
    }
}

void WriteZip64Extra(std::vector<std::uint8_t>& out, const std::vector<std::uint64_t>& values) {
    ByteWriter w(out);
    w.U16(kExtraZip64);
    // Two values give a length of 16 and a field of 20 bytes. The values carry no labels, so they
    // must come in the order ApplyZip64Extra reads them.
    w.U16(static_cast<std::uint16_t>(values.size() * 8));
    for (auto v : values) w.U64(v);
}

void WriteTimestampExtra(std::vector<std::uint8_t>& out, std::uint32_t modified) {
    ByteWriter w(out);
    w.U16(kExtraTimestamp);
    // One flag byte plus a 4-byte time.
    w.U16(5);
    w.U8(1);  // only the time of last change follows
    w.U32(modified);
}

// The input may run on past the header; consumed then shows where the next data starts, e.g. 30 +
// 5 + 20 = 55 for a 5-byte name and 20 bytes of extra. After a false result h may be partly
// overwritten, so use neither it nor consumed.
bool ParseLocalHeader(std::span<const std::uint8_t> in, LocalHeader& h, std::size_t& consumed) {
    ByteReader r(in);
    if (r.U32() != kLocalHeaderSig) return false;
    h.versionNeeded = r.U16();
    h.flags = r.U16();
    h.method = r.U16();
    h.dosTime = r.U16();
    h.dosDate = r.U16();
    h.crc32 = r.U32();
    h.compressedSize = r.U32();
    h.uncompressedSize = r.U32();
    std::uint16_t nameLen = r.U16();
    std::uint16_t extraLen = r.U16();
    h.name = r.Text(nameLen);
    auto extra = r.Bytes(extraLen);
    h.extra.assign(extra.begin(), extra.end());
    consumed = r.pos();
    return r.ok();
}

bool ParseCentralHeader(std::span<const std::uint8_t> in, CentralHeader& h, std::size_t& consumed) {
    ByteReader r(in);
    if (r.U32() != kCentralHeaderSig) return false;
    h.versionMadeBy = r.U16();
    h.versionNeeded = r.U16();
    h.flags = r.U16();
    h.method = r.U16();
    h.dosTime = r.U16();
    h.dosDate = r.U16();
    h.crc32 = r.U32();
    h.compressedSize = r.U32();
    h.uncompressedSize = r.U32();
    std::uint16_t nameLen = r.U16();
    std::uint16_t extraLen = r.U16();
    std::uint16_t commentLen = r.U16();
    h.diskStart = r.U16();
    h.internalAttributes = r.U16();
    h.externalAttributes = r.U32();
    h.localHeaderOffset = r.U32();
    // Name, extra and comment have no separators, so reading them in another order would split the
    // bytes wrongly.
    h.name = r.Text(nameLen);
    auto extra = r.Bytes(extraLen);
    h.extra.assign(extra.begin(), extra.end());
    h.comment = r.Text(commentLen);
    consumed = r.pos();
    return r.ok();
}

bool ParseEndRecord(std::span<const std::uint8_t> in, EndRecord& e) {
    ByteReader r(in);
    if (r.U32() != kEndSig) return false;
    e.diskNumber = r.U16();
    e.centralDisk = r.U16();
    e.entriesOnDisk = r.U16();
    e.entriesTotal = r.U16();
    e.centralSize = r.U32();
    e.centralOffset = r.U32();
    std::uint16_t commentLen = r.U16();
    e.comment = r.Text(commentLen);
    // Bytes after the comment are accepted; a comment shorter than its stated length is not.
    return r.ok();
}

bool ParseZip64EndRecord(std::span<const std::uint8_t> in, Zip64EndRecord& e) {
    ByteReader r(in);
    if (r.U32() != kZip64EndSig) return false;
    e.recordSize = r.U64();
    e.versionMadeBy = r.U16();
    e.versionNeeded = r.U16();
    e.diskNumber = r.U32();
    e.centralDisk = r.U32();
    e.entriesOnDisk = r.U64();
    e.entriesTotal = r.U64();
    e.centralSize = r.U64();
    e.centralOffset = r.U64();
    // A larger recordSize is accepted, as extensible data may follow the fixed part; that data is
    // not read here. Less than 44 could not cover the fixed fields.
    return r.ok() && e.recordSize >= kZip64EndSize - 12;
}

bool ParseZip64Locator(std::span<const std::uint8_t> in, Zip64Locator& l) {
    ByteReader r(in);
    if (r.U32() != kZip64LocatorSig) return false;
    l.endDisk = r.U32();
    l.endOffset = r.U64();
    l.totalDisks = r.U32();
    return r.ok();
}

bool ParseAesExtra(std::span<const std::uint8_t> data, AesExtra& a) {
    if (data.size() != 7) return false;
    ByteReader r(data);
    a.vendorVersion = r.U16();
    std::uint8_t v1 = r.U8(), v2 = r.U8();
    a.strength = r.U8();
    a.actualMethod = r.U16();
    // The vendor letters are checked after the fields have been stored, so a is changed even when
    // they do not match.
    return r.ok() && v1 == 'A' && v2 == 'E';
}

// Steps from field to field by the stored lengths. For 01 00 02 00 AA BB it reads id 1 and length
// 2, passes AA BB to fn and ends at position 6. An empty block succeeds without a call; one to
// three stray bytes at the end fail, after fn has already seen the earlier fields.
bool ForEachExtraField(std::span<const std::uint8_t> extra,
                       const std::function<bool(std::uint16_t, std::span<const std::uint8_t>)>& fn) {
    std::size_t pos = 0;
    while (pos < extra.size()) {
        if (extra.size() - pos < 4) return false;
        std::uint16_t id = Get16(extra.data() + pos);
        std::uint16_t len = Get16(extra.data() + pos + 2);
        pos += 4;
        if (len > extra.size() - pos) return false;
        if (!fn(id, extra.subspan(pos, len))) return false;
        pos += len;
    }
    return true;
}

// The result points into extra. The walk ends at the first match, so damage behind it goes
// unnoticed, while damage before it makes the field count as absent.
std::span<const std::uint8_t> FindExtraField(std::span<const std::uint8_t> extra, std::uint16_t id,
                                             bool& found) {
    found = false;
    std::span<const std::uint8_t> result;
    // False also when the search stops at the field, so only `found` tells.
    (void)ForEachExtraField(extra, [&](std::uint16_t fid, std::span<const std::uint8_t> data) {
        if (fid != id) return true;
        found = true;
        result = data;
        return false;
    });
    return result;
}

bool ApplyZip64Extra(std::span<const std::uint8_t> extra, bool hasOffsetAndDisk, Zip64Values& v) {
    // The extra field holds just the values whose header field is at its marker, so these tests
    // decide what its bytes mean. If only compressedSize is 0xFFFFFFFF, the first 8 bytes are the
    // compressed size. Pass hasOffsetAndDisk as false for a local header, which has neither of
    // those fields.
    bool needU = v.uncompressedSize == k32Max;
    bool needC = v.compressedSize == k32Max;
    bool needO = hasOffsetAndDisk && v.localHeaderOffset == k32Max;
    bool needD = hasOffsetAndDisk && v.diskStart == k16Max;
    if (!needU && !needC && !needO && !needD) return true;
    bool found = false;
    auto data = FindExtraField(extra, kExtraZip64, found);
    if (!found) return false;
    ByteReader r(data);
    if (needU) v.uncompressedSize = r.U64();
    if (needC) v.compressedSize = r.U64();
    if (needO) v.localHeaderOffset = r.U64();
    // The disk number takes 4 bytes, unlike the 8-byte values before it. Bytes left over after the
    // needed values are ignored.
    if (needD) v.diskStart = r.U32();
    return r.ok();
}

Attributes AttributesOf(std::uint16_t versionMadeBy) {
    // The low byte plays no part: 0x0314 gives host 3, Unix, and the default 20 (0x0014) gives
    // host 0, DOS.
    switch (versionMadeBy >> 8) {
        case kHostUnix:
        case kHostMacOs:
            return Attributes::Unix;
        case kHostDos:
        case kHostOs2Hpfs:
        case kHostNtfs:
        case kHostVfat:
            return Attributes::Dos;
    }
    return Attributes::Unknown;
}

// The lead byte sets the sequence length, the first payload bits and the smallest code point
// allowed for that length. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC, which passes the
// minimum of 0x800. An empty string is valid.
bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        std::uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte in lead position, or a lead byte of 0xF8 and above.
            return false;
        }
        if (i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// Packs the year since 1980 into 7 bits, month into 4, day into 5; hour into 5, minute into 6,
// half seconds into 5. 2024-03-15 13:45:31 gives date 0x586F and time 0x6DAF, and reads back with
// second 30. Out-of-range parts are clamped one by one, so a day that its month lacks, such as 31
// February, is kept.
DosDateTime ToDosDateTime(const CivilTime& t) {
    CivilTime c = t;
    if (c.year < 1980) c = CivilTime{};
    if (c.year > 2107) c = CivilTime{2107, 12, 31, 23, 59, 58};
    DosDateTime d;
    d.date = static_cast<std::uint16_t>(((c.year - 1980) << 9) | (std::clamp(c.month, 1, 12) << 5) |
                                        std::clamp(c.day, 1, 31));
    d.time =
        static_cast<std::uint16_t>((std::clamp(c.hour, 0, 23) << 11) | (std::clamp(c.minute, 0, 59) << 5) |
                                   (std::clamp(c.second, 0, 59) / 2));
    return d;
}

// Unpacks the bits without checking them, so the result can lie outside the calendar: a zero date
// gives month 0 and day 0, and a seconds field of 31 gives 62.
CivilTime FromDosDateTime(DosDateTime d) {
    CivilTime c;
    c.year = 1980 + (d.date >> 9);
    c.month = (d.date >> 5) & 0x0F;
    c.day = d.date & 0x1F;
    c.hour = d.time >> 11;
    c.minute = (d.time >> 5) & 0x3F;
    c.second = (d.time & 0x1F) * 2;
    return c;
}

}  // namespace vkzip::format
