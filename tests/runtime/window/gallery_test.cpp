// Opens the gallery window, fills it and leaves screenshots of both tabs as artefacts.
#include <gtest/gtest.h>

#include "resources/gallery_layout.h"
#include "runtime/datetime.h"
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

}  // namespace
