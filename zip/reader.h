// Reading a zip archive: open and check the whole directory, then read members one at a time
// (inflate, decrypt, verify). Every member that Open accepts has a safe relative name, a range of
// its own inside the file, and sizes within the limits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/secret.h"
#include "zip/methods.h"
#include "zip/result.h"

namespace vkzip {

namespace files {
class InFile;
}
namespace zipcrypto {
class Keys;
}
namespace format {
struct CentralHeader;
}
namespace aes {
class Decryptor;
}

// Limits on what an archive may claim; docs/zip-result-codes.md explains the defaults.
struct ReaderLimits {
    std::uint64_t maxMemberSize = 16ull << 30;  // uncompressed bytes of one member
    std::uint64_t maxTotalSize = 64ull << 30;   // uncompressed bytes of all members
    std::uint64_t maxMembers = 200000;
    // Expansion beyond what deflate can reach (about 1032:1) is a lie about the sizes.
    std::uint64_t maxRatio = 1100;
    // Deflate64 reaches further: a 65538-byte copy can cost 18 bits (about 29000:1).
    std::uint64_t maxRatioDeflate64 = 30000;
    std::uint64_t ratioFloor = 1 << 20;  // members smaller than this are not held to the ratio
};

enum class Encryption { None, ZipCrypto, Aes };

struct ZipEntry {
    // As the archive gives it (the Unicode path field's where one matches the name), with '\'
    // turned into '/' and leading "./" segments dropped.
    std::string name;
    bool utf8 = false;  // the name is UTF-8: flagged, from the Unicode path field, or valid UTF-8 from a Unix
                        // or macOS host
    bool folder = false;  // name ends in '/', or a member without data that its attributes mark as a folder
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;  // the compression method (under AES: the actual one)
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;  // of the member's data, encryption overhead included
    std::uint64_t uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    bool hasUtcTime = false;       // a Unix time stamp (extra field "UT") came with the member
    std::int64_t modifiedUtc = 0;  // its time of last change, seconds since 1970
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t dataOffset = 0;  // first byte of the data after the local header
    Encryption encryption = Encryption::None;
    int aesStrength = 0;  // 1..3
    int aesVersion = 0;   // 1 = AE-1 (CRC checked), 2 = AE-2
};

// Receives a member's bytes in order; returns false to stop (the read then fails with
// VKZ_ERR_EXTRACT_WRITE).
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t n)>;

// Where the archive's bytes come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() = 0;
    virtual std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) = 0;
};

class ZipReader {
  public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive at `path` and checks it whole.
    [[nodiscard]] int Open(const std::string& path, const ReaderLimits& limits = {});
    // The same over a file already open (an uncached one, say); the reader keeps it.
    [[nodiscard]] int OpenFile(std::unique_ptr<files::InFile> file, const ReaderLimits& limits = {});
    // The same over bytes in memory (kept by the caller while the reader is used).
    [[nodiscard]] int OpenMemory(std::span<const std::uint8_t> bytes, const ReaderLimits& limits = {});

    const std::vector<ZipEntry>& Entries() const { return entries_; }
    // Why the last Open or Read failed, in words for the user, when the code alone does not say it
    // (the member concerned, the method it uses); empty otherwise.
    const std::string& Reason() const { return reason_; }
    const std::string& Comment() const { return comment_; }

    // Reads member `index` into `sink`, verifying its CRC (and AES code). The sink sees unverified
    // data: only a zero result says the bytes were right. Data that disagree with the directory
    // (-22) leave what disagrees in Reason(). `password` is the text (UTF-8); the forms of
    // zip/password_forms.h are tried in turn.
    [[nodiscard]] int Read(std::size_t index, std::string_view password, const ByteSink& sink) const;
    // Reads a member and discards it: checks password, data and CRC.
    [[nodiscard]] int Test(std::size_t index, std::string_view password) const;

  private:
    [[nodiscard]] int OpenSource(std::unique_ptr<ByteSource> source, const ReaderLimits& limits);
    [[nodiscard]] int ReadCentral(const ReaderLimits& limits);
    [[nodiscard]] int CheckLocal(ZipEntry& e, const format::CentralHeader& c, const std::string& shown,
                                 bool zip64Descriptor, std::uint64_t& end);
    [[nodiscard]] int Refuse(int result, std::string reason) const;
    [[nodiscard]] int Refuse(int result, const std::string& member, const std::string& what) const;
    [[nodiscard]] int ReadMember(std::size_t index, std::string_view password, const ByteSink& sink) const;
    // The decryption of member `e` with the key bytes `key`, its header checked (WRONG_PASSWORD).
    [[nodiscard]] int OpenKey(const ZipEntry& e, std::string_view key, std::unique_ptr<zipcrypto::Keys>& zc,
                              std::unique_ptr<aes::Decryptor>& aesDec) const;
    // The member's data after the encryption header, decrypted with `zc` or `aesDec` when given.
    [[nodiscard]] int ReadData(const ZipEntry& e, zipcrypto::Keys* zc, aes::Decryptor* aesDec,
                               const ByteSink& sink) const;
    [[nodiscard]] int ReadDeflate64(const ZipEntry& e, std::uint64_t pos, std::uint64_t remaining,
                                    zipcrypto::Keys* zc, aes::Decryptor* aesDec, const ByteSink& sink) const;
    std::unique_ptr<ByteSource> source_;
    std::uint64_t size_ = 0;
    std::uint64_t shift_ = 0;  // bytes put in front of the archive without moving its offsets
    std::uint64_t centralOffset_ = 0;
    std::uint64_t centralSize_ = 0;
    std::uint64_t entryCount_ = 0;
    std::vector<ZipEntry> entries_;
    std::string comment_;
    mutable std::string reason_;
    mutable std::string readWhy_;          // what was wrong with the data of the member being read
    mutable vk::base::SecretText opened_;  // the password form that opened a member last
};

// A relative name is safe to create under a destination: no '..', no absolute or drive path,
// no UNC prefix, no device name, no characters Windows rejects, no trailing dots or blanks.
// `name` uses '/' separators; a trailing '/' (a folder) is allowed.
bool IsSafeRelativeName(std::string_view name);

}  // namespace vkzip
