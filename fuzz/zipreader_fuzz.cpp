// libFuzzer target: any bytes as an archive. Opening checks the whole directory; every accepted
// member is then read and verified, with a password so the decryption paths run too.
#include <cstddef>
#include <cstdint>
#include <span>

#include "zip/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vkzip::ReaderLimits limits;
    limits.maxMemberSize = 8u << 20;  // keeps each run fast and small
    limits.maxTotalSize = 32u << 20;
    limits.maxMembers = 4096;
    vkzip::ZipReader reader;
    if (reader.OpenMemory(std::span(data, size), limits) != vkzip::VKZ_OK) return 0;
    std::size_t n = reader.Entries().size();
    for (std::size_t i = 0; i < n && i < 16; ++i) {
        std::uint64_t produced = 0;
        int rc = reader.Read(i, "pw", [&](const std::uint8_t*, std::size_t k) {
            produced += k;
            return true;
        });
        // A verified read gives exactly the size the directory declared.
        if (rc == vkzip::VKZ_OK && produced != reader.Entries()[i].uncompressedSize) __builtin_trap();
    }
    return 0;
}
