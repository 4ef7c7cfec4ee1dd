// Builds zip archives in memory for tests, good and deliberately broken, byte by byte.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vkzip::testing {

enum class Crypt { None, ZipCrypto, Aes };

struct MemberSpec {
    std::string name = {};
    std::string data = {};
    std::uint16_t method = 8;  // 0 store, 8 deflate; anything else stores `data` as the raw payload
    Crypt crypt = Crypt::None;
    std::string password = {};
    int aesStrength = 3;
    int aesVersion = 2;
    bool descriptor = false;  // sizes and CRC after the data (flag bit 3)
    bool zip64 = false;       // sizes and offset through the ZIP64 extra field
    bool utf8 = false;        // name flagged as UTF-8
    std::uint16_t versionMadeBy = 20;
    std::uint32_t externalAttributes = 0;
    std::uint16_t dosTime = 0x4A21;
    std::uint16_t dosDate = 0x5A8C;
    std::vector<std::uint8_t> extra = {};  // further extra fields, in both headers
    // Deliberate faults.
    std::optional<std::string> localName = {};
    std::optional<std::uint16_t> localMethod = {};
    std::optional<std::uint32_t> crc = {};               // both headers
    std::optional<std::uint32_t> localCrc = {};          // local header only
    std::optional<std::uint64_t> uncompressedSize = {};  // both headers
    bool corruptAesCode = false;
    std::size_t truncatePayload = 0;  // drop this many bytes from the end of the payload (sizes follow)
};

struct ArchiveSpec {
    std::vector<MemberSpec> members = {};
    std::string comment = {};
    bool zip64End = false;  // ZIP64 end record and locator
};

struct BuiltArchive {
    std::vector<std::uint8_t> bytes = {};
    std::vector<std::uint64_t> localOffsets = {};
    std::uint64_t centralOffset = 0;
    std::uint64_t endOffset = 0;
};

BuiltArchive Build(const ArchiveSpec& plan);

// Raw deflate of `data`.
std::vector<std::uint8_t> Deflate(const std::string& data);

// An archive whose first member is stored and holds the whole local record of the second member
// (the second member's central entry points inside the first member's data).
std::vector<std::uint8_t> BuildStoredOverlap();
// A "quoted overlap" bomb: each member's deflate data starts with a stored block quoting the
// next member's local header, so that all members share one kernel of compressed data.
std::vector<std::uint8_t> BuildQuotedOverlap(int members);

// Writes `bytes` to `path`; throws on failure.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::string ReadFileText(const std::string& path);

}  // namespace vkzip::testing
