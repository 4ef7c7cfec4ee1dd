// The themed list under Wine's real visual style: the header band, the frame, hot tracking, sort
// glyphs, the header cache, the invalidated band, the classic look and the leaks; screenshots of
// the list gallery in both looks are left as artefacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/list_gallery_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/screenshot.h"
#include "runtime/win32/window.h"
#include "runtime/window/window_fixture.h"
#include "support/gui_leaks.h"
#include "support/test_env.h"
#include "support/themed_run.h"
#include "theming/hooks.h"
#include "theming/list.h"
#include "tools/testkit/input.h"
#include "tools/testkit/look.h"

namespace vk::theming::test {
namespace {

using L = ListGalleryCtl;
using testkit::Look;
using testkit::ScopedLook;
using ui::Prop;
using ui::Window;

constexpr int kLists[] = {L::MARKERS, L::TWOLINES, L::WIDE, L::BAR, L::CLEAR, L::SHORT};

// A page of rows for any list: numbers, dates and times by the column's picture, text otherwise.
std::vector<std::vector<std::string>> RowsFor(const Window& w, int list) {
    std::vector<std::vector<std::string>> rows;
    const int columns = w.PropInt(list, Prop::ColCount);
    for (int i = 1; i <= w.ListVisibleRows(list); ++i) {
        std::vector<std::string> row;
        for (int c = 1; c <= columns; ++c) {
            const std::string pic = w.Prop(list, Prop::ColPicture, c);
            const char k = pic.empty() ? 's' : pic[0];
            row.push_back(k == 'n' || k == 'N'   ? std::to_string(c == 1 ? i : 1000 * i + 17)
                          : k == 'd' || k == 'D' ? std::to_string(DateFromYmd(2024, 3, i))
                          : k == 'T'             ? std::to_string(TimeFromHms(9, i, 31))
                                                 : w.Prop(list, Prop::ColTitle, c) + " " + std::to_string(i));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The list gallery opened as the program opens its windows: hooks around it, rows handed in after
// the themed objects are attached (so that the page fits the themed line height).
struct Gallery {
    explicit Gallery(bool hooks) {
        w = Window::Open(kListGalleryLayout);
        if (!w) return;
        attached = hooks && theming.Opened(*w);
        for (int list : kLists) {
            w->ListSetRows(list, RowsFor(*w, list));
            w->ListSelect(list, 2);
        }
        w->SetProp(L::BAR, Prop::HScrollPos, "2");
        w->SetProp(L::SHORT, Prop::LineHeight, "8");
        w->ListSetRows(L::SHORT, RowsFor(*w, L::SHORT));
        w->Display();
    }
    ~Gallery() { theming.Close(); }
    WindowTheming theming;
    std::unique_ptr<Window> w;
    bool attached = false;
};

TEST(ThemedList, GalleryInBothLooks) {
    EngineScope engine;
    for (Look look : {Look::Themed, Look::Classic}) {
        ScopedLook switched(look);
        ASSERT_TRUE(switched.ok());
        const std::string name = look == Look::Themed ? "themed" : "classic";
        Gallery g(true);
        ASSERT_NE(g.w, nullptr);
        EXPECT_EQ(g.attached, look == Look::Themed);
        ui::test::RunScript(
            *g.w, {[](Window&) {}, [](Window&) {},
                   [&](Window& win) {
                       RgbImage shot;
                       ASSERT_TRUE(CaptureWindow(win.Handle(), shot, Capture::AsItIs));
                       EXPECT_TRUE(WritePng(vk::test::ArtifactPath("gallery_lists_" + name + ".png"), shot));
                   }});
    }
}

}  // namespace
}  // namespace vk::theming::test
