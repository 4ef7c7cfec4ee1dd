// The records of a zip file (PKWARE APPNOTE): signatures, little-endian helpers, the local,
// central, end and ZIP64 records, DOS date/time, extra fields. Shared by the writer and the reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vkzip::format {

constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
constexpr std::uint32_t kDataDescriptorSig = 0x08074b50;

constexpr std::size_t kLocalHeaderSize = 30;    // fixed part, before name and extra
constexpr std::size_t kCentralHeaderSize = 46;  // fixed part, before name, extra and comment
constexpr std::size_t kEndSize = 22;            // fixed part, before the comment
constexpr std::size_t kZip64EndSize = 56;       // fixed part, before the extensible data
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

constexpr std::uint16_t kMethodStore = 0;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kMethodDeflate64 = 9;
constexpr std::uint16_t kMethodAes = 99;

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagPatched = 0x0020;
constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::uint16_t kFlagMaskedHeaders = 0x2000;

constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraAes = 0x9901;
constexpr std::uint16_t kExtraTimestamp = 0x5455;    // "UT": Unix times, UTC
constexpr std::uint16_t kExtraUnicodePath = 0x7075;  // "up": Info-ZIP's UTF-8 name, with the CRC of the name
constexpr std::uint32_t kArchiveExtraDataSig = 0x08064b50;  // before a directory that is encrypted

constexpr std::uint32_t k32Max = 0xFFFFFFFFu;
constexpr std::uint16_t k16Max = 0xFFFFu;

// Host system in the high byte of "version made by".
constexpr std::uint8_t kHostDos = 0;
constexpr std::uint8_t kHostOs2Hpfs = 6;
constexpr std::uint8_t kHostUnix = 3;
constexpr std::uint8_t kHostNtfs = 10;
constexpr std::uint8_t kHostVfat = 14;
constexpr std::uint8_t kHostMacOs = 19;  // OS X (Darwin)

// What the external attributes of a member mean: the high 16 bits a Unix mode (Unix and macOS
// hosts), the low byte DOS attributes (DOS, OS/2, Windows NTFS and VFAT hosts); other hosts' are
// not read.
enum class Attributes { Unix, Dos, Unknown };
Attributes AttributesOf(std::uint16_t versionMadeBy);
constexpr std::uint32_t kDosFolder = 0x10;
constexpr std::uint32_t kDosReparsePoint = 0x400;
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixFolder = 0040000;
constexpr std::uint32_t kUnixLink = 0120000;

// True when `s` is valid UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view s);

inline std::uint16_t Get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t Get64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Put64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Appends little-endian values to a byte buffer.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void U64(std::uint64_t v);
    void Bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void Text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }

  private:
    std::vector<std::uint8_t>& out_;
};

// Reads little-endian values from a byte range; past the end it reads zeros and ok() turns false.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> in) : in_(in) {}
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::uint64_t U64();
    std::span<const std::uint8_t> Bytes(std::size_t n);
    std::string Text(std::size_t n);
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return in_.size() - pos_; }

  private:
    [[nodiscard]] bool Take(std::size_t n);
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// A local file header. Sizes are the 32-bit fields as stored; ZIP64 values live in the extra field.
struct LocalHeader {
    std::uint16_t versionNeeded = 20;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::string name;
    std::vector<std::uint8_t> extra;
};

struct CentralHeader {
    std::uint16_t versionMadeBy = 20;
    std::uint16_t versionNeeded = 20;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t diskStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
    std::string name;
    std::vector<std::uint8_t> extra;
    std::string comment;
};

struct EndRecord {
    std::uint16_t diskNumber = 0;
    std::uint16_t centralDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t entriesTotal = 0;
    std::uint32_t centralSize = 0;
    std::uint32_t centralOffset = 0;
    std::string comment;
};

struct Zip64EndRecord {
    std::uint64_t recordSize = kZip64EndSize - 12;  // size of the rest of the record
    std::uint16_t versionMadeBy = 45;
    std::uint16_t versionNeeded = 45;
    std::uint32_t diskNumber = 0;
    std::uint32_t centralDisk = 0;
    std::uint64_t entriesOnDisk = 0;
    std::uint64_t entriesTotal = 0;
    std::uint64_t centralSize = 0;
    std::uint64_t centralOffset = 0;
};

struct Zip64Locator {
    std::uint32_t endDisk = 0;
    std::uint64_t endOffset = 0;
    std::uint32_t totalDisks = 1;
};

// The WinZip AES extra field (0x9901).
struct AesExtra {
    std::uint16_t vendorVersion = 2;  // 1 = AE-1 (CRC kept), 2 = AE-2 (CRC zero)
    std::uint16_t strength = 3;       // 1 = AES-128, 2 = AES-192, 3 = AES-256
    std::uint16_t actualMethod = kMethodDeflate;
};

// Serialisation: each appends the whole record (with its variable parts) to `out`.
void WriteLocalHeader(std::vector<std::uint8_t>& out, const LocalHeader& h);
void WriteCentralHeader(std::vector<std::uint8_t>& out, const CentralHeader& h);
void WriteEndRecord(std::vector<std::uint8_t>& out, const EndRecord& e);
void WriteZip64EndRecord(std::vector<std::uint8_t>& out, const Zip64EndRecord& e);
void WriteZip64Locator(std::vector<std::uint8_t>& out, const Zip64Locator& l);
void WriteAesExtra(std::vector<std::uint8_t>& out, const AesExtra& a);
// A data descriptor with its signature; 64-bit sizes when `zip64`.
void WriteDataDescriptor(std::vector<std::uint8_t>& out, std::uint32_t crc, std::uint64_t compressed,
                         std::uint64_t uncompressed, bool zip64);

// Parsing: false when the bytes do not hold the record (wrong signature or too short).
// `consumed` receives the number of bytes the whole record takes.
[[nodiscard]] bool ParseLocalHeader(std::span<const std::uint8_t> in, LocalHeader& h, std::size_t& consumed);
[[nodiscard]] bool ParseCentralHeader(std::span<const std::uint8_t> in, CentralHeader& h,
                                      std::size_t& consumed);
[[nodiscard]] bool ParseEndRecord(std::span<const std::uint8_t> in,
                                  EndRecord& e);  // comment must be complete
[[nodiscard]] bool ParseZip64EndRecord(std::span<const std::uint8_t> in, Zip64EndRecord& e);
[[nodiscard]] bool ParseZip64Locator(std::span<const std::uint8_t> in, Zip64Locator& l);
[[nodiscard]] bool ParseAesExtra(std::span<const std::uint8_t> data,
                                 AesExtra& a);  // data of the 0x9901 field

// Calls `fn(id, data)` for each field of an extra block. False when the block is malformed
// (a field running past the end) or when `fn` returns false.
[[nodiscard]] bool ForEachExtraField(
    std::span<const std::uint8_t> extra,
    const std::function<bool(std::uint16_t, std::span<const std::uint8_t>)>& fn);

// Returns the data of the first field `id`, or an empty span (found = false) when absent.
std::span<const std::uint8_t> FindExtraField(std::span<const std::uint8_t> extra, std::uint16_t id,
                                             bool& found);

// Values that the ZIP64 extra field replaces: each `in/out` value is replaced only when it holds
// the 32-bit (or 16-bit) marker, in the order the format lays them out. False when the field is
// needed but missing or too short.
struct Zip64Values {
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t diskStart = 0;
};
[[nodiscard]] bool ApplyZip64Extra(std::span<const std::uint8_t> extra, bool hasOffsetAndDisk,
                                   Zip64Values& v);
// Appends a whole ZIP64 extra field (id, length, then the given values in order).
void WriteZip64Extra(std::vector<std::uint8_t>& out, const std::vector<std::uint64_t>& values);
// Appends a whole "UT" extra field holding the time of last change (seconds since 1970, UTC).
void WriteTimestampExtra(std::vector<std::uint8_t>& out, std::uint32_t modified);

// DOS date and time (local time, two-second resolution, years 1980-2107).
struct CivilTime {
    int year = 1980;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
struct DosDateTime {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};
// Years before 1980 become 1 January 1980, years after 2107 become 31 December 2107 23:59:58.
DosDateTime ToDosDateTime(const CivilTime& t);
CivilTime FromDosDateTime(DosDateTime d);

}  // namespace vkzip::format
