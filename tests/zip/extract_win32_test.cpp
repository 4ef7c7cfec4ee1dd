// Windows: a data file held open by another program (the companion application still running)
// cannot be replaced; every file, including those already replaced, must come back as it was. Names
// are compared as the system folds them, and a replaced file keeps the old one's attributes.
#include <windows.h>
#include <gtest/gtest.h>

#include "zip/extract.h"
#include "zip/files.h"
#include "zip/name_fold.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::MemberSpec;
using testing::ReadFileText;

void Put(const std::string& path, const std::string& text) {
    testing::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(ExtractWin32, AFileInUseRollsBackTheFilesAlreadyReplaced) {
    testing::TempFolder root;
    std::string dest = root / "dest";
    std::filesystem::create_directory(dest);
    Put(dest + "\\a.tps", "old a");
    Put(dest + "\\b.tps", "old b");
    std::string archive = root / "set.zip";
    testing::WriteFile(archive, Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = "new a"},
                                                              MemberSpec{.name = "b.tps", .data = "new b"},
                                                              MemberSpec{.name = "c.tps", .data = "new c"}}})
                                    .bytes);
    HANDLE held =
        CreateFileA((dest + "\\b.tps").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int rc = ExtractArchive(archive, dest, {});
    CloseHandle(held);
    EXPECT_EQ(rc, VKZ_ERR_REPLACE);
    EXPECT_EQ(ReadFileText(dest + "\\a.tps"), "old a");
    EXPECT_EQ(ReadFileText(dest + "\\b.tps"), "old b");
    EXPECT_EQ(testing::ListTree(dest), (std::set<std::string>{"a.tps", "b.tps"}));
}

std::string Utf8Of(char32_t c) {
    wchar_t w[2] = {static_cast<wchar_t>(c), 0};
    char out[8] = {};
    WideCharToMultiByte(CP_UTF8, 0, w, 1, out, sizeof out, nullptr, nullptr);
    return out;
}

// The table the POSIX build folds names with says what the system says, letter by letter, over the
// scripts it covers; and the system keeps apart what must stay apart.
TEST(ExtractWin32, TheFoldingTableAgreesWithTheSystem) {
    for (char32_t c = 0x20; c < 0x530; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const std::string one = Utf8Of(c);
        EXPECT_EQ(FoldByTable(one), files::FoldName(one)) << std::hex << static_cast<unsigned>(c);
        // And the system's own comparison of names takes the two for one exactly when the keys match.
        const std::string upper = files::FoldName(one);
        wchar_t a = static_cast<wchar_t>(c), b = 0;
        MultiByteToWideChar(CP_UTF8, 0, upper.data(), static_cast<int>(upper.size()), &b, 1);
        EXPECT_EQ(CompareStringOrdinal(&a, 1, &b, 1, TRUE), CSTR_EQUAL)
            << std::hex << static_cast<unsigned>(c);
    }
    for (const char* apart :
         {"\xC3\x9F|SS", "\xCF\x82|\xCF\x83", "\xC4\xB1|I", "\xC5\xBF|S", "\xC2\xB5|\xCE\x9C"}) {
        const std::string pair = apart;
        const std::size_t bar = pair.find('|');
        EXPECT_NE(files::FoldName(pair.substr(0, bar)), files::FoldName(pair.substr(bar + 1))) << apart;
    }
}

// The restored file keeps the old one's attributes (here hidden and read-only), and a file the
// restore adds has its own.
TEST(ExtractWin32, ARestoredFileKeepsTheAttributesOfTheFileItReplaces) {
    testing::TempFolder root;
    std::string dest = root / "dest";
    std::filesystem::create_directory(dest);
    Put(dest + "\\a.tps", "old a");
    const std::wstring a = std::filesystem::path(dest + "\\a.tps").wstring();
    ASSERT_TRUE(SetFileAttributesW(a.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    std::string archive = root / "set.zip";
    testing::WriteFile(archive, Build(ArchiveSpec{.members = {MemberSpec{.name = "a.tps", .data = "new a"},
                                                              MemberSpec{.name = "n.tps", .data = "new n"}}})
                                    .bytes);
    ASSERT_EQ(ExtractArchive(archive, dest, {}), VKZ_OK);
    EXPECT_EQ(ReadFileText(dest + "\\a.tps"), "new a");
    const DWORD kept = GetFileAttributesW(a.c_str());
    EXPECT_TRUE(kept & FILE_ATTRIBUTE_HIDDEN) << kept;
    EXPECT_TRUE(kept & FILE_ATTRIBUTE_READONLY) << kept;
    const DWORD added = GetFileAttributesW(std::filesystem::path(dest + "\\n.tps").wstring().c_str());
    EXPECT_FALSE(added & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY)) << added;
    EXPECT_EQ(testing::ListTree(dest), (std::set<std::string>{"a.tps", "n.tps"}));
    SetFileAttributesW(a.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace vkzip
