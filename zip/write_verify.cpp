// Reading a written archive back with the same reader the restore uses, members in parallel.
#include <zlib.h>

#include <atomic>
#include <limits>
#include <thread>

#include "zip/reader.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace vkzip {

int VerifyArchive(const std::string& zipPath, std::string_view password, const std::vector<std::uint32_t>* expectedCrcs,
                  unsigned threads) {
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
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    if (threads > count) threads = static_cast<unsigned>(count ? count : 1);

    std::atomic<std::size_t> next{0};
    std::vector<int> results(count, VKZ_OK);
    auto work = [&](ZipReader& reader) {
        for (std::size_t i = next++; i < count; i = next++) {
            uLong crc = crc32_z(0, nullptr, 0);
            int rr = reader.Read(i, password, [&crc](const std::uint8_t* data, std::size_t n) {
                crc = crc32_z(crc, data, n);
                return true;
            });
            if (rr == VKZ_OK && expectedCrcs && static_cast<std::uint32_t>(crc) != (*expectedCrcs)[i]) rr = VKZ_ERR_CRC;
            results[i] = rr;
        }
    };
    std::vector<std::thread> pool;
    std::vector<int> openResults(threads, VKZ_OK);
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back([&, t] {
            ZipReader reader;
            openResults[t] = reader.Open(zipPath, limits);
            if (openResults[t] == VKZ_OK) work(reader);
        });
    }
    work(first);
    for (auto& t : pool) t.join();
    for (int o : openResults)
        if (o != VKZ_OK) return o;
    for (int x : results)
        if (x != VKZ_OK) return x;
    return VKZ_OK;
}

}  // namespace vkzip
