// Emptying the staging folder, and the archive name.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/backup.h"
#include "runtime/datetime.h"
#include "runtime/win32/services.h"
#include "tests/backup/backup_test_support.h"
#include "tests/support/companion_folder.h"

namespace vk {
namespace {

using test::CompanionFolder;
using test::FilesIn;

TEST(EmptyFolder, RemovesPlainFilesButKeepsHelpFilesAndSubFolders) {
    CompanionFolder app(false, false);
    for (const char* name : {"Diary.wld", "jobs.tps", "OLD.CHM", "manual.chm", "Guide.Chm", "chm", "x.chmx",
                             "notes.txt", "sub\\inner.tps"}) {
        ASSERT_TRUE(app.WriteFile(name, "x")) << name;
    }
    for (std::string path : {app.Root(), app.Root() + "\\", app.Root() + "\\  "}) {
        EmptyFolder(path);
        EXPECT_EQ(FilesIn(app.Root()), (std::vector<std::string>{"Guide.Chm", "OLD.CHM", "manual.chm"}))
            << path;
        EXPECT_TRUE(app.Exists("sub\\inner.tps")) << path;
    }
}

// A drive root given in any of its forms is never emptied, whatever the current folder is: the
// root keeps a file of ours, and so does the current folder (C: alone names the drive's current one).
TEST(EmptyFolder, LeavesDriveRootsAlone) {
    CompanionFolder app(false, true);
    ASSERT_TRUE(app.WriteFile("current.tps", "x"));
    const std::string marker = "C:\\vk-backup-root-" + std::to_string(GetCurrentProcessId()) + ".tps";
    HANDLE h =
        CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    for (const char* path : {"C:\\", "C:", "c:\\", "c:", "C:\\   ", "C:  ", "\\", "", "    "}) {
        EmptyFolder(path);
        EXPECT_TRUE(Exists(marker)) << "'" << path << "'";
        EXPECT_TRUE(app.Exists("current.tps")) << "'" << path << "'";
    }
    DeleteFileA(marker.c_str());
}

TEST(ArchiveName, PrefixDateAndTimeWithLeadingZeros) {
    struct Case {
        const char* prefix;
        int y, mo, d, h, mi, s, cs;
        const char* expected;
    } cases[] = {
        {"Wayledger", 2022, 10, 25, 9, 5, 7, 0, "Wayledger Backup_20221025_090507.zip"},
        {"Wayledger   ", 2024, 3, 7, 0, 0, 0, 0, "Wayledger Backup_20240307_000000.zip"},
        {"Wayledger", 1999, 12, 31, 23, 59, 59, 99, "Wayledger Backup_19991231_235959.zip"},
        {"Wayledger", 2000, 1, 1, 12, 0, 9, 50, "Wayledger Backup_20000101_120009.zip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArchiveName(c.prefix, DateFromYmd(c.y, c.mo, c.d), TimeFromHms(c.h, c.mi, c.s, c.cs)),
                  c.expected);
    }
}

}  // namespace
}  // namespace vk
