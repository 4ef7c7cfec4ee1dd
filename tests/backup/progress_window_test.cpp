// The progress window: the zip calls it makes, its progress display and what it records.
#include "backup/progress_window.h"

// <commctrl.h> needs the types of <windows.h>.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/state.h"
#include "base/text.h"
#include "resources/progress_window_layout.h"
#include "runtime/datetime.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "tests/backup/backup_test_support.h"
#include "tests/support/companion_folder.h"
#include "tests/support/scripted_host.h"
#include "tests/support/test_env.h"

namespace vk {
namespace {

using test::FakeZipWriter;
using test::ScopedIniFile;
using test::ScopedScriptedHost;
using C = ProgressWindowCtl;

// Runs the progress window with a fake zip writer that logs the calls made to it, and checks those
// calls, the settings left in the ini file and the messages shown. While the fake is executing, a
// test can send the window the library's registered messages, and an observer reads the controls
// after the window has handled them. The last test uses the real writer on a large folder instead.
// The result code in GLO.ZIPRESULT and the observer are shared by the whole program, so tests set
// the first beforehand where it matters and clear the second afterwards.
const std::string kName = "Wayledger Backup_20221025_090507.zip";

// Keeps caption, archive name and file specification fixed, so the tests vary just the password
// and the destination. The result tells whether the archive was written; the code behind it is
// left in GLO.ZIPRESULT.
bool WriteSet(std::string_view password, std::string_view destination) {
    return ProgressWindow(password, kBackupCaption, destination, kName, kBackupFileSpec, 1);
}

// GoogleTest builds a new fixture for every test, so the call log, the ini file and the list of
// messages do not carry over from one test to the next. Within a test they do, which is why the
// loops below clear the calls for each row.
class ProgressWindowTest : public ::testing::Test {
  protected:
    ScopedScriptedHost host;
    FakeZipWriter zip;
    ScopedIniFile ini;
};

// Follows the input to the writer. "secret  " loses its trailing spaces, a password of spaces
// counts as none, and one of 70 characters is cut to 64. A destination with or without its closing
// backslash gives the same path. The password and encryption calls come after the include and
// before the execute, and are left out when there is no password.
TEST_F(ProgressWindowTest, CallsTheWriterWithPathPasswordAndOptions) {
    const std::string seventy(70, 'p');
    struct Case {
        std::string password, destination, encryptionSetting;
        std::vector<std::string> calls;
        std::string passwordGiven, zipPath;
        int options;
        int encryption;  // ZipEncryption, with a password
    } cases[] = {
        {"",
         "C:\\Backups",
         "",
         {"reset", "init", "include", "execute", "reset"},
         "",
         "C:\\Backups\\" + kName,
         128,
         0},
        {"     ",
         "C:\\Backups\\",
         "",
         {"reset", "init", "include", "execute", "reset"},
         "",
         "C:\\Backups\\" + kName,
         128,
         0},
        {"secret  ",
         "C:\\Backups  ",
         "",
         {"reset", "init", "include", "password", "encryption", "execute", "reset"},
         "secret",
         "C:\\Backups\\" + kName,
         144,
         static_cast<int>(ZipEncryption::Aes256)},
        {seventy,
         "D:\\B",
         "ZipCrypto",
         {"reset", "init", "include", "password", "encryption", "execute", "reset"},
         seventy.substr(0, 64),
         "D:\\B\\" + kName,
         144,
         static_cast<int>(ZipEncryption::ZipCrypto)},
        {"x",
         "D:\\B",
         "something else",
         {"reset", "init", "include", "password", "encryption", "execute", "reset"},
         "x",
         "D:\\B\\" + kName,
         144,
         static_cast<int>(ZipEncryption::Aes256)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password + " / " + c.destination);
        zip.calls.clear();
        // Written for every row, the empty value too, so that the setting of an earlier row cannot
        // linger. An empty or unknown value leads to Aes256; ZipCrypto has to be named.
        ASSERT_TRUE(PutIni("Copy Data Files", "Encryption", c.encryptionSetting, ini.Name()));
        EXPECT_TRUE(WriteSet(c.password, c.destination));
        EXPECT_EQ(zip.Names(), c.calls);
        ASSERT_NE(zip.Find("include"), nullptr);
        EXPECT_EQ(zip.Find("include")->text, "*.* DATA\\*.*");
        ASSERT_NE(zip.Find("execute"), nullptr);
        EXPECT_EQ(zip.Find("execute")->text, c.zipPath);
        // The third number is the one that varies: 128 without a password and 144 with one,
        // whichever encryption is set.
        EXPECT_EQ(zip.Find("execute")->numbers, (std::vector<int>{2, 9, c.options}));
        // Find gives null for the rows without a password; the comparison of the call names above
        // has already settled whether the call had to be there.
        if (const test::ZipCall* p = zip.Find("password")) {
            EXPECT_EQ(p->text, c.passwordGiven);
        }
        if (const test::ZipCall* e = zip.Find("encryption")) {
            EXPECT_EQ(e->numbers.at(0), c.encryption);
        }
    }
    EXPECT_TRUE(host.messages.empty());
}

// A failed write still records time, date and folder, and the window shows no message of its own:
// the caller learns of the failure from the return value and the code. The folder is recorded as
// it was given, with its closing backslash.
TEST_F(ProgressWindowTest, FailedWriteKeepsTheCodeAndStillRecordsTheAttempt) {
    zip.executeResult = -6;
    // Taken before the write so that a run across midnight passes: the recorded date may be this
    // day or the one after the write.
    const Date before = Today();
    EXPECT_FALSE(WriteSet("", "C:\\Nowhere\\Backups\\"));
    EXPECT_EQ(GLO.ZIPRESULT, -6);
    EXPECT_EQ(ini.Get("Folder"), "C:\\Nowhere\\Backups\\");
    EXPECT_TRUE(std::regex_match(ini.Get("Time"), std::regex("[0-2][0-9]:[0-5][0-9]"))) << ini.Get("Time");
    const std::string date = ini.Get("Date");
    EXPECT_TRUE(date == Format(before, "D06") || date == Format(Today(), "D06")) << date;
    EXPECT_TRUE(host.messages.empty());

    // A second write in the same test must replace both the failure code and the recorded folder.
    zip.executeResult = 0;
    EXPECT_TRUE(WriteSet("", "C:\\B"));
    EXPECT_EQ(GLO.ZIPRESULT, 0);
    EXPECT_EQ(ini.Get("Folder"), "C:\\B");
}

// A zero from the include call stops the program by way of the host, seen here as an exception. As
// the include comes before the password, neither the password nor the execute call is reached, and
// nothing is recorded.
TEST_F(ProgressWindowTest, RefusedSpecificationStopsBeforeTheWrite) {
    zip.includeResult = 0;
    // A value the window would not set itself, so finding it again shows that the code was left
    // untouched.
    GLO.ZIPRESULT = 12345;
    EXPECT_THROW(WriteSet("pw", "C:\\B"), test::ProgramStopped);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "FileSpec ERROR");
    EXPECT_EQ(host.messages[0].caption, "");
    EXPECT_EQ(host.messages[0].icon, Icon::None);
    EXPECT_EQ(host.messages[0].buttons, BUTTON_OK);
    EXPECT_EQ(zip.Find("execute"), nullptr);
    EXPECT_EQ(zip.Find("password"), nullptr);
    EXPECT_EQ(GLO.ZIPRESULT, 12345);
    EXPECT_EQ(ini.Get("Time"), "");
    EXPECT_EQ(ini.Get("Folder"), "");
}

// Unlike a refused specification, a zero from the init call costs just the progress display: one
// message is shown, then the archive is written and success returned.
TEST_F(ProgressWindowTest, FailedProgressConnectionIsShownAndTheRunGoesOn) {
    zip.initResult = 0;
    EXPECT_TRUE(WriteSet("", "C:\\B"));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Could not initialize zip message pump");
    EXPECT_NE(zip.Find("execute"), nullptr);
}

TEST_F(ProgressWindowTest, TooLongZipPathIsRefusedNotCut) {
    // The zip path is the folder, a backslash and the archive name: 254 characters at most, counted
    // as characters, not as the bytes of their UTF-8.
    struct Case {
        std::size_t pathLength;
        const char* letter;
        bool written;
    } cases[] = {{254, "f", true},        {255, "f", false},        {256, "f", false},
                 {254, "\xD0\xB6", true}, {255, "\xD0\xB6", false}, {254, "\xF0\x9F\x93\xA6", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pathLength) + " " + c.letter);
        zip.calls.clear();
        // Put back to 0 for every row, so the -5 checked below must come from this row's refusal.
        GLO.ZIPRESULT = 0;
        std::string folder = "C:\\";
        // The 4 stands for "C:\" and the backslash before the archive name. With a name of 36
        // characters, a path of 254 needs 214 letters. With the four-byte letter that path takes
        // 896 bytes, and it is still accepted.
        for (std::size_t i = 0; i < c.pathLength - 4 - kName.size(); ++i) folder += c.letter;
        // Guards the arithmetic above: if the archive name changed or a letter counted as more
        // than one character, the row would no longer test the limit.
        ASSERT_EQ(base::CharacterCount(folder + "\\" + kName), c.pathLength);
        EXPECT_EQ(WriteSet("", folder), c.written);
        const test::ZipCall* execute = zip.Find("execute");
        if (c.written) {
            ASSERT_NE(execute, nullptr);
            EXPECT_EQ(execute->text, folder + "\\" + kName) << "the whole path, never cut";
        } else {
            EXPECT_EQ(execute, nullptr);
            EXPECT_EQ(GLO.ZIPRESULT, -5);
        }
        // "Folder" comes back from the window's entry, which holds ANSI text: the other letters
        // cannot be read back from it yet.
        if (std::string_view(c.letter) == "f") {
            // This holds for the refused paths too: the attempt is recorded although nothing was
            // written.
            EXPECT_EQ(ini.Get("Folder"), folder);
        }
    }
}

// The library's messages reach the window during the write: bar, percentage and file name, and the
// window shows what it was given while taking no input.
TEST_F(ProgressWindowTest, ShowsTheLibrarysProgressDuringTheWrite) {
    const std::string longName = "DATA\\" + std::string(200, 'n') + ".tps";
    // The starting values are the opposite of what is expected, so an observer that is not called
    // makes the test fail.
    struct Seen {
        int pos = -1;
        std::string percent, file, caption, folder, spec;
        bool enabled = true, lookupVisible = true, startVisible = true;
    } seen;
    int observed = 0;
    zip.duringExecute = [&](const test::ZipCall&) {
        HWND w = zip.progressWindow;
        ASSERT_NE(w, nullptr);
        // Windows gives the same number for the same registered name, so the test can address the
        // window without sharing a constant with it.
        const UINT lszp = RegisterWindowMessageA("LSZP"), lszi = RegisterWindowMessageA("LSZI");
        SendMessageA(w, RegisterWindowMessageA("LSZA"), 1, 0);
        // SendMessage returns after the window has handled the message, so the pointer to the name
        // has to stay valid just for the call.
        SendMessageA(w, lszi, 0, reinterpret_cast<LPARAM>(longName.c_str()));
        SendMessageA(w, lszp, 7, 0);
        seen.enabled = IsWindowEnabled(w);
        char caption[64] = {};
        GetWindowTextA(w, caption, sizeof caption);
        seen.caption = caption;
    };
    SetProgressObserverForTest([&](ui::Window& window, int percent) {
        ++observed;
        // A negative percentage carries no progress to read, but the call has already been
        // counted.
        if (percent < 0) return;
        seen.pos = static_cast<int>(SendMessageA(window.ControlHandle(C::PROGRESS1), PBM_GETPOS, 0, 0));
        seen.percent = window.Text(C::PROGRESS_PERCENT);
        seen.file = window.Text(C::PROGRESS_FILENAME);
        seen.folder = window.Text(C::LOC_DESTINATIONFOLDER);
        seen.spec = window.Text(C::LOC_FILESPEC);
        seen.lookupVisible = IsWindowVisible(window.ControlHandle(C::LOOKUPFILE));
        seen.startVisible = IsWindowVisible(window.ControlHandle(C::STARTBUTTON2));
    });
    EXPECT_TRUE(WriteSet("", "C:\\Backups"));
    // The observer captures locals by reference and must be gone before they are.
    SetProgressObserverForTest(nullptr);
    EXPECT_EQ(observed, 2);
    EXPECT_EQ(seen.pos, 7);
    EXPECT_EQ(seen.percent, "  7%");
    // The name has 209 characters; the file line shows the first 126.
    EXPECT_EQ(seen.file, longName.substr(0, 126));
    EXPECT_EQ(seen.caption, "Backing up...");
    EXPECT_EQ(seen.folder, "C:\\Backups");
    EXPECT_EQ(seen.spec, "*.* DATA\\*.*");
    EXPECT_FALSE(seen.enabled);
    EXPECT_FALSE(seen.lookupVisible);
    EXPECT_FALSE(seen.startVisible);
}

// Counts the settings of the bar's position and passes every message on, so the bar moves as usual
// and its position can still be read.
LRESULT CALLBACK CountPositions(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR ref) {
    if (msg == PBM_SETPOS) ++*reinterpret_cast<int*>(ref);
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// A write reports hundreds of steps in a burst, and under Wine setting the bar paints it: the bar and
// its percentage are set at the first step, then at most every 100 ms; a step back (the next phase)
// and the last step (100 %) are shown at once, and the file line names the file of every step.
TEST_F(ProgressWindowTest, ABurstOfStepsSetsTheBarAFewTimesAndShowsItsEndsAtOnce) {
    const UINT lszp = RegisterWindowMessageA("LSZP"), lszi = RegisterWindowMessageA("LSZI");
    int positionsSet = 0;
    HWND bar = nullptr;
    // Percentages 10 to 60 are reported twice, and the later report overwrites the earlier one.
    // The entry for 10 therefore shows the bar after the step back, not during the first climb.
    std::map<int, int> barAt;  // percent reported -> the bar's position right after
    std::map<int, std::string> fileAt;
    std::string percentAtEnd;
    SetProgressObserverForTest([&](ui::Window& window, int percent) {
        // The bar exists only once the window is open, so the counter is attached at the
        // observer's first call, ahead of the return for negative percentages.
        if (!bar) {
            bar = window.ControlHandle(C::PROGRESS1);
            ASSERT_TRUE(
                SetWindowSubclass(bar, CountPositions, 1, reinterpret_cast<DWORD_PTR>(&positionsSet)));
        }
        if (percent < 0) return;
        barAt[percent] = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
        fileAt[percent] = window.Text(C::PROGRESS_FILENAME);
        percentAtEnd = window.Text(C::PROGRESS_PERCENT);
    });
    zip.duringExecute = [&](const test::ZipCall&) {
        HWND w = zip.progressWindow;
        ASSERT_NE(w, nullptr);
        auto step = [&](int percent) {
            const std::string name = "DATA\\job" + std::to_string(percent) + ".tps";
            SendMessageA(w, lszi, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageA(w, lszp, static_cast<WPARAM>(percent), 0);
        };
        for (int p = 1; p <= 60; ++p) step(p);
        // Sent without a file name, as this step is there to make the percentage fall from 60 to
        // 10.
        SendMessageA(w, lszp, 10, 0);  // back
        for (int p = 11; p <= 99; ++p) step(p);
        step(100);
    };
    EXPECT_TRUE(WriteSet("", "C:\\Backups"));
    SetProgressObserverForTest(nullptr);
    if (bar) RemoveWindowSubclass(bar, CountPositions, 1);
    EXPECT_EQ(barAt[1], 1) << "the first step is shown at once";
    // 151 percentages are sent. The first, the step back and the last are due at once whatever the
    // time, which leaves nine settings for the updates made by the clock.
    EXPECT_LE(positionsSet, 12) << "the bar was set at every step of the burst";
    EXPECT_EQ(barAt[10], 10) << "a step back is shown at once";
    EXPECT_EQ(barAt[100], 100);
    EXPECT_EQ(percentAtEnd, "100%");
    // The file line must be right at 50 even when the bar was not set at that step.
    EXPECT_EQ(fileAt[50], "DATA\\job50.tps");
    EXPECT_EQ(fileAt[100], "DATA\\job100.tps");
}

// The real writer on a large staging folder: the window follows the write, and a screenshot of it
// half-way through shows the bar and the file being added.
TEST(ProgressWindowRealWriter, FollowsALargeWriteAndShowsItHalfWay) {
    ScopedScriptedHost host;
    ScopedIniFile ini;
    test::CompanionFolder staging(true, true);
    const std::string backups = test::MakeUniqueTempFolder("vk-backups");
    std::string block(1 << 20, '\0');
    // The fixed seed gives the same bytes in every run, and as it runs on from file to file, the
    // files differ. Such data hardly compresses, so the 48 MiB keep the writer busy long enough to
    // report many steps.
    unsigned seed = 12345;
    for (int i = 0; i < 48; ++i) {
        // Unsigned arithmetic wraps by definition. The top byte is taken because the low bits of
        // such a generator repeat after short periods.
        for (char& c : block) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
        ASSERT_TRUE(staging.WriteFile("DATA\\job" + std::to_string(100 + i) + ".tps", block));
    }
    ASSERT_TRUE(staging.WriteFile("OLD.CHM", "help"));

    struct Step {
        int percent;
        std::string file;
    };
    std::vector<Step> steps;
    std::string shot;
    SetProgressObserverForTest([&](ui::Window& window, int percent) {
        if (percent < 0) return;
        steps.push_back({percent, window.Text(C::PROGRESS_FILENAME)});
        // The first step inside the range takes the picture; a range is used because no single
        // percentage is sure to be reported.
        if (shot.empty() && percent >= 40 && percent <= 70) {
            shot = test::ArtifactPath("backup_progress_window.png");
            EXPECT_TRUE(window.SaveScreenshot(shot));
        }
    });
    // The result is kept so that the observer can be removed before anything is checked.
    const bool written = WriteSet("", backups);
    SetProgressObserverForTest(nullptr);
    EXPECT_TRUE(written) << GLO.ZIPRESULT;
    EXPECT_GE(GLO.ZIPRESULT, 0);
    EXPECT_TRUE(Exists(backups + "\\" + kName));
    EXPECT_FALSE(shot.empty()) << "no progress message between 40% and 70%";
    // Stops the test when there are too few steps, so the last and the middle one can be read
    // below without a further check.
    ASSERT_GT(steps.size(), 10u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].percent, steps[i - 1].percent);
    EXPECT_EQ(steps.back().percent, 100);
    const std::string& midFile = steps[steps.size() / 2].file;
    // The data files are named job100 to job147, so "job1" fits whichever of them is being added
    // half-way.
    EXPECT_TRUE(midFile.find("job1") != std::string::npos) << midFile;
    EXPECT_TRUE(host.messages.empty());
    test::RemoveTree(backups);
}

}  // namespace
}  // namespace vk
