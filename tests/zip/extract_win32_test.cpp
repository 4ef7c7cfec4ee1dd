// Windows: a data file held open by another program (the companion application still running)
// cannot be replaced; every file, including those already replaced, must come back as it was.
#include <windows.h>
#include <gtest/gtest.h>

#include "zip/extract.h"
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

}  // namespace
}  // namespace vkzip
