// The password as archives take it: its first 64 characters (not bytes) without trailing blanks.
#include "app/password.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

// Repeats a whole character, whatever its length in bytes, so n counts characters.
std::string Times(int n, const std::string& s) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// The mixed case tells the two ways of counting apart: 48 letters of one byte and 17 of two make
// 65 characters in 82 bytes. Cutting at 64 characters leaves 16 of the Cyrillic letters, cutting
// at 64 bytes would leave 8.
TEST(ArchivePassword, KeepsTheFirst64CharactersWhateverTheirBytes) {
    const std::string zhe = "\xD0\xB6", box = "\xF0\x9F\x93\xA6";
    struct Case {
        const char* what;
        std::string password, expected;
    } cases[] = {
        {"ASCII, 64", Times(64, "a"), Times(64, "a")},
        {"ASCII, 65", Times(65, "a"), Times(64, "a")},
        {"Cyrillic, 64 (128 bytes)", Times(64, zhe), Times(64, zhe)},
        {"Cyrillic, 65", Times(65, zhe), Times(64, zhe)},
        {"emoji, 65 (260 bytes)", Times(65, box), Times(64, box)},
        {"mixed, 65", Times(48, "a") + Times(17, zhe), Times(48, "a") + Times(16, zhe)},
        {"trailing blanks first", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C   ",
         "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"},
    };
    for (const Case& c : cases) EXPECT_EQ(ArchivePassword(c.password), c.expected) << c.what;
}

// This limit is wider than the 64 characters of ArchivePassword, and it too counts characters: 64
// Cyrillic letters pass whole although they take 128 bytes.
TEST(PasswordParameter, KeepsTheFirst100CharactersAndWipesWhatItWasGiven) {
    const std::string zhe = "\xD0\xB6";
    struct Case {
        const char* what;
        std::string value, expected;
    } cases[] = {
        {"ASCII, 101", Times(101, "a"), Times(100, "a")},
        {"Cyrillic, 101 (202 bytes)", Times(101, zhe), Times(100, zhe)},
        {"Cyrillic, 64 (128 bytes): whole", Times(64, zhe), Times(64, zhe)},
    };
    for (Case& c : cases) {
        // The call empties its argument, so it gets a copy and the table stays as written.
        std::string value = c.value;
        EXPECT_EQ(PasswordParameter(value), c.expected) << c.what;
        EXPECT_TRUE(value.empty()) << c.what;
    }
}

}  // namespace
}  // namespace vk
