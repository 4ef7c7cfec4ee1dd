// Opens the gallery window, fills it and leaves screenshots of both tabs as artefacts.
#include <gtest/gtest.h>

#include <algorithm>

#include "resources/gallery_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "support/test_env.h"

using namespace vk::ui;
using vk::GalleryCtl;

namespace {

std::vector<std::vector<std::string>> GalleryRows(int n) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= n; ++i) {
        rows.push_back({std::to_string(i), "Wayledger Backup_" + std::to_string(20240300 + i) + ".zip",
                        std::to_string(1000 * i + 17), std::to_string(vk::DateFromYmd(2024, 3, i)),
                        std::to_string(vk::TimeFromHms(9, i, 31)), i % 3 ? "Data only" : "Program and data"});
    }
    return rows;
}

TEST(Gallery, EveryKindOpensAndIsCaptured) {
    auto w = Window::Open(vk::kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    std::string entry = "C:\\Wayledger\\DATA\\", readOnly = "Read-only, button face";
    std::string notes = "*.* DATA\\*.*\nA second line";
    w->Bind(GalleryCtl::ENTRY, &entry, 255);
    w->Bind(GalleryCtl::READONLY, &readOnly, 255);
    w->Bind(GalleryCtl::NOTES, &notes, 255);
    w->SetProgress(GalleryCtl::PROGRESS, 60);
    w->SetStatus(1, "Browsing Records");
    w->SetStatus(2, "Tuesday, October 25, 2022");
    w->SetStatus(3, "09:05");
    w->ListSetRows(GalleryCtl::LIST, GalleryRows(w->ListVisibleRows(GalleryCtl::LIST)));
    w->ListSelect(GalleryCtl::LIST, 2);
    w->Display();

    int step = 0;
    bool shotControls = false, shotList = false;
    SetIdleHook([&](Window& win) {
        ++step;
        if (step == 3) shotControls = win.SaveScreenshot(vk::test::ArtifactPath("gallery_controls.png"));
        if (step == 4) win.Select(GalleryCtl::SHEET, 2);
        if (step == 6) shotList = win.SaveScreenshot(vk::test::ArtifactPath("gallery_list.png"));
        if (step == 7) win.Close();
    });
    while (w->Accept()) {
    }
    SetIdleHook(nullptr);
    EXPECT_TRUE(shotControls);
    EXPECT_TRUE(shotList);
    EXPECT_EQ(w->PropInt(GalleryCtl::SHEET, Prop::Selected), 2);
}

// Dark pixels (text) in the top band of a control, where a tab row would stand.
int DarkPixelsInTopBand(const vk::RgbImage& shot, HWND frame, HWND control, int band) {
    RECT fr, cr;
    GetWindowRect(frame, &fr);
    GetWindowRect(control, &cr);
    int dark = 0;
    for (int y = cr.top - fr.top + 2; y < cr.top - fr.top + band; ++y)
        for (int x = cr.left - fr.left + 3; x < cr.right - fr.left - 3; ++x) {
            const std::uint32_t p = shot.At(x, y);
            dark += ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
        }
    return dark;
}

TEST(Gallery, AWizardSheetShowsNoTabRow) {
    auto w = Window::Open(vk::kMainGalleryLayout);
    ASSERT_NE(w, nullptr);
    vk::RgbImage shot;
    bool captured = false;
    SetIdleHook([&](Window& win) {
        if (!captured) captured = vk::CaptureWindow(win.Handle(), shot);
        win.Close();
    });
    while (w->Accept()) {
    }
    SetIdleHook(nullptr);
    ASSERT_TRUE(captured);
    const int band =
        w->PropInt(GalleryCtl::WIZARDTEXT, Prop::Ypos) - w->PropInt(GalleryCtl::WIZARD, Prop::Ypos);
    w->SetProp(0, Prop::Pixels, "1");
    const int px = std::max(band * 3 / 2, 8);
    // The ordinary sheet's tab titles are in its top band; the wizard's top band is bare.
    EXPECT_GT(DarkPixelsInTopBand(shot, w->Handle(), w->ControlHandle(GalleryCtl::SHEET), px), 10);
    EXPECT_EQ(DarkPixelsInTopBand(shot, w->Handle(), w->ControlHandle(GalleryCtl::WIZARD), px), 0);
}

}  // namespace
