/*
 * Shows the progress window of a backup and runs the one archive write that happens behind it.
 * Open builds the window and subclasses its frame, so that the messages the zip library sends
 * during the write reach ProgressProc, which paints them through a ProgressSink. Copying may then
 * report the staging, and either Write or WriteOnStart does the write through Impl::ZipRun and
 * closes the window. The library's result travels in the global GLO.ZIPRESULT, while the return
 * values carry plain success. ProgressWindow strings these steps together for a single write and
 * records the attempt.
 */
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

// Shared by every progress window of the process; empty unless SetProgressObserverForTest has
// filled it, so it is tested before each call.
std::function<void(ui::Window&, int)> g_observer;

// What the progress handler needs while the write call runs.
struct ProgressSink {
    explicit ProgressSink(ui::Window& window)
        : display(window, C::PROGRESS1, C::PROGRESS_PERCENT, C::PROGRESS_FILENAME) {}
    ui::ProgressDisplay display;
    // Both numbers stay 0 until Open registers the messages, and 0 is also what a failed
    // registration gives. ProgressProc therefore ignores 0, which would otherwise match WM_NULL.
    UINT percentMsg = 0;
    UINT fileMsg = 0;
};

// Runs on the write call's thread while the library reports; the window takes no input meanwhile,
// so only painting happens here.
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    auto* sink = reinterpret_cast<ProgressSink*>(ref);
    bool shown = false;
    // Stays -1 for a file name message, which tells the observer that no percentage came with it.
    int percent = -1;
    if (msg == sink->percentMsg && msg != 0) {
        // A report outside the range is pulled to its nearest end, so 130 is shown as 100.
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
    // Passed on in every case, the library's own messages included, so the frame keeps its normal
    // behaviour.
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void SetProgressObserverForTest(std::function<void(ui::Window&, int)> observer) {
    g_observer = std::move(observer);
}

// Members are destroyed in reverse order, so the subclass goes before the sink its callback points
// to, and both go before the window.
struct BackupProgress::Impl {
    theming::WindowTheming theming;
    std::unique_ptr<ui::Window> window;
    std::string destination, fileSpec;
    std::unique_ptr<ProgressSink> sink;
    win::Subclass subclass;
    std::unique_ptr<ui::InputBlocked> copying;  // input off while the staging is shown
    std::string copyingFile;
    bool closed = false;

    // The zip run: include, password, write. Returns the success flag; false without reaching the
    // write call only when the zip path does not fit.
    bool ZipRun(std::string_view password, std::string_view archiveName) {
        // Ends the block left by Copying; the write takes a block of its own further down.
        copying.reset();
        const ZipWriterCalls& zip = ZipWriter();
        const std::string zipPath = ArchivePath(destination, archiveName);
        std::string include = Cut(fileSpec, kIncludeMax);

        if (zip.include(include.c_str()) == 0) {
            Host().Message("FileSpec ERROR", "", Icon::None, BUTTON_OK, BUTTON_OK);
            Host().Exit(0);
        }
        window->SetText(C::PROGRESS_FILENAME, "Preparing files - please wait ....");
        window->WaitCursor(true);
        window->Repaint();
        const int options = ApplyPassword(ArchivePassword(password));
        {
            // The block covers the write call alone and is lifted at the end of this scope, before
            // the cursor and the subclass are put back.
            ui::InputBlocked blocked(*window);
            GLO.ZIPRESULT = ExecuteWrite(zipPath, options);
        }
        window->WaitCursor(false);
        subclass.Reset();
        // The sign decides: 0 and above is success, below 0 is failure.
        return GLO.ZIPRESULT >= 0;
    }

    // Runs once however often it is called: Write and WriteOnStart call it, and the destructor
    // calls it again. It also returns at once when Open failed before there was a window. Accept
    // is called until it answers false, so the window's loop has finished before the theming is
    // closed.
    void Close() {
        if (closed || !window) return;
        closed = true;
        copying.reset();
        subclass.Reset();
        window->Close();
        while (window->Accept()) {
        }
        theming.Close();
    }
};

BackupProgress::BackupProgress() : impl_(std::make_unique<Impl>()) {}

BackupProgress::~BackupProgress() {
    impl_->Close();
}

std::unique_ptr<BackupProgress> BackupProgress::Open(std::string_view caption, std::string_view destination,
                                                     std::string_view fileSpec) {
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<BackupProgress> progress(new BackupProgress());
    Impl& d = *progress->impl_;
    d.window = ui::Window::Open(kProgressWindowLayout);
    if (!d.window) return nullptr;
    ui::Window& window = *d.window;
    (void)d.theming.Opened(window);

    // The window's fields are bound to these members by address, so the texts are kept here and
    // not in the caller's views; the cut matches the bound length.
    d.destination = Cut(destination, 255);
    d.fileSpec = Cut(fileSpec, 255);
    window.Bind(C::LOC_DESTINATIONFOLDER, &d.destination, 255);
    window.Bind(C::LOC_FILESPEC, &d.fileSpec, 255);
    window.SetCaption(caption);
    window.Hide(C::LOOKUPFILE);
    window.Hide(C::STARTBUTTON2);
    window.Disable(C::LOC_DESTINATIONFOLDER);
    window.Display();

    // Made before the subclass, which hands its address to ProgressProc with every message.
    d.sink = std::make_unique<ProgressSink>(window);
    // Windows gives the same number to everyone who registers the same string, so sender and
    // receiver need to agree only on the name.
    d.sink->percentMsg = RegisterWindowMessageA("LSZP");
    d.sink->fileMsg = RegisterWindowMessageA("LSZI");
    ZipWriter().reset();
    // The frame's messages go through ProgressProc until the write has ended; the subclass is removed
    // while the window still exists, on every exit path.
    d.subclass =
        win::Subclass(window.Handle(), ProgressProc, kSubclassId, reinterpret_cast<DWORD_PTR>(d.sink.get()));
    if (ZipWriter().init(reinterpret_cast<std::uintptr_t>(window.Handle())) != 1) {
        Host().Message("Could not initialize zip message pump", "", Icon::None, BUTTON_OK, BUTTON_OK);
    }
    window.Repaint();
    return progress;
}

const std::string& BackupProgress::Destination() const {
    return impl_->destination;
}

void BackupProgress::Copying(std::string_view file, int percent) {
    Impl& d = *impl_;
    // The first report turns input off, and it stays off between reports until ZipRun or Close
    // lifts it.
    if (!d.copying) d.copying = std::make_unique<ui::InputBlocked>(*d.window);
    d.sink->display.Percent(percent);
    // The name is set only when it changes, while the percentage is set at each report: two
    // reports for one file at 10 and 20 set the text once. An empty name clears the line.
    if (file != d.copyingFile) {
        d.copyingFile = std::string(file);
        d.sink->display.File(file.empty() ? std::string() : "Copying " + d.copyingFile);
    }
    d.sink->display.Repaint();
    // Another program's questions (a text read, a message sent) are answered at every report.
    MSG msg;
    (void)PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

bool BackupProgress::Write(std::string_view password, std::string_view archiveName) {
    const bool success = impl_->ZipRun(password, archiveName);
    impl_->Close();
    return success;
}

bool BackupProgress::WriteOnStart(std::string_view password, std::string_view archiveName, bool& wrote) {
    Impl& d = *impl_;
    ui::Window& window = *d.window;
    bool success = false;
    wrote = false;
    window.Unhide(C::STARTBUTTON2);
    // Runs until Accept answers false, which window.Close() brings about after the write or after
    // Exit. Leaving by Exit keeps `wrote` and the result false.
    while (window.Accept()) {
        if (window.Event() != ui::EVENT_Accepted) continue;
        // The check of `wrote`, along with the disabled button, keeps a second press from starting
        // a second write.
        if (window.Field() == C::STARTBUTTON2 && !wrote) {
            window.Disable(C::STARTBUTTON2);
            success = d.ZipRun(password, archiveName);
            wrote = true;
            window.Close();
        } else if (window.Field() == C::EXIT) {
            window.Close();
        }
    }
    d.Close();
    return success;
}

bool ProgressWindow(std::string_view password, std::string_view caption, std::string_view destination,
                    std::string_view archiveName, std::string_view fileSpec, std::uint8_t automatic) {
    std::unique_ptr<BackupProgress> progress = BackupProgress::Open(caption, destination, fileSpec);
    if (!progress) {  // the backup run reports the failure with this code
        GLO.ZIPRESULT = vkzip::VKZ_ERR_ARGUMENT;
        return false;
    }
    // Copied while the window object exists, since RecordRun needs it after the reset below.
    const std::string recorded = progress->Destination();
    // Starts true because Write goes straight to the zip run; WriteOnStart sets it by itself. A
    // window closed without pressing Start is thus not recorded as an attempt.
    bool wrote = true;
    const bool success = automatic ? progress->Write(password, archiveName)
                                   : progress->WriteOnStart(password, archiveName, wrote);
    progress.reset();
    if (wrote) RecordRun(recorded, success);
    return success;
}

}  // namespace vk
