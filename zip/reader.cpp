/*
 * Opens a ZIP archive from a file or from memory, checks its whole directory before it offers a
 * member, then decrypts, unpacks and verifies single members into a sink. OpenSource finds the end
 * record and, from it, the directory; ReadCentral turns the directory's entries into ZipEntry
 * values, and CheckLocal compares each with the member's own header. Reading goes from Read or
 * Test through ReadMember, which settles the password, to ReadData or ReadDeflate64. A read needs
 * a successful open first, since a refused archive leaves no entries. The steps share source_, and
 * Refuse leaves its text in reason_, even from const methods.
 */
#include "zip/reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zip/files.h"
#include "zip/format.h"
#include "zip/inflate64.h"
#include "zip/methods.h"
#include "zip/password_forms.h"
#include "zip/winzip_aes.h"
#include "zip/zipcrypto.h"

namespace vkzip {
namespace {

using namespace format;

// The upper bound of the buffers that read and unpack a member, so that memory use does not grow
// with the member's size. It also keeps the lengths handed to inflate well within zlib's 32-bit
// counters.
constexpr std::size_t kChunk = 256 * 1024;

// An archive file read through a window: the end records, the directory, the local headers and
// the data of small members come from a few large reads of kWindow bytes instead of a small read at
// each place (every read is a system call, and under Wine a round trip). Reads as large as half a
// window go straight to the file, as do all reads of a file that keeps whole blocks of its own (one
// opened past the system's cache).
class FileSource final : public ByteSource {
  public:
    static constexpr std::size_t kWindow = 1 << 20;
    explicit FileSource(std::unique_ptr<files::InFile> f)
        : f_(std::move(f)), direct_(dynamic_cast<files::BlockIn*>(f_.get()) != nullptr) {}
    // Must be called before the first windowed ReadAt, as OpenSource does: ReadAt places its
    // window by size_. While size_ is still 0 the window stays at the start of the file, and a
    // read beyond its first kWindow bytes would return nothing. A file whose size cannot be had
    // counts as empty, which OpenSource then reports as not being a ZIP.
    std::uint64_t Size() override {
        files::FileInfo info;
        size_ = f_->Info(info) == VKZ_OK ? info.size : 0;
        return size_;
    }
    std::int64_t ReadAt(std::uint64_t offset, void* buf, std::size_t n) override {
        if (direct_ || n >= kWindow / 2) return Direct(offset, buf, n);
        // A read that lies only partly in the window moves the window instead of being put
        // together from two reads. The new window covers the request in full, because n is less
        // than half of kWindow. In a file of 3145728 bytes, a read at 3145000 puts the start at
        // 3145728 - 1048576 = 2097152, so later reads in the last MiB need no system call.
        if (offset < start_ || offset + n > start_ + held_) {
            // The window ends at the end of the file where it would run past it, so that the reads
            // of the end records and the directory, which come first, share one read.
            start_ = size_ >= kWindow ? std::min<std::uint64_t>(offset, size_ - kWindow) : 0;
            // The window is declared empty before the read, so that after a failure its old bytes
            // are not taken for those at the new start_.
            held_ = 0;
            if (window_.empty()) window_.resize(kWindow);
            const std::int64_t got = Direct(start_, window_.data(), kWindow);
            if (got < 0) return -1;
            held_ = static_cast<std::size_t>(got);
        }
        // At or past the end of the file the answer is 0 bytes, not an error. A request that runs
        // over the end gets the part that exists, and ReadExact turns such a short count into a
        // failure.
        if (offset >= start_ + held_) return 0;
        const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n, start_ + held_ - offset));
        std::memcpy(buf, window_.data() + (offset - start_), m);
        return static_cast<std::int64_t>(m);
    }

  private:
    // Maps every failure of the file to -1 and otherwise returns the count that was read, which is
    // the form ByteSource callers compare against.
    std::int64_t Direct(std::uint64_t offset, void* buf, std::size_t n) {
        std::size_t got = 0;
        if (f_->ReadAt(offset, buf, n, got) != VKZ_OK) return -1;
        return static_cast<std::int64_t>(got);
    }
    std::unique_ptr<files::InFile> f_;
    const bool direct_;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t start_ = 0;  // the file offset of window_[0]
    std::size_t held_ = 0;     // valid bytes in window_
};

class MemorySource final : public ByteSource {
  public:
    // Holds a view, not a copy: the caller of OpenMemory must keep the bytes alive and unchanged
    // for as long as the reader may read from them.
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

// Treats a short read like a failed one, so callers never work on a half-filled buffer. Zero bytes
// succeed without asking the source, which lets an empty directory or an empty name and extra part
// go through the same calls as full ones.
[[nodiscard]] bool ReadExact(ByteSource& s, std::uint64_t offset, void* buf, std::size_t n) {
    if (n == 0) return true;
    return s.ReadAt(offset, buf, n) == static_cast<std::int64_t>(n);
}

// Changes ASCII letters only, whatever the locale. Bytes from 0x80 up pass through unchanged,
// which the comparison with the superscript digits in IsDeviceName depends on.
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
    // Port names need something after the three letters. "com1.tar.gz" is cut to "com1", becomes
    // "COM1" and leaves the digit "1", so it is a device. "COM10" leaves two characters and
    // "COMMON" leaves "MON", so both are ordinary names.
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

// Whether the member's CRC-32 is checked: an AE-2 member's field is 0 and its code authenticates the
// data, so its output is not summed at all.
bool CrcKept(const ZipEntry& e) {
    return !(e.encryption == Encryption::Aes && e.aesVersion == 2);
}

}  // namespace

// Decides by the bytes alone, without looking at the disk. The name must be relative, with '/' as
// its separator, and each component must be one that Windows would store exactly as written. Bytes
// from 0x80 up are accepted whatever they encode, so ReadCentral calls this again on the name
// after its conversion to a native path.
bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.size() > 1024) return false;
    if (name.front() == '/' || name.front() == '\\') return false;  // absolute or UNC
    std::string_view rest = name;
    // One trailing slash marks a folder and is taken off before the split: "a/b/" is checked as
    // "a" and "b". Only one is taken, so "a//" still yields an empty component and is refused.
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
            // strchr also finds the terminating NUL of its list, so the test for control
            // characters has to come first. The backslash is in the list because Windows would
            // take it as a separator inside what is one component here.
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

// Every failure to open the file gives the same code; the detailed one in r is not passed on.
int ZipReader::Open(const std::string& path, const ReaderLimits& limits) {
    int r = VKZ_OK;
    auto f = files::Files().OpenRead(path, files::Share::Readers, r);
    if (!f) return VKZ_ERR_OPEN_ARCHIVE;
    return OpenSource(std::make_unique<FileSource>(std::move(f)), limits);
}

int ZipReader::OpenFile(std::unique_ptr<files::InFile> file, const ReaderLimits& limits) {
    if (!file) return VKZ_ERR_OPEN_ARCHIVE;
    return OpenSource(std::make_unique<FileSource>(std::move(file)), limits);
}

int ZipReader::OpenMemory(std::span<const std::uint8_t> bytes, const ReaderLimits& limits) {
    return OpenSource(std::make_unique<MemorySource>(bytes), limits);
}

// Stores the text and hands back the code, so that a check can refuse in one return statement. It
// is const because reading a member can refuse too. Read therefore changes reason_, readWhy_,
// opened_ and the source's window although it is const, and threads that share a reader have to
// take turns.
int ZipReader::Refuse(int result, std::string reason) const {
    reason_ = std::move(reason);
    return result;
}

// The text in what continues the sentence after the member's name, so it starts with a verb: "is
// damaged: ...", "claims 5 bytes ...".
int ZipReader::Refuse(int result, const std::string& member, const std::string& what) const {
    return Refuse(result, "The member \"" + member + "\" " + what);
}

// Resets what an earlier open left, so one reader can open several archives in turn. The steps
// narrow down from the end of the file: end record, ZIP64 record if there is one, place of the
// directory, limits, entries. Each step may rely on the ranges that the steps before it have
// checked, and the subtractions below need that order.
int ZipReader::OpenSource(std::unique_ptr<ByteSource> source, const ReaderLimits& limits) {
    source_ = std::move(source);
    entries_.clear();
    comment_.clear();
    reason_.clear();
    shift_ = 0;
    size_ = source_->Size();
    if (size_ < kEndSize) return VKZ_ERR_NOT_ZIP;

    // The end record: the last one in the last 64 KiB whose comment ends at the end of the file, or,
    // where none does, the last one whose comment fits; what follows it is left alone (writers that
    // stream into fixed-size blocks pad the last one, self-extractors and copies add bytes), as long as
    // the directory it leads to agrees with the members.
    std::size_t tailLen =
        static_cast<std::size_t>(std::min<std::uint64_t>(size_, kEndSize + kMaxCommentSize));
    std::vector<std::uint8_t> tail(tailLen);
    std::uint64_t tailStart = size_ - tailLen;
    if (!ReadExact(*source_, tailStart, tail.data(), tailLen)) return VKZ_ERR_READ;
    std::vector<std::size_t> sigs;  // nearest the end first
    // The decrement in the condition makes the first i equal to tailLen - kEndSize, the last place
    // where a whole record fits, and the last i equal to 0. The size test above keeps the
    // subtraction from wrapping.
    for (std::size_t i = tailLen - kEndSize + 1; i-- > 0;)
        if (Get32(tail.data() + i) == kEndSig) sigs.push_back(i);
    if (sigs.empty()) return VKZ_ERR_NOT_ZIP;
    // The record's 16-bit comment length sits at offset 20, and the comment follows the 22 fixed
    // bytes. A record at 100 with a comment of 8 bytes ends at 130, and it is an exact match when
    // the tail is 130 bytes long.
    auto recordEnd = [&](std::size_t i) { return i + kEndSize + Get16(tail.data() + i + 20); };
    std::size_t endPos = 0;
    int exact = 0;
    for (std::size_t i : sigs) {
        if (recordEnd(i) == tailLen) {
            if (exact == 0) endPos = i;
            ++exact;
        }
    }
    // Refused instead of choosing one: readers that search in different ways would each find a
    // directory, and could show different members for the same file.
    if (exact > 1)
        return Refuse(VKZ_ERR_CORRUPT,
                      "The archive is damaged: it holds " + std::to_string(exact) +
                          " end records that each reach the end of the file, one inside another's comment");
    if (exact == 0) {
        // The list starts with the signature nearest the end, so the first one that fits is the
        // last one in the file.
        auto fits =
            std::find_if(sigs.begin(), sigs.end(), [&](std::size_t i) { return recordEnd(i) <= tailLen; });
        if (fits == sigs.end())
            return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: the comment of its end record (" +
                                               std::to_string(Get16(tail.data() + sigs.front() + 20)) +
                                               " bytes) runs past the end of the file");
        endPos = *fits;
        // Cuts off the bytes after the record, so that the parser sees a tail that ends with the
        // comment and the next loop does not count signatures in the ignored bytes.
        tail.resize(recordEnd(endPos));
    }
    // Covers a signature whose own comment would not fit, which the count of exact matches does
    // not see. Signatures before endPos are let through, since they may simply be member data,
    // such as an archive stored inside this one.
    for (std::size_t i : sigs)
        if (i > endPos && i < tail.size())
            return Refuse(VKZ_ERR_CORRUPT,
                          "The archive is damaged: its comment holds another end record (at offset " +
                              std::to_string(tailStart + i) + ")");
    EndRecord end;
    if (!ParseEndRecord(std::span(tail).subspan(endPos), end))
        return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: its end record is cut short");
    comment_ = end.comment;
    std::uint64_t endOffset = tailStart + endPos;

    std::uint64_t cdOffset = end.centralOffset, cdSize = end.centralSize, count = end.entriesTotal;
    std::uint64_t cdEnd = endOffset;  // where the central directory must stop
    bool zip64 = false;
    const std::string kSplit = "The archive is split over several disks, which VaultKit does not read";
    // The locator, if there is one, stands directly before the end record. Its presence alone
    // makes the archive ZIP64, whether or not the end record holds markers that call for it.
    if (endOffset >= kZip64LocatorSize) {
        std::uint8_t loc[kZip64LocatorSize];
        if (!ReadExact(*source_, endOffset - kZip64LocatorSize, loc, sizeof loc)) return VKZ_ERR_READ;
        Zip64Locator locator;
        if (ParseZip64Locator(loc, locator)) {
            zip64 = true;
            if (locator.endDisk != 0 || locator.totalDisks > 1) return Refuse(VKZ_ERR_UNSUPPORTED, kSplit);
            std::uint64_t locatorOffset = endOffset - kZip64LocatorSize;
            // The first comparison keeps the subtraction in the second from wrapping. Together
            // they make sure that the fixed part of the ZIP64 record lies fully before the
            // locator.
            if (locator.endOffset > locatorOffset || locatorOffset - locator.endOffset < kZip64EndSize)
                return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: its ZIP64 locator points to offset " +
                                                   std::to_string(locator.endOffset) +
                                                   ", where no ZIP64 end record fits before the locator at " +
                                                   std::to_string(locatorOffset));
            std::uint8_t rec[kZip64EndSize];
            if (!ReadExact(*source_, locator.endOffset, rec, sizeof rec)) return VKZ_ERR_READ;
            Zip64EndRecord e64;
            if (!ParseZip64EndRecord(rec, e64))
                return Refuse(VKZ_ERR_CORRUPT,
                              "The archive is damaged: there is no ZIP64 end record at offset " +
                                  std::to_string(locator.endOffset) + ", where its locator points");
            // The size in the record leaves out its first 12 bytes, the signature and the size
            // field itself. A record at 1000 that gives 44 ends at 1000 + 12 + 44 = 1056, and the
            // locator has to start exactly there.
            if (locator.endOffset + 12 + e64.recordSize != locatorOffset)
                return Refuse(VKZ_ERR_CORRUPT,
                              "The archive is damaged: its ZIP64 end record gives its size as " +
                                  std::to_string(e64.recordSize + 12) +
                                  " bytes, but the locator follows after " +
                                  std::to_string(locatorOffset - locator.endOffset));
            if (e64.diskNumber != 0 || e64.centralDisk != 0) return Refuse(VKZ_ERR_UNSUPPORTED, kSplit);
            // PKWARE strong encryption of the headers (version 6.2) leaves a directory without the
            // headers' signatures, and masks the counts.
            std::uint8_t sig[4] = {};
            // This has to come before the counts are compared. With masked counts the comparison
            // below would call the archive damaged, when it is merely of a kind that is not
            // supported.
            if (e64.versionNeeded >= 62 &&
                (!ReadExact(*source_, e64.centralOffset, sig, 4) || Get32(sig) != kCentralHeaderSig))
                return Refuse(
                    VKZ_ERR_UNSUPPORTED,
                    "The archive's directory is encrypted (PKWARE strong encryption), which VaultKit "
                    "does not read");
            if (e64.entriesOnDisk != e64.entriesTotal)
                return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: its ZIP64 end record counts " +
                                                   std::to_string(e64.entriesOnDisk) +
                                                   " members on this disk and " +
                                                   std::to_string(e64.entriesTotal) + " in all");
            // The 32-bit fields either hold the marker or agree with the ZIP64 record.
            auto disagree = [&](const char* field, std::uint64_t classic, std::uint64_t wide) {
                return Refuse(VKZ_ERR_CORRUPT,
                              std::string("The archive is damaged: its end record gives the ") + field +
                                  " as " + std::to_string(classic) + ", its ZIP64 end record as " +
                                  std::to_string(wide));
            };
            // A count of 65535 in the end record is the marker and goes with any ZIP64 count, say
            // 70000. A count of 3 against a ZIP64 count of 5 is refused, because a reader that
            // ignores ZIP64 would list other members than this one.
            if (end.entriesTotal != k16Max && end.entriesTotal != e64.entriesTotal)
                return disagree("number of members", end.entriesTotal, e64.entriesTotal);
            if (end.centralSize != k32Max && end.centralSize != e64.centralSize)
                return disagree("size of the directory", end.centralSize, e64.centralSize);
            if (end.centralOffset != k32Max && end.centralOffset != e64.centralOffset)
                return disagree("offset of the directory", end.centralOffset, e64.centralOffset);
            cdOffset = e64.centralOffset;
            cdSize = e64.centralSize;
            count = e64.entriesTotal;
            // With ZIP64 the directory stops at the ZIP64 end record, not at the classic one.
            cdEnd = locator.endOffset;
        }
    }
    if (!zip64) {
        if (end.diskNumber != 0 || end.centralDisk != 0) return Refuse(VKZ_ERR_UNSUPPORTED, kSplit);
        if (end.entriesOnDisk != end.entriesTotal)
            return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: its end record counts " +
                                               std::to_string(end.entriesOnDisk) +
                                               " members on this disk and " +
                                               std::to_string(end.entriesTotal) + " in all");
    }
    // Makes sure that cdEnd - cdSize below cannot wrap.
    if (cdSize > cdEnd)
        return Refuse(VKZ_ERR_CORRUPT,
                      "The archive is damaged: its end record gives the directory " + std::to_string(cdSize) +
                          " bytes, more than there are before it (" + std::to_string(cdEnd) + ")");
    // When cdOffset is larger than cdEnd the first difference wraps around, which is why the
    // second test is needed. Example of a shift: the directory is given at 5000 with 300 bytes,
    // and the end record is at 6300. Then found is 6000, a directory signature is expected there,
    // and shift_ becomes 1000, which ReadCentral adds to each local header offset.
    if (cdEnd - cdOffset != cdSize || cdOffset > cdEnd) {
        // A self-extractor or a copy with bytes put in front whose offsets were not moved along: the
        // directory ends where the end record begins, and every offset is short by the same amount.
        std::uint64_t found = cdEnd - cdSize;
        std::uint8_t sig[4] = {};
        // A shift is accepted only forwards, and only when an entry's signature really stands at
        // the new place. ZIP64 archives are left out, because their locator has already been held
        // to its true position in the file, so their offsets need no moving.
        if (!zip64 && found > cdOffset && count > 0 && ReadExact(*source_, found, sig, 4) &&
            Get32(sig) == kCentralHeaderSig) {
            shift_ = found - cdOffset;
            cdOffset = found;
        } else {
            return Refuse(VKZ_ERR_CORRUPT,
                          "The archive is damaged: its end record puts the directory at offset " +
                              std::to_string(cdOffset) + " with " + std::to_string(cdSize) +
                              " bytes, which does not end where the end record begins (" +
                              std::to_string(cdEnd) + ")");
        }
    }
    if (count > limits.maxMembers)
        return Refuse(VKZ_ERR_TOO_LARGE, "The archive counts " + std::to_string(count) +
                                             " members, more than the " + std::to_string(limits.maxMembers) +
                                             " it may hold");
    // Each entry takes at least its fixed header, so 100 members need 4600 bytes of directory. The
    // member limit is tested first, which bounds the product, and passing both tests keeps the
    // reservations in ReadCentral in proportion to bytes that the archive really has.
    if (count * kCentralHeaderSize > cdSize) {
        return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: its end record counts " +
                                           std::to_string(count) + " members, more than its directory of " +
                                           std::to_string(cdSize) + " bytes can hold");
    }
    centralOffset_ = cdOffset;
    centralSize_ = cdSize;
    entryCount_ = count;
    int rc = ReadCentral(limits);
    // Entries accepted before the failing one are dropped as well, so no caller can read from a
    // directory that was only partly checked.
    if (rc != VKZ_OK) entries_.clear();
    return rc;
}

namespace {

std::string Hex(std::uint32_t v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%0*X", digits, static_cast<unsigned>(v));
    return b;
}
std::string Hex32(std::uint32_t v) {
    return Hex(v, 8);
}

// The name a header gives: its bytes, or the UTF-8 name of Info-ZIP's Unicode path field when
// that field was made from these very bytes (its CRC matches them). `utf8` tells which.
std::string UnicodeName(const std::string& raw, std::span<const std::uint8_t> extra, bool& fromField) {
    fromField = false;
    bool found = false;
    auto up = FindExtraField(extra, kExtraUnicodePath, found);
    // The field holds a version byte of 1, four bytes of CRC-32 over the header's plain name, then
    // the UTF-8 name from offset 5. Anything else in it is no error: the header's own bytes are
    // used.
    if (!found || up.size() < 5 || up[0] != 1) return raw;
    const auto* bytes = reinterpret_cast<const Bytef*>(raw.data());
    // A program that renames a member without knowing this field leaves the old UTF-8 name behind.
    // The CRC then no longer fits the plain name, and the outdated one is ignored.
    if (static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(raw.size()))) != Get32(up.data() + 1))
        return raw;
    std::string name(up.begin() + 5, up.end());
    if (name.empty() || !IsUtf8(name)) return raw;
    fromField = true;
    return name;
}

// '\' becomes '/', and leading "./" segments (bsdtar's "./DATA/a") are dropped.
std::string Normalised(std::string name) {
    // Backslashes go first, so that ".\a" turns into "./a" and then "a". The name "./" becomes
    // empty, which ReadCentral recognises as the folder itself. The result may still be unsafe;
    // checking it is left to the caller.
    std::replace(name.begin(), name.end(), '\\', '/');
    std::size_t start = 0;
    while (name.compare(start, 2, "./") == 0) start += 2;  // ".//a" stays absolute: refused
    return name.substr(start);
}

}  // namespace

// Goes through the directory once and stops at the first entry it refuses. Each entry is decoded,
// classified, checked by name, size and limits, and compared with its local header before it joins
// entries_. What needs all members together, the overlap check, comes after the loop.
int ZipReader::ReadCentral(const ReaderLimits& limits) {
    std::vector<std::uint8_t> cd;
    if (centralSize_ > (std::uint64_t{1} << 30))
        return Refuse(VKZ_ERR_TOO_LARGE, "The archive's directory claims " + std::to_string(centralSize_) +
                                             " bytes, more than the 1 GiB it may take");
    cd.resize(static_cast<std::size_t>(centralSize_));
    if (!ReadExact(*source_, centralOffset_, cd.data(), cd.size())) return VKZ_ERR_READ;

    // A half-open span, from the local header up to the end of the data or of its descriptor. The
    // index refers to names and not to entries_, which leaves out the "./" entry.
    struct Range {
        std::uint64_t begin, end;
        std::size_t entry;  // index of the directory entry
    };
    std::vector<Range> ranges;
    std::vector<std::string> names;  // of every directory entry, for messages
    ranges.reserve(static_cast<std::size_t>(entryCount_));
    entries_.reserve(static_cast<std::size_t>(entryCount_));
    std::uint64_t total = 0;
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < entryCount_; ++i) {
        CentralHeader h;
        std::size_t used = 0;
        // The message tells two cases apart: four readable bytes with another signature mean that
        // the directory went astray, while a right signature or fewer than four bytes mean that it
        // ends too early.
        if (!ParseCentralHeader(std::span(cd).subspan(pos), h, used))
            return Refuse(
                VKZ_ERR_CORRUPT,
                "The archive is damaged: directory entry " + std::to_string(i + 1) + " of " +
                    std::to_string(entryCount_) + " (at offset " + std::to_string(centralOffset_ + pos) +
                    ") is " +
                    (cd.size() - pos >= 4 && Get32(cd.data() + pos) != kCentralHeaderSig
                         ? "not a directory entry (its signature is " + Hex32(Get32(cd.data() + pos)) + ")"
                         : "cut short by the end of the directory"));
        pos += used;

        ZipEntry e;
        bool fromField = false;
        // Both forms are kept: e.name has leading "./" segments removed, while named still shows
        // that an empty result came from "./" and not from an entry without a name.
        const std::string named = UnicodeName(h.name, h.extra, fromField);
        e.name = Normalised(named);
        e.utf8 = fromField || (h.flags & kFlagUtf8) != 0;
        // Unix and macOS writers store names in the system's encoding, UTF-8 today, without the flag.
        const Attributes attributes = AttributesOf(h.versionMadeBy);
        if (!e.utf8 && attributes == Attributes::Unix && IsUtf8(e.name)) e.utf8 = true;
        // The name in messages: as the archive gives it, read as a restore would read it.
        std::string shown = named;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        if (std::string native; !e.utf8 && files::MemberNameToPath(shown, false, native)) shown = native;
        auto damaged = [&](const std::string& what) {
            return Refuse(VKZ_ERR_CORRUPT, "The member \"" + shown + "\" is damaged: " + what);
        };
        if (h.flags & (kFlagStrongEncryption | kFlagMaskedHeaders))
            return Refuse(VKZ_ERR_UNSUPPORTED, shown,
                          "uses PKWARE strong encryption, which VaultKit does not read");
        if (h.flags & kFlagPatched)
            return Refuse(VKZ_ERR_UNSUPPORTED, shown, "is patch data, which VaultKit does not read");
        Zip64Values v{h.uncompressedSize, h.compressedSize, h.localHeaderOffset, h.diskStart};
        // Taken from the raw 32-bit fields, before the ZIP64 values replace them. CheckLocal uses
        // it to choose which width of data descriptor to try first.
        bool zip64Sizes = h.uncompressedSize == k32Max || h.compressedSize == k32Max;
        if (!ApplyZip64Extra(h.extra, true, v))
            return damaged("its directory entry needs ZIP64 values that its extra field does not hold");
        if (v.diskStart != 0)
            return Refuse(VKZ_ERR_UNSUPPORTED,
                          "The archive is split over several disks, which VaultKit does not read");

        e.versionMadeBy = h.versionMadeBy;
        e.flags = h.flags;
        e.method = h.method;
        e.dosTime = h.dosTime;
        e.dosDate = h.dosDate;
        e.crc32 = h.crc32;
        e.compressedSize = v.compressedSize;
        e.uncompressedSize = v.uncompressedSize;
        e.externalAttributes = h.externalAttributes;
        e.localHeaderOffset = v.localHeaderOffset + shift_;
        // Unsigned addition wraps, so a sum smaller than one of its parts shows an overflow.
        // Without this test a huge offset plus shift_ could land on a small offset that looks
        // valid.
        if (e.localHeaderOffset < v.localHeaderOffset)
            return damaged("its local header offset lies beyond the end of the file");
        bool hasUt = false;
        auto ut = FindExtraField(h.extra, kExtraTimestamp, hasUt);
        // Bit 0 says that a modification time is present, and it then comes first, right after the
        // flag byte. It is a signed 32-bit count of seconds, so 0xFFFFFFFF gives -1, one second
        // before 1970.
        if (hasUt && ut.size() >= 5 && (ut[0] & 1)) {
            e.hasUtcTime = true;
            e.modifiedUtc = static_cast<std::int32_t>(Get32(ut.data() + 1));
        }

        // The kind of member, by the attributes of the system that made the archive: the Unix mode
        // (none at all: the DOS bits, which Unix writers fill too), or the DOS attributes.
        const std::uint32_t mode = h.externalAttributes >> 16;
        // The Unix mode is the upper half of the external attributes: 0x81A40000 gives the mode
        // 0x81A4, an ordinary file. With 0x00000010 the mode is 0, so the DOS bits decide and mark
        // a folder. When neither flag is set, a trailing slash in the name is the only sign of a
        // folder.
        const bool byMode = attributes == Attributes::Unix && (mode & kUnixTypeMask) != 0;
        const bool byDos = attributes == Attributes::Dos || (attributes == Attributes::Unix && !byMode);
        // A Unix mode is a link only when its type bits say so. Any other type (a pipe that a writer
        // read from) stored plain bytes, which restore as a file.
        if (byMode && (mode & kUnixTypeMask) == kUnixLink)
            return Refuse(VKZ_ERR_SYMLINK, shown, "is a symbolic link, which a restore does not create");
        if (byDos && (h.externalAttributes & kDosReparsePoint))
            return Refuse(VKZ_ERR_SYMLINK, shown,
                          "is a link (a reparse point), which a restore does not create");
        e.folder = !e.name.empty() && e.name.back() == '/';
        const bool markedFolder = (byMode && (mode & kUnixTypeMask) == kUnixFolder) ||
                                  (byDos && (h.externalAttributes & kDosFolder));
        if (!e.folder && markedFolder) {
            // Some writers mark a folder only by its attributes: one without data is a folder.
            if (e.uncompressedSize != 0 || e.compressedSize != 0)
                return damaged("its attributes make it a folder, yet it holds " +
                               std::to_string(e.uncompressedSize) + " bytes");
            e.folder = true;
        }
        // The "./" entry of an archive made of a folder's contents stands for the destination itself.
        const bool itself = e.name.empty() && !named.empty() && (named.back() == '/' || named.back() == '\\');
        if (itself && e.uncompressedSize != 0)
            return damaged("it stands for the folder itself, yet holds " +
                           std::to_string(e.uncompressedSize) + " bytes");

        if (!itself) {
            if (e.name.find('\0') != std::string::npos || !IsSafeRelativeName(e.name))
                return Refuse(VKZ_ERR_UNSAFE_NAME, shown, kUnsafe);
            std::string native;
            // Conversion can change the bytes, so a name that was harmless as stored may still
            // hold a forbidden character or a device name as a native path. Both forms have to
            // pass.
            if (!files::MemberNameToPath(e.name, e.utf8, native) || !IsSafeRelativeName(native))
                return Refuse(VKZ_ERR_UNSAFE_NAME, shown, kUnsafe);
        }

        std::uint64_t overhead = 0;
        if (h.flags & kFlagEncrypted) {
            if (h.method == kMethodAes) {
                bool found = false;
                auto data = FindExtraField(h.extra, kExtraAes, found);
                AesExtra a;
                if (!found || !ParseAesExtra(data, a))
                    return damaged("it is marked as AES-encrypted but has no valid AES extra field");
                if (a.strength < 1 || a.strength > 3 || (a.vendorVersion != 1 && a.vendorVersion != 2))
                    return Refuse(VKZ_ERR_UNSUPPORTED, shown,
                                  "uses a kind of AES encryption that VaultKit does not read");
                e.encryption = Encryption::Aes;
                e.aesStrength = a.strength;
                e.aesVersion = a.vendorVersion;
                // From here on e.method is the method inside the encryption, the one that unpacks
                // the data. The header h keeps the AES marker, and CheckLocal compares that one
                // with the local header.
                e.method = a.actualMethod;
                overhead = aes::SaltLength(a.strength) + aes::kVerifierLength + aes::kCodeLength;
            } else {
                e.encryption = Encryption::ZipCrypto;
                overhead = zipcrypto::kHeaderLength;
            }
        } else if (h.method == kMethodAes) {
            return damaged("its method is AES (99) but it is not marked as encrypted");
        }
        const ZipMethod* method = FindMethod(e.method);
        // This test also guards the pointer above, which is dereferenced only after the method has
        // been accepted.
        if (!CanRead(e.method))
            return Refuse(VKZ_ERR_UNSUPPORTED, shown,
                          "is compressed with " + MethodName(e.method) + ", which VaultKit does not read");
        // For AES of strength 3 the overhead is 16 bytes of salt, 2 of verifier and 10 of code, so
        // 128 bytes of data leave a payload of 100. This test keeps the subtraction below, and the
        // same one in ReadData, from wrapping.
        if (e.compressedSize < overhead)
            return damaged("its " + std::to_string(e.compressedSize) + " bytes of data cannot hold the " +
                           std::to_string(overhead) + " bytes its encryption adds");
        std::uint64_t payload = e.compressedSize - overhead;
        if (method->decoder == Decoder::Copy && payload != e.uncompressedSize)
            return damaged("it is stored without compression, yet the directory gives " +
                           std::to_string(payload) + " bytes of data for " +
                           std::to_string(e.uncompressedSize) + " bytes");
        if (e.folder && e.uncompressedSize != 0)
            return damaged("it is a folder, yet the directory gives it " +
                           std::to_string(e.uncompressedSize) + " bytes");
        if (e.uncompressedSize > limits.maxMemberSize)
            return Refuse(VKZ_ERR_TOO_LARGE, shown,
                          "claims " + std::to_string(e.uncompressedSize) + " bytes, more than the " +
                              std::to_string(limits.maxMemberSize) + " a member may hold");
        total += e.uncompressedSize;
        // Tested after each addition, so the sum stops growing at the first entry that takes it
        // over the limit.
        if (total > limits.maxTotalSize)
            return Refuse(VKZ_ERR_TOO_LARGE, "The archive's members claim more than " +
                                                 std::to_string(limits.maxTotalSize) + " bytes in all");
        const std::uint64_t maxRatio = method->longReach ? limits.maxRatioDeflate64 : limits.maxRatio;
        // The ratio is rounded down: with a limit of 1100, 2201999 bytes from 2000 still count as
        // 1100 and pass, while 2202000 count as 1101 and are refused. Members up to ratioFloor are
        // exempt, and an empty payload counts as one byte to avoid a division by zero.
        if (e.uncompressedSize > limits.ratioFloor &&
            e.uncompressedSize / std::max<std::uint64_t>(payload, 1) > maxRatio)
            return Refuse(VKZ_ERR_TOO_LARGE, shown,
                          "claims " + std::to_string(e.uncompressedSize) + " bytes from " +
                              std::to_string(payload) + " bytes of data, more than " + method->name +
                              " can expand (" + std::to_string(maxRatio) + " to 1)");

        std::uint64_t end = 0;
        int rc = CheckLocal(e, h, shown, zip64Sizes, end);
        if (rc != VKZ_OK) return rc;
        // The "./" entry takes part in the overlap check too, so it gets a range and a name even
        // though it is not offered as a member.
        ranges.push_back({e.localHeaderOffset, end, names.size()});
        names.push_back(shown);
        if (!itself) entries_.push_back(std::move(e));
    }
    // Bytes left over could be entries that the end record does not count, which another reader
    // might list.
    if (pos != cd.size())
        return Refuse(VKZ_ERR_CORRUPT, "The archive is damaged: its directory holds " +
                                           std::to_string(cd.size() - pos) + " bytes after the " +
                                           std::to_string(entryCount_) + " entries its end record counts");

    // Each member's header, data and descriptor must be its own: shared bytes are how
    // overlapping-member bombs multiply their output.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    // Comparing neighbours is enough once the ranges are sorted: one that reaches into any later
    // range also reaches into the next, which begins no later. Ranges may touch: 0 to 100 followed
    // by 100 to 250 passes, while an end of 101 is refused.
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i + 1 < ranges.size() && ranges[i].end > ranges[i + 1].begin)
            return Refuse(VKZ_ERR_OVERLAP, "The members \"" + names[ranges[i].entry] + "\" and \"" +
                                               names[ranges[i + 1].entry] + "\" share bytes of the archive");
        if (ranges[i].end > centralOffset_)
            return Refuse(VKZ_ERR_OVERLAP, names[ranges[i].entry], "runs into the archive's directory");
    }
    return VKZ_OK;
}

// Holds the member's local header against its directory entry, so that a reader going by either
// one gets the same member. It fills in e.dataOffset, which reading needs, and sets end to the
// first byte after the member, descriptor included. The other fields of e must be complete before
// the call.
int ZipReader::CheckLocal(ZipEntry& e, const CentralHeader& c, const std::string& shown, bool zip64Descriptor,
                          std::uint64_t& end) {
    auto damaged = [&](const std::string& what) {
        return Refuse(VKZ_ERR_CORRUPT, "The member \"" + shown + "\" is damaged: " + what);
    };
    // The first test keeps the subtraction in the second from wrapping. The message takes shift_
    // off again to show the offset as the archive gives it.
    if (e.localHeaderOffset >= centralOffset_ || centralOffset_ - e.localHeaderOffset < kLocalHeaderSize)
        return damaged("its local header offset (" + std::to_string(e.localHeaderOffset - shift_) +
                       ") does not lie before the directory");
    std::uint8_t fixed[kLocalHeaderSize];
    if (!ReadExact(*source_, e.localHeaderOffset, fixed, sizeof fixed)) return VKZ_ERR_READ;
    if (Get32(fixed) != kLocalHeaderSig)
        return damaged("there is no local header where the directory puts it (offset " +
                       std::to_string(e.localHeaderOffset) + ")");
    // The lengths of the name and of the extra field, 16 bits each. They are added as size_t, so
    // the sum can reach 131070 without being cut, and it is checked against the directory before
    // anything is allocated.
    std::size_t varLen = std::size_t{Get16(fixed + 26)} + Get16(fixed + 28);
    if (centralOffset_ - e.localHeaderOffset - kLocalHeaderSize < varLen)
        return damaged("its local header runs into the directory");
    std::vector<std::uint8_t> whole(kLocalHeaderSize + varLen);
    std::memcpy(whole.data(), fixed, sizeof fixed);
    if (!ReadExact(*source_, e.localHeaderOffset + kLocalHeaderSize, whole.data() + kLocalHeaderSize, varLen))
        return VKZ_ERR_READ;
    LocalHeader l;
    std::size_t used = 0;
    if (!ParseLocalHeader(whole, l, used)) return damaged("its local header is cut short");
    if (l.name != c.name) {
        // Headers may spell a name differently (one in the Unicode path field): the names they give
        // must be the same.
        bool a = false, b = false;
        std::string localName = Normalised(UnicodeName(l.name, l.extra, a));
        std::string centralName = Normalised(UnicodeName(c.name, c.extra, b));
        if (localName != centralName) return damaged("its local header names it \"" + localName + "\"");
    }
    // Only the flags that change how the data is read have to agree. Others, such as the UTF-8
    // flag, may differ between the two headers.
    constexpr std::uint16_t kCompared = kFlagEncrypted | kFlagDataDescriptor | kFlagStrongEncryption;
    if (l.method != c.method)
        return damaged("its local header gives the method " + MethodName(l.method) + ", the directory " +
                       MethodName(c.method));
    if ((l.flags & kCompared) != (c.flags & kCompared))
        return damaged("its local header gives the flags " + Hex(l.flags & kCompared, 4) +
                       ", the directory " + Hex(c.flags & kCompared, 4) + " (encryption, data descriptor)");
    // A local header has neither an offset nor a disk number, so those two values start as 0.
    Zip64Values lv{l.uncompressedSize, l.compressedSize, 0, 0};
    if (!ApplyZip64Extra(l.extra, false, lv))
        return damaged("its local header needs ZIP64 sizes that its extra field does not hold");
    auto differ = [&](const char* field, const std::string& local, const std::string& central) {
        return damaged(std::string("its local header gives the ") + field + " " + local + ", the directory " +
                       central);
    };
    // Streamed members may leave the local fields zero; values given must still agree.
    const bool descriptor = (c.flags & kFlagDataDescriptor) != 0;
    if (l.crc32 != e.crc32 && !(descriptor && l.crc32 == 0))
        return differ("CRC-32", Hex32(l.crc32), Hex32(e.crc32));
    if (lv.compressedSize != e.compressedSize && !(descriptor && lv.compressedSize == 0))
        return differ("compressed size", std::to_string(lv.compressedSize), std::to_string(e.compressedSize));
    if (lv.uncompressedSize != e.uncompressedSize && !(descriptor && lv.uncompressedSize == 0))
        return differ("size", std::to_string(lv.uncompressedSize), std::to_string(e.uncompressedSize));
    // The data starts after the local header's own name and extra field. Their lengths may differ
    // from those in the directory, so the place cannot be worked out from the directory entry.
    e.dataOffset = e.localHeaderOffset + used;
    if (e.dataOffset > centralOffset_ || centralOffset_ - e.dataOffset < e.compressedSize)
        return Refuse(VKZ_ERR_OVERLAP, shown, "runs into the archive's directory");
    end = e.dataOffset + e.compressedSize;
    if (descriptor) {
        std::uint8_t d[24] = {};
        // The longest descriptor has 24 bytes: signature, CRC-32 and two 64-bit sizes. The
        // shortest has 12: CRC-32 and two 32-bit sizes. Fewer than 24 may be left before the
        // directory, and forms that do not fit are passed over.
        std::size_t avail = static_cast<std::size_t>(std::min<std::uint64_t>(24, centralOffset_ - end));
        if (avail < 12) return damaged("its data descriptor does not fit before the directory");
        if (!ReadExact(*source_, end, d, avail)) return VKZ_ERR_READ;
        // With or without its signature, with 32- or 64-bit sizes: the first form that matches.
        std::size_t length = 0;
        for (int form = 0; form < 4 && length == 0; ++form) {
            bool sig = form < 2;
            // Even forms use the width that the directory entry suggests, odd forms the other one.
            // Without ZIP64 the lengths tried are 16, 24, 12 and 20. The order matters for an
            // empty member, whose zero sizes match at either width: the likelier one then settles
            // the length.
            bool wide = (form % 2 == 0) == zip64Descriptor;
            std::size_t n = (sig ? 4 : 0) + 4 + (wide ? 16 : 8);
            if (n > avail || (sig && Get32(d) != kDataDescriptorSig)) continue;
            const std::uint8_t* p = d + (sig ? 4 : 0);
            std::uint64_t cs = wide ? Get64(p + 4) : Get32(p + 4);
            std::uint64_t u = wide ? Get64(p + 12) : Get32(p + 8);
            if (Get32(p) == e.crc32 && cs == e.compressedSize && u == e.uncompressedSize) length = n;
        }
        if (length == 0)
            return damaged("the data descriptor after its data does not give the directory's CRC-32 " +
                           Hex32(e.crc32) + " and sizes " + std::to_string(e.compressedSize) + " and " +
                           std::to_string(e.uncompressedSize));
        // The descriptor belongs to the member's range, so another member that begins inside it
        // counts as an overlap.
        end += length;
    }
    return VKZ_OK;
}

// Connects the Deflate64 decoder, which pulls its input and pushes its output, to the source and
// the sink. The caller passes pos and remaining with the encryption header already skipped and the
// AES code left out. Decryption happens in place as input is pulled, strictly in order, since both
// ciphers carry state from one byte range to the next.
int ZipReader::ReadDeflate64(const ZipEntry& e, std::uint64_t pos, std::uint64_t remaining,
                             zipcrypto::Keys* zc, aes::Decryptor* aesDec, const ByteSink& sink) const {
    int readRc = VKZ_OK, sinkRc = VKZ_OK;
    auto input = [&](std::uint8_t* buf, std::size_t capacity) -> std::size_t {
        // Returning 0 means the end of the input to the decoder. A read error looks the same to
        // it, so readRc keeps the two apart.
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
    const bool crcKept = CrcKept(e);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    auto output = [&](const std::uint8_t* p, std::size_t n) {
        // The count is raised and tested before the sink is called, so the sink never gets more
        // bytes than the directory claims.
        produced += n;
        if (produced > e.uncompressedSize) {
            sinkRc = VKZ_ERR_CORRUPT;  // more than the directory said
            readWhy_ = "its data comes out longer than the " + std::to_string(e.uncompressedSize) +
                       " bytes the directory gives";
            return false;
        }
        if (crcKept) crc = static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
        if (!sink(p, n)) sinkRc = VKZ_ERR_EXTRACT_WRITE;
        return sinkRc == VKZ_OK;
    };
    inflate64::Status st = inflate64::Decode(input, output);
    // A read error comes first: the decoder saw its input break off and would report a truncated
    // stream, which would blame the data.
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
            readWhy_ = "data follows the end of its compressed stream";
            break;
        case inflate64::Status::Invalid:
        case inflate64::Status::Truncated:
            rc = VKZ_ERR_DECOMPRESS;
            break;
    }
    if (aesDec) {
        // Bad data goes on through the MAC, so that a forged member says so.
        std::vector<std::uint8_t> rest(kChunk);
        // The decoder may stop before the end of its input. Calling input again decrypts what is
        // left, which takes it through the MAC, and moves pos to the stored code, which remaining
        // does not include.
        while (remaining > 0 && input(rest.data(), rest.size()) > 0) {
        }
        if (readRc != VKZ_OK) return readRc;
        std::uint8_t code[aes::kCodeLength];
        if (!ReadExact(*source_, pos, code, sizeof code)) return VKZ_ERR_READ;
        // Failed authentication outranks the decoder's own complaint in rc, which is returned only
        // once the code has matched.
        if (!aesDec->Check(code)) return VKZ_ERR_AUTH;
    }
    if (rc != VKZ_OK) return rc;
    if (produced != e.uncompressedSize) {
        readWhy_ = "its data comes out " + std::to_string(produced) + " bytes, the directory gives " +
                   std::to_string(e.uncompressedSize);
        return VKZ_ERR_CORRUPT;
    }
    if (crcKept && crc != e.crc32) return VKZ_ERR_CRC;
    return VKZ_OK;
}

// Runs the same path as Read with a sink that drops everything, so the password, sizes, checksum
// and authentication are checked as for a real read.
int ZipReader::Test(std::size_t index, std::string_view password) const {
    return Read(index, password, [](const std::uint8_t*, std::size_t) { return true; });
}

// The sink receives data before the CRC-32 or the AES code has been checked, so the caller may
// keep the output only when the result is VKZ_OK. The text in readWhy_ becomes the reason only for
// a final VKZ_ERR_CORRUPT, because a trial of one password form inside ReadMember can leave a text
// there although the read then succeeds.
int ZipReader::Read(std::size_t index, std::string_view password, const ByteSink& sink) const {
    readWhy_.clear();
    int rc = ReadMember(index, password, sink);
    if (rc == VKZ_ERR_CORRUPT && !readWhy_.empty())
        return Refuse(rc, entries_[index].name, "is damaged: " + readWhy_);
    return rc;
}

// Reads the member's encryption header and sets up the one object that its encryption needs,
// leaving the other null. On success the object stands at the first byte of the payload and is
// good for a single pass over the data. VKZ_ERR_WRONG_PASSWORD invites the next form, while other
// errors end the attempt.
int ZipReader::OpenKey(const ZipEntry& e, std::string_view key, std::unique_ptr<zipcrypto::Keys>& zc,
                       std::unique_ptr<aes::Decryptor>& aesDec) const {
    if (e.encryption == Encryption::ZipCrypto) {
        std::uint8_t hdr[zipcrypto::kHeaderLength];
        if (!ReadExact(*source_, e.dataOffset, hdr, sizeof hdr)) return VKZ_ERR_READ;
        zc = std::make_unique<zipcrypto::Keys>(key);
        // A streaming writer does not know the CRC yet when it writes the header, so with a data
        // descriptor the high byte of the DOS time is the check: 0x6B20 gives 0x6B. Otherwise it
        // is the top byte of the CRC-32: 0x1A2B3C4D gives 0x1A.
        std::uint8_t check = (e.flags & kFlagDataDescriptor) ? static_cast<std::uint8_t>(e.dosTime >> 8)
                                                             : static_cast<std::uint8_t>(e.crc32 >> 24);
        if (!zipcrypto::CheckHeader(*zc, hdr, check)) return VKZ_ERR_WRONG_PASSWORD;
    } else if (e.encryption == Encryption::Aes) {
        std::size_t hlen = aes::SaltLength(e.aesStrength) + aes::kVerifierLength;
        // Room for the longest salt, 16 bytes, and the 2-byte verifier. ReadCentral has limited
        // the strength to 1 to 3, so hlen stays within it.
        std::uint8_t hdr[18];
        if (!ReadExact(*source_, e.dataOffset, hdr, hlen)) return VKZ_ERR_READ;
        aes::Decryptor::Status st;
        aesDec = aes::Decryptor::Create(key, e.aesStrength, std::span(hdr, hlen), st);
        // The status is looked at before the pointer, so that a wrong password is not reported as
        // a failure of the cryptography.
        if (st == aes::Decryptor::Status::WrongPassword) return VKZ_ERR_WRONG_PASSWORD;
        if (!aesDec) return VKZ_ERR_CRYPTO;
    }
    return VKZ_OK;
}

int ZipReader::ReadMember(std::size_t index, std::string_view password, const ByteSink& sink) const {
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
    // The pointers in order and in the fits refer into this vector, so it must live as long as
    // they do and must not be changed after this line.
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
        // A read or cryptography error has nothing to do with the form, so trying the others would
        // be of no use.
        if (rc != VKZ_OK) return rc;
        const bool known = *f == opened_.View();
        fits.push_back(std::move(fit));
        if (known) break;
    }
    if (fits.empty()) return VKZ_ERR_WRONG_PASSWORD;
    // A check byte (or a 2-byte verifier) passes a wrong key now and then: when more than one form
    // passes, the data decides, before the sink sees any of it.
    std::size_t use = fits.size() - 1;
    // The last candidate is not tried out: if all the others fail, it is the only one left, and
    // its real read gives the result. With three fits, a failure of 0 and a success of 1 choose 1;
    // failures of both leave 2, whose keys are still unused.
    for (std::size_t i = 0; i + 1 < fits.size(); ++i) {
        auto discard = [](const std::uint8_t*, std::size_t) { return true; };
        if (ReadData(e, fits[i].zc.get(), fits[i].aesDec.get(), discard) == VKZ_OK) {
            use = i;
            break;
        }
    }
    Fit& chosen = fits[use];
    // True only when the loop above stopped at a form that worked. The last fit has not been
    // through ReadData and goes on with the keys it has.
    if (use + 1 < fits.size()) {  // its keys went through the test: again from the start
        chosen.zc.reset();
        chosen.aesDec.reset();
        const int rc = OpenKey(e, *chosen.form, chosen.zc, chosen.aesDec);
        if (rc != VKZ_OK) return rc;
    }
    const int rc = ReadData(e, chosen.zc.get(), chosen.aesDec.get(), sink);
    // Remembered only after a complete and verified read. A form that merely passed the short
    // check must not be preferred for the members that follow.
    if (rc == VKZ_OK) opened_ = *chosen.form;
    return rc;
}

// Unpacks stored and deflated members itself and passes Deflate64 on. It works through the input
// in chunks, each read, decrypted, unpacked and handed to the sink in turn, then checks the AES
// code, the size and the CRC-32 in that order. The key object, if there is one, must come fresh
// from OpenKey.
int ZipReader::ReadData(const ZipEntry& e, zipcrypto::Keys* zc, aes::Decryptor* aesDec,
                        const ByteSink& sink) const {
    std::uint64_t pos = e.dataOffset;
    std::uint64_t remaining = e.compressedSize;
    if (zc) {
        pos += zipcrypto::kHeaderLength;
        // Neither subtraction can wrap, since ReadCentral refused members smaller than their
        // encryption overhead.
        remaining -= zipcrypto::kHeaderLength;
    } else if (aesDec) {
        const std::size_t hlen = aes::SaltLength(e.aesStrength) + aes::kVerifierLength;
        pos += hlen;
        remaining -= hlen + aes::kCodeLength;
    }

    const ZipMethod* method = FindMethod(e.method);
    if (method == nullptr || method->decoder == Decoder::None) return VKZ_ERR_UNSUPPORTED;
    // Some writers mark an empty member as compressed with no data at all.
    const bool noData = remaining == 0 && e.uncompressedSize == 0;
    if (method->decoder == Decoder::Inflate64 && !noData)
        return ReadDeflate64(e, pos, remaining, zc, aesDec, sink);

    bool inflating = method->decoder == Decoder::Inflate && !noData;
    // Buffers as large as the member needs, within kChunk: a small member costs no large allocation.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kChunk)));
    // At least 4096 bytes even when the claimed size is 0: inflate needs room to make progress,
    // and only real output can show that a member is longer than it claims.
    std::vector<std::uint8_t> out(
        inflating ? static_cast<std::size_t>(std::clamp<std::uint64_t>(e.uncompressedSize, 4096, kChunk))
                  : 0);
    z_stream z{};
    // The negative window size tells zlib to expect raw deflate data, as ZIP stores it, without
    // zlib's own header and checksum.
    if (inflating && inflateInit2(&z, -MAX_WBITS) != Z_OK) return VKZ_ERR_MEMORY;
    // Frees inflate's state on every way out of the function. The flag keeps it from touching a
    // z_stream that was never initialised, as for a stored member.
    struct InflateEnd {
        z_stream* z;
        bool on;
        ~InflateEnd() {
            if (on) inflateEnd(z);
        }
    } inflateEnd{&z, inflating};

    const bool crcKept = CrcKept(e);
    std::uint32_t crc = 0;
    std::uint64_t produced = 0;
    // Stored data has no stream of its own to end, so it counts as ended from the start and the
    // final drain is skipped.
    bool streamEnd = !inflating;
    int rc = VKZ_OK;
    auto emit = [&](const std::uint8_t* p, std::size_t n) -> int {
        produced += n;
        if (produced > e.uncompressedSize) {  // more than the directory said
            readWhy_ = "its data comes out longer than the " + std::to_string(e.uncompressedSize) +
                       " bytes the directory gives";
            return VKZ_ERR_CORRUPT;
        }
        if (crcKept) crc = static_cast<std::uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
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
        // An rc other than VKZ_OK here comes from the chunk before. It is looked at only after
        // this chunk has been decrypted, because that step feeds the MAC. If an AES member of
        // three chunks goes bad in the first, the other two are still read and decrypted but no
        // longer unpacked.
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
            readWhy_ = "data follows the end of its compressed stream";
            continue;
        }
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(n);
        // One chunk of input can give many buffers of output, so inflate is called until the chunk
        // is used up. Output that it still holds at that point comes with the next chunk or in the
        // drain at the end.
        while (z.avail_in > 0 && rc == VKZ_OK && !streamEnd) {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            int zr = inflate(&z, Z_NO_FLUSH);
            if (zr == Z_STREAM_END) {
                streamEnd = true;
                if (z.avail_in > 0) {
                    rc = VKZ_ERR_CORRUPT;
                    readWhy_ = "data follows the end of its compressed stream";
                }
            } else if (zr == Z_MEM_ERROR) {
                rc = VKZ_ERR_MEMORY;
            } else if (zr != Z_OK && zr != Z_BUF_ERROR) {
                rc = VKZ_ERR_DECOMPRESS;
            }
            std::size_t have = out.size() - z.avail_out;
            // Without this test a call that neither takes input nor gives output would be repeated
            // forever. Z_BUF_ERROR together with some output is no failure.
            if (zr == Z_BUF_ERROR && have == 0) rc = VKZ_ERR_DECOMPRESS;  // no progress possible
            if (have > 0 && rc == VKZ_OK) rc = emit(out.data(), have);
        }
    }
    if (rc == VKZ_ERR_READ) return rc;
    if (aesDec) {
        std::uint8_t code[aes::kCodeLength];
        if (!ReadExact(*source_, pos, code, sizeof code)) return VKZ_ERR_READ;
        // As pos now stands right after the payload, the code was read from its place. The check
        // comes before rc is returned, so altered data is reported as failed authentication and
        // not as a decompression error.
        if (!aesDec->Check(code)) return VKZ_ERR_AUTH;
    }
    if (rc != VKZ_OK) return rc;
    // Drain what inflate still holds (the final block may come out after the last input).
    while (inflating && !streamEnd) {
        // There is no input left, so each round can only bring out what inflate still holds. A
        // round without output and without the end of the stream means that data is missing; a
        // deflated member with no data but a claimed size ends here as well.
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
    if (produced != e.uncompressedSize) {
        readWhy_ = "its data comes out " + std::to_string(produced) + " bytes, the directory gives " +
                   std::to_string(e.uncompressedSize);
        return VKZ_ERR_CORRUPT;
    }
    // Reached only when the size is right. An empty member leaves crc at 0, which is also the
    // CRC-32 of no data, so it needs no special case.
    if (crcKept && crc != e.crc32) return VKZ_ERR_CRC;
    return VKZ_OK;
}

}  // namespace vkzip
