// The Deflate64 decoder on streams 7-Zip wrote (from the peer corpus) and on small hand-made ones.
#include "zip/inflate64.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zip/format.h"
#include "zip/reader.h"

namespace vkzip {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path PeersFolder() {
    std::string dir = VK_PEERS_DIR;
#if defined(_WIN32)
    if (!dir.empty() && dir.front() == '/') dir = "Z:" + dir;
#endif
    return fs::path(dir);
}

Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string t = s.str();
    return Bytes(t.begin(), t.end());
}

// The compressed bytes of the only member of a stored peer archive.
Bytes MemberStream(const char* archive) {
    Bytes zip = ReadAll(PeersFolder() / archive);
    ZipReader r;
    EXPECT_EQ(r.OpenMemory(zip), VKZ_OK);
    const ZipEntry& e = r.Entries().at(0);
    EXPECT_EQ(e.method, format::kMethodDeflate64);
    return Bytes(zip.begin() + static_cast<std::ptrdiff_t>(e.dataOffset),
                 zip.begin() + static_cast<std::ptrdiff_t>(e.dataOffset + e.compressedSize));
}

struct Decoded {
    inflate64::Status status;
    Bytes out;
};

// Decodes `in`, handing it over `chunk` bytes at a time.
Decoded Decode(const Bytes& in, std::size_t chunk = 1 << 16, std::size_t stopAfter = SIZE_MAX) {
    std::size_t pos = 0;
    Decoded r;
    r.status = inflate64::Decode(
        [&](std::uint8_t* buf, std::size_t cap) {
            std::size_t n = std::min({cap, chunk, in.size() - pos});
            std::copy(in.begin() + static_cast<std::ptrdiff_t>(pos),
                      in.begin() + static_cast<std::ptrdiff_t>(pos + n), buf);
            pos += n;
            return n;
        },
        [&](const std::uint8_t* p, std::size_t n) {
            r.out.insert(r.out.end(), p, p + n);
            return r.out.size() < stopAfter;
        });
    return r;
}

TEST(Inflate64, DecodesWhat7ZipWrote) {
    const Bytes wide = ReadAll(PeersFolder() / "payload" / "wide.bin");
    for (const char* archive : {"7z-deflate64-mx9.zip"}) {
        Bytes stream = MemberStream(archive);
        // In one piece, and a byte at a time (every bit-buffer refill at a chunk boundary).
        for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}, std::size_t{7}}) {
            Decoded r = Decode(stream, chunk);
            EXPECT_EQ(r.status, inflate64::Status::Done) << archive << " chunk " << chunk;
            EXPECT_TRUE(r.out == wide) << archive << " chunk " << chunk;
        }
    }
}

TEST(Inflate64, DamagedStreamsSaySo) {
    const Bytes stream = MemberStream("7z-deflate64-mx9.zip");
    struct Case {
        const char* label;
        Bytes in;
        inflate64::Status status;
    };
    Bytes cut(stream.begin(), stream.end() - 1);
    Bytes half(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    Bytes longer = stream;
    longer.push_back(0);
    Bytes flipped = stream;
    flipped[flipped.size() / 3] ^= 0x5A;
    // Stored block: final, type 0, LEN 5, NLEN !5, then the bytes.
    Bytes stored = {0x01, 5, 0, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o'};
    Bytes storedBadLength = {0x01, 5, 0, 0xFA, 0xFE, 'h', 'e', 'l', 'l', 'o'};
    // Block type 3 does not exist.
    Bytes reservedType = {0x07, 0};
    // Fixed codes: final block, type 1, then length code 257 (0000001) and distance code 0:
    // a copy from one byte back before any byte was written.
    Bytes tooFarBack = {0x03, 0x02, 0x00};
    const Case cases[] = {
        {"one byte short", cut, inflate64::Status::Truncated},
        {"half of it", half, inflate64::Status::Truncated},
        {"a byte after the end", longer, inflate64::Status::Trailing},
        {"stored block", stored, inflate64::Status::Done},
        {"stored block whose lengths disagree", storedBadLength, inflate64::Status::Invalid},
        {"reserved block type", reservedType, inflate64::Status::Invalid},
        {"distance before the start", tooFarBack, inflate64::Status::Invalid},
        {"empty input", {}, inflate64::Status::Truncated},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.in).status, c.status) << c.label;
    EXPECT_EQ(Decode(stored).out, (Bytes{'h', 'e', 'l', 'l', 'o'}));
    // A flipped byte either breaks the code or changes the bytes; it never passes as the original.
    Decoded f = Decode(flipped);
    EXPECT_TRUE(f.status != inflate64::Status::Done ||
                f.out != ReadAll(PeersFolder() / "payload" / "wide.bin"));
}

TEST(Inflate64, OutputCanStopTheDecoding) {
    Decoded r = Decode(MemberStream("7z-deflate64-mx9.zip"), 1 << 16, 1);
    EXPECT_EQ(r.status, inflate64::Status::Stopped);
}

}  // namespace
}  // namespace vkzip
