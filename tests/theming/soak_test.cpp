// Each of the program's three windows opened and closed two hundred times in the themed look:
// nothing stays behind (GDI objects, window properties, themed objects, theme handles), and every
// off-screen buffer the themed controls made (a memory DC and its bitmap, kept between paints or
// made for one) was deleted: the GDI headroom after the last cycle is what it was after the first.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state.h"
#include "backup/progress_window.h"
#include "resources/main_window_layout.h"
#include "restore/restore.h"
#include "runtime/paths.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "shell/ini_guard.h"
#include "shell/main_window.h"
#include "support/companion_folder.h"
#include "support/fake_theme.h"
#include "support/gui_leaks.h"
#include "support/scripted_host.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/control.h"
#include "theming/window.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

constexpr int kCycles = 200;

// Every client area being destroyed: what theming properties it still carries (there must be none:
// the closing hook runs before the window goes).
std::vector<std::string>* g_leftOnClient = nullptr;
int g_clientsDestroyed = 0;

LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_DESTROYWND) {
        // Called for the frame, before any of its windows sees WM_DESTROY.
        HWND client = FindWindowExA(reinterpret_cast<HWND>(wParam), nullptr, "VkClient", nullptr);
        if (client) {
            ++g_clientsDestroyed;
            for (const std::string& p : vk::test::PropertiesWithPrefix(client, {"PXP", "XPT"}, false))
                g_leftOnClient->push_back(p);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Soak : public vk::test::CompanionFolderTest {
  protected:
    void SetUp() override {
        CompanionFolderTest::SetUp();
        ASSERT_TRUE(look_.ok());
        g_leftOnClient = &left_;
        g_clientsDestroyed = 0;
        hook_ = SetWindowsHookExA(WH_CBT, &WatchDestroy, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook_, nullptr);
        saved_ = GLO;
        GLO.DATAPATH = App().Data() + "\\";
        GLO.PREFIX = "Wayledger";
        GLO.INIFILE = "VAULTKIT.INI";
    }
    void TearDown() override {
        ui::SetIdleHook(nullptr);
        if (hook_) UnhookWindowsHookEx(hook_);
        g_leftOnClient = nullptr;
        GLO = saved_;
        CompanionFolderTest::TearDown();
    }

    // Runs `open` (which opens a window and returns when it has closed) kCycles times, closing the
    // window at its first idle moment; checks what is left after the first and the last cycle.
    void Cycle(const std::function<void()>& open) {
        static long long kept = 0;
        kept = 0;
        ui::SetIdleHook([](ui::Window& w) {
            kept = std::max(kept, ThemedControl::KeptBytes());
            if (w.Caption() == "Backup/Restore Data Files")
                SendMessageA(w.ControlHandle(MainWindowCtl::EXIT), BM_CLICK, 0, 0);
            else
                w.Close();
        });
        open();
        const int gdi = vk::test::LiveGdiObjects();
        const int made = ThemedControl::BuffersMade();
        for (int i = 1; i < kCycles; ++i) {
            open();
            ASSERT_EQ(ThemedControl::LiveCount(), 0) << "cycle " << i;  // each object destroyed once
            ASSERT_EQ(fake_.OpenBalance(), 0) << "cycle " << i;
        }
        const int after = vk::test::LiveGdiObjects();
        EXPECT_LE(after, gdi);
        const int buffers = ThemedControl::BuffersMade() - made;
        EXPECT_GT(buffers, 0);
        std::printf(
            "soak: %d cycles after the first, %d buffers (DC and bitmap) made, live GDI objects %d -> %d, "
            "%lld bytes kept by the open window's controls\n",
            kCycles - 1, buffers, gdi, after, kept);
        EXPECT_EQ(ThemedControl::KeptBytes(), 0);
        EXPECT_EQ(g_clientsDestroyed, kCycles);
        EXPECT_TRUE(left_.empty()) << left_.front();
        EXPECT_GT(fake_.Count(Fn::DrawThemeBackground), 0);  // themed indeed
        ui::SetIdleHook(nullptr);
    }

    testkit::ScopedLook look_{testkit::Look::Themed};
    EngineScope engine_;
    FakeThemeApi fake_;
    vk::test::ScopedScriptedHost host_;
    vk::test::IniGuard ini_;
    HHOOK hook_ = nullptr;
    std::vector<std::string> left_;
    GlobalValues saved_;
};

TEST_F(Soak, MainWindow) {
    Cycle([] {
        LOC = MainWindowValues{};
        MainWindow();
    });
}

TEST_F(Soak, ProgressWindow) {
    const std::string backups = AddBackslash(LongPath(App().Root())) + "Backups";
    Cycle([&] {
        (void)ProgressWindow("", kBackupCaption, backups, "Wayledger Backup_x.zip", kBackupFileSpec, 0);
    });
}

TEST_F(Soak, RestoreWindow) {
    Cycle([] { RestoreWindow(); });
}

}  // namespace
}  // namespace vk::theming::test
