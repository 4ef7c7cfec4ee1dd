#include "runtime/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

TEST(AddBackslash, JoinsFolderAndName) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"C:\\A  ", "C:\\A\\"},  // trailing blanks go before the backslash is added
        {"C:\\A\\", "C:\\A\\"},  // one already there: unchanged
        {"C:\\A\\  ", "C:\\A\\"},
        {"C:\\", "C:\\"},
        {"", "\\"},
        {"   ", "\\"},
        {"C:\\My Backups", "C:\\My Backups\\"},  // inner blanks stay
    };
    for (const Case& c : cases) EXPECT_EQ(AddBackslash(c.in), c.out) << "input \"" << c.in << "\"";
}

TEST(AddBackslash, KeepsTo255CharactersAndTheBackslash) {
    std::string longPath = "C:\\" + std::string(300, 'x');
    std::string result = AddBackslash(longPath);
    ASSERT_EQ(result.size(), 256u);
    EXPECT_EQ(result.back(), '\\');
    EXPECT_EQ(result.substr(0, 255), longPath.substr(0, 255));
}

}  // namespace
}  // namespace vk
