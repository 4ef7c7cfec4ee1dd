#include <gtest/gtest.h>

#include "runtime/win32/window.h"

using namespace vk::ui;

namespace {

const ControlDef kSmokeControls[] = {
    {Kind::Button, "?OK", "OK", 10, 10, 50, 14},
};
const WindowDef kSmoke{"Smoke", 120, 60, "MS Sans Serif", 8, 0, kSmokeControls};

TEST(WindowSmoke, OpensPostsAndCloses) {
    auto w = Window::Open(kSmoke);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Accept());
    EXPECT_EQ(w->Event(), EVENT_OpenWindow);
    w->Post(EVENT_User + 1, 1);
    std::vector<std::pair<int, int>> seen;
    while (w->Accept()) {
        seen.emplace_back(w->Event(), w->Field());
        if (w->Event() == EVENT_User + 1) w->Close();
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().first, EVENT_CloseWindow);
}

}  // namespace
