/*
 * Puts UTF-8 text into upper case one character at a time, without the system's locale.
 * FoldByTable walks the bytes, decodes the short forms, sends each character through Upper and has
 * Append encode the result again. Upper finds the character's run by binary search, so the table
 * must stay sorted by first letter and its runs must not overlap.
 */
#include "zip/name_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vkzip {
namespace {

// Runs of lower-case letters: `first`..`last`, every `step`-th one, maps to itself plus `delta`.
struct Run {
    // With step 2 the run covers alternating pairs: in 0x0101..0x012F the odd numbers are the
    // small letters and the even ones between them are already capitals.
    std::uint16_t first, last;
    // Signed and wider than 16 bits, because some capitals lie far above their small letters
    // (42319 for 0x025C).
    std::int32_t delta;
    std::uint8_t step;
};

// The file system's upper-case mapping of U+0080..U+052F, as Windows answers it.
constexpr Run kRuns[] = {
    {0x00E0, 0x00F6, -32, 1},   {0x00F8, 0x00FE, -32, 1},   {0x00FF, 0x00FF, 121, 1},
    {0x0101, 0x012F, -1, 2},    {0x0133, 0x0137, -1, 2},    {0x013A, 0x0148, -1, 2},
    {0x014B, 0x0177, -1, 2},    {0x017A, 0x017E, -1, 2},    {0x0180, 0x0180, 195, 1},
    {0x0183, 0x0185, -1, 2},    {0x0188, 0x0188, -1, 1},    {0x018C, 0x018C, -1, 1},
    {0x0192, 0x0192, -1, 1},    {0x0195, 0x0195, 97, 1},    {0x0199, 0x0199, -1, 1},
    {0x019A, 0x019A, 163, 1},   {0x019E, 0x019E, 130, 1},   {0x01A1, 0x01A5, -1, 2},
    {0x01A8, 0x01A8, -1, 1},    {0x01AD, 0x01AD, -1, 1},    {0x01B0, 0x01B0, -1, 1},
    {0x01B4, 0x01B6, -1, 2},    {0x01B9, 0x01B9, -1, 1},    {0x01BD, 0x01BD, -1, 1},
    {0x01BF, 0x01BF, 56, 1},    {0x01C6, 0x01C6, -2, 1},    {0x01C9, 0x01C9, -2, 1},
    {0x01CC, 0x01CC, -2, 1},    {0x01CE, 0x01DC, -1, 2},    {0x01DD, 0x01DD, -79, 1},
    {0x01DF, 0x01EF, -1, 2},    {0x01F3, 0x01F3, -2, 1},    {0x01F5, 0x01F5, -1, 1},
    {0x01F9, 0x021F, -1, 2},    {0x0223, 0x0233, -1, 2},    {0x023C, 0x023C, -1, 1},
    {0x023F, 0x0240, 10815, 1}, {0x0242, 0x0242, -1, 1},    {0x0247, 0x024F, -1, 2},
    {0x0250, 0x0250, 10783, 1}, {0x0251, 0x0251, 10780, 1}, {0x0252, 0x0252, 10782, 1},
    {0x0253, 0x0253, -210, 1},  {0x0254, 0x0254, -206, 1},  {0x0256, 0x0257, -205, 1},
    {0x0259, 0x0259, -202, 1},  {0x025B, 0x025B, -203, 1},  {0x025C, 0x025C, 42319, 1},
    {0x0260, 0x0260, -205, 1},  {0x0261, 0x0261, 42315, 1}, {0x0263, 0x0263, -207, 1},
    {0x0265, 0x0265, 42280, 1}, {0x0266, 0x0266, 42308, 1}, {0x0268, 0x0268, -209, 1},
    {0x0269, 0x0269, -211, 1},  {0x026A, 0x026A, 42308, 1}, {0x026B, 0x026B, 10743, 1},
    {0x026C, 0x026C, 42305, 1}, {0x026F, 0x026F, -211, 1},  {0x0271, 0x0271, 10749, 1},
    {0x0272, 0x0272, -213, 1},  {0x0275, 0x0275, -214, 1},  {0x027D, 0x027D, 10727, 1},
    {0x0280, 0x0280, -218, 1},  {0x0282, 0x0282, 42307, 1}, {0x0283, 0x0283, -218, 1},
    {0x0287, 0x0287, 42282, 1}, {0x0288, 0x0288, -218, 1},  {0x0289, 0x0289, -69, 1},
    {0x028A, 0x028B, -217, 1},  {0x028C, 0x028C, -71, 1},   {0x0292, 0x0292, -219, 1},
    {0x029D, 0x029D, 42261, 1}, {0x029E, 0x029E, 42258, 1}, {0x0371, 0x0373, -1, 2},
    {0x0377, 0x0377, -1, 1},    {0x037B, 0x037D, 130, 1},   {0x03AC, 0x03AC, -38, 1},
    {0x03AD, 0x03AF, -37, 1},   {0x03B1, 0x03C1, -32, 1},   {0x03C3, 0x03CB, -32, 1},
    {0x03CC, 0x03CC, -64, 1},   {0x03CD, 0x03CE, -63, 1},   {0x03D7, 0x03D7, -8, 1},
    {0x03D9, 0x03EF, -1, 2},    {0x03F2, 0x03F2, 7, 1},     {0x03F3, 0x03F3, -116, 1},
    {0x03F8, 0x03F8, -1, 1},    {0x03FB, 0x03FB, -1, 1},    {0x0430, 0x044F, -32, 1},
    {0x0450, 0x045F, -80, 1},   {0x0461, 0x0481, -1, 2},    {0x048B, 0x04BF, -1, 2},
    {0x04C2, 0x04CE, -1, 2},    {0x04CF, 0x04CF, -15, 1},   {0x04D1, 0x052F, -1, 2},
};

char32_t Upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c < 0x80 || c > 0x52F) return c;
    // Finds the first run that starts after c; the one before it is then the only run that can
    // hold c.
    auto it = std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                               [](char32_t v, const Run& r) { return v < r.first; });
    // Characters from 0x80 to 0xDF come before the first run, and std::prev would step off the
    // table.
    if (it == std::begin(kRuns)) return c;
    const Run& r = *std::prev(it);
    // Gaps between runs and the capitals inside a stepped run stay as they are: 0x00F7 is past its
    // run's end 0x00F6, and 0x0102 is at an odd distance from 0x0101.
    if (c > r.last || (c - r.first) % r.step != 0) return c;
    // For example 0x00FF + 121 = 0x0178.
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + r.delta);
}

// Three bytes are the longest form needed, as no mapping leaves the 16-bit range. A two-byte
// letter can grow to three: 0x0250 becomes 0x2C6F, written E2 B1 AF.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string FoldByTable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // Two-byte forms start at 0xC2 because 0xC0 and 0xC1 could only spell ASCII in overlong
        // form; those bytes are copied, not decoded.
        const auto b = static_cast<unsigned char>(s[i]);
        // Only the one- and two-byte forms can be in the table; longer ones are copied as they are.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() &&
            (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // C3 A9 gives 3 << 6 | 0x29 = 0xE9, which Upper turns into 0xC9, written back as C3
            // 89.
            const char32_t c = (char32_t{b} & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
            Append(out, Upper(c));
            i += 2;
        } else if (b < 0x80) {
            Append(out, Upper(b));
            ++i;
        } else {
            // Takes one byte only. The continuation bytes of a longer form are below 0xC2, so they
            // come back to this branch one by one and the form stays whole.
            out += s[i++];
        }
    }
    return out;
}

}  // namespace vkzip
