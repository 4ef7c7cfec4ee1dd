#include "runtime/text.h"

#include <algorithm>
#include <cctype>

#include "base/text.h"

namespace vk {

// Removes only spaces, not tabs; an all-blank string becomes empty.
std::string Clip(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string LeftTrim(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}

std::string Cut(std::string_view s, std::size_t capacity) {
    return std::string(s.substr(0, base::CharacterPrefixBytes(s, capacity)));
}

// Always returns exactly `width` bytes: at width 4, "AB" gains two spaces and "ABCDE" loses its E.
std::string Pad(std::string_view s, std::size_t width) {
    std::string r(s.substr(0, width));
    r.resize(width, ' ');
    return r;
}

std::string Upper(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return r;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return base::EqualsNoCase(a, b);
}

}  // namespace vk
