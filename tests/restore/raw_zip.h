// Zip archives of stored bytes written byte by byte, so a test can give members any name (hostile ones
// included) or a wrong CRC, which a real writer would refuse to produce.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vk::test {

struct RawMember {
    std::string name;
    std::string data;
    bool badCrc = false;
    unsigned method = 0;  // the bytes stay stored: a refused method is never decoded
};

inline void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::string RawZip(const std::vector<RawMember>& members) {
    std::string out, central;
    for (const RawMember& m : members) {
        std::uint32_t crc =
            crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size()));
        if (m.badCrc) crc ^= 0x5A5A5A5A;
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        auto common = [&](std::string& s) {
            Put16(s, 20);  // version needed
            Put16(s, 0);   // flags
            Put16(s, m.method);
            Put16(s, 0x6000);  // 12:00
            Put16(s, 0x5867);  // 2024-03-07
            Put32(s, crc);
            Put32(s, static_cast<std::uint32_t>(m.data.size()));
            Put32(s, static_cast<std::uint32_t>(m.data.size()));
            Put16(s, static_cast<unsigned>(m.name.size()));
            Put16(s, 0);  // extra
        };
        Put32(out, 0x04034b50);
        common(out);
        out += m.name;
        out += m.data;
        Put32(central, 0x02014b50);
        Put16(central, 20);  // made by
        common(central);
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0);  // external attributes
        Put32(central, offset);
        central += m.name;
    }
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(members.size()));
    Put16(out, static_cast<unsigned>(members.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace vk::test
