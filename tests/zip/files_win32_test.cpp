// The Windows file seam where Windows and Wine differ: the long form of full paths (Windows stops at
// 260 characters), the retries while a scanner holds a file, and local times across a change of
// summer time.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/win32/held_retry.h"
#include "base/win32/wide.h"
#include "support/temp_folder.h"
#include "zip/files.h"
#include "zip/result.h"
#include "zip/win32/local_time.h"

namespace vkzip::files {
namespace {

namespace bw = vk::base::win;

std::wstring CurrentFolder() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buf);
    std::wstring w(buf, n);
    if (!w.empty() && w.back() != L'\\') w += L'\\';
    return w;
}

TEST(WidePath, FullPathsTakeTheLongFormAsTheFileCallsWouldHaveReadThem) {
    struct Case {
        const char* path;
        std::wstring want;
    } cases[] = {
        {"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {"C:/a/b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {"C:\\a\\.\\x\\..\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {"C:\\a\\\\b\\", L"\\\\?\\C:\\a\\b\\"},
        {"\\\\server\\share\\a.zip", L"\\\\?\\UNC\\server\\share\\a.zip"},
        {"\\\\?\\C:\\a\\.\\b", L"\\\\?\\C:\\a\\.\\b"},  // already long: taken as it is
        {"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},          // a device
        {"", L""},
        {"rel\\b.txt", L"\\\\?\\" + CurrentFolder() + L"rel\\b.txt"},
        // UTF-8 names stay whole (Cyrillic, Greek, CJK, an emoji).
        {"C:"
         "\\\xd0\x94\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\\\xce\xb1\xce\xb2\\\xe6\x97\xa5\xe8\xa8\x98\xf0\x9f\x93"
         "\x93.wld",
         L"\\\\?\\C:\\\u0414\u0430\u043d\u043d\u044b\\\u03b1\u03b2\\\u65e5\u8a18\U0001F4D3.wld"},
    };
    for (const Case& c : cases) EXPECT_EQ(bw::WidePath(c.path), c.want) << c.path;
    // One conversion for the runtime and the zip library: UTF-8, and text that is not UTF-8 in the ANSI
    // code page (a byte of an ANSI source keeps its character).
    wchar_t ansi[4] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, "\xe9", 1, ansi, 4), 0);
    EXPECT_EQ(bw::Wide("caf\xe9"), std::wstring(L"caf") + ansi[0]);
    EXPECT_EQ(bw::Wide("caf\xc3\xa9"), L"caf\u00e9");
    EXPECT_EQ(bw::Utf8(L"\u65e5\U0001F4D3"), "\xe6\x97\xa5\xf0\x9f\x93\x93");
}

// Paths of 300 characters and more: Windows' file calls refuse them in the short form.
TEST(WinFiles, PathsLongerThanTheOldLimitAreWrittenListedRenamedAndRemoved) {
    vkzip::testing::TempFolder dir;
    const std::string base = dir.path().string();
    FileSystem& fs = SystemFiles();
    std::string folder = base;
    std::vector<std::string> made;
    while (folder.size() < 280) {
        folder += "\\\xd0\x9f\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0 folder with a long name " +
                  std::to_string(made.size());
        ASSERT_EQ(fs.MakeFolder(folder), VKZ_OK) << folder.size();
        made.push_back(folder);
    }
    const std::string file = folder + "\\\xe6\x97\xa5\xe8\xa8\x98 diary data file of the office.wld";
    ASSERT_GT(file.size(), 300u);
    int result = 0;
    auto out = fs.CreateNew(file, result);
    ASSERT_TRUE(out) << result;
    ASSERT_EQ(out->Write("data", 4), VKZ_OK);
    ASSERT_EQ(out->Close(), VKZ_OK);
    out.reset();
    EXPECT_EQ(fs.Kind(file), PathKind::File);
    std::vector<std::string> names;
    ASSERT_TRUE(fs.ListFiles(folder, names));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(folder + "\\" + names[0], file);
    const std::string copy = file + ".copy";
    ASSERT_EQ(fs.KeepCopy(file, copy), VKZ_OK);
    ASSERT_EQ(fs.Replace(copy, file + ".moved"), VKZ_OK);
    auto in = fs.OpenRead(file + ".moved", Share::Readers, result);
    ASSERT_TRUE(in) << result;
    char buf[8] = {};
    std::size_t got = 0;
    ASSERT_EQ(in->ReadAt(0, buf, sizeof buf, got), VKZ_OK);
    EXPECT_EQ(std::string(buf, got), "data");
    in.reset();
    std::uint64_t free = 0;
    EXPECT_TRUE(fs.FreeSpace(folder, free));
    EXPECT_EQ(fs.RemoveFile(file + ".moved"), VKZ_OK);
    EXPECT_EQ(fs.RemoveFile(file), VKZ_OK);
    names.clear();
    ASSERT_TRUE(fs.ListFiles(folder, names));
    EXPECT_TRUE(names.empty());
    for (auto it = made.rbegin(); it != made.rend(); ++it) EXPECT_EQ(fs.RemoveFolder(*it), VKZ_OK) << *it;
}

// Many names of one folder are answered from one listing of it: as Kind answers each, names matched
// as Windows matches them (case folded, in every script, the short name of a long one too).
TEST(WinFiles, WhatIsAtManyNamesOfAFolderIsWhatKindSaysOfEach) {
    vkzip::testing::TempFolder dir;
    const std::string base = dir.path().string();
    FileSystem& fs = SystemFiles();
    const char* const files[] = {"plain.tps",
                                 "\xd0\x96\xd1\x83\xd1\x80\xd0\xbd\xd0\xb0\xd0\xbb.tps",  // Журнал
                                 "\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1.tps",          // ημέρα
                                 "\xe6\x97\xa5\xe8\xa8\x98.wld",                          // 日記
                                 "\xf0\x9f\x93\x93 diary of the office.tps"};             // 📓
    for (const char* f : files) {
        int result = 0;
        auto out = fs.CreateNew(base + "\\" + f, result);
        ASSERT_TRUE(out) << f;
        ASSERT_EQ(out->Close(), VKZ_OK);
    }
    ASSERT_EQ(fs.MakeFolder(base + "\\sub"), VKZ_OK);
    std::vector<std::string> names(std::begin(files), std::end(files));
    for (const char* other : {"PLAIN.TPS", "\xd0\xb6\xd0\xa3\xd0\xa0\xd0\xbd\xd0\xb0\xd0\xbb.TPS",  // жУРнал
                              "\xce\x97\xce\x9c\xce\x88\xce\xa1\xce\x91.tps",  // ΗΜΈΡΑ
                              "sub", "SUB", "missing.tps", "\xe6\x97\xa5.wld", "plain.tps.tmp"})
        names.push_back(other);
    wchar_t shortName[MAX_PATH] = {};
    const std::wstring longName = bw::WidePath(base + "\\" + files[4]);
    if (GetShortPathNameW(longName.c_str(), shortName, MAX_PATH) > 0) {
        const std::string s = bw::Utf8(shortName);
        names.push_back(s.substr(s.find_last_of('\\') + 1));
    }
    std::vector<PathKind> kinds;
    fs.KindsIn(base, names, kinds);
    ASSERT_EQ(kinds.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(kinds[i], fs.Kind(base + "\\" + names[i])) << names[i];
    EXPECT_EQ(kinds[0], PathKind::File);
    EXPECT_EQ(kinds[5], PathKind::File);    // PLAIN.TPS
    EXPECT_EQ(kinds[9], PathKind::Folder);  // SUB
    EXPECT_EQ(kinds[10], PathKind::Missing);
    // A folder that is not there holds nothing.
    fs.KindsIn(base + "\\gone", names, kinds);
    EXPECT_EQ(kinds, std::vector<PathKind>(names.size(), PathKind::Missing));
}

// Sets the total wait of the retries for one test.
struct RetryWait {
    explicit RetryWait(DWORD ms) { bw::SetHeldRetryMs(ms); }
    ~RetryWait() { bw::SetHeldRetryMs(MAXDWORD); }
};

// A file call that answers as Windows does while a scanner holds the file: `error` for the first
// `failures` tries, then success.
struct HeldCall {
    DWORD error;
    int failures;
    int calls = 0;
    BOOL operator()() {
        if (++calls <= failures) {
            SetLastError(error);
            return FALSE;
        }
        return TRUE;
    }
};

TEST(HeldRetry, TheThreeAnswersOfAHeldFileAreTriedAgainAndOthersAreNot) {
    RetryWait wait(2000);
    for (DWORD error : {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED}) {
        HeldCall call{error, 3};
        EXPECT_TRUE(bw::RetryWhileHeld(call)) << error;
        EXPECT_EQ(call.calls, 4) << error;
    }
    for (DWORD error : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_DISK_FULL, ERROR_ALREADY_EXISTS}) {
        HeldCall call{error, 3};
        EXPECT_FALSE(bw::RetryWhileHeld(call)) << error;
        EXPECT_EQ(call.calls, 1) << error;
        EXPECT_EQ(GetLastError(), error);
    }
}

TEST(HeldRetry, AFileHeldForGoodFailsOnceTheWaitIsOverWithItsOwnAnswer) {
    for (DWORD ms : {0u, 150u}) {
        RetryWait wait(ms);
        HeldCall call{ERROR_SHARING_VIOLATION, 1000000};
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(bw::RetryWhileHeld(call));
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_GE(spent, ms / 1000.0 - 0.02);
        EXPECT_LT(spent, ms / 1000.0 + 1.0);
        if (ms == 0) {
            EXPECT_EQ(call.calls, 1);
        } else {
            EXPECT_GT(call.calls, 2);
        }
    }
    EXPECT_EQ(bw::HeldRetryMs(), bw::kHeldRetryMs) << "without a test's wait, the program's";
}

// For real: another program holds the target without letting it be deleted, and lets go a moment
// later, as a scanner does; the rename waits for it. Without the wait it fails at once.
TEST(WinFiles, ARenameOntoAFileAScannerHoldsWaitsForIt) {
    vkzip::testing::TempFolder dir;
    const std::string base = dir.path().string();
    FileSystem& fs = SystemFiles();
    const std::string target = base + "\\\xce\x91\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf.zip";
    for (bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "waits" : "no wait");
        RetryWait wait(waits ? 3000 : 0);
        const std::string fresh = base + "\\new.tmp";
        for (const std::string& p : {target, fresh}) {
            int r = 0;
            auto f = fs.CreateNew(p, r);
            ASSERT_TRUE(f) << r;
            ASSERT_EQ(f->Close(), VKZ_OK);
        }
        HANDLE held = CreateFileW(bw::WidePath(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::thread scanner([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            CloseHandle(held);
        });
        const int r = fs.Replace(fresh, target);
        scanner.join();
        EXPECT_EQ(r, waits ? VKZ_OK : VKZ_ERR_RENAME);
        EXPECT_EQ(fs.Kind(fresh), waits ? PathKind::Missing : PathKind::File);
        (void)fs.RemoveFile(fresh);
        (void)fs.RemoveFile(target);
    }
}

// Europe/London: GMT in winter, BST (one hour ahead) from the last Sunday of March at 01:00 GMT to
// the last Sunday of October at 01:00 GMT.
TIME_ZONE_INFORMATION London() {
    TIME_ZONE_INFORMATION z{};
    z.Bias = 0;
    z.StandardBias = 0;
    z.DaylightBias = -60;
    z.StandardDate.wMonth = 10;
    z.StandardDate.wDayOfWeek = 0;
    z.StandardDate.wDay = 5;
    z.StandardDate.wHour = 2;
    z.DaylightDate.wMonth = 3;
    z.DaylightDate.wDayOfWeek = 0;
    z.DaylightDate.wDay = 5;
    z.DaylightDate.wHour = 1;
    return z;
}

std::int64_t Unix(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600LL;
}

// A file's time becomes the local time in force on its own date, whatever the season is today.
TEST(LocalTime, EachMomentTakesTheOffsetInForceAtThatMoment) {
    const TIME_ZONE_INFORMATION zone = London();
    struct Case {
        std::int64_t utc;
        format::CivilTime local;
    } cases[] = {
        {Unix(2024, 1, 15, 12, 0, 0), {2024, 1, 15, 12, 0, 0}},
        {Unix(2024, 7, 15, 12, 0, 0), {2024, 7, 15, 13, 0, 0}},
        {Unix(2024, 3, 31, 0, 59, 58), {2024, 3, 31, 0, 59, 58}},  // the last seconds of winter time
        {Unix(2024, 3, 31, 1, 0, 0), {2024, 3, 31, 2, 0, 0}},      // the clocks go forward
        {Unix(2024, 10, 27, 0, 59, 58), {2024, 10, 27, 1, 59, 58}},
        {Unix(2024, 10, 27, 1, 0, 0), {2024, 10, 27, 1, 0, 0}},  // and back
        {Unix(2025, 6, 30, 23, 30, 0), {2025, 7, 1, 0, 30, 0}},  // across midnight
    };
    for (const Case& c : cases) {
        format::CivilTime got{};
        ASSERT_TRUE(ToLocalTimeIn(&zone, c.utc, got)) << c.utc;
        EXPECT_EQ(got.year, c.local.year) << c.utc;
        EXPECT_EQ(got.month, c.local.month) << c.utc;
        EXPECT_EQ(got.day, c.local.day) << c.utc;
        EXPECT_EQ(got.hour, c.local.hour) << c.utc;
        EXPECT_EQ(got.minute, c.local.minute) << c.utc;
        EXPECT_EQ(got.second, c.local.second) << c.utc;
        // Back again (the hour of October that happens twice aside).
        if (c.local.month != 10) {
            std::int64_t back = 0;
            ASSERT_TRUE(LocalTimeToUtcIn(&zone, c.local, back));
            EXPECT_EQ(back, c.utc);
        }
    }
    // The seam's own calls are these in the machine's zone.
    format::CivilTime a{}, b{};
    ASSERT_TRUE(ToLocalTime(cases[1].utc, a));
    ASSERT_TRUE(ToLocalTimeIn(nullptr, cases[1].utc, b));
    EXPECT_EQ(a.hour, b.hour);
    EXPECT_EQ(a.day, b.day);
}

}  // namespace
}  // namespace vkzip::files
