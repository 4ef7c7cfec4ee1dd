// Text helpers shared by the runtime and the zip library: header only, portable, no dependencies.
#pragma once
#include <cstddef>
#include <string_view>

namespace vk::base {

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Equal when the ASCII letters are taken without regard to case; every other byte must match.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Text is UTF-8: a character is a lead byte with the continuation bytes (10xxxxxx) that follow it.
constexpr bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of characters of `text`, not its bytes.
constexpr std::size_t CharacterCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!IsUtf8Continuation(c)) ++n;
    return n;
}

// The bytes of the first `count` characters of `text`: a cut never splits a character.
constexpr std::size_t CharacterPrefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if (!IsUtf8Continuation(text[i]) && seen++ == count) break;
    }
    return i;
}

}  // namespace vk::base
