// The secret text that carries the password from the command line to the zip library.
#include "base/secret.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vk::base {
namespace {

TEST(SecretText, CopiesAreTheirOwnAndMovesLeaveNothingBehind) {
    SecretText a("Tr1cky pass");
    SecretText b = a;
    EXPECT_EQ(b, "Tr1cky pass");
    EXPECT_NE(a.c_str(), b.c_str()) << "a copy has its own bytes, wiped on its own";
    // Changing the original after the copy shows that the two do not share a buffer.
    a = "other";
    EXPECT_EQ(b, "Tr1cky pass");

    SecretText c = std::move(b);
    EXPECT_EQ(c, "Tr1cky pass");
    EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move): a moved-from secret holds nothing
    // Even after the move c_str() must give a zero-terminated empty string, not a null pointer.
    EXPECT_STREQ(b.c_str(), "");

    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(SecretText(), "");
    EXPECT_EQ(SecretText(static_cast<const char*>(nullptr)), "");
}

TEST(SecretText, TakingWipesTheStringItCameFrom) {
    std::string from = "secret from the command line";
    // Address and length are noted before the call, because the emptied string no longer tells how
    // many bytes there are to check.
    const char* bytes = from.data();
    const std::size_t size = from.size();
    SecretText s = SecretText::Taking(from);
    EXPECT_EQ(s, "secret from the command line");
    EXPECT_TRUE(from.empty());
    // The string keeps its buffer; every byte of it is zero now.
    for (std::size_t i = 0; i < size; ++i) EXPECT_EQ(bytes[i], '\0') << i;
}

TEST(SecretText, ClipAndCutTrimsInPlace) {
    struct Case {
        const char* text;
        std::size_t max;
        const char* expected;
    } cases[] = {
        {"pass   ", 64, "pass"},
        {"  pass", 64, "  pass"},
        {"abcdef", 4, "abcd"},
        {"ab  cd  ", 4, "ab  "},
        {"   ", 64, ""},
        {"", 64, ""},
        // Characters, not bytes: a cut never splits one.
        {"\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", 3, "\xD0\xBF\xD0\xB0\xD1\x80"},
        {"a\xF0\x9F\x93\xA6"
         "b",
         2, "a\xF0\x9F\x93\xA6"},
        {"\xE6\x97\xA5\xE6\x9C\xAC  ", 64, "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    // Trailing blanks go before the cut, and the result of the cut is not trimmed again: "ab  cd
    // " becomes "ab  cd", whose first four characters, "ab  ", keep their blanks.
    for (const Case& c : cases) {
        SecretText s(c.text);
        s.ClipAndCut(c.max);
        EXPECT_EQ(s, c.expected) << '"' << c.text << '"';
        // Reading through c_str() stops at the first zero byte, so a terminator left at the old
        // end would show the bytes that were cut off.
        EXPECT_EQ(std::string(s.c_str()), c.expected) << "still zero-terminated";
    }
}

TEST(SecretText, WipeZeroesEveryByte) {
    std::vector<char> bytes(100, 'x');
    Wipe(bytes.data(), bytes.size());
    for (char b : bytes) EXPECT_EQ(b, '\0');
    std::string text(40, 'y');
    text.reserve(200);
    // Taken after the reserve, which may move the buffer. The loop below runs to the capacity, not
    // to the 40 characters used, because bytes past the size can hold older text.
    const char* data = text.data();
    const std::size_t capacity = text.capacity();
    Wipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), data) << "wiped in place, not reallocated";
    for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(data[i], '\0') << i;
}

}  // namespace
}  // namespace vk::base
