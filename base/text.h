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

}  // namespace vk::base
