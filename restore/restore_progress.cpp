/*
 * Shows how far a restore has got and limits how often it paints. ExtractionRun gets the object
 * from Open, names each stage through Step and passes on percentages through Report, during the
 * extraction calls and while the safety archive is written. The extraction callback holds a plain
 * pointer to the object, so it must be cleared before the object is destroyed. Destruction closes
 * the window.
 */
#include "restore/restore_progress.h"

#include <windows.h>

#include "resources/progress_window_layout.h"
#include "runtime/text.h"
#include "runtime/win32/progress_display.h"
#include "runtime/win32/window.h"
#include "theming/hooks.h"

namespace vk {

namespace {
using C = ProgressWindowCtl;
std::function<void(ui::Window&, int)> g_observer;
}  // namespace

struct RestoreProgress::Impl {
    theming::WindowTheming theming;
    std::unique_ptr<ui::Window> window;
    std::unique_ptr<ui::ProgressDisplay> display;
    std::unique_ptr<ui::InputBlocked> blocked;
    // Open binds the window's fields to these two strings by address, so they live here beside the
    // window and not as locals of Open.
    std::string archive, dataFolder;
    DWORD lastPaint = 0;
    int lastPercent = -1;
};

RestoreProgress::RestoreProgress() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<RestoreProgress> RestoreProgress::Open(std::string_view archive,
                                                       std::string_view dataFolder) {
    std::unique_ptr<RestoreProgress> p(new RestoreProgress());
    Impl& m = *p->impl_;
    m.window = ui::Window::Open(kProgressWindowLayout);
    // Returning here destroys p, whose destructor stops at its own window test.
    if (!m.window) return nullptr;
    (void)m.theming.Opened(*m.window);
    m.archive = Cut(archive, 255);
    m.dataFolder = Cut(dataFolder, 255);
    m.window->Bind(C::LOC_FILESPEC, &m.archive, 255);
    m.window->Bind(C::LOC_DESTINATIONFOLDER, &m.dataFolder, 255);
    m.window->SetText(C::STRING1_2, "Restoring From:");
    m.window->SetText(C::STRING1, "Data Folder:");
    m.window->SetCaption("Restoring...");
    for (int c : {int{C::LOOKUPFILE}, int{C::STARTBUTTON2}, int{C::EXIT}, int{C::VIEWFOLDERBUTTON}})
        m.window->Hide(c);
    m.window->Disable(C::LOC_DESTINATIONFOLDER);
    m.window->Display();
    m.display = std::make_unique<ui::ProgressDisplay>(*m.window, C::PROGRESS1, C::PROGRESS_PERCENT,
                                                      C::PROGRESS_FILENAME);
    m.blocked = std::make_unique<ui::InputBlocked>(*m.window);
    m.window->WaitCursor(true);
    m.display->Percent(0);
    m.display->Repaint();
    return p;
}

RestoreProgress::~RestoreProgress() {
    Impl& m = *impl_;
    if (!m.window) return;
    m.window->WaitCursor(false);
    // Both were built on *m.window, so they go before it closes; theming, opened on the same
    // window, closes last.
    m.blocked.reset();
    m.display.reset();
    m.window->Close();
    while (m.window->Accept()) {
    }
    m.theming.Close();
}

void RestoreProgress::Step(std::string_view title) {
    Impl& m = *impl_;
    m.window->SetCaption(title);
    m.display->Percent(0);
    m.display->File("");
    // A Report of 0 straight after this counts as unchanged, so the 50 ms rule can hold it back.
    m.lastPercent = 0;
    m.display->Repaint();
    if (g_observer) g_observer(*m.window, 0);
}

bool RestoreProgress::Report(int percent, std::string_view file) {
    Impl& m = *impl_;
    // Thousands of small files: paint at most every 50 ms, or when the percentage moves.
    DWORD now = GetTickCount();
    // The unsigned subtraction survives the wrap of GetTickCount: with lastPaint 4294967290 and
    // now 10 it gives 16.
    if (percent == m.lastPercent && now - m.lastPaint < 50) return true;
    m.lastPaint = now;
    m.lastPercent = percent;
    m.display->Percent(percent);
    m.display->File(file);
    m.display->Repaint();
    if (g_observer) g_observer(*m.window, percent);
    return true;
}

void SetRestoreProgressObserverForTest(std::function<void(ui::Window&, int)> observer) {
    g_observer = std::move(observer);
}

}  // namespace vk
