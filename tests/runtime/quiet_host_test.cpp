// The host of runs without a user: nothing shown, the cautious answer, the ends reported.
#include "runtime/quiet_host.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

struct Ended {
    std::string text;
    int code;
};

TEST(QuietHost, KeepsEveryMessageAndAgreesToNothing) {
    QuietHost host([](std::string_view, int) {});
    const struct {
        int buttons, defaultButton, answer;
    } cases[] = {
        {BUTTON_OK, BUTTON_OK, BUTTON_OK},
        {BUTTON_YES | BUTTON_NO, BUTTON_YES, BUTTON_NO},  // "Do you wish to perform a backup now?"
        {BUTTON_YES | BUTTON_NO, BUTTON_NO, BUTTON_NO},
        {BUTTON_OK | BUTTON_NO, BUTTON_OK, BUTTON_NO},
        {0, 0, BUTTON_OK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.Message("text|more", "Caption", Icon::Question, c.buttons, c.defaultButton), c.answer)
            << c.buttons;
    ASSERT_EQ(host.Kept().size(), std::size(cases));
    EXPECT_EQ(host.Kept()[0], "Caption: text|more");
    (void)host.Message("no caption", "", Icon::None, BUTTON_OK, BUTTON_OK);
    EXPECT_EQ(host.Kept().back(), "no caption");
    std::string path;
    EXPECT_FALSE(host.Choose(ChooserRequest{}, path));
    EXPECT_EQ(host.PopupMenu("a|b"), 0);
    std::string reason;
    EXPECT_FALSE(host.Run("C:\\Wayledger\\wayledger.exe", reason));
    EXPECT_FALSE(reason.empty());
}

// The handler ends the process in the program; here it leaves by an exception instead.
TEST(QuietHost, StopAndExitGoToTheHandlerWithWhatWouldHaveBeenShown) {
    QuietHost host([](std::string_view text, int code) { throw Ended{std::string(text), code}; });
    const struct {
        const char* before;  // a message shown first, or none
        const char* stop;
        const char* text;
    } cases[] = {
        {nullptr, "Disk Error", "Disk Error"},
        {"Error creating temporary folder: No temporary folder", "",
         "Error creating temporary folder: No temporary folder"},
        {"Invalid File: Error: (x) accessing DIARY", "Invalid File!",
         "Invalid File: Error: (x) accessing DIARY|Invalid File!"},
    };
    for (const auto& c : cases) {
        if (c.before) (void)host.Message(c.before, "", Icon::None, BUTTON_OK, BUTTON_OK);
        try {
            host.Stop(c.stop);
        } catch (const Ended& e) {
            EXPECT_EQ(e.text, c.text);
            EXPECT_EQ(e.code, -1);
        }
    }
    try {
        host.Exit(0);
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 0);
    }
}

}  // namespace
}  // namespace vk
