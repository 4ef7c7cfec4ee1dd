#include "tests/support/scripted_host.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vk::test {
namespace {

// A small piece of "program" of the kind the windows contain: ask, and act on the answer.
int AskThenMaybeStop() {
    const int answer =
        Host().Message("Files in use|Go on?", "Backup", Icon::Question, BUTTON_YES + BUTTON_NO, BUTTON_NO);
    // Under the scripted host Stop throws, so after a No the return below is not reached.
    if (answer == BUTTON_NO) Host().Stop("Stopped by the user");
    return answer;
}

TEST(ScriptedHostTest, AnswersMessagesInTurnAndRecordsThem) {
    ScopedScriptedHost host;
    // Answers are used in the order they were queued: the first call gets Yes and returns, the
    // second gets No and stops.
    host.AnswerMessage(BUTTON_YES).AnswerMessage(BUTTON_NO);
    EXPECT_EQ(AskThenMaybeStop(), BUTTON_YES);
    try {
        AskThenMaybeStop();
        FAIL() << "the second answer should have stopped the program";
    } catch (const ProgramStopped& stopped) {
        EXPECT_EQ(stopped.text, "Stopped by the user");
        EXPECT_EQ(stopped.code, 1);
    }
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(host.messages.size(), 2u);
    const ShownMessage& first = host.messages[0];
    EXPECT_EQ(first.text, "Files in use|Go on?");
    EXPECT_EQ(first.caption, "Backup");
    EXPECT_EQ(first.icon, Icon::Question);
    EXPECT_EQ(first.buttons, BUTTON_YES + BUTTON_NO);
    EXPECT_EQ(first.defaultButton, BUTTON_NO);
    EXPECT_EQ(first.answer, BUTTON_YES);
    EXPECT_EQ(host.stops, std::vector<std::string>{"Stopped by the user"});
    EXPECT_EQ(host.PendingMessageAnswers(), 0u);
}

TEST(ScriptedHostTest, EmptyScriptPressesTheDefault) {
    // With nothing queued the default is pressed if it is among the buttons. Otherwise Yes is
    // taken from Yes and No, and a box without buttons answers OK.
    const struct {
        int buttons, def, expected;
    } cases[] = {
        {BUTTON_OK, 0, BUTTON_OK},
        {BUTTON_YES + BUTTON_NO, BUTTON_NO, BUTTON_NO},
        {BUTTON_YES + BUTTON_NO, 0, BUTTON_YES},
        {BUTTON_YES + BUTTON_NO, BUTTON_OK, BUTTON_YES},  // a default not offered is ignored
        {0, 0, BUTTON_OK},
    };
    ScopedScriptedHost host;
    for (const auto& c : cases) {
        EXPECT_EQ(Host().Message("t", "c", Icon::None, c.buttons, c.def), c.expected)
            << c.buttons << "/" << c.def;
    }
    // An unscripted chooser counts as cancelled: it returns false and leaves the caller's path
    // alone. An unscripted menu returns 0, no item chosen.
    std::string path = "unchanged";
    EXPECT_FALSE(Host().Choose({}, path));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(Host().PopupMenu("A|B"), 0);
}

TEST(ScriptedHostTest, ScriptedButtonNotOfferedIsAnError) {
    ScopedScriptedHost host;
    host.AnswerMessage(BUTTON_NO);
    EXPECT_THROW(Host().Message("Done", "Backup", Icon::Information, BUTTON_OK, BUTTON_OK), ScriptError);
}

TEST(ScriptedHostTest, ChoosersMenusAndSideEffectsAreRecorded) {
    ScopedScriptedHost host;
    host.AnswerChooser("C:\\Backups").CancelChooser().AnswerMenu(2);
    ChooserRequest request{"Select Folder", "C:\\Old", "Folders|*.*", CHOOSE_FOLDER | CHOOSE_LONGNAME, 0};
    std::string path;
    EXPECT_TRUE(Host().Choose(request, path));
    EXPECT_EQ(path, "C:\\Backups");
    // The second chooser answer is the cancel, so path still holds the folder from the first call.
    EXPECT_FALSE(Host().Choose(request, path));
    EXPECT_EQ(path, "C:\\Backups");
    EXPECT_EQ(Host().PopupMenu("One|Two"), 2);
    Host().Play(Sound::Stop);
    Host().ShellOpen(7, "C:\\Backups\\x.zip");
    std::string reason;
    EXPECT_TRUE(Host().Run("next.exe /a", reason));
    ASSERT_EQ(host.chooserRequests.size(), 2u);
    EXPECT_EQ(host.chooserRequests[0].title, "Select Folder");
    EXPECT_EQ(host.chooserRequests[0].start, "C:\\Old");
    EXPECT_EQ(host.chooserRequests[0].flags, unsigned{CHOOSE_FOLDER | CHOOSE_LONGNAME});
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0].items, "One|Two");
    EXPECT_EQ(host.sounds, std::vector<Sound>{Sound::Stop});
    ASSERT_EQ(host.shellOpens.size(), 1u);
    EXPECT_EQ(host.shellOpens[0].owner, 7u);
    EXPECT_EQ(host.runs, std::vector<std::string>{"next.exe /a"});
    // The exit code is recorded before the exception leaves, so it can still be read from exits
    // afterwards.
    EXPECT_THROW(Host().Exit(3), ProgramStopped);
    EXPECT_EQ(host.exits, std::vector<int>{3});
}

TEST(ScriptedHostTest, ScopedHostPutsThePreviousHostBack) {
    HostServices* before = &Host();
    {
        // The host must be declared before the ScopedHost that installs it: locals are destroyed
        // in reverse, so it is uninstalled while it still exists.
        ScriptedHost outer;
        ScopedHost a(outer);
        {
            ScopedScriptedHost inner;
            EXPECT_EQ(&Host(), &inner);
        }
        EXPECT_EQ(&Host(), &outer);
    }
    EXPECT_EQ(&Host(), before);
}

TEST(ScriptedHostTest, OnMessageSeesTheBoxAndMayAnswerIt) {
    ScopedScriptedHost host;
    std::string seen;
    // A value returned here becomes the answer and takes precedence over the queue, so the queued
    // Yes is still pending at the end.
    host.onMessage = [&](const ShownMessage& m) -> std::optional<int> {
        seen = m.caption;
        return BUTTON_NO;
    };
    host.AnswerMessage(BUTTON_YES);  // stays queued: the callback answered
    EXPECT_EQ(Host().Message("Really?", "Restore", Icon::Exclamation, BUTTON_YES + BUTTON_NO, 0), BUTTON_NO);
    EXPECT_EQ(seen, "Restore");
    EXPECT_EQ(host.PendingMessageAnswers(), 1u);
}

}  // namespace
}  // namespace vk::test
