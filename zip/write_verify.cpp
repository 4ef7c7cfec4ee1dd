// Reading a written archive back: its directory and local headers with the reader the restore uses,
// the members' data by several threads.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "zip/files.h"
#include "zip/format.h"
#include "zip/reader.h"
#include "zip/result.h"
#include "zip/winzip_aes.h"
#include "zip/write_check.h"
#include "zip/writer.h"
#include "zip/zipcrypto.h"

namespace vkzip {

namespace {

// Archive bytes for one checking thread: its own handle, and the stretch it read last in one go, so
// that a run of small members costs one read rather than several each.
class SpanReader {
  public:
    explicit SpanReader(files::InFile& file) : file_(file) {}
    // Reads [start, end) at once when it is small enough; later reads inside it come from memory.
    void Prefetch(std::uint64_t start, std::uint64_t end) {
        if (end <= start || end - start > kSpan) return;
        if (start >= start_ && end <= end_) return;
        span_.resize(static_cast<std::size_t>(end - start));
        std::size_t got = 0;
        if (file_.ReadAt(start, span_.data(), span_.size(), got) != VKZ_OK || got != span_.size()) {
            start_ = end_ = 0;
            return;
        }
        start_ = start;
        end_ = end;
    }
    [[nodiscard]] bool ReadAt(std::uint64_t pos, std::uint8_t* p, std::size_t n) {
        if (pos >= start_ && pos + n <= end_) {
            std::memcpy(p, span_.data() + (pos - start_), n);
            return true;
        }
        std::size_t got = 0;
        return file_.ReadAt(pos, p, n, got) == VKZ_OK && got == n;
    }

  private:
    static constexpr std::uint64_t kSpan = 1 << 20;
    files::InFile& file_;
    std::vector<std::uint8_t> span_;
    std::uint64_t start_ = 0, end_ = 0;
};

// What one checking thread keeps from member to member: buffers and the inflate state.
struct CheckScratch {
    CheckScratch() : buf(1 << 18), out(1 << 18) {}
    ~CheckScratch() {
        if (inflating) inflateEnd(&zs);
    }
    CheckScratch(const CheckScratch&) = delete;
    CheckScratch& operator=(const CheckScratch&) = delete;
    std::vector<std::uint8_t> buf, out;
    z_stream zs{};
    bool inflating = false;
};

int CheckData(const MemberCheck& m, SpanReader& in, CheckScratch& s) {
    std::uint64_t pos = m.dataStart, left = m.csize;
    auto read = [&](std::uint8_t* p, std::size_t n) {
        if (n > left || !in.ReadAt(pos, p, n)) return false;
        pos += n;
        left -= n;
        return true;
    };
    std::unique_ptr<aes::Decryptor> aes;
    std::optional<zipcrypto::Keys> zc;
    std::uint8_t code[aes::kCodeLength] = {};
    if (m.protection == Protection::Aes256) {
        std::uint8_t header[18];
        if (!read(header, sizeof header) || left < sizeof code) return VKZ_ERR_VERIFY;
        if (!in.ReadAt(pos + left - sizeof code, code, sizeof code)) return VKZ_ERR_VERIFY;
        left -= sizeof code;
        aes::Decryptor::Status st;
        aes = aes::Decryptor::Create(m.password, aes::kStrength256, header, st);
        if (!aes) return VKZ_ERR_VERIFY;
    } else if (m.protection == Protection::ZipCrypto) {
        std::uint8_t header[zipcrypto::kHeaderLength];
        if (!read(header, sizeof header)) return VKZ_ERR_VERIFY;
        zc.emplace(m.password);
        if (!zipcrypto::CheckHeader(*zc, header, static_cast<std::uint8_t>(m.dosTime >> 8)))
            return VKZ_ERR_VERIFY;
    }
    z_stream& zs = s.zs;
    if (m.deflated) {
        int z = s.inflating ? inflateReset(&zs) : inflateInit2(&zs, -15);
        if (z != Z_OK) return VKZ_ERR_MEMORY;
        s.inflating = true;
    }
    std::vector<std::uint8_t>&buf = s.buf, &out = s.out;
    uLong crc = crc32_z(0, nullptr, 0);
    std::uint64_t produced = 0;
    bool ended = !m.deflated;
    int result = VKZ_OK;
    while (left > 0 && result == VKZ_OK) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
        if (!read(buf.data(), n)) {
            result = VKZ_ERR_VERIFY;
            break;
        }
        if (aes) aes->Decrypt(buf.data(), n);
        if (zc) zc->Decrypt(buf.data(), n);
        if (!m.deflated) {
            crc = crc32_z(crc, buf.data(), n);
            produced += n;
            continue;
        }
        zs.next_in = buf.data();
        zs.avail_in = static_cast<uInt>(n);
        while (zs.avail_in > 0 && !ended) {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            int z = inflate(&zs, Z_NO_FLUSH);
            std::size_t got = out.size() - zs.avail_out;
            crc = crc32_z(crc, out.data(), got);
            produced += got;
            if (z == Z_STREAM_END) {
                ended = true;
            } else if (z != Z_OK && !(z == Z_BUF_ERROR && got > 0)) {
                result = VKZ_ERR_VERIFY;
                break;
            }
        }
        if (ended && zs.avail_in > 0) result = VKZ_ERR_VERIFY;  // bytes after the end of the stream
    }
    if (result != VKZ_OK || !ended || produced != m.size || static_cast<std::uint32_t>(crc) != m.crc)
        return VKZ_ERR_VERIFY;
    if (aes && !aes->Check(code)) return VKZ_ERR_VERIFY;
    return VKZ_OK;
}

// The members the writer makes are checked by CheckData; any other kind (an archive of another
// writer) goes through the reader.
bool WriterKind(const ZipEntry& e) {
    if (e.method != format::kMethodStore && e.method != format::kMethodDeflate) return false;
    if (e.method == format::kMethodDeflate && e.compressedSize == 0) return false;
    switch (e.encryption) {
        case Encryption::None:
            return true;
        case Encryption::Aes:
            return e.aesStrength == aes::kStrength256;
        case Encryption::ZipCrypto:
            return (e.flags & format::kFlagDataDescriptor) != 0;
    }
    return false;
}

Protection ProtectionOf(const ZipEntry& e) {
    return e.encryption == Encryption::Aes         ? Protection::Aes256
           : e.encryption == Encryption::ZipCrypto ? Protection::ZipCrypto
                                                   : Protection::None;
}

}  // namespace

int CheckMemberData(const MemberCheck& m) {
    int r = VKZ_OK;
    auto in = files::Files().OpenRead(m.path, files::Share::Everyone, r);
    if (!in) return VKZ_ERR_VERIFY;
    SpanReader reader(*in);
    CheckScratch scratch;
    return CheckData(m, reader, scratch);
}

// The archive's directory and every local header are read once, by the reader a restore uses, which
// keeps one record per member; the data of the members is then checked by several threads, each with
// its own handle, taking runs of consecutive members in the order they were written. Nothing else is
// kept per member, so the memory does not grow with the threads.
int VerifyArchive(const std::string& zipPath, std::string_view password,
                  const std::vector<std::uint32_t>* expectedCrcs, unsigned threads,
                  const std::vector<char>* dataChecked, std::string_view keyBytes) {
    ReaderLimits limits;
    // Our own sizes are trusted here; the limits guard restores against hostile archives.
    limits.maxMemberSize = std::numeric_limits<std::uint64_t>::max();
    limits.maxTotalSize = std::numeric_limits<std::uint64_t>::max();
    limits.maxMembers = std::numeric_limits<std::uint64_t>::max();
    limits.maxRatio = std::numeric_limits<std::uint64_t>::max();
    ZipReader reader;
    int r = reader.Open(zipPath, limits);
    if (r != VKZ_OK) return r;
    const std::vector<ZipEntry>& entries = reader.Entries();
    const std::size_t count = entries.size();
    if (expectedCrcs && expectedCrcs->size() != count) return VKZ_ERR_VERIFY;
    if (threads == 0) threads = files::UsableProcessors();
    if (threads > count) threads = static_cast<unsigned>(count ? count : 1);

    // The first failing member (in directory order) decides the result, as a one-by-one pass would.
    std::mutex failMutex;
    std::size_t failedAt = count;
    int failure = VKZ_OK;
    auto fail = [&](std::size_t i, int code) {
        std::lock_guard<std::mutex> lock(failMutex);
        if (i < failedAt) {
            failedAt = i;
            failure = code;
        }
    };
    auto expectedCrc = [&](std::size_t i, const ZipEntry& e, std::uint32_t& crc) {
        bool stored = !(e.encryption == Encryption::Aes && e.aesVersion == 2);
        if (expectedCrcs) {
            crc = (*expectedCrcs)[i];
            return !stored || e.crc32 == crc;
        }
        crc = e.crc32;
        return stored;  // an AE-2 member without an expected CRC: its code alone vouches for it
    };
    auto checked = [&](std::size_t i) { return dataChecked && i < dataChecked->size() && (*dataChecked)[i]; };

    constexpr std::size_t kRun = 64;  // members a thread takes at a time
    std::atomic<std::size_t> next{0};
    std::atomic<bool> others{false};  // members of other writers, left to the reader
    files::FileSystem& fs = files::Files();
    auto work = [&] {
        files::ScopedFiles use(fs);
        int open = VKZ_OK;
        auto file = fs.OpenRead(zipPath, files::Share::Readers, open);
        if (!file) {
            fail(0, open);
            return;
        }
        SpanReader in(*file);
        CheckScratch scratch;
        MemberCheck m;
        m.password = keyBytes.empty() ? password : keyBytes;
        for (std::size_t first = next.fetch_add(kRun); first < count; first = next.fetch_add(kRun)) {
            const std::size_t last = std::min(count, first + kRun);
            for (std::size_t i = first; i < last; ++i) {
                const ZipEntry& e = entries[i];
                if (checked(i)) continue;
                if (!WriterKind(e)) {
                    others = true;
                    continue;
                }
                if (e.encryption != Encryption::None && password.empty()) {
                    fail(i, VKZ_ERR_PASSWORD_REQUIRED);
                    continue;
                }
                std::uint32_t crc = 0;
                if (!expectedCrc(i, e, crc)) {
                    if (expectedCrcs) {
                        fail(i, VKZ_ERR_CRC);  // the directory holds another CRC than the one written
                    } else {
                        others = true;  // no CRC to compare with: the reader checks its code
                    }
                    continue;
                }
                // The members from here to the end of the run in one read, when they lie together.
                in.Prefetch(e.dataOffset, entries[last - 1].dataOffset + entries[last - 1].compressedSize);
                m.dataStart = e.dataOffset;
                m.csize = e.compressedSize;
                m.deflated = e.method == format::kMethodDeflate;
                m.protection = ProtectionOf(e);
                m.dosTime = e.dosTime;
                m.size = e.uncompressedSize;
                m.crc = crc;
                int c = CheckData(m, in, scratch);
                if (c != VKZ_OK) fail(i, c);
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (failure != VKZ_OK) return failure;
    if (!others) return VKZ_OK;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t crc = 0;
        if (checked(i) || (WriterKind(entries[i]) && expectedCrc(i, entries[i], crc))) continue;
        uLong sum = crc32_z(0, nullptr, 0);
        int rr = reader.Read(i, password, [&sum](const std::uint8_t* data, std::size_t n) {
            sum = crc32_z(sum, data, n);
            return true;
        });
        if (rr == VKZ_OK && expectedCrcs && static_cast<std::uint32_t>(sum) != (*expectedCrcs)[i])
            rr = VKZ_ERR_CRC;
        if (rr != VKZ_OK) return rr;
    }
    return VKZ_OK;
}

}  // namespace vkzip
