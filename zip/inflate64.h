// Decoding of Deflate64 ("enhanced deflate", zip method 9): deflate with a 64 KiB window, length
// code 285 carrying 16 extra bits (lengths 3 to 65538) and distance codes 30 and 31 (distances up
// to 65536). The rest of the format is that of deflate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vkzip::inflate64 {

// Supplies compressed bytes: fills up to `capacity` bytes of `buf`, returns how many (0 at the end).
using Input = std::function<std::size_t(std::uint8_t* buf, std::size_t capacity)>;
// Receives decoded bytes in order; returning false stops the decoding (Status::Stopped).
using Output = std::function<bool(const std::uint8_t* data, std::size_t n)>;

enum class Status {
    Done,       // the last block ended; no whole byte of input was left over
    Invalid,    // the data is not a valid stream
    Truncated,  // the input ended before the last block did
    Trailing,   // whole bytes of input followed the end of the stream
    Stopped,    // the output refused bytes
};

// Decodes one whole stream from `input` to `output`.
[[nodiscard]] Status Decode(const Input& input, const Output& output);

}  // namespace vkzip::inflate64
