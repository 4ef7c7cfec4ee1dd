#include "zip/reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "zip/files.h"
#include "zip/format.h"
#include "zip/inflate64.h"
#include "zip/password_forms.h"
#include "zip/winzip_aes.h"
#include "zip/zipcrypto.h"

namespace vkzip {
namespace {

using namespace format;

constexpr std::size_t kChunk = 256 * 1024;

class FileSource final : public ByteSource {
  public:
    explicit FileSource(std::unique_ptr<files::InFile> f) : f_(std::move(f)) {}
    std::uint64_t Size() override {
        files::FileInfo info;
        return f_->Info(info) == VKZ_OK ? info.size : 0;
    }
    std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) override {
        std::size_t got = 0;
        if (f_->ReadAt(offset, buf, n, got) != VKZ_OK) return -1;
        return static_cast<std::int64_t>(got);
    }

  private:
    std::unique_ptr<files::InFile> f_;
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> b) : b_(b) {}
    std::uint64_t Size() override { return b_.size(); }
    std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) override {
        if (offset >= b_.size()) return 0;
        std::size_t m = std::min<std::uint64_t>(n, b_.size() - offset);
        std::memcpy(buf, b_.data() + offset, m);
        return static_cast<std::int64_t>(m);
    }

  private:
    std::span<const std::uint8_t> b_;
};

[[nodiscard]] bool ReadExact(ByteSource& s, std::uint64_t offset, void* buf, std::size_t n) {
    if (n == 0) return true;
    return s.ReadAt(offset, buf, n) == static_cast<std::int64_t>(n);
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDeviceName(std::string_view component) {
    // Windows treats "CON.txt" or "nul .x" as the device: compare the part before the first dot,
    // without trailing blanks.
    std::string_view base = component.substr(0, component.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string up;
    for (char c : base) up += Upper(c);
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* n : kNames)
        if (up == n) return true;
    if (up.size() < 4 || (up.compare(0, 3, "COM") != 0 && up.compare(0, 3, "LPT") != 0)) return false;
    std::string_view digit = std::string_view(up).substr(3);
    if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return true;
    // Windows also reserves the superscript digits one to three: in UTF-8 (C2 B9, C2 B2, C2 B3) and in
    // the ANSI code page, where a native name carries them as the single bytes B9, B2, B3.
    for (std::string_view super : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xB9", "\xB2", "\xB3"})
        if (digit == super) return true;
    return false;
}

constexpr const char* kUnsafe =
    "has a name that a restore refuses (outside the folder, absolute, a drive, a device, or a character or "
    "ending that Windows does not allow)";

}  // namespace

std::string MethodName(std::uint16_t method) {
    switch (method) {
        case 0:
            return "no compression";
        case 1:
            return "Shrink";
        case 2:
        case 3:
        case 4:
        case 5:
            return "Reduce";
        case 6:
            return "Implode";
        case 8:
            return "Deflate";
        case 9:
            return "Deflate64";
        case 10:
            return "PKWARE DCL Implode";
        case 12:
            return "BZip2";
        case 14:
            return "LZMA";
        case 16:
            return "IBM z/OS CMPSC";
        case 18:
            return "IBM TERSE";
        case 19:
            return "IBM LZ77";
        case 20:
        case 93:
            return "Zstandard";
        case 94:
            return "MP3";
        case 95:
            return "XZ";
        case 96:
            return "JPEG";
        case 97:
            return "WavPack";
        case 98:
            return "PPMd";
    }
    return "method " + std::to_string(method);
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.size() > 1024) return false;
    if (name.front() == '/' || name.front() == '\\') return false;  // absolute or UNC
    std::string_view rest = name;
    if (rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = rest.find('/', start);
        std::string_view c =
            rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (c.empty() || c == "." || c == "..") return false;
        // Windows drops trailing dots and blanks, which would make "..." or ".. " mean "..".
        if (c.back() == '.' || c.back() == ' ') return false;
        for (unsigned char ch : c) {
            if (ch < 0x20 || ch == 0x7F) return false;
            if (std::strchr("<>:\"|?*\\", ch) != nullptr) return false;  // ':' also bars drives and streams
        }
        if (IsDeviceName(c)) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

int ZipReader::Open(const std::string& path, const ReaderLimits& limits) {
    int r = VKZ_OK;
    auto f = files::Files().OpenRead(path, files::Share::Readers, r);
    if (!f) return VKZ_ERR_OPEN_ARCHIVE;
    return OpenSource(std::make_unique<FileSource>(std::move(f)), limits);
}

int ZipReader::OpenMemory(std::span<const std::uint8_t> bytes, const ReaderLimits& limits) {
    return OpenSource(std::make_unique<MemorySource>(bytes), limits);
}

int ZipReader::Refuse(int result, std::string reason) const {
    reason_ = std::move(reason);
    return result;
}

int ZipReader::Refuse(int result, const std::string& member, const std::string& what) const {
    return Refuse(result, "The member \"" + member + "\" " + what);
}

int ZipReader::OpenSource(std::unique_ptr<ByteSource> source, const ReaderLimits& limits) {
    source_ = std::move(source);
    entries_.clear();
    comment_.clear();
    reason_.clear();
    size_ = source_->Size();
    if (size_ < kEndSize) return VKZ_ERR_NOT_ZIP;

    // The end record: the only one in the last 64 KiB that ends exactly at the end of the file.
    std::size_t tailLen =
        static_cast<std::size_t>(std::min<std::uint64_t>(size_, kEndSize + kMaxCommentSize));
    std::vector<std::uint8_t> tail(tailLen);
    std::uint64_t tailStart = size_ - tailLen;
    if (!ReadExact(*source_, tailStart, tail.data(), tailLen)) return VKZ_ERR_READ;
    std::vector<std::size_t> sigs;
    for (std::size_t i = tailLen - kEndSize + 1; i-- > 0;)
        if (Get32(tail.data() + i) == kEndSig) sigs.push_back(i);
    if (sigs.empty()) return VKZ_ERR_NOT_ZIP;
    std::size_t endPos = 0;
    int consistent = 0;
    for (std::size_t i : sigs) {
        if (i + kEndSize + Get16(tail.data() + i + 20) == tailLen) {
            endPos = i;
            ++consistent;
        }
    }
    if (consistent == 0) {
        // Writers that stream into fixed-size blocks (bsdtar into a pipe) pad the last one with
        // zeros. Zeros hide nothing, so the record before them counts as the end; any other byte
        // after the end record is refused.
        std::size_t last = sigs.front();  // the signature nearest the end
        std::size_t recordEnd = last + kEndSize + Get16(tail.data() + last + 20);
        if (recordEnd < tailLen && std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(recordEnd),
                                               tail.end(), [](std::uint8_t b) { return b == 0; })) {
            endPos = last;
            consistent = 1;
            tail.resize(recordEnd);
        }
    }
    // None: data after the end record. Several: one record hides inside another's comment.
    if (consistent != 1) return VKZ_ERR_CORRUPT;
    for (std::size_t i : sigs)
        if (i > endPos) return VKZ_ERR_CORRUPT;  // an end record inside the comment
    EndRecord end;
    if (!ParseEndRecord(std::span(tail).subspan(endPos), end)) return VKZ_ERR_CORRUPT;
    comment_ = end.comment;
    std::uint64_t endOffset = tailStart + endPos;

    std::uint64_t cdOffset = end.centralOffset, cdSize = end.centralSize, count = end.entriesTotal;
    std::uint64_t cdEnd = endOffset;  // where the central directory must stop
    bool zip64 = false;
    if (endOffset >= kZip64LocatorSize) {
        std::uint8_t loc[kZip64LocatorSize];
        if (!ReadExact(*source_, endOffset - kZip64LocatorSize, loc, sizeof loc)) return VKZ_ERR_READ;
        Zip64Locator locator;
        if (ParseZip64Locator(loc, locator)) {
            zip64 = true;
            if (locator.endDisk != 0 || locator.totalDisks > 1)
                return Refuse(VKZ_ERR_UNSUPPORTED,
                              "The archive is split over several disks, which VaultKit does not read");
            std::uint64_t locatorOffset = endOffset - kZip64LocatorSize;
            if (locator.endOffset > locatorOffset || locatorOffset - locator.endOffset < kZip64EndSize)
                return VKZ_ERR_CORRUPT;
            std::uint8_t rec[kZip64EndSize];
            if (!ReadExact(*source_, locator.endOffset, rec, sizeof rec)) return VKZ_ERR_READ;
            Zip64EndRecord e64;
            if (!ParseZip64EndRecord(rec, e64)) return VKZ_ERR_CORRUPT;
            if (locator.endOffset + 12 + e64.recordSize != locatorOffset) return VKZ_ERR_CORRUPT;
            if (e64.diskNumber != 0 || e64.centralDisk != 0)
                return Refuse(VKZ_ERR_UNSUPPORTED,
                              "The archive is split over several disks, which VaultKit does not read");
            if (e64.entriesOnDisk != e64.entriesTotal) return VKZ_ERR_CORRUPT;
            // The 32-bit fields either hold the marker or agree with the ZIP64 record.
            if ((end.entriesTotal != k16Max && end.entriesTotal != e64.entriesTotal) ||
                (end.centralSize != k32Max && end.centralSize != e64.centralSize) ||
                (end.centralOffset != k32Max && end.centralOffset != e64.centralOffset))
                return VKZ_ERR_CORRUPT;
            cdOffset = e64.centralOffset;
            cdSize = e64.centralSize;
            count = e64.entriesTotal;
            cdEnd = locator.endOffset;
        }
    }
    if (!zip64) {
        if (end.diskNumber != 0 || end.centralDisk != 0)
            return Refuse(VKZ_ERR_UNSUPPORTED,
                          "The archive is split over several disks, which VaultKit does not read");
        if (end.entriesOnDisk != end.entriesTotal) return VKZ_ERR_CORRUPT;
    }
    if (cdOffset > cdEnd || cdEnd - cdOffset != cdSize) return VKZ_ERR_CORRUPT;
    if (count > limits.maxMembers) return VKZ_ERR_TOO_LARGE;
    if (count * kCentralHeaderSize > cdSize) return VKZ_ERR_CORRUPT;
    centralOffset_ = cdOffset;
    centralSize_ = cdSize;
    entryCount_ = count;
    int rc = ReadCentral(limits);
    if (rc != VKZ_OK) entries_.clear();
    return rc;
}

int ZipReader::ReadCentral(const ReaderLimits& limits) {
    std::vector<std::uint8_t> cd;
    if (centralSize_ > (std::uint64_t{1} << 30)) return VKZ_ERR_TOO_LARGE;
    cd.resize(static_cast<std::size_t>(centralSize_));
    if (!ReadExact(*source_, centralOffset_, cd.data(), cd.size())) return VKZ_ERR_READ;

    struct Range {
        std::uint64_t begin, end;
    };
    std::vector<Range> ranges;
    ranges.reserve(static_cast<std::size_t>(entryCount_));
    entries_.reserve(static_cast<std::size_t>(entryCount_));
    std::uint64_t total = 0;
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < entryCount_; ++i) {
        CentralHeader h;
        std::size_t used = 0;
        if (!ParseCentralHeader(std::span(cd).subspan(pos), h, used)) return VKZ_ERR_CORRUPT;
        pos += used;
        if (h.flags & (kFlagStrongEncryption | kFlagMaskedHeaders))
            return Refuse(
                VKZ_ERR_UNSUPPORTED,
                "The member \"" + h.name + "\" uses PKWARE strong encryption, which VaultKit does not read");
        if (h.flags & kFlagPatched)
            return Refuse(VKZ_ERR_UNSUPPORTED,
                          "The member \"" + h.name + "\" is patch data, which VaultKit does not read");
        Zip64Values v{h.uncompressedSize, h.compressedSize, h.localHeaderOffset, h.diskStart};
        bool zip64Sizes = h.uncompressedSize == k32Max || h.compressedSize == k32Max;
        if (!ApplyZip64Extra(h.extra, true, v)) return VKZ_ERR_CORRUPT;
        if (v.diskStart != 0)
            return Refuse(VKZ_ERR_UNSUPPORTED,
                          "The archive is split over several disks, which VaultKit does not read");

        ZipEntry e;
        e.name = h.name;
        std::replace(e.name.begin(), e.name.end(), '\\', '/');
        e.utf8 = (h.flags & kFlagUtf8) != 0;
        e.folder = !e.name.empty() && e.name.back() == '/';
        e.versionMadeBy = h.versionMadeBy;
        e.flags = h.flags;
        e.method = h.method;
        e.dosTime = h.dosTime;
        e.dosDate = h.dosDate;
        e.crc32 = h.crc32;
        e.compressedSize = v.compressedSize;
        e.uncompressedSize = v.uncompressedSize;
        e.externalAttributes = h.externalAttributes;
        e.localHeaderOffset = v.localHeaderOffset;
        bool hasUt = false;
        auto ut = FindExtraField(h.extra, kExtraTimestamp, hasUt);
        if (hasUt && ut.size() >= 5 && (ut[0] & 1)) {
            e.hasUtcTime = true;
            e.modifiedUtc = static_cast<std::int32_t>(Get32(ut.data() + 1));
        }

        if (e.name.find('\0') != std::string::npos || !IsSafeRelativeName(e.name))
            return Refuse(VKZ_ERR_UNSAFE_NAME, e.name, kUnsafe);
        std::string native;
        if (!files::MemberNameToPath(e.name, e.utf8, native) || !IsSafeRelativeName(native))
            return Refuse(VKZ_ERR_UNSAFE_NAME, e.name, kUnsafe);
        // A Unix mode is a link only when its type bits say so. Any other type (none at all, a
        // pipe that a writer read from) stored plain bytes, which restore as a file.
        std::uint8_t host = static_cast<std::uint8_t>(h.versionMadeBy >> 8);
        if (host == kHostUnix && ((h.externalAttributes >> 16) & 0170000u) == 0120000u)
            return Refuse(VKZ_ERR_SYMLINK, e.name, "is a symbolic link, which a restore does not create");
        if (h.externalAttributes & 0x400u)  // a Windows reparse point
            return Refuse(VKZ_ERR_SYMLINK, e.name,
                          "is a link (a reparse point), which a restore does not create");

        std::uint64_t overhead = 0;
        if (h.flags & kFlagEncrypted) {
            if (h.method == kMethodAes) {
                bool found = false;
                auto data = FindExtraField(h.extra, kExtraAes, found);
                AesExtra a;
                if (!found || !ParseAesExtra(data, a)) return VKZ_ERR_CORRUPT;
                if (a.strength < 1 || a.strength > 3 || (a.vendorVersion != 1 && a.vendorVersion != 2))
                    return Refuse(VKZ_ERR_UNSUPPORTED, e.name,
                                  "uses a kind of AES encryption that VaultKit does not read");
                e.encryption = Encryption::Aes;
                e.aesStrength = a.strength;
                e.aesVersion = a.vendorVersion;
                e.method = a.actualMethod;
                overhead = aes::SaltLength(a.strength) + aes::kVerifierLength + aes::kCodeLength;
            } else {
                e.encryption = Encryption::ZipCrypto;
                overhead = zipcrypto::kHeaderLength;
            }
        } else if (h.method == kMethodAes) {
            return VKZ_ERR_CORRUPT;
        }
        if (e.method != kMethodStore && e.method != kMethodDeflate && e.method != kMethodDeflate64)
            return Refuse(VKZ_ERR_UNSUPPORTED, e.name,
                          "is compressed with " + MethodName(e.method) + ", which VaultKit does not read");
        if (e.compressedSize < overhead) return VKZ_ERR_CORRUPT;
        std::uint64_t payload = e.compressedSize - overhead;
        if (e.method == kMethodStore && payload != e.uncompressedSize) return VKZ_ERR_CORRUPT;
        if (e.folder && e.uncompressedSize != 0) return VKZ_ERR_CORRUPT;
        if (e.uncompressedSize > limits.maxMemberSize) return VKZ_ERR_TOO_LARGE;
        total += e.uncompressedSize;
        if (total > limits.maxTotalSize) return VKZ_ERR_TOO_LARGE;
        if (e.uncompressedSize > limits.ratioFloor &&
            e.uncompressedSize / std::max<std::uint64_t>(payload, 1) >
                (e.method == kMethodDeflate64 ? limits.maxRatioDeflate64 : limits.maxRatio))
            return VKZ_ERR_TOO_LARGE;

        std::uint64_t end = 0;
        int rc = CheckLocal(e, h.flags, h.method, zip64Sizes, end);
        if (rc != VKZ_OK) return rc;
        ranges.push_back({e.localHeaderOffset, end});
        entries_.push_back(std::move(e));
    }
    if (pos != cd.size()) return VKZ_ERR_CORRUPT;

    // Each member's header, data and descriptor must be its own: shared bytes are how
    // overlapping-member bombs multiply their output.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i + 1 < ranges.size() && ranges[i].end > ranges[i + 1].begin) return VKZ_ERR_OVERLAP;
        if (ranges[i].end > centralOffset_) return VKZ_ERR_OVERLAP;
    }
    return VKZ_OK;
}

int ZipReader::CheckLocal(ZipEntry& e, std::uint16_t centralFlags, std::uint16_t centralMethod,
                          bool zip64Descriptor, std::uint64_t& end) {
    if (e.localHeaderOffset >= centralOffset_ || centralOffset_ - e.localHeaderOffset < kLocalHeaderSize)
        return VKZ_ERR_CORRUPT;
    std::uint8_t fixed[kLocalHeaderSize];
    if (!ReadExact(*source_, e.localHeaderOffset, fixed, sizeof fixed)) return VKZ_ERR_READ;
    if (Get32(fixed) != kLocalHeaderSig) return VKZ_ERR_CORRUPT;
    std::size_t varLen = std::size_t{Get16(fixed + 26)} + Get16(fixed + 28);
    if (centralOffset_ - e.localHeaderOffset - kLocalHeaderSize < varLen) return VKZ_ERR_CORRUPT;
    std::vector<std::uint8_t> whole(kLocalHeaderSize + varLen);
    std::memcpy(whole.data(), fixed, sizeof fixed);
    if (!ReadExact(*source_, e.localHeaderOffset + kLocalHeaderSize, whole.data() + kLocalHeaderSize, varLen))
        return VKZ_ERR_READ;
    LocalHeader l;
    std::size_t used = 0;
    if (!ParseLocalHeader(whole, l, used)) return VKZ_ERR_CORRUPT;
    std::string localName = l.name;
    std::replace(localName.begin(), localName.end(), '\\', '/');
    constexpr std::uint16_t kCompared = kFlagEncrypted | kFlagDataDescriptor | kFlagStrongEncryption;
    if (localName != e.name || l.method != centralMethod ||
        (l.flags & kCompared) != (centralFlags & kCompared))
        return VKZ_ERR_CORRUPT;
    Zip64Values lv{l.uncompressedSize, l.compressedSize, 0, 0};
    if (!ApplyZip64Extra(l.extra, false, lv)) return VKZ_ERR_CORRUPT;
    if (centralFlags & kFlagDataDescriptor) {
        // Streamed members may leave the local fields zero; values given must still agree.
        if ((l.crc32 != 0 && l.crc32 != e.crc32) ||
            (lv.compressedSize != 0 && lv.compressedSize != e.compressedSize) ||
            (lv.uncompressedSize != 0 && lv.uncompressedSize != e.uncompressedSize))
            return VKZ_ERR_CORRUPT;
    } else if (l.crc32 != e.crc32 || lv.compressedSize != e.compressedSize ||
               lv.uncompressedSize != e.uncompressedSize) {
        return VKZ_ERR_CORRUPT;
    }
    e.dataOffset = e.localHeaderOffset + used;
    if (e.dataOffset > centralOffset_ || centralOffset_ - e.dataOffset < e.compressedSize)
        return VKZ_ERR_OVERLAP;
    end = e.dataOffset + e.compressedSize;
    if (centralFlags & kFlagDataDescriptor) {
        std::uint8_t d[24] = {};
        std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(24, centralOffset_ - end));
        if (avail < 12) return VKZ_ERR_CORRUPT;
        if (!ReadExact(*source_, end, d, avail)) return VKZ_ERR_READ;
        // With or without its signature, with 32- or 64-bit sizes: the first form that matches.
        std::size_t length = 0;
        for (int form = 0; form < 4 && length == 0; ++form) {
            bool sig = form < 2;
            bool wide = (form % 2 == 0) == zip64Descriptor;
            std::size_t n = (sig ? 4 : 0) + 4 + (wide ? 16 : 8);
            if (n > avail || (sig && Get32(d) != kDataDescriptorSig)) continue;
            const std::uint8_t* p = d + (sig ? 4 : 0);
            std::uint64_t c = wide ? Get64(p + 4) : Get32(p + 4);
            std::uint64_t u = wide ? Get64(p + 12) : Get32(p + 8);
            if (Get32(p) == e.crc32 && c == e.compressedSize && u == e.uncompressedSize) length = n;
        }
        if (length == 0) return VKZ_ERR_CORRUPT;
        end += length;
    }
    return VKZ_OK;
}

int ZipReader::ReadDeflate64(const ZipEntry& e, std::uint64_t pos, std::uint64_t remaining,
                             zipcrypto::Keys* zc, aes::Decryptor* aesDec, const ByteSink& sink) const {
    int readRc = VKZ_OK, sinkRc = VKZ_OK;
    auto input = [&](std::uint8_t* buf, std::size_t capacity) -> std::size_t {
        if (remaining == 0 || readRc != VKZ_OK) return 0;
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, capacity));
        if (!ReadExact(*source_, pos, buf, n)) {
            readRc = VKZ_ERR_READ;
            return 0;
        }
        pos += n;
        remaining -= n;
        if (zc) zc->Decrypt(buf, n);
        if (aesDec) aesDec->Decrypt(buf, n);
        return n;
    };
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    auto output = [&](const std::uint8_t* p, std::size_t n) {
        produced += n;
        if (produced > e.uncompressedSize) {
            sinkRc = VKZ_ERR_CORRUPT;  // more than the directory said
            return false;
        }
        crc = static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
        if (!sink(p, n)) sinkRc = VKZ_ERR_EXTRACT_WRITE;
        return sinkRc == VKZ_OK;
    };
    inflate64::Status st = inflate64::Decode(input, output);
    if (readRc != VKZ_OK) return readRc;
    int rc = VKZ_OK;
    switch (st) {
        case inflate64::Status::Done:
            break;
        case inflate64::Status::Stopped:
            rc = sinkRc;
            break;
        case inflate64::Status::Trailing:
            rc = VKZ_ERR_CORRUPT;  // data after the end of the stream
            break;
        case inflate64::Status::Invalid:
        case inflate64::Status::Truncated:
            rc = VKZ_ERR_DECOMPRESS;
            break;
    }
    if (aesDec) {
        // Bad data goes on through the MAC, so that a forged member says so.
        std::vector<std::uint8_t> rest(kChunk);
        while (remaining > 0 && input(rest.data(), rest.size()) > 0) {
        }
        if (readRc != VKZ_OK) return readRc;
        std::uint8_t code[aes::kCodeLength];
        if (!ReadExact(*source_, pos, code, sizeof code)) return VKZ_ERR_READ;
        if (!aesDec->Check(code)) return VKZ_ERR_AUTH;
    }
    if (rc != VKZ_OK) return rc;
    if (produced != e.uncompressedSize) return VKZ_ERR_CORRUPT;
    bool crcKept = !(e.encryption == Encryption::Aes && e.aesVersion == 2);
    if (crcKept && crc != e.crc32) return VKZ_ERR_CRC;
    return VKZ_OK;
}

int ZipReader::Test(std::size_t index, std::string_view password) const {
    return Read(index, password, [](const std::uint8_t*, std::size_t) { return true; });
}

int ZipReader::OpenKey(const ZipEntry& e, std::string_view key, std::unique_ptr<zipcrypto::Keys>& zc,
                       std::unique_ptr<aes::Decryptor>& aesDec) const {
    if (e.encryption == Encryption::ZipCrypto) {
        std::uint8_t hdr[zipcrypto::kHeaderLength];
        if (!ReadExact(*source_, e.dataOffset, hdr, sizeof hdr)) return VKZ_ERR_READ;
        zc = std::make_unique<zipcrypto::Keys>(key);
        std::uint8_t check = (e.flags & kFlagDataDescriptor) ? static_cast<std::uint8_t>(e.dosTime >> 8)
                                                             : static_cast<std::uint8_t>(e.crc32 >> 24);
        if (!zipcrypto::CheckHeader(*zc, hdr, check)) return VKZ_ERR_WRONG_PASSWORD;
    } else if (e.encryption == Encryption::Aes) {
        std::size_t hlen = aes::SaltLength(e.aesStrength) + aes::kVerifierLength;
        std::uint8_t hdr[18];
        if (!ReadExact(*source_, e.dataOffset, hdr, hlen)) return VKZ_ERR_READ;
        aes::Decryptor::Status st;
        aesDec = aes::Decryptor::Create(key, e.aesStrength, std::span(hdr, hlen), st);
        if (st == aes::Decryptor::Status::WrongPassword) return VKZ_ERR_WRONG_PASSWORD;
        if (!aesDec) return VKZ_ERR_CRYPTO;
    }
    return VKZ_OK;
}

int ZipReader::Read(std::size_t index, std::string_view password, const ByteSink& sink) const {
    if (!source_ || index >= entries_.size()) return VKZ_ERR_ARGUMENT;
    const ZipEntry& e = entries_[index];
    if (e.encryption == Encryption::None) return ReadData(e, nullptr, nullptr, sink);
    if (password.empty()) return VKZ_ERR_PASSWORD_REQUIRED;

    // Each form of the password whose key passes the member's check (password::ReadForms). The form
    // that opened a member before comes first and, when it passes, is the one: the members of an
    // archive share their password.
    struct Fit {
        const vk::base::SecretText* form;
        std::unique_ptr<zipcrypto::Keys> zc;
        std::unique_ptr<aes::Decryptor> aesDec;
    };
    const std::vector<vk::base::SecretText> forms = password::ReadForms(password);
    std::vector<const vk::base::SecretText*> order;
    for (const auto& f : forms) {
        if (f == opened_.View())
            order.insert(order.begin(), &f);
        else
            order.push_back(&f);
    }
    std::vector<Fit> fits;
    for (const vk::base::SecretText* f : order) {
        Fit fit{f, nullptr, nullptr};
        const int rc = OpenKey(e, *f, fit.zc, fit.aesDec);
        if (rc == VKZ_ERR_WRONG_PASSWORD) continue;
        if (rc != VKZ_OK) return rc;
        const bool known = *f == opened_.View();
        fits.push_back(std::move(fit));
        if (known) break;
    }
    if (fits.empty()) return VKZ_ERR_WRONG_PASSWORD;
    // A check byte (or a 2-byte verifier) passes a wrong key now and then: when more than one form
    // passes, the data decides, before the sink sees any of it.
    std::size_t use = fits.size() - 1;
    for (std::size_t i = 0; i + 1 < fits.size(); ++i) {
        auto discard = [](const std::uint8_t*, std::size_t) { return true; };
        if (ReadData(e, fits[i].zc.get(), fits[i].aesDec.get(), discard) == VKZ_OK) {
            use = i;
            break;
        }
    }
    Fit& chosen = fits[use];
    if (use + 1 < fits.size()) {  // its keys went through the test: again from the start
        chosen.zc.reset();
        chosen.aesDec.reset();
        const int rc = OpenKey(e, *chosen.form, chosen.zc, chosen.aesDec);
        if (rc != VKZ_OK) return rc;
    }
    const int rc = ReadData(e, chosen.zc.get(), chosen.aesDec.get(), sink);
    if (rc == VKZ_OK) opened_ = *chosen.form;
    return rc;
}

int ZipReader::ReadData(const ZipEntry& e, zipcrypto::Keys* zc, aes::Decryptor* aesDec,
                        const ByteSink& sink) const {
    std::uint64_t pos = e.dataOffset;
    std::uint64_t remaining = e.compressedSize;
    if (zc) {
        pos += zipcrypto::kHeaderLength;
        remaining -= zipcrypto::kHeaderLength;
    } else if (aesDec) {
        const std::size_t hlen = aes::SaltLength(e.aesStrength) + aes::kVerifierLength;
        pos += hlen;
        remaining -= hlen + aes::kCodeLength;
    }

    if (e.method == kMethodDeflate64 && !(remaining == 0 && e.uncompressedSize == 0))
        return ReadDeflate64(e, pos, remaining, zc, aesDec, sink);

    std::vector<std::uint8_t> in(kChunk);
    std::vector<std::uint8_t> out(e.method == kMethodDeflate ? kChunk : 0);
    z_stream z{};
    // Some writers mark an empty member as deflated with no data at all.
    bool inflating = e.method == kMethodDeflate && !(remaining == 0 && e.uncompressedSize == 0);
    if (inflating && inflateInit2(&z, -MAX_WBITS) != Z_OK) return VKZ_ERR_MEMORY;
    struct InflateEnd {
        z_stream* z;
        bool on;
        ~InflateEnd() {
            if (on) inflateEnd(z);
        }
    } inflateEnd{&z, inflating};

    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    bool streamEnd = !inflating;
    int rc = VKZ_OK;
    auto emit = [&](const std::uint8_t* p, std::size_t n) -> int {
        produced += n;
        if (produced > e.uncompressedSize) return VKZ_ERR_CORRUPT;  // more than the directory said
        crc = static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
        return sink(p, n) ? VKZ_OK : VKZ_ERR_EXTRACT_WRITE;
    };
    while (remaining > 0) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kChunk));
        if (!ReadExact(*source_, pos, in.data(), n)) {
            rc = VKZ_ERR_READ;
            break;
        }
        pos += n;
        remaining -= n;
        if (zc) zc->Decrypt(in.data(), n);
        if (aesDec) aesDec->Decrypt(in.data(), n);
        if (rc != VKZ_OK) {
            // AES: bad data goes on through the MAC, so that a forged member says so.
            if (aesDec && (rc == VKZ_ERR_CORRUPT || rc == VKZ_ERR_DECOMPRESS)) continue;
            return rc;
        }
        if (!inflating) {
            rc = emit(in.data(), n);
            continue;
        }
        if (streamEnd) {
            rc = VKZ_ERR_CORRUPT;  // data after the end of the deflate stream
            continue;
        }
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        while (z.avail_in > 0 && rc == VKZ_OK && !streamEnd) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            int zr = inflate(&z, Z_NO_FLUSH);
            if (zr == Z_STREAM_END) {
                streamEnd = true;
                if (z.avail_in > 0) rc = VKZ_ERR_CORRUPT;
            } else if (zr == Z_MEM_ERROR) {
                rc = VKZ_ERR_MEMORY;
            } else if (zr != Z_OK && zr != Z_BUF_ERROR) {
                rc = VKZ_ERR_DECOMPRESS;
            }
            std::size_t have = out.size() - z.avail_out;
            if (zr == Z_BUF_ERROR && have == 0) rc = VKZ_ERR_DECOMPRESS;  // no progress possible
            if (have > 0 && rc == VKZ_OK) rc = emit(out.data(), have);
        }
    }
    if (rc == VKZ_ERR_READ) return rc;
    if (aesDec) {
        std::uint8_t code[aes::kCodeLength];
        if (!ReadExact(*source_, pos, code, sizeof code)) return VKZ_ERR_READ;
        if (!aesDec->Check(code)) return VKZ_ERR_AUTH;
    }
    if (rc != VKZ_OK) return rc;
    // Drain what inflate still holds (the final block may come out after the last input).
    while (inflating && !streamEnd) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        int zr = inflate(&z, Z_NO_FLUSH);
        std::size_t have = out.size() - z.avail_out;
        if (have > 0 && (rc = emit(out.data(), have)) != VKZ_OK) return rc;
        if (zr == Z_STREAM_END)
            streamEnd = true;
        else if (have == 0)
            return VKZ_ERR_DECOMPRESS;  // truncated stream
    }
    if (produced != e.uncompressedSize) return VKZ_ERR_CORRUPT;
    bool crcKept = !(e.encryption == Encryption::Aes && e.aesVersion == 2);
    if (crcKept && crc != e.crc32) return VKZ_ERR_CRC;
    return VKZ_OK;
}

}  // namespace vkzip
