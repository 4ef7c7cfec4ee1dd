// The vkzip tool's list, test and extract: exit codes and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "zip/result.h"
#include "zip/support/temp_folder.h"
#include "zip/support/zip_builder.h"

namespace vkzip {
namespace {

using testing::ArchiveSpec;
using testing::Build;
using testing::MemberSpec;

std::string Tool() {
    const char* b = std::getenv("VK_BINARY_DIR");
    return b ? std::string(b) + "/tools/vkzip/vkzip" : "";
}

// Runs vkzip with `args`; returns the exit status and what it printed (stdout and stderr).
int Vkzip(const std::string& args, const std::filesystem::path& out, std::string& printed) {
    int rc = std::system((Tool() + " " + args + " >'" + out.string() + "' 2>&1").c_str());
    printed = testing::ReadFileText(out.string());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(VkzipTool, ListsTestsAndExtracts) {
    if (Tool().empty() || !std::filesystem::exists(Tool())) GTEST_SKIP() << "vkzip not built";
    testing::TempFolder root;
    std::string archive = root / "set.zip";
    testing::WriteFile(archive,
                       Build(ArchiveSpec{.members = {MemberSpec{.name = "DATA/diary.tps", .data = "diary"},
                                                     MemberSpec{.name = "secret.wld",
                                                                .data = "s",
                                                                .crypt = testing::Crypt::Aes,
                                                                .password = "pw"}}})
                           .bytes);
    std::string out;
    auto log = root.path() / "out.txt";
    EXPECT_EQ(Vkzip("list '" + archive + "'", log, out), 0);
    EXPECT_NE(out.find("DATA/diary.tps"), std::string::npos);
    EXPECT_NE(out.find("aes256"), std::string::npos);
    EXPECT_NE(Vkzip("test '" + archive + "'", log, out), 0);
    EXPECT_NE(out.find(std::to_string(VKZ_ERR_PASSWORD_REQUIRED)), std::string::npos) << out;
    EXPECT_EQ(Vkzip("test --password pw '" + archive + "'", log, out), 0) << out;
    EXPECT_EQ(Vkzip("extract --password pw '" + archive + "' '" + (root / "dest") + "'", log, out), 0) << out;
    EXPECT_EQ(testing::ReadFileText(root / "dest/DATA/diary.tps"), "diary");
    EXPECT_NE(Vkzip("extract '" + archive + "' '" + (root / "dest2") + "'", log, out), 0);
    EXPECT_NE(out.find(ResultText(VKZ_ERR_PASSWORD_REQUIRED)), std::string::npos) << out;
    EXPECT_NE(Vkzip("list '" + (root / "missing.zip") + "'", log, out), 0);
    EXPECT_NE(Vkzip("frobnicate", log, out), 0);
}

}  // namespace
}  // namespace vkzip
