// OpenTable's steps and the warning catalogue, on a table whose driver answers from a script.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "filesvc/filesvc.h"
#include "support/scripted_host.h"

namespace vk {
namespace {

using tables::SetLastError;

// Each operation takes its outcome from its queue (90 carries a driver code and text).
class ScriptedTable : public tables::Table {
  public:
    // The trailing blanks check trimming: the expected messages show the name as DATA\T.tps
    // without them.
    ScriptedTable() : Table("DATA\\T.tps  ", tables::TableDef{}) {}
    // One entry answers one call, so opens {32, 0} fails the first Open and lets the second
    // succeed. An empty queue means success.
    std::deque<int> opens, creates, builds;
    std::vector<std::string> calls;

    void Open(int mode) override {
        char buf[16];
        // Logged in hex, so a mode of 0x42 appears in the expected calls as Open 42.
        std::snprintf(buf, sizeof buf, "Open %X", static_cast<unsigned>(mode));
        calls.push_back(buf);
        Take(opens);
        // Must follow Take, which sets the code read here. An already open table counts as open
        // too, so code 52 leaves open_ true.
        open_ = tables::ErrorCode() == tables::ERR_None || tables::ErrorCode() == tables::ERR_AlreadyOpen;
    }
    void Create() override {
        calls.push_back("Create");
        Take(creates);
    }
    void Close() override { open_ = false; }
    void BuildKeys() override {
        calls.push_back("BuildKeys");
        Take(builds);
    }
    // Leaves an error behind, so OpenTable must decide by the Open that follows and not by the
    // answer or the code of Send.
    std::string Send(std::string_view s) override {
        calls.push_back("Send " + std::string(s));
        SetLastError(tables::ERR_Driver, "9", "ignored");  // the answer must not matter
        return "nonsense";
    }
    bool IsOpen() const override { return open_; }

  private:
    // Takes the next scripted code and posts it as the last error, the place where OpenTable looks
    // for a result. For 90 it adds a driver code and text with trailing blanks, which must come
    // out in the message as Invalid owner password (1006).
    static void Take(std::deque<int>& q) {
        const int code = q.empty() ? 0 : q.front();
        if (!q.empty()) q.pop_front();
        if (code == tables::ERR_Driver)
            SetLastError(code, "1006 ", "Invalid owner password  ");
        else
            SetLastError(code);
    }
    bool open_ = false;
};

struct Expected {
    const char* caption;
    const char* text;
};

// One path: the scripted answers of the driver and the user, then the exact calls, messages and
// stop text they must lead to.
struct Case {
    const char* what;
    bool create;
    std::deque<int> opens, creates, builds;
    std::vector<int> answers;
    // Compared in full and in order, so a missing retry or one Open too many fails the case.
    std::vector<std::string> calls;
    std::vector<Expected> messages;
    const char* stop;  // nullptr: OpenTable returned
};

// The first code picks the branch: 0 and 52 return at once, 32 sends Recover and opens again, 2
// creates the table if allowed and opens again, 46 asks the user before rebuilding the keys, and
// 47, 5 and 90 show a message and stop.
TEST(OpenTable, EveryPathByTheDriversAnswers) {
    const std::vector<Case> cases = {
        {"opened", true, {0}, {}, {}, {}, {"Open 42"}, {}, nullptr},
        {"already open", true, {52}, {}, {}, {}, {"Open 42"}, {}, nullptr},
        {"lock released by Recover",
         true,
         {32, 0},
         {},
         {},
         {},
         {"Open 42", "Send Recover=10", "Open 42"},
         {},
         nullptr},
        {"lock kept",
         true,
         {32, 32},
         {},
         {},
         {},
         {"Open 42", "Send Recover=10", "Open 42"},
         {{"File Access Error",
           "File (DATA\\T.tps) could not be opened.  Error: File Is Already Locked (32)."}},
         "Disk Error"},
        {"missing, created", true, {2, 0}, {0}, {}, {}, {"Open 42", "Create", "Open 42"}, {}, nullptr},
        {"missing, creation not allowed",
         false,
         {2},
         {},
         {},
         {},
         {"Open 42"},
         {{"File Creation Error",
           "Error: (File Not Found (2)) creating DATA\\T.tps.  Press OK to end this application."}},
         "File Creation Error!"},
        {"missing, creation fails",
         true,
         {2},
         {3},
         {},
         {},
         {"Open 42", "Create"},
         {{"File Creation Error",
           "Error: (Path Not Found (3)) creating DATA\\T.tps.  Press OK to end this application."}},
         "File Creation Error!"},
        {"created, open fails",
         true,
         {2, 5},
         {0},
         {},
         {},
         {"Open 42", "Create", "Open 42"},
         {{"File Creation Error",
           "Error: (Access Denied (5)) opening created file:DATA\\T.tps.  Press OK to end this "
           "application."}},
         "File Creation Error!"},
        {"layout differs",
         true,
         {47},
         {},
         {},
         {},
         {"Open 42"},
         {{"Invalid File",
           "Error: (Invalid Record Declaration (47)) accessing DATA\\T.tps.  Press OK to end this "
           "application."}},
         "Invalid File!"},
        {"bad keys, Yes, rebuilt",
         true,
         {46, 0},
         {},
         {0},
         {BUTTON_YES},
         {"Open 42", "BuildKeys", "Open 42"},
         {{"Invalid Key", "DATA\\T.tps key file is invalid.  Do you want to rebuild the key?"}},
         nullptr},
        {"bad keys, No",
         true,
         {46},
         {},
         {},
         {BUTTON_NO},
         {"Open 42"},
         {{"Invalid Key", "DATA\\T.tps key file is invalid.  Do you want to rebuild the key?"}},
         "Invalid Key!"},
        {"bad keys, rebuild fails",
         true,
         {46},
         {},
         {5},
         {BUTTON_YES},
         {"Open 42", "BuildKeys"},
         {{"Invalid Key", "DATA\\T.tps key file is invalid.  Do you want to rebuild the key?"},
          {"Key Rebuild Error",
           "Error: (Access Denied (5)) repairing key for DATA\\T.tps.  Press OK to end this application."}},
         "Error Rebuilding Key!"},
        {"bad keys, rebuilt, open fails",
         true,
         {46, 5},
         {},
         {0},
         {BUTTON_YES},
         {"Open 42", "BuildKeys", "Open 42"},
         {{"Invalid Key", "DATA\\T.tps key file is invalid.  Do you want to rebuild the key?"},
          {"File Access Error", "File (DATA\\T.tps) could not be opened.  Error: Access Denied (5)."}},
         "Disk Error"},
        {"access denied",
         true,
         {5},
         {},
         {},
         {},
         {"Open 42"},
         {{"File Access Error", "File (DATA\\T.tps) could not be opened.  Error: Access Denied (5)."}},
         "Disk Error"},
        {"driver's own error",
         true,
         {90},
         {},
         {},
         {},
         {"Open 42"},
         {{"File Access Error",
           "File (DATA\\T.tps) could not be opened.  Error: Invalid owner password (1006)."}},
         "Disk Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedScriptedHost host;
        for (int a : c.answers) host.AnswerMessage(a);
        ScriptedTable table;
        // Copied, since Take empties the table's queues while the case itself is const.
        table.opens = c.opens;
        table.creates = c.creates;
        table.builds = c.builds;
        const char* stopped = nullptr;
        std::string stopText;
        try {
            OpenTable(table, c.create);
        } catch (const test::ProgramStopped& s) {
            stopText = s.text;
            // Points into stopText, which outlives the catch block; the exception object does not.
            // Null keeps meaning that OpenTable returned.
            stopped = stopText.c_str();
        }
        EXPECT_EQ(table.calls, c.calls);
        ASSERT_EQ(host.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(host.messages[i].caption, c.messages[i].caption);
            EXPECT_EQ(host.messages[i].text, c.messages[i].text);
        }
        if (c.stop) {
            // Fatal, so a missing stop is reported as such before the texts are compared.
            ASSERT_NE(stopped, nullptr);
            EXPECT_STREQ(stopped, c.stop);
        } else {
            EXPECT_EQ(stopped, nullptr);
            EXPECT_TRUE(table.IsOpen());
        }
        // Every scripted answer must have been used: a question that was never asked would leave
        // one behind.
        EXPECT_EQ(host.PendingMessageAnswers(), 0u);
    }
}

TEST(OpenTable, PassesTheGivenOpenModeToEveryOpen) {
    test::ScopedScriptedHost host;
    ScriptedTable table;
    // 32 leads to the Recover retry, 2 to Create and 0 to success, so a single run passes through
    // all three opens and shows that none falls back to the default 42.
    table.opens = {32, 2, 0};
    table.creates = {0};
    OpenTable(table, true, tables::kOpenReadWriteDenyAll);
    EXPECT_EQ(table.calls,
              (std::vector<std::string>{"Open 12", "Send Recover=10", "Open 12", "Create", "Open 12"}));
}

TEST(ShowWarning, IconsButtonsDefaultsAndWhatFollows) {
    // One warning and the user's answer to it. Rows with a stop text expect ShowWarning not to
    // return, so their result of 0 is not compared.
    struct Row {
        int number;
        Icon icon;
        int buttons, defaultButton;
        int answer;
        const char* stop;
        int result;
    } rows[] = {
        {1, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, "Invalid File!", 0},
        {2, Icon::Question, BUTTON_YES | BUTTON_NO, BUTTON_YES, BUTTON_YES, nullptr, BUTTON_YES},
        {2, Icon::Question, BUTTON_YES | BUTTON_NO, BUTTON_YES, BUTTON_NO, "Invalid Key!", 0},
        {3, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, "Error Rebuilding Key!", 0},
        {4, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, "File Creation Error!", 0},
        {5, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, "File Creation Error!", 0},
        {30, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, nullptr, BUTTON_OK},
        {35, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, nullptr, BUTTON_OK},
        {36, Icon::Exclamation, BUTTON_OK, BUTTON_OK, BUTTON_OK, nullptr, BUTTON_OK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        test::ScopedScriptedHost host;
        // Warning 2 has two rows because the answer decides: Yes is returned to the caller, No
        // stops the program with Invalid Key!.
        host.AnswerMessage(r.answer);
        SetLastError(tables::ERR_EndOfTable);
        // No row expects -1, so a row without a stop text also fails when ShowWarning stops the
        // program and never assigns a result.
        int result = -1;
        std::string stop;
        try {
            result = ShowWarning(r.number, "BACKUPHIST");
        } catch (const test::ProgramStopped& s) {
            stop = s.text;
        }
        // Fatal, since messages[0] is read next.
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].icon, r.icon);
        EXPECT_EQ(host.messages[0].buttons, r.buttons);
        EXPECT_EQ(host.messages[0].defaultButton, r.defaultButton);
        if (r.stop)
            EXPECT_EQ(stop, r.stop);
        else
            EXPECT_EQ(result, r.result);
    }
    test::ScopedScriptedHost host;
    // ShowWarning builds its text from the last error, so this must be set first; it becomes
    // Record Not Available (33) in both messages below.
    SetLastError(tables::ERR_EndOfTable);
    ShowWarning(35, "BACKUPHIST");
    // The text of warning 36 names no table, so the second argument is left out.
    ShowWarning(36);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].caption, "Record Retrieval Error");
    EXPECT_EQ(host.messages[0].text,
              "Error: (Record Not Available (33)) attempting to access a record from the BACKUPHIST file.  "
              "Returning "
              "to previous window.");
    EXPECT_EQ(host.messages[1].caption, "View Open Error");
    EXPECT_EQ(host.messages[1].text,
              "Error: (Record Not Available (33)) attempting to open the current VIEW. Filter and Range "
              "Limits ignored.");
    EXPECT_EQ(ShowWarning(7, "X"), 0);  // not in the catalogue: nothing shown
    EXPECT_EQ(host.messages.size(), 2u);
}

TEST(ShowWarning, ErrorTextUsesTheDriversOwnTextAndCodeFor90And100) {
    // Only trailing blanks go: the text loses its three, while the code keeps its leading blank
    // and is shown as ( 77).
    SetLastError(100, " 77 ", "Driver says no   ");
    EXPECT_EQ(TableErrorText(), "Driver says no ( 77)");
    SetLastError(tables::ERR_Driver, "1006", "Invalid owner password");
    EXPECT_EQ(TableErrorText(), "Invalid owner password (1006)");
    // For code 46 the text comes from the code alone, and the driver's own code and text are left
    // out.
    SetLastError(tables::ERR_BadKeyFile, "ignored", "ignored");
    EXPECT_EQ(TableErrorText(), "Invalid Key File (46)");
}

}  // namespace
}  // namespace vk
