// The Windows side of the writer: progress messages sent to the window of LSZIP_INIT from the calling
// thread, ANSI names, and sources that other programs hold open.
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/zip/writer_fixture.h"
#include "zip/lszip.h"

namespace vkzip::test {
namespace {

// Runs the LSZIP_ calls on Windows against a staging folder and checks what reaches the window,
// the archive and the disk. The fixture resets the library around each test and makes the staging
// folder current, because the include patterns are relative. A test then names its files with
// LSZIP_INCLUDE, calls LSZIP_EXECUTE and, where that succeeds, reads the archive back with
// ReadAll. In the progress test, Proc records the messages in the Seen that g_seen points to.
struct Seen {
    UINT percentMsg = 0, nameMsg = 0;
    std::vector<int> percents;
    std::vector<std::string> names;
    bool otherThread = false;
    DWORD thread = 0;
};
// Proc has no parameter for test data, so it finds its record here. It is null except while the
// progress test runs, and Proc then records nothing.
Seen* g_seen = nullptr;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (g_seen && (m == g_seen->percentMsg || m == g_seen->nameMsg)) {
        g_seen->otherThread |= GetCurrentThreadId() != g_seen->thread;
        if (m == g_seen->percentMsg) g_seen->percents.push_back(static_cast<int>(w));
        // The name is copied while the message is handled, since the pointer belongs to the
        // sender.
        if (m == g_seen->nameMsg) g_seen->names.emplace_back(reinterpret_cast<const char*>(l));
        return 0;
    }
    // Creating the window sends messages too, and CreateWindowExA fails if WM_NCCREATE is answered
    // with 0.
    return DefWindowProcA(h, m, w, l);
}

class LszipWin : public ::testing::Test {
  protected:
    void SetUp() override {
        LSZIP_RESET();
        old_ = fs::current_path();
        MakeStaging(dir_.path() / "staging");
        fs::current_path(dir_.path() / "staging");
        zip_ = U8(dir_.path() / "set.zip");
    }
    void TearDown() override {
        // Windows does not remove a process's current folder, so the test must leave staging
        // before dir_ is destroyed.
        fs::current_path(old_);
        LSZIP_RESET();
    }
    TempDir dir_{"lszipwin"};
    fs::path old_;
    std::string zip_;
};

TEST_F(LszipWin, ProgressReachesTheWindowFromTheCallingThread) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VkZipWriterTestWindow";
    RegisterClassA(&wc);
    // A message-only window is never shown. The test runs no message loop, so Proc sees messages
    // that are sent, not posted ones.
    HWND w =
        CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(w);
    Seen seen;
    // Windows gives the same number for the same string, so sender and receiver need to agree only
    // on the names.
    seen.percentMsg = RegisterWindowMessageA("LSZP");
    seen.nameMsg = RegisterWindowMessageA("LSZI");
    seen.thread = GetCurrentThreadId();
    g_seen = &seen;

    EXPECT_EQ(LSZIP_INIT(nullptr), 0);
    ASSERT_EQ(LSZIP_INIT(w), 1);
    // A name outside the code page: it reaches the window and the archive in UTF-8.
    HANDLE f =
        CreateFileW(L"DATA\\\u0141\u00F3d\u017A.tps", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(f, "x", 1, &n, nullptr);
    // The file was opened with share mode 0, so it must be closed before the run can read it.
    CloseHandle(f);
    ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
    ASSERT_EQ(LSZIP_THREADS(4), 1);
    int r = LSZIP_EXECUTE(zip_.c_str(), 2, 9, 128);
    // This and DestroyWindow come before the next ASSERT, which would return and leave g_seen
    // pointing to a dead local.
    g_seen = nullptr;
    DestroyWindow(w);
    ASSERT_GT(r, 0);

    EXPECT_FALSE(seen.otherThread);
    ASSERT_FALSE(seen.percents.empty());
    // Equal neighbours are allowed: a percentage may repeat but not fall.
    EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end()));
    EXPECT_EQ(seen.percents.back(), 100);
    EXPECT_EQ(static_cast<int>(seen.names.size()), r);
    // The literal is split before "d" because a hex escape takes in every hex digit that follows,
    // and "\xB3d" would be one escape.
    EXPECT_NE(std::find(seen.names.begin(), seen.names.end(),
                        "DATA/\xC5\x81\xC3\xB3"
                        "d\xC5\xBA.tps"),
              seen.names.end());
    Contents back;
    ASSERT_EQ(ReadAll(zip_, "", back), VKZ_OK);
    EXPECT_EQ(back.count("DATA/\xC5\x81\xC3\xB3"
                         "d\xC5\xBA.tps"),
              1u);
}

TEST_F(LszipWin, ASourceOpenedDenyReadFailsTheRunCleanly) {
    // Share mode 0 makes every other attempt to open the file fail until the handle is closed.
    HANDLE lock =
        CreateFileA("DATA\\DIARY.TPS", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
    EXPECT_EQ(LSZIP_EXECUTE(zip_.c_str(), 2, 9, 128), VKZ_ERR_OPEN_SOURCE);
    CloseHandle(lock);
    EXPECT_FALSE(fs::exists(FromU8(zip_)));
    EXPECT_TRUE(Leftovers(dir_.path()).empty());
}

TEST_F(LszipWin, ASourceAnotherProgramIsWritingIsStillArchived) {
    // The companion application keeps its files open, sharing them for reading and writing.
    HANDLE open = CreateFileA("DATA\\DIARY.TPS", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
    // The open handle has write access, so the run can open the file only if it allows shared
    // writing itself.
    EXPECT_GT(LSZIP_EXECUTE(zip_.c_str(), 2, 9, 128), 0);
    CloseHandle(open);
    Contents back;
    ASSERT_EQ(ReadAll(zip_, "", back), VKZ_OK);
    EXPECT_EQ(back["DATA/DIARY.TPS"], ReadBytes(dir_.path() / "staging" / "DATA" / "DIARY.TPS"));
}

// A name outside the ANSI code page is archived under its own name, with the UTF-8 flag.
TEST_F(LszipWin, ANameOutsideTheAnsiCodePageIsArchived) {
    const std::string name = "DATA/\xE6\x97\xA5\xE6\x9C\xAC.tps";  // two Japanese characters
    WriteBytes(dir_.path() / "staging" / FromU8(name), Records(3000, 7));
    ASSERT_EQ(LSZIP_INCLUDE("*.* DATA\\*.*"), 1);
    EXPECT_GT(LSZIP_EXECUTE(zip_.c_str(), 2, 9, 128), 0);
    Contents back;
    ASSERT_EQ(ReadAll(zip_, "", back), VKZ_OK);
    // Records gives the same bytes for the same size and seed. A missing member would appear as an
    // empty string and fail here.
    EXPECT_EQ(back[name], Records(3000, 7));
}

}  // namespace
}  // namespace vkzip::test
