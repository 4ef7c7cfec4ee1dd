// Native builds take Windows-1252 as the code page (zip/code_page.h).
#include "zip/code_page.h"

#include <cstdint>
#include <vector>

#include "base/secret.h"

namespace vkzip::codepage {

namespace {

// Windows-1252 from 0x80 to 0x9F; the other bytes are the characters of the same number. The five
// bytes that name no character there (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for themselves, as Windows
// converts them.
constexpr char32_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ByteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (k80[i] == c) return 0x80 + i;
    return -1;
}

// The characters of valid UTF-8; false when it is not.
bool Decode(std::string_view s, std::vector<char32_t>& out) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        char32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto x = static_cast<unsigned char>(s[i + k]);
            if ((x & 0xC0) != 0x80) return false;
            c = (c << 6) | (x & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return true;
}

void WipeChars(std::vector<char32_t>& v) {
    vk::base::Wipe(v.data(), v.size() * sizeof(char32_t));
    v.clear();
}

}  // namespace

bool FromUtf8(std::string_view utf8, std::string& bytes) {
    vk::base::Wipe(bytes);
    std::vector<char32_t> chars;
    bool ok = Decode(utf8, chars);
    for (std::size_t i = 0; ok && i < chars.size(); ++i) {
        const int b = ByteOf(chars[i]);
        if (b < 0)
            ok = false;
        else
            bytes.push_back(static_cast<char>(b));
    }
    WipeChars(chars);
    if (!ok) vk::base::Wipe(bytes);
    return ok;
}

std::string LossyFromUtf8(std::string_view text) {
    std::vector<char32_t> chars;
    if (!Decode(text, chars)) {
        // Not UTF-8: the bytes are the code page's already.
        WipeChars(chars);
        return std::string(text);
    }
    std::string bytes;
    for (char32_t c : chars) {
        const int b = ByteOf(c);
        // A character beyond the 16-bit range is two UTF-16 units on Windows, each one '?'.
        if (b >= 0)
            bytes.push_back(static_cast<char>(b));
        else
            bytes.append(c > 0xFFFF ? "??" : "?");
    }
    WipeChars(chars);
    return bytes;
}

}  // namespace vkzip::codepage
