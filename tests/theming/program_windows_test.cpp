// The program's three windows run as a whole (the program's start and end, a scripted host) in the
// themed and the classic look: entries ringed or plain, the restore list's highlight colour, a
// window opened over another, the transparent progress text after a backup run, and the classic
// look exactly as without the theming layer. Screenshots of both looks are left as artefacts.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/state.h"
#include "backup/progress_window.h"
#include "resources/main_window_layout.h"
#include "resources/progress_window_layout.h"
#include "resources/restore_window_layout.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "shell/ini_guard.h"
#include "shell/program.h"
#include "support/companion_folder.h"
#include "support/gui_leaks.h"
#include "support/scripted_host.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/control.h"
#include "theming/engine.h"
#include "theming/hooks.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using M = MainWindowCtl;
using R = RestoreWindowCtl;
using Step = std::function<void(ui::Window&)>;
using testkit::Look;
using testkit::ScopedLook;

constexpr const char* kMain = "Backup/Restore Data Files";
constexpr const char* kRestore = "Restore Data Files";

void Press(ui::Window& w, int control) {
    SendMessageA(w.ControlHandle(control), BM_CLICK, 0, 0);
}

// Steps per window caption, one each time that window's loop is idle. A window whose steps have
// run out is closed after a while, so a scenario that goes wrong ends.
class Scenario {
  public:
    Scenario& On(const std::string& caption, std::vector<Step> steps) {
        for (Step& s : steps) steps_[caption].push_back(std::move(s));
        return *this;
    }
    // Runs the program; false when it did not come back by itself.
    bool RunProgram() {
        ui::SetIdleHook([this](ui::Window& w) {
            auto& queue = steps_[w.Caption()];
            if (!queue.empty()) {
                Step s = std::move(queue.front());
                queue.pop_front();
                idleSince_.reset();
                s(w);
                return;
            }
            if (!idleSince_) idleSince_ = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - *idleSince_ > std::chrono::seconds(10)) {
                timedOut_ = true;
                w.Close();
            }
        });
        try {
            (void)vk::RunProgram();
        } catch (const vk::test::ProgramStopped&) {
        }
        ui::SetIdleHook(nullptr);
        return !timedOut_;
    }

  private:
    std::map<std::string, std::deque<Step>> steps_;
    std::optional<std::chrono::steady_clock::time_point> idleSince_;
    bool timedOut_ = false;
};

RgbImage Shot(ui::Window& w, const std::string& artefact = "") {
    RgbImage shot;
    EXPECT_TRUE(CaptureWindow(w.Handle(), shot, Capture::AsItIs));
    if (!artefact.empty()) {
        EXPECT_TRUE(WritePng(LookArtifactPath(artefact), shot));
    }
    return shot;
}

// The client area of a capture (the status bar's clock and the frame left out).
std::vector<std::uint32_t> ClientPixels(const RgbImage& shot, ui::Window& w) {
    RECT fr, cr;
    GetWindowRect(w.Handle(), &fr);
    GetClientRect(w.ClientHandle(), &cr);
    MapWindowPoints(w.ClientHandle(), nullptr, reinterpret_cast<POINT*>(&cr), 2);
    std::vector<std::uint32_t> out;
    for (int y = cr.top; y < cr.bottom; ++y)
        for (int x = cr.left; x < cr.right; ++x) out.push_back(shot.At(x - fr.left, y - fr.top));
    return out;
}

std::vector<std::uint32_t> ControlPixels(const RgbImage& shot, ui::Window& w, int control) {
    RECT fr, r;
    GetWindowRect(w.Handle(), &fr);
    GetWindowRect(w.ControlHandle(control), &r);
    std::vector<std::uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(shot.At(x - fr.left, y - fr.top));
    return out;
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1) return false;
    }
    return true;
}

void ExpectRinged(const RgbImage& shot, ui::Window& w, int control, bool ringed) {
    HWND h = w.ControlHandle(control);
    if (ringed) {
        EXPECT_EQ(RingSides(shot, w.Handle(), h, kEditRing), 4)
            << w.Caption() << " control " << control << ": " << RingFault(shot, w.Handle(), h, kEditRing);
    } else {
        EXPECT_LT(RingSides(shot, w.Handle(), h, kEditRing), 4) << w.Caption() << " control " << control;
    }
}

class ProgramWindows : public vk::test::CompanionFolderTest {
  protected:
    void SetUp() override {
        CompanionFolderTest::SetUp();
        scratch_ = vk::test::MakeUniqueTempFolder("vk-theming-scratch");
        temp_.emplace("TEMP", scratch_);
        const std::string backups = AddBackslash(LongPath(App().Root())) + "Backups";
        ASSERT_TRUE(MakeFolder(backups));
        // Earlier sets, so that the restore window shows a list (only their names and dates count).
        for (int day = 10; day < 16; ++day)
            ASSERT_TRUE(
                App().WriteFile("Backups\\Wayledger Backup_202403" + std::to_string(day) + "_090000.zip",
                                std::string("PK\x05\x06") + std::string(18, '\0')));
    }
    void TearDown() override {
        temp_.reset();
        vk::test::RemoveTree(scratch_);
        CompanionFolderTest::TearDown();
    }

    vk::test::ScopedScriptedHost host_;
    vk::test::IniGuard ini_;
    std::string scratch_;
    std::optional<vk::test::ScopedEnv> temp_;
};

// The three windows in one run: the main window, the restore window over it, a backup run with
// its progress window, the main window after it.
void LookAtTheThreeWindows(Look look) {
    const bool themed = look == Look::Themed;
    const std::string suffix = themed ? "_themed.png" : "_classic.png";
    bool sawProgress = false;
    HWND mainData = nullptr;
    SetProgressObserverForTest([&](ui::Window& w, int percent) {
        if (sawProgress || percent < 1) return;
        sawProgress = true;
        const RgbImage shot = Shot(w, "progress_window" + suffix);
        ExpectRinged(shot, w, ProgressWindowCtl::LOC_DESTINATIONFOLDER, themed);
    });
    Scenario s;
    s.On(kMain, {[](ui::Window&) {},
                 [&](ui::Window& w) {
                     const RgbImage shot = Shot(w, "main_window_before_backup" + suffix);
                     ExpectRinged(shot, w, M::GLO_DATAPATH, themed);
                     ExpectRinged(shot, w, M::LOC_DESTINATIONFOLDER, themed);
                     EXPECT_EQ(vk::test::PropertiesWithPrefix(w.Handle()).empty(), !themed);
                     mainData = w.ControlHandle(M::GLO_DATAPATH);
                     Press(w, M::STARTBUTTON2);
                 },
                 [](ui::Window&) {},
                 [&](ui::Window& w) {
                     RgbImage repainted;
                     const RgbImage shot = Shot(w, "main_window_after_backup" + suffix);
                     ASSERT_TRUE(CaptureWindow(w.Handle(), repainted));
                     // The transparent progress text shows its new text only.
                     EXPECT_TRUE(ControlPixels(shot, w, M::PROGRESSTEXT) ==
                                 ControlPixels(repainted, w, M::PROGRESSTEXT));
                     EXPECT_EQ(Clip(w.Text(M::PROGRESSTEXT)), "Backup Successfully Completed");
                     ExpectRinged(shot, w, M::GLO_DATAPATH, themed);
                     Press(w, M::RESTOREBUTTON);
                 },
                 [&](ui::Window& w) {
                     // The window below kept its objects while the restore window was open.
                     EXPECT_EQ(GetPropA(w.ControlHandle(M::GLO_DATAPATH), kControlProp) != nullptr, themed);
                     Press(w, M::EXIT);
                 }});
    s.On(kRestore,
         {[](ui::Window&) {},
          [&](ui::Window& w) {
              SetFocus(w.ControlHandle(R::CLOSEBUTTON));
              const RgbImage shot = Shot(w, "restore_window" + suffix);
              ExpectRinged(shot, w, R::GLO_DATAPATH, themed);
              ExpectRinged(shot, w, R::LOC_BACKUPFOLDER, themed);
              EXPECT_EQ(w.Prop(R::LIST, ui::Prop::ListColor), themed ? "11913158" : "-1");
              // The highlight bar on the newest set, in the themed colour or the system's.
              w.SetProp(0, ui::Prop::Pixels, "1");
              const int header = w.PropInt(R::LIST, ui::Prop::HeaderHeight);
              w.SetProp(0, ui::Prop::Pixels, "0");
              const COLORREF bar = themed ? RGB(198, 200, 181) : GetSysColor(COLOR_HIGHLIGHT);
              // (Wine's display may give a channel one step off.)
              const std::uint32_t got = PixelAt(shot, w.Handle(), w.ControlHandle(R::LIST), 3, header + 3);
              EXPECT_TRUE(Near(got, (GetRValue(bar) << 16u) | (GetGValue(bar) << 8u) | GetBValue(bar)))
                  << std::hex << got;
              EXPECT_EQ(vk::test::PropertiesWithPrefix(w.Handle()).empty(), !themed);
              // The main window's objects stay, and know that their window is not current.
              auto* below = static_cast<ThemedControl*>(GetPropA(mainData, kControlProp));
              EXPECT_EQ(below != nullptr, themed);
              if (below) {
                  const std::string caption = below->CAPTION;
                  EXPECT_EQ(below->Refresh(), 0);
                  EXPECT_EQ(below->CAPTION, caption);
              }
              w.Close();
          }});
    EXPECT_TRUE(s.RunProgram());
    EXPECT_TRUE(sawProgress);
    SetProgressObserverForTest(nullptr);
    EXPECT_EQ(ThemedControl::LiveCount(), 0);
}

TEST_F(ProgramWindows, ThemedLookRingsEveryEntryOfTheThreeWindows) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    LookAtTheThreeWindows(Look::Themed);
}

TEST_F(ProgramWindows, ClassicLookLeavesTheThreeWindowsPlain) {
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    LookAtTheThreeWindows(Look::Classic);
}

// The widest text of every outcome of a backup shows whole on the main window's progress line,
// inside the "Progress" group and clear of the tick, in the look given (and, run again by
// high_dpi.sh, at 144 DPI). A screenshot of each is left as an artefact.
void OutcomesShowWhole(Look look) {
    const std::string suffix = look == Look::Themed ? "_themed.png" : "_classic.png";
    EngineScope engine;
    WindowTheming theming;
    auto w = ui::Window::Open(kMainWindowLayout);
    ASSERT_NE(w, nullptr);
    (void)theming.Opened(*w);
    const char* const outcomes[] = {
        "Creating backup...",
        "Waiting for another backup run to finish...",
        "There was a problem creating the backup file.",
        "Backup Successfully Completed",
        "Backup Successfully Completed (9999 old sets removed, 9999 old sets could not be removed)",
        "Backup Successfully Completed (the setting Keep=-2147483648 is not a number of sets from 0 to 9999, "
        "so no old set was removed)",
    };
    RECT group{}, tick{};
    GetWindowRect(w->ControlHandle(M::GROUP1), &group);
    GetWindowRect(w->ControlHandle(M::TICK), &tick);
    int n = 0;
    for (const char* text : outcomes) {
        SCOPED_TRACE(text);
        w->SetText(M::PROGRESSTEXT, text);
        ui::test::Pump(*w);
        EXPECT_TRUE(w->TextWhole(M::PROGRESSTEXT));
        RECT line{};
        GetWindowRect(w->ControlHandle(M::PROGRESSTEXT), &line);
        EXPECT_GT(line.top, group.top + (tick.top - group.top) / 2);  // below the group's caption
        EXPECT_LT(line.bottom, group.bottom);
        EXPECT_LE(line.right, tick.left);
        RedrawWindow(w->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // Appended piece by piece: GCC 12's false -Wrestrict on operator+ (GCC bug 105651).
        std::string name = "progress_text_";
        name += std::to_string(++n);
        name += suffix;
        (void)Shot(*w, name);
    }
    theming.Close();
}

TEST_F(ProgramWindows, EveryOutcomeShowsWholeOnTheProgressLineThemed) {
    ScopedLook look(Look::Themed);
    ASSERT_TRUE(look.ok());
    OutcomesShowWhole(Look::Themed);
}

TEST_F(ProgramWindows, EveryOutcomeShowsWholeOnTheProgressLineClassic) {
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    OutcomesShowWhole(Look::Classic);
}

TEST_F(ProgramWindows, ClassicLookIsExactlyAsWithoutTheThemingLayer) {
    ScopedLook look(Look::Classic);
    ASSERT_TRUE(look.ok());
    std::vector<std::uint32_t> main[2], restore[2];
    for (int run = 0; run < 2; ++run) {
        // The second run: an engine without its library, so no window ever attaches.
        const std::string library = LibraryName();
        if (run == 1) SetLibraryName("vk-no-such-library.dll");
        Scenario s;
        s.On(kMain, {[](ui::Window&) {},
                     [&](ui::Window& w) {
                         main[run] = ClientPixels(Shot(w), w);
                         Press(w, M::RESTOREBUTTON);
                     },
                     [](ui::Window& w) { Press(w, M::EXIT); }});
        s.On(kRestore, {[](ui::Window&) {},
                        [&](ui::Window& w) {
                            SetFocus(w.ControlHandle(R::CLOSEBUTTON));
                            restore[run] = ClientPixels(Shot(w), w);
                            w.Close();
                        }});
        EXPECT_TRUE(s.RunProgram());
        SetLibraryName(library);
    }
    // The theming layer shows nothing of its own, with or without its library.
    for (const vk::test::ShownMessage& m : host_.messages) EXPECT_EQ(m.caption, "No Backup Performed");
    ASSERT_FALSE(main[0].empty());
    EXPECT_TRUE(main[0] == main[1]);
    ASSERT_FALSE(restore[0].empty());
    EXPECT_TRUE(restore[0] == restore[1]);
}

}  // namespace
}  // namespace vk::theming::test
