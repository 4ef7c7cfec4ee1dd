// libFuzzer target: any bytes as a restore journal. The CRC-32 trailer is set right after the
// mutation, so that the parser behind the check sees the mutated bytes. A journal that parses must
// name only places inside the destination and temporary files of ours, and must encode back to the
// same bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zip/journal.h"
#include "zip/reader.h"
#include "zip/temporary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 4) {
        const std::size_t body = bytes.size() - 4;
        const auto crc = static_cast<std::uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(body)));
        for (int i = 0; i < 4; ++i)
            bytes[body + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    vkzip::journal::Journal j;
    if (!vkzip::journal::Parse(std::span<const std::uint8_t>(bytes), j)) return 0;
    for (const auto& e : j.entries) {
        const std::size_t slash = e.target.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : e.target.substr(0, slash + 1);
        if (!vkzip::IsSafeRelativeName(e.target) || !vkzip::temporary::IsStagedBeside(e.fresh, folder) ||
            (!e.old.empty() && !vkzip::temporary::IsStagedBeside(e.old, folder)))
            __builtin_trap();
    }
    for (const auto& stage : j.stages) {
        const std::size_t slash = stage.rfind('/');
        std::uint32_t run = 0;
        if (!vkzip::IsSafeRelativeName(stage) ||
            !vkzip::temporary::IsOurs(stage.substr(slash == std::string::npos ? 0 : slash + 1), &run) ||
            run != j.run)
            __builtin_trap();
    }
    const std::vector<std::uint8_t> again = vkzip::journal::Encode(j);
    if (again != bytes) {
        // A first-version journal encodes as the current one.
        vkzip::journal::Journal back;
        if (!vkzip::journal::Parse(again, back) || vkzip::journal::Encode(back) != again) __builtin_trap();
    }
    return 0;
}
