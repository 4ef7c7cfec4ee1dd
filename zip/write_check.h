// Checking one member's data straight after it was written, while the writer goes on with the next.
#pragma once
#include <cstdint>
#include <string>

#include "base/secret.h"
#include "zip/writer.h"

namespace vkzip {

struct MemberCheck {
    std::string path;             // the archive being written
    std::uint64_t dataStart = 0;  // first byte after the local header
    std::uint64_t csize = 0;      // stored bytes, encryption header and code included
    bool deflated = true;
    Protection protection = Protection::None;
    vk::base::SecretText password;
    std::uint16_t dosTime = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

// Decrypts (AES code or check byte tested) and inflates the member's bytes, comparing CRC and size.
[[nodiscard]] int CheckMemberData(const MemberCheck& m);

}  // namespace vkzip
