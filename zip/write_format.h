// What the writer adds to the zip records of zip/format.h: an owning record builder, and the
// shorter names the writer's code uses for the shared constants.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zip/format.h"

namespace vkzip::wfmt {

using format::Get16;
using format::Get32;
using format::Get64;
using format::Put16;
using format::Put32;
using format::Put64;

constexpr std::uint32_t kLocalSig = format::kLocalHeaderSig;
constexpr std::uint32_t kCentralSig = format::kCentralHeaderSig;
constexpr std::uint32_t kEndSig = format::kEndSig;
constexpr std::uint32_t kZip64EndSig = format::kZip64EndSig;
constexpr std::uint32_t kZip64LocatorSig = format::kZip64LocatorSig;
constexpr std::uint32_t kDescriptorSig = format::kDataDescriptorSig;

constexpr std::uint16_t kExtraZip64 = format::kExtraZip64;
constexpr std::uint16_t kExtraTime = format::kExtraTimestamp;
constexpr std::uint16_t kExtraAes = format::kExtraAes;

constexpr std::uint16_t kFlagEncrypted = format::kFlagEncrypted;
constexpr std::uint16_t kFlagDescriptor = format::kFlagDataDescriptor;
constexpr std::uint16_t kFlagUtf8 = format::kFlagUtf8;

constexpr std::uint16_t kMethodStore = format::kMethodStore;
constexpr std::uint16_t kMethodDeflate = format::kMethodDeflate;
constexpr std::uint16_t kMethodAes = format::kMethodAes;

constexpr std::size_t kLocalHeaderSize = format::kLocalHeaderSize;
constexpr std::size_t kCentralHeaderSize = format::kCentralHeaderSize;
constexpr std::size_t kEndSize = format::kEndSize;
constexpr std::size_t kZip64EndSize = format::kZip64EndSize;
constexpr std::size_t kZip64LocatorSize = format::kZip64LocatorSize;

// A record being built; it owns its bytes (format::ByteWriter appends to a buffer it is given).
struct Record {
    std::vector<std::uint8_t> b;
    void U8(std::uint8_t v) { b.push_back(v); }
    void U16(std::uint16_t v) { format::ByteWriter(b).U16(v); }
    void U32(std::uint32_t v) { format::ByteWriter(b).U32(v); }
    void U64(std::uint64_t v) { format::ByteWriter(b).U64(v); }
    void Raw(const void* p, std::size_t n) {
        auto* c = static_cast<const std::uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    }
};

}  // namespace vkzip::wfmt
