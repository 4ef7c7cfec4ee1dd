#include "backup/progress_window.h"

// <commctrl.h> needs the types of <windows.h>.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <memory>
#include <string>

#include "app/password.h"
#include "app/state.h"
#include "backup/archive_write.h"
#include "backup/zip_calls.h"
#include "resources/progress_window_layout.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/progress_display.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "theming/hooks.h"
#include "zip/result.h"

namespace vk {

namespace {

using C = ProgressWindowCtl;

constexpr std::size_t kIncludeMax = 1023;
constexpr UINT_PTR kSubclassId = 0x4C535A50;  // "LSZP"

std::function<void(ui::Window&, int)> g_observer;

// What the progress handler needs while the write call runs.
struct ProgressSink {
    explicit ProgressSink(ui::Window& window)
        : display(window, C::PROGRESS1, C::PROGRESS_PERCENT, C::PROGRESS_FILENAME) {}
    ui::ProgressDisplay display;
    UINT percentMsg = 0;
    UINT fileMsg = 0;
};

// Runs on the write call's thread while the library reports; the window takes no input meanwhile,
// so only painting happens here.
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    auto* sink = reinterpret_cast<ProgressSink*>(ref);
    bool shown = false;
    int percent = -1;
    if (msg == sink->percentMsg && msg != 0) {
        percent = std::clamp(static_cast<int>(wParam), 0, 100);
        sink->display.Percent(percent);
        shown = true;
    } else if (msg == sink->fileMsg && msg != 0) {
        const char* name = reinterpret_cast<const char*>(lParam);
        sink->display.File(name ? name : "");
        shown = true;
    }
    if (shown) {
        sink->display.Repaint();
        if (g_observer) g_observer(sink->display.Owner(), percent);
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// The zip run: include, password, write. Returns the success flag; false without reaching the write
// call only when the zip path does not fit.
bool ZipRun(ui::Window& window, std::string_view password, std::string_view destination,
            std::string_view archiveName, std::string_view fileSpec) {
    const ZipWriterCalls& zip = ZipWriter();
    const std::string zipPath = ArchivePath(destination, archiveName);
    std::string include = Cut(fileSpec, kIncludeMax);

    if (zip.include(include.c_str()) == 0) {
        Host().Message("FileSpec ERROR", "", Icon::None, BUTTON_OK, BUTTON_OK);
        Host().Exit(0);
    }
    window.SetText(C::PROGRESS_FILENAME, "Preparing files - please wait ....");
    window.WaitCursor(true);
    window.Repaint();
    const int options = ApplyPassword(ArchivePassword(password));
    {
        ui::InputBlocked blocked(window);
        GLO.ZIPRESULT = ExecuteWrite(zipPath, options);
    }
    window.WaitCursor(false);
    return GLO.ZIPRESULT >= 0;
}

}  // namespace

void SetProgressObserverForTest(std::function<void(ui::Window&, int)> observer) {
    g_observer = std::move(observer);
}

bool ProgressWindow(std::string_view password, std::string_view caption, std::string_view destination,
                    std::string_view archiveName, std::string_view fileSpec, std::uint8_t automatic) {
    theming::WindowTheming theming;
    std::unique_ptr<ui::Window> window = ui::Window::Open(kProgressWindowLayout);
    if (!window) {  // the backup run reports the failure with this code
        GLO.ZIPRESULT = vkzip::VKZ_ERR_ARGUMENT;
        return false;
    }
    (void)theming.Opened(*window);

    std::string destinationValue = Cut(destination, 255);
    std::string fileSpecValue = Cut(fileSpec, 255);
    window->Bind(C::LOC_DESTINATIONFOLDER, &destinationValue, 255);
    window->Bind(C::LOC_FILESPEC, &fileSpecValue, 255);
    window->SetCaption(caption);
    window->Hide(C::LOOKUPFILE);
    window->Hide(C::STARTBUTTON2);
    window->Disable(C::LOC_DESTINATIONFOLDER);
    window->Display();

    ProgressSink sink(*window);
    sink.percentMsg = RegisterWindowMessageA("LSZP");
    sink.fileMsg = RegisterWindowMessageA("LSZI");
    ZipWriter().reset();
    // The frame's messages go through ProgressProc for the length of the write; the subclass is
    // removed while the window still exists, on every exit path.
    win::Subclass subclass(window->Handle(), ProgressProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&sink));
    if (ZipWriter().init(reinterpret_cast<std::uintptr_t>(window->Handle())) != 1) {
        Host().Message("Could not initialize zip message pump", "", Icon::None, BUTTON_OK, BUTTON_OK);
    }
    window->Repaint();

    bool success = false;
    bool wrote = false;
    if (automatic) {
        success = ZipRun(*window, password, destinationValue, archiveName, fileSpecValue);
        wrote = true;
        subclass.Reset();
        window->Close();
    } else {
        window->Unhide(C::STARTBUTTON2);
    }
    while (window->Accept()) {
        if (automatic || window->Event() != ui::EVENT_Accepted) continue;
        if (window->Field() == C::STARTBUTTON2 && !wrote) {
            window->Disable(C::STARTBUTTON2);
            success = ZipRun(*window, password, destinationValue, archiveName, fileSpecValue);
            wrote = true;
            subclass.Reset();
            window->Close();
        } else if (window->Field() == C::EXIT) {
            window->Close();
        }
    }
    if (wrote) RecordRun(destinationValue, success);
    theming.Close();
    return success;
}

}  // namespace vk
