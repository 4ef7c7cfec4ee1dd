// The production host against real Win32 dialogs: a watcher thread finds the box or chooser the
// host shows, reads it and presses a button, the way a user would.
#include <windows.h>

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L  // not in every toolchain's headers
#endif
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text.h"
#include "runtime/win32/host_win32.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"
#include "tests/support/companion_folder.h"
#include "tests/support/test_env.h"

namespace vk {
namespace {

// Carries the search into the window enumeration and the result back out. An empty title or a null
// class name matches any window.
struct FindArgs {
    std::string title;
    const char* className;
    HWND found;
};

// Returning TRUE goes on to the next window and FALSE stops the enumeration, so the first match
// wins. found stays null when nothing matches.
BOOL CALLBACK FindTopWindow(HWND hwnd, LPARAM lp) {
    auto* args = reinterpret_cast<FindArgs*>(lp);
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    char title[256] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    // A dialog exists before it is shown; skipping hidden windows keeps the watcher from reading a
    // box that is still being built.
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (args->className != nullptr && std::string(cls) != args->className) return TRUE;
    if (!args->title.empty() && args->title != title) return TRUE;
    args->found = hwnd;
    return FALSE;
}

// Cancels what is open in the way its kind understands: #32770 is the system's dialog class and
// takes IDCANCEL, #32768 is the menu class and takes Escape. Messages are posted, so the watcher
// does not wait for the other thread to handle them.
BOOL CALLBACK CloseDialog(HWND hwnd, LPARAM) {
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    char title[256] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    if (IsWindowVisible(hwnd)) {
        std::fprintf(stderr, "left open: class \"%s\" title \"%s\"\n", cls, title);
        if (std::string(cls) == "#32770") PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
        if (std::string(cls) == "#32768") PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    return TRUE;
}

// Waits up to 20 s for a visible top-level window of `thread` with that title and/or class. When
// none comes, cancels the dialogs the thread shows instead, so that the test fails rather than hangs.
HWND WaitForWindow(DWORD thread, const std::string& title, const char* className) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        // Set up anew on each try, so found starts out null every time.
        FindArgs args{title, className, nullptr};
        EnumThreadWindows(thread, FindTopWindow, reinterpret_cast<LPARAM>(&args));
        if (args.found != nullptr) return args.found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EnumThreadWindows(thread, CloseDialog, 0);
    return nullptr;
}

// Runs `act` on a thread of its own while the calling thread shows a dialog.
class Watcher {
  public:
    // The capture is evaluated in the constructor, on the calling thread, so main is the thread
    // about to show the dialog. Asked for inside the lambda, the id would be the watcher's own.
    explicit Watcher(std::function<void(DWORD)> act)
        : thread_([act, main = GetCurrentThreadId()] { act(main); }) {}
    // Joining here means that after the enclosing block the test can read what the action wrote
    // without a lock. The action must therefore end by itself, which the time limits in the wait
    // functions see to.
    ~Watcher() { thread_.join(); }

  private:
    std::thread thread_;
};

// What the watcher read while the box was open; by the time the test checks it the box is gone.
struct BoxSeen {
    std::string text;
    HWND owner = nullptr;
    bool hasOk = false, hasCancel = false, hasYes = false, hasNo = false;
    int defaultId = 0;
    bool found = false;
};

// Two sets of numbers meet here: buttons, defaultButton and expected are the host's BUTTON_
// values, while press and defaultId are Win32 control ids.
struct MessageCase {
    int buttons;
    int defaultButton;
    int press;  // IDOK, IDYES ...
    int expected;
    bool ok, cancel, yes, no;
    int defaultId;
};

// Supplies a visible, active window, which the message box is expected to take as its owner.
class Win32HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // STATIC is a system window class, so the fixture has no class of its own to register.
        owner_ = CreateWindowExA(0, "STATIC", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
        SetActiveWindow(owner_);
    }
    void TearDown() override { DestroyWindow(owner_); }
    HWND owner_ = nullptr;
};

// In the Yes/No rows the button pressed is not the default, so a host that returned the default
// would fail. The last row asks for OK and No and gets a box with OK and Cancel, where Cancel
// comes back as BUTTON_NO.
TEST_F(Win32HostTest, MessageBoxShowsTextButtonsAndDefaultAndReturnsThePressedButton) {
    const MessageCase cases[] = {
        {BUTTON_OK, 0, IDOK, BUTTON_OK, true, false, false, false, IDOK},
        {BUTTON_YES + BUTTON_NO, BUTTON_NO, IDYES, BUTTON_YES, false, false, true, true, IDNO},
        {BUTTON_YES + BUTTON_NO, BUTTON_YES, IDNO, BUTTON_NO, false, false, true, true, IDYES},
        {BUTTON_OK + BUTTON_NO, BUTTON_NO, IDCANCEL, BUTTON_NO, true, true, false, false, IDCANCEL},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE("buttons " + std::to_string(c.buttons) + " default " + std::to_string(c.defaultButton));
        BoxSeen seen;
        int result = 0;
        {
            // Started before Message, which blocks this thread until the watcher presses a button.
            // The locals captured by reference outlive the watcher, as it is joined at the end of
            // the block.
            Watcher w([&](DWORD main) {
                HWND box = WaitForWindow(main, "Host test", "#32770");
                // WaitForWindow has by then cancelled whatever dialog was showing, so Message can
                // return and the check on seen.found fails the test.
                if (box == nullptr) return;
                seen.found = true;
                char text[256] = {};
                // 0xFFFF is the id of the box's text control: -1 cut to 16 bits.
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                seen.text = text;
                seen.owner = GetWindow(box, GW_OWNER);
                seen.hasOk = GetDlgItem(box, IDOK) != nullptr;
                seen.hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
                seen.hasYes = GetDlgItem(box, IDYES) != nullptr;
                seen.hasNo = GetDlgItem(box, IDNO) != nullptr;
                for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
                    HWND b = GetDlgItem(box, id);
                    // The button kind is held in the low style bits, so the style is masked before
                    // comparing. defaultId stays 0 if no button is marked as default.
                    if (b != nullptr && (GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                        seen.defaultId = id;
                }
                // Comes last, since the box closes once it handles this and could not be read any
                // more.
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(c.press, BN_CLICKED), 0);
            });
            // The host's texts use | for a line break, so the box must show the two parts with \n
            // between them.
            result = ProductionHost().Message("First line|Second line", "Host test", Icon::Question,
                                              c.buttons, c.defaultButton);
        }
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(seen.text, "First line\nSecond line");
        EXPECT_EQ(seen.owner, owner_) << "owned by the active window";
        EXPECT_EQ(seen.hasOk, c.ok);
        EXPECT_EQ(seen.hasCancel, c.cancel);
        EXPECT_EQ(seen.hasYes, c.yes);
        EXPECT_EQ(seen.hasNo, c.no);
        EXPECT_EQ(seen.defaultId, c.defaultId);
    }
}

// Items count from 1 and 0 means nothing was chosen. The menu opens with no item selected, so the
// first Down reaches item 1 and the second item 2.
TEST_F(Win32HostTest, PopupMenuReturnsTheItemOrZero) {
    const struct {
        std::vector<WPARAM> keys;
        int expected;
    } cases[] = {
        {{VK_DOWN, VK_DOWN, VK_RETURN}, 2},
        {{VK_DOWN, VK_RETURN}, 1},
        {{VK_ESCAPE}, 0},
    };
    for (const auto& c : cases) {
        // -1 is neither an item nor "nothing chosen", so the 0 expected after Escape must come
        // from the call.
        int result = -1;
        {
            Watcher w([&](DWORD main) {
                // A popup menu is found by its class alone; the empty title matches any.
                HWND menu = WaitForWindow(main, "", "#32768");
                if (menu == nullptr) return;
                for (WPARAM key : c.keys) {
                    PostMessageA(menu, WM_KEYDOWN, key, 0);
                    // Gives the menu time to act on one key before the next arrives.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
            result = ProductionHost().PopupMenu("View Backup Folder|Open Archive|Properties");
        }
        EXPECT_EQ(result, c.expected) << c.keys.size() << " keys";
    }
}

class FolderChooserTest : public test::CompanionFolderTest {};

// Presses a button of a dialog and waits for it to close; cancels it when it stays open.
bool PressAndWaitForClose(HWND dialog, int id) {
    // Posted and not sent, so that the time limit below also holds when the dialog does not react.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (IsWindow(dialog) && IsWindowVisible(dialog) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The loop may have ended through the time limit, so the window is looked at again. Hidden
    // counts as closed just as destroyed does.
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return true;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return false;
}

TEST_F(FolderChooserTest, ChoosesAFolderOrCancelsAndKeepsTheCurrentFolder) {
    ASSERT_TRUE(MakeFolder("Backup sets"));
    const std::string start = LongPath(App().Root());
    // Moves the current folder away from the one the chooser starts in; otherwise a chooser that
    // changed it to the start folder would go unnoticed.
    ASSERT_TRUE(SetPath("DATA"));
    const std::string current = Path();
    const ChooserRequest request{"Select Folder", start, "Folders|*.*",
                                 CHOOSE_FOLDER | CHOOSE_LONGNAME | CHOOSE_KEEPDIR, 0};
    for (const int press : {IDOK, IDCANCEL}) {
        // Shows after a cancel that Choose left the caller's path alone.
        std::string path = "unchanged";
        bool chosen = false;
        bool found = false;
        bool closed = false;
        {
            Watcher w([&](DWORD main) {
                HWND dialog = WaitForWindow(main, "Select Folder", "#32770");
                if (dialog == nullptr) return;
                found = true;
                // The user types a folder name; it is taken in the folder the chooser started in.
                if (press == IDOK) SetDlgItemTextA(dialog, 1152, "Backup sets");
                // The button's effect is waited for here. If the dialog stays open it is
                // cancelled, so that Choose returns and the check on closed fails instead of the
                // test hanging.
                closed = PressAndWaitForClose(dialog, press);
            });
            chosen = ProductionHost().Choose(request, path);
        }
        ASSERT_TRUE(found) << "no chooser titled \"Select Folder\" appeared";
        ASSERT_TRUE(closed);
        if (press == IDOK) {
            EXPECT_TRUE(chosen);
            // Compared in lower case, since Windows folder names do not depend on case.
            EXPECT_EQ(Lower(path), Lower(start + "\\Backup sets"));
        } else {
            EXPECT_FALSE(chosen);
            EXPECT_EQ(path, "unchanged");
        }
        EXPECT_EQ(Path(), current) << "the current folder is left as it was";
    }
}

// ---- starting programs and ending this one ----

// Runs only as a child started by the tests below (the variable tells it where to report), which
// ask for it by name: disabled, it is neither run nor counted as skipped in the test run itself.
TEST(HostChild, DISABLED_ReportAndEnd) {
    const std::string marker = GetEnv("VKCORE_CHILD_MARKER");
    if (marker.empty()) GTEST_SKIP() << "only as a child process";
    {
        // The stream has a block of its own so that the report is written and closed before Exit
        // or Stop ends the process.
        std::ofstream out(marker, std::ios::binary);
        char module[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, module, MAX_PATH);
        // The command line comes first and the program path last with no line end after it, so a
        // test can take the path as the text behind the last line break.
        out << GetCommandLineA() << "\n" << module;
    }
    // With any other value the test simply ends and the child finishes as a normal test run.
    const std::string how = GetEnv("VKCORE_CHILD_END");
    if (how == "exit7") ProductionHost().Exit(7);
    if (how == "stop") ProductionHost().Stop("   ");
}

// Runs this test program again, limited to the HostChild test, and returns its exit code, or 9999
// if it could not be started. The two variables reach the child because CreateProcessA is given no
// environment of its own and the child inherits this one.
DWORD RunChild(const std::string& end, const std::string& marker) {
    test::ScopedEnv m("VKCORE_CHILD_MARKER", marker);
    test::ScopedEnv e("VKCORE_CHILD_END", end);
    // std::string first: a literal + a temporary string trips GCC 12's false -Wrestrict (GCC bug 105651).
    std::string line = std::string("\"") + ExecutablePath() +
                       "\" --gtest_filter=HostChild.* --gtest_also_run_disabled_tests";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 9999;
    // Waits up to 60 s. A child still running after that yields STILL_ACTIVE (259) as its code,
    // which matches none of the expected ones.
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 9999;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

class ChildProcessTest : public test::CompanionFolderTest {};

TEST_F(ChildProcessTest, ExitAndStopEndTheProcessWithTheirCodes) {
    EXPECT_EQ(RunChild("exit7", App().PathOf("m1.txt")), 7u);
    EXPECT_EQ(RunChild("stop", App().PathOf("m2.txt")), 1u) << "a blank text shows nothing and ends with 1";
    // The marker shows that the child really got as far as the HostChild test, and did not end for
    // some other reason.
    EXPECT_TRUE(App().Exists("m1.txt"));
}

TEST_F(ChildProcessTest, RunStartsTheProgramWithoutACommandInterpreter) {
    const std::string marker = App().PathOf("marker.txt");
    test::ScopedEnv m("VKCORE_CHILD_MARKER", marker);
    test::ScopedEnv e("VKCORE_CHILD_END", "exit7");
    // Were this handed to cmd.exe, "&" would start a second command that creates the file.
    const std::string line =
        "\"" + ExecutablePath() +
        "\" --gtest_filter=HostChild.* --gtest_also_run_disabled_tests & echo x > injected.txt";
    std::string reason;
    ASSERT_TRUE(ProductionHost().Run(line, reason)) << reason;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The child runs alongside this test, so its marker is polled for, up to 30 s.
    while (!App().Exists("marker.txt") && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The marker can exist before its text is complete. The pause lets the child finish writing,
    // and would also give a second command time to create injected.txt.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(App().Exists("marker.txt")) << "the program did not start";
    // The child reports its own command line, so finding the tail there shows that it arrived as
    // plain arguments.
    EXPECT_NE(App().ReadFile("marker.txt").find("& echo x > injected.txt"), std::string::npos)
        << "the rest of the line reaches the program as its own arguments";
    EXPECT_FALSE(App().Exists("injected.txt"));
    // A program that cannot be found gives false and a reason to show. A blank line also gives
    // false.
    EXPECT_FALSE(ProductionHost().Run("no_such_program_vk.exe", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(ProductionHost().Run("   ", reason));
}

// A program in a folder with blanks in its name: only that program may run, never one that a
// beginning of its path names (C:\Program.exe for C:\Program Files\...).
TEST_F(ChildProcessTest, RunStartsOnlyTheNamedProgramNotADecoyAtABlank) {
    ASSERT_TRUE(MakeFolder(App().PathOf("Way Ledger")));
    const std::string real = App().PathOf("Way Ledger\\wl.exe");
    // The path up to its first blank within the folder name ends in "Way", and with .exe added it
    // names this file. It is a copy of the test program, so if it were started it would write a
    // marker too.
    const std::string decoy = App().PathOf("Way.exe");
    ASSERT_TRUE(CopyFileA(ExecutablePath().c_str(), decoy.c_str(), FALSE));
    const std::string filter = " --gtest_filter=HostChild.* --gtest_also_run_disabled_tests";
    // The row order counts: the last row removes the program that the rows before it put in place.
    struct Case {
        std::string line;
        bool realExists;
    } cases[] = {
        {real + filter, true},
        {"\"" + real + "\"" + filter, true},
        {real + filter, false},  // the program is missing: nothing runs, the decoy least of all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + (c.realExists ? "" : " (missing)"));
        // Copied again for each row that needs it; FALSE lets the copy replace the one from the
        // row before.
        if (c.realExists) {
            ASSERT_TRUE(CopyFileA(ExecutablePath().c_str(), real.c_str(), FALSE));
        } else {
            ASSERT_TRUE(RemoveFile(real));
        }
        (void)RemoveFile(App().PathOf("marker.txt"));
        test::ScopedEnv m("VKCORE_CHILD_MARKER", App().PathOf("marker.txt"));
        test::ScopedEnv e("VKCORE_CHILD_END", "exit7");
        std::string reason;
        const bool started = ProductionHost().Run(c.line, reason);
        EXPECT_EQ(started, c.realExists) << reason;
        if (!started) {
            EXPECT_FALSE(reason.empty());
        }
        // With the program missing, the full wait is the expected outcome, so it is kept to 3 s:
        // time enough for a wrongly started decoy to report.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(c.realExists ? 30 : 3);
        while (!App().Exists("marker.txt") && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!c.realExists) {
            EXPECT_FALSE(App().Exists("marker.txt")) << App().ReadFile("marker.txt");
            continue;
        }
        ASSERT_TRUE(App().Exists("marker.txt"));
        // Lets the child finish its report and end, so that the next row can replace or remove the
        // program file.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string report = App().ReadFile("marker.txt");
        // Takes the module path behind the last line break; without a break, npos + 1 wraps to 0
        // and the whole report is compared. The path tells the real program from the decoy, which
        // writes the same kind of report.
        EXPECT_TRUE(EqualsNoCase(report.substr(report.rfind('\n') + 1), real)) << report;
    }
}

// A CHAIN program whose manifest requires elevation: CreateProcess answers ERROR_ELEVATION_REQUIRED
// without asking anyone, so the host starts it through the shell, which shows the elevation prompt.
// The fake answers as Windows does for such a program.
struct StartRecord {
    std::vector<bool> throughShell;
    std::wstring program, arguments;
    unsigned long shellAnswer = 0;  // 0: the shell starts it
};
StartRecord g_starts;

bool ElevatedProgram(const std::wstring& program, const std::wstring&, const std::wstring& arguments,
                     bool throughShell, unsigned long& error) {
    g_starts.throughShell.push_back(throughShell);
    g_starts.program = program;
    g_starts.arguments = arguments;
    if (!throughShell) {
        error = ERROR_ELEVATION_REQUIRED;
        return false;
    }
    error = g_starts.shellAnswer;
    return g_starts.shellAnswer == 0;
}

bool MissingProgram(const std::wstring&, const std::wstring&, const std::wstring&, bool throughShell,
                    unsigned long& error) {
    g_starts.throughShell.push_back(throughShell);
    error = ERROR_FILE_NOT_FOUND;
    return false;
}

TEST(HostRun, AProgramThatNeedsElevationIsStartedThroughTheShell) {
    struct Reset {
        ~Reset() { SetStartProgramForTest(nullptr); }
    } reset;
    SetStartProgramForTest(ElevatedProgram);
    std::string reason;
    g_starts = {};
    // The program must exist (the host checks it before it starts anything); the fake never runs it.
    const std::string program = ExecutablePath();
    ASSERT_TRUE(ProductionHost().Run("\"" + program + "\" /open", reason)) << reason;
    EXPECT_EQ(g_starts.throughShell, (std::vector<bool>{false, true}));
    EXPECT_EQ(g_starts.program, win::Wide(program));
    EXPECT_EQ(g_starts.arguments, L"/open");
    // The user declines the prompt: the program is not started, and the reason says so.
    g_starts = {};
    g_starts.shellAnswer = ERROR_CANCELLED;
    EXPECT_FALSE(ProductionHost().Run("\"" + program + "\"", reason));
    EXPECT_EQ(g_starts.throughShell, (std::vector<bool>{false, true}));
    EXPECT_EQ(reason, SystemErrorText(ERROR_CANCELLED));
    // Any other failure is not tried again through the shell.
    g_starts = {};
    SetStartProgramForTest(MissingProgram);
    EXPECT_FALSE(ProductionHost().Run("\"" + program + "\"", reason));
    EXPECT_EQ(g_starts.throughShell, (std::vector<bool>{false}));
    EXPECT_EQ(reason, SystemErrorText(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace vk
