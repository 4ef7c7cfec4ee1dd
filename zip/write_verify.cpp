// Reading a written archive back with the same reader the restore uses, members in parallel.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

#include "zip/files.h"
#include "zip/reader.h"
#include "zip/result.h"
#include "zip/winzip_aes.h"
#include "zip/write_check.h"
#include "zip/writer.h"
#include "zip/zipcrypto.h"

namespace vkzip {

// Reads the member through its own file object in one forward pass: encryption header, then data
// decrypted, inflated and summed piece by piece. Failures give VKZ_ERR_VERIFY whatever their
// cause, except when zlib cannot be set up, which gives VKZ_ERR_MEMORY.
int CheckMemberData(const MemberCheck& m) {
    int r = VKZ_OK;
    auto in = files::Files().OpenRead(m.path, files::Share::Everyone, r);
    if (!in) return VKZ_ERR_VERIFY;
    std::uint64_t pos = m.dataStart, left = m.csize;
    // `left` is the budget of stored bytes: a read beyond it or a short one fails, so the check
    // cannot stray into the record that follows.
    auto read = [&](std::uint8_t* p, std::size_t n) {
        std::size_t got = 0;
        if (n > left || in->ReadAt(pos, p, n, got) != VKZ_OK || got != n) return false;
        pos += n;
        left -= n;
        return true;
    };
    std::unique_ptr<aes::Decryptor> aes;
    std::optional<zipcrypto::Keys> zc;
    std::uint8_t code[aes::kCodeLength] = {};
    if (m.protection == Protection::Aes256) {
        // 16 bytes of salt for strength 3 plus the 2-byte verifier. With csize 100, 18 go here, 10
        // to the code and 72 remain as ciphertext.
        std::uint8_t header[18];
        if (!read(header, sizeof header) || left < sizeof code) return VKZ_ERR_VERIFY;
        std::size_t got = 0;
        // The code is fetched from the end in advance, without moving `pos`; taking it off `left`
        // keeps it out of the decryption loop.
        if (in->ReadAt(pos + left - sizeof code, code, sizeof code, got) != VKZ_OK || got != sizeof code)
            return VKZ_ERR_VERIFY;
        left -= sizeof code;
        aes::Decryptor::Status st;
        aes = aes::Decryptor::Create(m.password, aes::kStrength256, header, st);
        if (!aes) return VKZ_ERR_VERIFY;
    } else if (m.protection == Protection::ZipCrypto) {
        std::uint8_t header[zipcrypto::kHeaderLength];
        if (!read(header, sizeof header)) return VKZ_ERR_VERIFY;
        zc.emplace(m.password);
        // The byte expected at the end of the header is the high byte of the DOS time: 0x6A3C
        // gives 0x6A.
        if (!zipcrypto::CheckHeader(*zc, header, static_cast<std::uint8_t>(m.dosTime >> 8)))
            return VKZ_ERR_VERIFY;
    }
    z_stream zs{};
    // Negative window bits select raw deflate, as zip stores it, without zlib header or checksum.
    // From here on every path must reach inflateEnd, so the loop records errors in `result`
    // instead of returning.
    if (m.deflated && inflateInit2(&zs, -15) != Z_OK) return VKZ_ERR_MEMORY;
    std::vector<std::uint8_t> buf(1 << 18), out(1 << 18);
    uLong crc = crc32_z(0, nullptr, 0);
    std::uint64_t produced = 0;
    // Stored data has no end mark, so it counts as ended from the start.
    bool ended = !m.deflated;
    int result = VKZ_OK;
    while (left > 0 && result == VKZ_OK) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
        if (!read(buf.data(), n)) {
            result = VKZ_ERR_VERIFY;
            break;
        }
        // Decryption works in place and carries state from piece to piece, so the pieces must come
        // in file order, each exactly once.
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
    if (m.deflated) inflateEnd(&zs);
    if (result != VKZ_OK || !ended || produced != m.size || static_cast<std::uint32_t>(crc) != m.crc)
        return VKZ_ERR_VERIFY;
    // Comes last because the code covers the whole ciphertext, which has only now passed through
    // Decrypt.
    if (aes && !aes->Check(code)) return VKZ_ERR_VERIFY;
    return VKZ_OK;
}

// Entry i is compared with (*expectedCrcs)[i] and skipped if (*dataChecked)[i] is set, so both
// lists must follow the order of the archive's entries.
int VerifyArchive(const std::string& zipPath, std::string_view password,
                  const std::vector<std::uint32_t>* expectedCrcs, unsigned threads,
                  const std::vector<char>* dataChecked) {
    ReaderLimits limits;
    // Our own sizes are trusted here; the limits guard restores against hostile archives.
    limits.maxMemberSize = std::numeric_limits<std::uint64_t>::max();
    limits.maxTotalSize = std::numeric_limits<std::uint64_t>::max();
    limits.maxMembers = std::numeric_limits<std::uint64_t>::max();
    limits.maxRatio = std::numeric_limits<std::uint64_t>::max();
    ZipReader first;
    int r = first.Open(zipPath, limits);
    if (r != VKZ_OK) return r;
    std::size_t count = first.Entries().size();
    if (expectedCrcs && expectedCrcs->size() != count) return VKZ_ERR_VERIFY;
    if (threads == 0) threads = files::UsableProcessors();
    // No more threads than members, but at least one: 8 threads for 3 members become 3, and an
    // empty archive gets 1.
    if (threads > count) threads = static_cast<unsigned>(count ? count : 1);

    // Each index is handed out once, so every thread writes only its own elements of `results` and
    // no lock is needed.
    std::atomic<std::size_t> next{0};
    std::vector<int> results(count, VKZ_OK);
    auto work = [&](ZipReader& reader) {
        for (std::size_t i = next++; i < count; i = next++) {
            if (dataChecked && i < dataChecked->size() && (*dataChecked)[i]) continue;
            uLong crc = crc32_z(0, nullptr, 0);
            int rr = reader.Read(i, password, [&crc](const std::uint8_t* data, std::size_t n) {
                crc = crc32_z(crc, data, n);
                return true;
            });
            if (rr == VKZ_OK && expectedCrcs && static_cast<std::uint32_t>(crc) != (*expectedCrcs)[i])
                rr = VKZ_ERR_CRC;
            results[i] = rr;
        }
    };
    std::vector<std::thread> pool;
    std::vector<int> openResults(threads, VKZ_OK);
    files::FileSystem& fs = files::Files();
    // Starts at 1 because the calling thread works too, with the reader already open. Each other
    // thread opens its own reader; if that fails it takes no index and the rest do the work, but
    // the call still fails.
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back([&, t] {
            files::ScopedFiles use(fs);
            ZipReader reader;
            openResults[t] = reader.Open(zipPath, limits);
            if (openResults[t] == VKZ_OK) work(reader);
        });
    }
    work(first);
    for (auto& t : pool) t.join();
    // Checked only after all threads have joined. Open errors come first, then the failed member
    // with the lowest index, not the one that failed earliest.
    for (int o : openResults)
        if (o != VKZ_OK) return o;
    for (int x : results)
        if (x != VKZ_OK) return x;
    return VKZ_OK;
}

}  // namespace vkzip
