// The table file format: one or more named tables in one file, each with its record layout and
// keys, its records, its key data under a checksum, an owner-password verifier and a lock marker.
// Byte layout, versioning and error codes: docs/table-file-format.md. Portable: works on bytes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/tables/table.h"

namespace vk::tables::tablefile {

inline constexpr std::uint8_t kMagic[8] = {'V', 'K', 'T', 'A', 'B', 'L', 'E', 0x1A};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kFileHeaderSize = 32;
inline constexpr std::size_t kSectionHeaderSize = 64;
inline constexpr std::size_t kLockSize = 64;
inline constexpr std::size_t kVerifierSize = 56;
inline constexpr std::size_t kLockOffsetInSection = kSectionHeaderSize;
inline constexpr std::size_t kFixedSectionSize = kSectionHeaderSize + kLockSize + kVerifierSize;
inline constexpr std::uint32_t kDefaultIterations = 20000;
inline constexpr std::uint32_t kMaxIterations = 1000000;
inline constexpr std::size_t kMaxMachine = 31;

// The driver's own error codes (reported with table error 90).
enum DriverCode : int {
    DRV_NotTableFile = 1001,
    DRV_Version = 1002,
    DRV_BadHeader = 1003,
    DRV_BadSection = 1004,
    DRV_BadData = 1005,
    DRV_WrongOwner = 1006,
    DRV_TableExists = 1007,
    DRV_ForeignFile = 1008,
    DRV_DuplicateKey = 1009,
    DRV_TooLarge = 1010,
    DRV_ForeignKeys = 1011,
};
const char* DriverText(int code);

struct StoredField {
    std::string name;
    FieldType type = FieldType::Long;
    std::uint16_t size = 4;
};

struct StoredKey {
    std::string name;
    std::vector<KeyPart> parts;
    bool duplicates = true;
    bool nocase = false;
};

struct LockMarker {
    bool held = false;
    bool damaged = false;  // the block's checksum failed: held by an unknown owner
    std::uint32_t pid = 0;
    std::uint64_t started = 0;  // the owner process's creation time (FILETIME)
    std::int64_t lockedAt = 0;  // seconds since 1970-01-01 UTC
    std::string machine;        // at most kMaxMachine characters
};

struct Verifier {
    bool present = false;  // false: the table has no owner password
    std::uint32_t iterations = 0;
    std::array<std::uint8_t, 16> salt{};
    std::array<std::uint8_t, 32> hash{};
};

struct TableImage {
    std::string name;  // upper case; empty for the one unnamed table
    std::vector<StoredField> fields;
    std::vector<StoredKey> keys;
    Verifier verifier;
    LockMarker lock;
    std::uint32_t recordSize = 0;
    std::uint32_t recordCount = 0;
    std::vector<std::uint8_t> records;                // recordCount * recordSize bytes
    std::vector<std::vector<std::uint32_t>> keyData;  // per key: record numbers in key order
    bool keyChecksumOk = true;                        // set by Parse
    std::size_t sectionOffset = 0;                    // set by Parse and Serialize
};

struct FileImage {
    std::vector<TableImage> tables;
};

enum class Status {
    Ok,
    NotOurFormat,  // no magic: a file of another format
    Damaged,       // ours, but unreadable: driverCode says how
};

// Parses a whole file. On Damaged, `driverCode` holds one of DriverCode.
Status Parse(const std::uint8_t* data, std::size_t size, FileImage& out, int& driverCode);
bool HasMagic(const std::uint8_t* data, std::size_t size);
// Writes a whole file, with every checksum; sets each table's sectionOffset.
std::vector<std::uint8_t> Serialize(FileImage& file);

// A new empty table of a declared layout; `salt` for the owner verifier (random in production).
TableImage NewTable(std::string_view name, const TableDef& def, std::string_view owner,
                    const std::array<std::uint8_t, 16>& salt, std::uint32_t iterations = kDefaultIterations);
TableImage* FindTable(FileImage& file, std::string_view name);

bool LayoutMatches(const TableImage& table, const TableDef& def);
bool OwnerMatches(const TableImage& table, std::string_view owner);
// The key data is a full set of record numbers in key order (and unique where the key says so).
bool KeyDataValid(const TableImage& table);
// Recomputes the key data from the records; false when a key without duplicates holds a value twice.
[[nodiscard]] bool BuildKeyData(TableImage& table);
// A record's number `n` appended from a record image (recordSize bytes); the key data is rebuilt.
[[nodiscard]] bool AddRecord(TableImage& table, const std::uint8_t* record);

std::array<std::uint8_t, kLockSize> EncodeLock(const LockMarker& lock);
LockMarker DecodeLock(const std::uint8_t* block);

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

}  // namespace vk::tables::tablefile
