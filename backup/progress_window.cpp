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
#include "app/settings.h"
#include "app/state.h"
#include "backup/zip_calls.h"
#include "resources/progress_window_layout.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "theming/hooks.h"
#include "zip/result.h"

namespace vk {

namespace {

using C = ProgressWindowCtl;

constexpr std::size_t kZipPathMax = 254;
constexpr std::size_t kIncludeMax = 1023;
constexpr std::size_t kFileNameShown = 126;
constexpr int kOptionsPlain = 128;
constexpr int kOptionPassword = 16;
constexpr UINT_PTR kSubclassId = 0x4C535A50;  // "LSZP"

std::function<void(ui::Window&, int)> g_observer;

// What the progress handler needs while the write call runs.
struct ProgressSink {
    ui::Window* window = nullptr;
    UINT percentMsg = 0;
    UINT fileMsg = 0;
    DWORD lastPeek = 0;
};

// Runs on the write call's thread while the library reports; the window takes no input meanwhile,
// so only painting happens here. Peeking the queue now and then keeps Windows from ghosting the
// window as not responding during a long write, without removing any input.
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    auto* sink = reinterpret_cast<ProgressSink*>(ref);
    bool shown = false;
    int percent = -1;
    if (msg == sink->percentMsg && msg != 0) {
        percent = std::clamp(static_cast<int>(wParam), 0, 100);
        SendMessageA(sink->window->ControlHandle(C::PROGRESS1), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
        sink->window->SetText(C::PROGRESS_PERCENT, Format(percent, "N3") + "%");
        shown = true;
    } else if (msg == sink->fileMsg && msg != 0) {
        const char* name = reinterpret_cast<const char*>(lParam);
        sink->window->SetText(C::PROGRESS_FILENAME, Cut(name ? name : "", kFileNameShown));
        shown = true;
    }
    if (shown) {
        sink->window->Repaint();
        DWORD now = GetTickCount();
        if (now - sink->lastPeek > 500) {
            MSG peeked;
            PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
            sink->lastPeek = now;
        }
        if (g_observer) g_observer(*sink->window, percent);
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// Keeps the frame disabled for input while the archive is written.
class InputBlocked {
  public:
    explicit InputBlocked(HWND hwnd) : hwnd_(hwnd) { EnableWindow(hwnd_, FALSE); }
    ~InputBlocked() { EnableWindow(hwnd_, TRUE); }
    InputBlocked(const InputBlocked&) = delete;
    InputBlocked& operator=(const InputBlocked&) = delete;

  private:
    HWND hwnd_;
};

void RecordRun(std::string_view destination) {
    // Folder first, then the moment of the attempt (also after a failed write).
    (void)settings::SetBackupFolder(destination);
    const Time now = Clock();
    (void)settings::SetLastBackup(Today(), now);
}

// The zip run: include, password, write. Returns the success flag; false without reaching the write
// call only when the zip path does not fit.
bool ZipRun(ui::Window& window, std::string_view password, std::string_view destination,
            std::string_view archiveName, std::string_view fileSpec) {
    const ZipWriterCalls& zip = ZipWriter();
    std::string zipPath = AddBackslash(destination) + Clip(archiveName);
    std::string include = Cut(fileSpec, kIncludeMax);
    const base::SecretText secret = ArchivePassword(password);
    int options = kOptionsPlain + (secret.empty() ? 0 : kOptionPassword);

    if (zip.include(include.c_str()) == 0) {
        Host().Message("FileSpec ERROR", "", Icon::None, BUTTON_OK, BUTTON_OK);
        Host().Exit(0);
    }
    window.SetText(C::PROGRESS_FILENAME, "Preparing files - please wait ....");
    window.WaitCursor(true);
    window.Repaint();
    if (!secret.empty()) {
        (void)zip.password(secret.c_str());
        (void)zip.encryption(settings::Encryption());
    }
    // A path cut to fit would name another file: refuse it instead of writing there.
    if (zipPath.size() > kZipPathMax) {
        GLO.ZIPRESULT = vkzip::VKZ_ERR_CREATE;
    } else {
        InputBlocked blocked(window.Handle());
        GLO.ZIPRESULT = zip.execute(zipPath.c_str(), 2, 9, options);
    }
    zip.reset();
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
    SendMessageA(window->ControlHandle(C::PROGRESS1), PBM_SETRANGE32, 0, 100);
    window->Hide(C::LOOKUPFILE);
    window->Hide(C::STARTBUTTON2);
    window->Disable(C::LOC_DESTINATIONFOLDER);
    window->Display();

    ProgressSink sink;
    sink.window = window.get();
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
    if (wrote) RecordRun(destinationValue);
    theming.Close();
    return success;
}

}  // namespace vk
