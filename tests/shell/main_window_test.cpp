// The main window run as a whole through the program's start and end, with a scripted host: the
// scenario's steps act inside the window's event loop, one step each time the loop is idle.
#include "shell/main_window.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/reminder.h"
#include "app/settings.h"
#include "app/state.h"
#include "ini_guard.h"
#include "resources/main_window_layout.h"
#include "runtime/datetime.h"
#include "runtime/paths.h"
#include "runtime/tables/diary.h"
#include "runtime/tables/table.h"
#include "runtime/win32/services.h"
#include "runtime/win32/window.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/companion_folder.h"
#include "support/scripted_host.h"
#include "support/test_env.h"

namespace vk {
namespace {

using C = MainWindowCtl;
using Step = std::function<void(ui::Window&)>;
using test::ProgramStopped;

// The idle hook knows the main window by this title; idle time of a window with another title uses
// up no step.
constexpr const char* kCaption = "Backup/Restore Data Files";

// Being sent, the click returns after the button has handled it. What it sets off may still wait
// for the loop, so tests read its effect in the next step.
void Press(ui::Window& w, int control) {
    SendMessageA(w.ControlHandle(control), BM_CLICK, 0, 0);
}

// Either stopped is filled or exitCode is set, not both: after a stop exitCode keeps its -1.
struct Outcome {
    std::optional<ProgramStopped> stopped;  // the program stopped or exited instead of returning
    int exitCode = -1;                      // RunProgram's result when it returned
    bool timedOut = false;                  // the steps ran out and the window stayed open
};

// Runs the program; each idle moment of the main window runs the next step. When the steps are done
// and the window is still open a few seconds later, it is closed and the run counts as timed out.
Outcome RunProgramWith(std::vector<Step> steps) {
    Outcome outcome;
    std::size_t next = 0;
    std::optional<std::chrono::steady_clock::time_point> doneAt;
    ui::SetIdleHook([&](ui::Window& w) {
        if (w.Caption() != kCaption) return;
        if (next < steps.size()) {
            // The index moves on before the step runs, so a step that lets the loop go idle again
            // inside itself is not run twice.
            steps[next++](w);
            return;
        }
        // The five seconds count from the first idle moment after the last step, so slow steps use
        // none of them. Without the limit a scenario that leaves the window open would hang the
        // test.
        if (!doneAt) doneAt = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - *doneAt > std::chrono::seconds(5)) {
            outcome.timedOut = true;
            w.Close();
        }
    });
    try {
        outcome.exitCode = RunProgram();
    } catch (const ProgramStopped& stopped) {
        outcome.stopped = stopped;
    }
    // The hook holds references to this function's locals, so it must be taken off before they go.
    ui::SetIdleHook(nullptr);
    return outcome;
}

// The main window's last-backup line as it opens, with its text colour; the program then ends.
struct LastBackupShown {
    std::string text;
    int color = -1;
    Outcome outcome;
};
// Reading and closing share one step, in that order, since the controls are gone once the window
// closes. The outcome goes along so that callers can tell a stop from a line that was read.
LastBackupShown OpenAndReadLastBackup() {
    LastBackupShown shown;
    shown.outcome = RunProgramWith({
        [&](ui::Window& w) {
            shown.text = w.Text(C::LOC_LASTBACKUP);
            shown.color = w.PropInt(C::LOC_LASTBACKUP, ui::Prop::TextColor);
            Press(w, C::EXIT);
        },
    });
    return shown;
}

// Each test gets a scripted host, no settings file and a TEMP folder of its own. host_ and ini_
// come up with the fixture object, before SetUp, and go after TearDown, so the settings file is
// put back even when a test fails.
class MainWindowTest : public test::CompanionFolderTest {
  protected:
    void SetUp() override {
        CompanionFolderTest::SetUp();
        scratch_ = test::MakeUniqueTempFolder("vk-shell-scratch");
        // TEMP can be overridden once the folder's name is known, which is why temp_ is optional.
        temp_.emplace("TEMP", scratch_);
    }
    void TearDown() override {
        // Undone in reverse order: TEMP stops pointing at the folder before the folder is deleted.
        temp_.reset();
        test::RemoveTree(scratch_);
        CompanionFolderTest::TearDown();
    }
    // The default destination as the window shows it: the long form of the root path, then Backups
    // with no backslash at the end.
    std::string BackupsFolder() { return AddBackslash(LongPath(App().Root())) + "Backups"; }

    test::ScopedScriptedHost host_;
    test::IniGuard ini_;
    std::string scratch_;
    std::optional<test::ScopedEnv> temp_;
};

// Two days is inside the default reminder limit of 7, so the line has no age behind it. What the
// window shows is copied out in the first step, as its controls cannot be read after it closes,
// and is compared once the run is over.
TEST_F(MainWindowTest, OpensWithTheFoldersClockAndLastBackupAndWarnsOnClose) {
    // A recent backup: the line as written, no reminder.
    const std::string recent = Format(Today() - 2, "D06");
    ASSERT_TRUE(PutIni(settings::kSection, "Date", recent, "VAULTKIT.INI"));
    ASSERT_TRUE(PutIni(settings::kSection, "Time", "09:05", "VAULTKIT.INI"));
    std::string dataShown, folderShown, lastShown, zone2, zone3;
    HWND focus = nullptr, closeButton = nullptr;
    int timer = 0;
    // Both start as true so that a step that never ran fails the checks below instead of passing
    // them.
    bool tickShown = true, crossShown = true;

    Outcome outcome = RunProgramWith({
        [&](ui::Window& w) {
            dataShown = w.Text(C::GLO_DATAPATH);
            folderShown = w.Text(C::LOC_DESTINATIONFOLDER);
            lastShown = w.Text(C::LOC_LASTBACKUP);
            zone2 = w.Status(2);
            zone3 = w.Status(3);
            timer = w.Timer();
            focus = GetFocus();
            closeButton = w.ControlHandle(C::EXIT);
            tickShown = IsWindowVisible(w.ControlHandle(C::TICK)) != FALSE;
            crossShown = IsWindowVisible(w.ControlHandle(C::CROSS)) != FALSE;
            // Checked in the step, while the window is up: the count must be back at 0 and the
            // table closed once the program ends.
            EXPECT_EQ(GLO.DIARYOPENCOUNT, 1);
            EXPECT_TRUE(DiaryTable().IsOpen());
        },
        [](ui::Window& w) { Press(w, C::EXIT); },
    });

    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(dataShown, AddBackslash(LongPath(App().Root())) + "DATA\\");
    EXPECT_EQ(folderShown, BackupsFolder());
    EXPECT_EQ(lastShown, "Last Backup: " + recent + " @ 09:05");
    // Compared with fixed texts of the moment read just after: within the same minute, or the one before.
    EXPECT_TRUE(zone2 == StatusDateText(Today()) || zone2 == StatusDateText(Today() - 1)) << zone2;
    EXPECT_FALSE(zone3.empty());
    EXPECT_NE(zone3.find(':'), std::string::npos) << zone3;
    EXPECT_GE(timer, 1);
    EXPECT_LE(timer, 100);
    EXPECT_EQ(focus, closeButton);
    EXPECT_FALSE(tickShown);
    EXPECT_FALSE(crossShown);
    EXPECT_TRUE(App().Exists("DATA\\Diary.wld")) << "a missing DIARY is created";

    // Exactly one message: opening the window shows none, so this is the warning on closing.
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, "No Backup Performed");
    EXPECT_EQ(host_.messages[0].text, "Warning!|You have NOT performed a backup.");
    EXPECT_EQ(host_.messages[0].icon, Icon::Information);
    EXPECT_EQ(host_.messages[0].buttons, BUTTON_OK);
    EXPECT_EQ(host_.messages[0].defaultButton, BUTTON_OK);
    ASSERT_FALSE(host_.sounds.empty());
    EXPECT_EQ(host_.sounds.back(), Sound::Asterisk);
    EXPECT_EQ(GLO.DIARYOPENCOUNT, 0);
    EXPECT_FALSE(DiaryTable().IsOpen());
}

// With CHAIN on the command line, closing runs that program. If it starts, this one ends through a
// stop with code 0 and shows no warning, backup or not. If it does not, the failure is reported
// first, the warning follows when no backup was made, and RunProgram returns 0.
TEST_F(MainWindowTest, ClosingWithChainStartsThatProgramInsteadOfWarning) {
    struct Case {
        const char* what;
        bool starts, backupDone;
        std::vector<std::string> captions;  // of the messages shown, in order
    } cases[] = {
        {"program starts", true, false, {}},
        {"program starts after a backup", true, true, {}},
        // The user learns why the next program did not come up, and is not left without the warning.
        {"program cannot be started", false, false, {"Program not started", "No Backup Performed"}},
        {"program cannot be started after a backup", false, true, {"Program not started"}},
    };
    for (const Case& c : cases) {
        // A host for each case, laid over the fixture's, so that runs and messages start empty.
        test::ScopedScriptedHost host;
        host.runSucceeds = c.starts;
        host.runFailure = "The system cannot find the file specified";
        // The quotes hold the path together across its space and are gone from the path that is
        // run, as is the second argument after the two blanks.
        test::ScopedCommandLine args("CHAIN=\"C:\\Program Files\\Wayledger\\Wayledger.exe\"  Password=x");

        Outcome outcome = RunProgramWith({[&](ui::Window& w) {
            LOC.BACKUPDONE = c.backupDone;
            Press(w, C::EXIT);
        }});

        EXPECT_FALSE(outcome.timedOut) << c.what;
        ASSERT_EQ(host.runs.size(), 1u) << c.what;
        EXPECT_EQ(host.runs[0], "C:\\Program Files\\Wayledger\\Wayledger.exe") << c.what;
        EXPECT_FALSE(DiaryTable().IsOpen()) << c.what;
        std::vector<std::string> captions;
        for (const auto& m : host.messages) captions.push_back(m.caption);
        EXPECT_EQ(captions, c.captions) << c.what;
        if (c.starts) {
            ASSERT_TRUE(outcome.stopped) << "the program ends at once";
            EXPECT_EQ(outcome.stopped->code, 0);
        } else {
            EXPECT_EQ(outcome.exitCode, 0) << c.what;
            ASSERT_FALSE(host.messages.empty());
            // The bar separates the lines of a message. The reason comes from runFailure, which
            // has no full stop; the program adds it.
            EXPECT_EQ(host.messages[0].text,
                      "The program C:\\Program Files\\Wayledger\\Wayledger.exe could not be started:|The "
                      "system cannot find the file specified.")
                << c.what;
            EXPECT_EQ(host.messages[0].icon, Icon::Exclamation);
        }
    }
}

// The value is one character over the limit: 512 against the 511 named in the message. The Exit
// step is there so that a program that opened its window all the same would end without waiting
// for the timeout.
TEST_F(MainWindowTest, AnOwnerPasswordSettingTooLongIsRefusedWithAMessage) {
    test::ScopedEnv tooLong(tables::kDiaryOwnerVariable, std::string(tables::kDiaryOwnerMax + 1, 'x'));
    Outcome outcome = RunProgramWith({[](ui::Window& w) { Press(w, C::EXIT); }});
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.stopped->code, 1);
    EXPECT_NE(outcome.stopped->text.find("VAULTKIT_DIARY_OWNER is longer than 511 characters"),
              std::string::npos)
        << outcome.stopped->text;
    // Four x's in a row would mean that part of the value got into the text.
    EXPECT_EQ(outcome.stopped->text.find("xxxx"), std::string::npos) << "the password is never shown";
}

// An old last backup is shown with its age in the reminder's colour; "RemindDays" decides what is
// old, and a value the program cannot read is taken as the default with a message saying so.
TEST_F(MainWindowTest, TheLastBackupLineRemindsInItsColourWhenTheLastBackupIsOld) {
    struct Case {
        const char* remindDays;  // nullptr: key absent
        bool reminds;
        bool refused;
    };
    // The backup is 17 days old and a reminder needs more days than the limit: 16 reminds, 18 and
    // 30 do not, 0 turns it off. An absent or empty value means 7 without a message; abc, -1,
    // 10000 and 99999 also mean 7 but are reported, 10000 being the first number past the range.
    // Blanks around a number do no harm.
    const Case cases[] = {
        {nullptr, true, false}, {"", true, false},     {"7", true, false},    {"0", false, false},
        {"30", false, false},   {"18", false, false},  {"16", true, false},   {"abc", true, true},
        {"-1", true, true},     {"99999", true, true}, {"10000", true, true}, {" 30 ", false, false},
    };
    const std::string old = Format(Today() - 17, "D06");
    const std::string plain = "Last Backup: " + old + " @ 00:00";
    // Control numbers start at 1, the layout's array at 0, hence the minus one.
    const std::uint32_t grey = kMainWindowLayout.controls[C::LOC_LASTBACKUP - 1].color;
    // Were the two colours equal, the colour check below could not tell a reminder from none.
    ASSERT_NE(grey, kReminderColor);
    for (const Case& c : cases) {
        const std::string what =
            c.remindDays ? std::string("RemindDays=") + c.remindDays : "RemindDays absent";
        // The fixture's host serves all cases, so the messages of the one before must go before
        // any are counted.
        host_.messages.clear();
        ASSERT_TRUE(PutIni(settings::kSection, "Date", old, "VAULTKIT.INI"));
        ASSERT_TRUE(PutIni(settings::kSection, "Time", "00:00", "VAULTKIT.INI"));
        // A null value deletes the key, while an empty string leaves it there with nothing in it;
        // the first two cases differ in just that.
        WritePrivateProfileStringA(settings::kSection, "RemindDays", c.remindDays, "VAULTKIT.INI");
        const LastBackupShown shown = OpenAndReadLastBackup();
        EXPECT_FALSE(shown.outcome.stopped) << what;
        EXPECT_EQ(shown.text, c.reminds ? plain + " (17 days ago)" : plain) << what;
        EXPECT_EQ(shown.color, static_cast<int>(c.reminds ? kReminderColor : grey)) << what;
        // The message of the unreadable setting comes first, then the warning on closing.
        ASSERT_EQ(host_.messages.size(), c.refused ? 2u : 1u) << what;
        if (c.refused) {
            EXPECT_EQ(host_.messages[0].caption, "Setting not understood") << what;
            EXPECT_EQ(host_.messages[0].icon, Icon::Exclamation) << what;
            EXPECT_EQ(
                host_.messages[0].text,
                std::string("The setting RemindDays=") + c.remindDays +
                    " in section \"Copy Data Files\" of VAULTKIT.INI is not a number of days from 0 to "
                    "9999,|so the program reminds you when the last backup is more than 7 days old.|Set "
                    "it to 0 to turn the reminder off.")
                << what;
        }
    }
}

// An "Encryption" other than the two the program knows is reported at start; AES-256 is used.
TEST_F(MainWindowTest, AnUnknownEncryptionSettingIsReportedAtStart) {
    // The value zipcrypto passes in lower case although the message spells it ZipCrypto. AES128
    // looks close to a known value and is still reported.
    const struct {
        const char* value;  // nullptr: key absent
        bool reported;
    } cases[] = {
        {nullptr, false}, {"AES256", false}, {"zipcrypto", false}, {"Blowfish", true}, {"AES128", true}};
    for (const auto& c : cases) {
        const std::string what = c.value ? std::string("Encryption=") + c.value : "Encryption absent";
        host_.messages.clear();
        WritePrivateProfileStringA(settings::kSection, "Encryption", c.value, "VAULTKIT.INI");
        const LastBackupShown shown = OpenAndReadLastBackup();
        EXPECT_FALSE(shown.outcome.stopped) << what;
        ASSERT_EQ(host_.messages.size(), c.reported ? 2u : 1u) << what;  // then the warning on closing
        // Without a report the first message is the warning on closing, so the checks below do not
        // apply.
        if (!c.reported) continue;
        EXPECT_EQ(host_.messages[0].caption, "Setting not understood") << what;
        EXPECT_EQ(host_.messages[0].icon, Icon::Exclamation) << what;
        EXPECT_EQ(host_.messages[0].text,
                  std::string("The setting Encryption=") + c.value +
                      " in section \"Copy Data Files\" of VAULTKIT.INI is not AES256 or ZipCrypto,|so "
                      "password-protected backups are made with AES-256.")
            << what;
    }
}

// The line must come from VerifiedDate and VerifiedTime. Taken from Date, which holds today's
// attempt, it would show today, with no age and no reminder.
TEST_F(MainWindowTest, AFailedAttemptAfterAnOldBackupShowsTheBackupAndReminds) {
    // The attempt today wrote no archive; the last verified backup is 17 days old.
    const std::string good = Format(Today() - 17, "D06");
    ASSERT_TRUE(PutIni(settings::kSection, "Date", Format(Today(), "D06"), "VAULTKIT.INI"));
    ASSERT_TRUE(PutIni(settings::kSection, "Time", "00:00", "VAULTKIT.INI"));
    ASSERT_TRUE(PutIni(settings::kSection, "VerifiedDate", good, "VAULTKIT.INI"));
    ASSERT_TRUE(PutIni(settings::kSection, "VerifiedTime", "00:00", "VAULTKIT.INI"));
    const LastBackupShown shown = OpenAndReadLastBackup();
    EXPECT_EQ(shown.text, "Last Backup: " + good + " @ 00:00 (17 days ago)");
    EXPECT_EQ(shown.color, static_cast<int>(kReminderColor));
}

// IniGuard has removed the settings file, so there is no date to read. A missing record counts as
// a reason to remind and does not leave the line empty.
TEST_F(MainWindowTest, WithNoBackupRecordedTheLineSaysSoInTheReminderColour) {
    const LastBackupShown shown = OpenAndReadLastBackup();
    EXPECT_EQ(shown.text, "Last Backup: none recorded");
    EXPECT_EQ(shown.color, static_cast<int>(kReminderColor));
}

// The call ends the program from within the idle hook, so the outcome is a stop with code 0, not a
// return. The warning and the closing of DIARY must still take place on this way out.
TEST_F(MainWindowTest, CloseMainWindowFromInsideTheLoopWarnsAndEndsTheProgram) {
    // As a backup run does when the user declines to go on.
    Outcome outcome = RunProgramWith({[](ui::Window& w) { CloseMainWindow(w); }});
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.stopped->code, 0);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, "No Backup Performed");
    EXPECT_EQ(GLO.DIARYOPENCOUNT, 0);
    EXPECT_FALSE(DiaryTable().IsOpen());
}

TEST_F(MainWindowTest, DecliningABackupOfFilesInUseClosesTheWindowAndEndsTheProgram) {
    // Answers No to the files-in-use question alone; nullopt leaves other messages to the host.
    host_.onMessage = [](const test::ShownMessage& m) -> std::optional<int> {
        if (m.caption == "Files in use") return BUTTON_NO;
        return std::nullopt;
    };
    // Declared outside the step because the file must stay held until the run is over. The share
    // modes below allow for the program having DIARY open itself at that moment.
    HANDLE held = INVALID_HANDLE_VALUE;
    Outcome outcome = RunProgramWith({[&](ui::Window& w) {
        // DIARY exists now (the window made it); another process holds it.
        held = CreateFileA(App().PathOf("DATA\\Diary.wld").c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        Press(w, C::STARTBUTTON2);
    }});
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    ASSERT_TRUE(outcome.stopped) << "the program ends inside the run";
    EXPECT_EQ(outcome.stopped->code, 0);
    ASSERT_EQ(host_.messages.size(), 2u);
    EXPECT_EQ(host_.messages[0].caption, "Files in use");
    EXPECT_EQ(host_.messages[1].caption, "No Backup Performed");
    EXPECT_EQ(GLO.DIARYOPENCOUNT, 0);
    EXPECT_FALSE(DiaryTable().IsOpen());
    EXPECT_EQ(GetIni(settings::kSection, "Time", "<none>", "VAULTKIT.INI"), "<none>") << "no run recorded";
}

TEST_F(MainWindowTest, FolderChooserChangesTheShownFolderOnlyOnOk) {
    struct Case {
        const char* what;
        std::optional<std::string> choice;  // nullopt: cancelled
    };
    const std::string picked = App().PathOf("Picked Folder");
    for (const Case& c : {Case{"cancel", std::nullopt}, Case{"ok", picked}}) {
        test::ScopedScriptedHost host;
        if (c.choice)
            host.AnswerChooser(*c.choice);
        else
            host.CancelChooser();
        std::string shown;
        // Two steps, so that the loop has dealt with the chooser's answer before the folder is
        // read.
        RunProgramWith({
            [](ui::Window& w) { Press(w, C::LOOKUPFILE); },
            [&](ui::Window& w) {
                shown = w.Text(C::LOC_DESTINATIONFOLDER);
                Press(w, C::EXIT);
            },
        });
        // After a cancel value_or falls back to the default folder; after a choice the chosen one
        // is expected.
        EXPECT_EQ(shown, c.choice.value_or(BackupsFolder())) << c.what;
        ASSERT_EQ(host.chooserRequests.size(), 1u) << c.what;
        const ChooserRequest& r = host.chooserRequests[0];
        EXPECT_EQ(r.title, "Choose a File");
        EXPECT_EQ(r.start, BackupsFolder());
        EXPECT_EQ(r.filter, "All Files|*.*");
        EXPECT_EQ(r.flags, unsigned(CHOOSE_FOLDER | CHOOSE_LONGNAME | CHOOSE_KEEPDIR));
        EXPECT_EQ(GetIni(settings::kSection, "Folder", "<none>", "VAULTKIT.INI"), "<none>")
            << c.what << ": the choice is not written to the settings file";
    }
}

TEST_F(MainWindowTest, ViewBackupFolderHandsTheFolderToTheShell) {
    HWND frame = nullptr;
    RunProgramWith({
        [&](ui::Window& w) {
            // Kept for the comparison at the end, when the window is gone and can no longer be
            // asked.
            frame = w.Handle();
            Press(w, C::VIEWFOLDERBUTTON);
        },
        [](ui::Window& w) { Press(w, C::EXIT); },
    });
    ASSERT_EQ(host_.shellOpens.size(), 1u);
    EXPECT_EQ(host_.shellOpens[0].path, BackupsFolder());
    EXPECT_EQ(host_.shellOpens[0].owner, reinterpret_cast<std::uintptr_t>(frame));
}

TEST_F(MainWindowTest, AfterASuccessfulRunTheBackupButtonOpensTheNewArchive) {
    RunProgramWith({
        [](ui::Window& w) {
            // What a successful backup run leaves behind.
            w.SetText(C::STARTBUTTON2, "View Backup Set");
            // The blanks at the end must not reach the path: the shell is handed a name that ends
            // in .zip.
            LOC.ARCHIVENAME = "Wayledger Backup_20221025_090507.zip   ";
            LOC.BACKUPDONE = true;
            Press(w, C::STARTBUTTON2);
        },
        [](ui::Window& w) { Press(w, C::EXIT); },
    });
    ASSERT_EQ(host_.shellOpens.size(), 1u);
    EXPECT_EQ(host_.shellOpens[0].path, BackupsFolder() + "\\Wayledger Backup_20221025_090507.zip");
    EXPECT_TRUE(host_.messages.empty()) << "no warning after a successful backup";
}

// The variable is changed behind the control's back, and the size change is what must bring it
// into view. The check needs a second step, after the loop has handled the resize.
TEST_F(MainWindowTest, ResizingShowsTheBoundValuesAgain) {
    std::string shown;
    RunProgramWith({
        [](ui::Window& w) {
            LOC.DESTINATIONFOLDER = "C:\\Changed Elsewhere";
            RECT r{};
            GetWindowRect(w.Handle(), &r);
            // SWP_NOMOVE makes the zero position count for nothing; the size alone grows, by 40
            // and 20 pixels.
            SetWindowPos(w.Handle(), nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 20,
                         SWP_NOMOVE | SWP_NOZORDER);
        },
        [&](ui::Window& w) {
            shown = w.Text(C::LOC_DESTINATIONFOLDER);
            Press(w, C::EXIT);
        },
    });
    EXPECT_EQ(shown, "C:\\Changed Elsewhere");
}

TEST_F(MainWindowTest, DismissedDropMenuStartsNoBackup) {
    host_.AnswerMenu(0);
    std::string buttonText;
    RunProgramWith({
        [](ui::Window& w) { Press(w, C::STARTDROPBUTTON); },
        [&](ui::Window& w) {
            buttonText = w.Text(C::STARTBUTTON2);
            Press(w, C::EXIT);
        },
    });
    ASSERT_EQ(host_.menus.size(), 1u);
    EXPECT_EQ(host_.menus[0].items, "Backup Program + Data");
    EXPECT_EQ(buttonText, "Backup Data");
    // IniGuard took the file away before the test, so its absence also shows that opening and
    // closing the window write none.
    EXPECT_FALSE(ini_.Exists()) << "no backup run wrote the settings file";
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, "No Backup Performed");
}

// Turns off the data that the base fixture would lay out, so the program finds no DATA folder.
class MainWindowWithoutDataTest : public MainWindowTest {
  protected:
    bool WithData() const override { return false; }
};

TEST_F(MainWindowWithoutDataTest, StopsWhenDiaryCannotBeCreated) {
    // No steps are needed, as the program stops before its window is of use. If the window did
    // stay open, the five-second limit would end the run and the check on stopped would fail.
    Outcome outcome = RunProgramWith({});
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.stopped->text, "File Creation Error!");
    // The creation error stands alone: no warning about a missing backup follows it.
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, "File Creation Error");
    EXPECT_FALSE(App().Exists("DATA"));
}

// The timer event refills both zones: a stale text does not stay.
TEST_F(MainWindowTest, TheTimerEventRefillsTheStatusBar) {
    std::string zone2, zone3;
    std::int32_t dateBefore = 0, timeBefore = 0, dateAfter = 0, timeAfter = 0;
    Outcome outcome = RunProgramWith({
        [&](ui::Window& w) {
            // No clock gives these texts, so reading a date and a time afterwards proves the
            // refill.
            w.SetStatus(2, "stale date");
            w.SetStatus(3, "stale time");
            Now(dateBefore, timeBefore);
            // Posted, so it is handled after this step returns and before the next idle moment,
            // when the zones are read.
            w.Post(ui::EVENT_Timer);
        },
        [&](ui::Window& w) {
            zone2 = w.Status(2);
            zone3 = w.Status(3);
            Now(dateAfter, timeAfter);
        },
        [](ui::Window& w) { Press(w, C::EXIT); },
    });
    EXPECT_FALSE(outcome.timedOut);
    // The day or the minute may turn between the two readings of the clock, so the text of either
    // moment is accepted.
    EXPECT_TRUE(zone2 == StatusDateText(dateBefore) || zone2 == StatusDateText(dateAfter)) << zone2;
    EXPECT_TRUE(zone3 == StatusTimeText(timeBefore) || zone3 == StatusTimeText(timeAfter)) << zone3;
}

TEST(StatusBarTexts, WeekdayDateAndTime) {
    struct Case {
        int y, m, d;
        const char* text;
    };
    const Case cases[] = {
        {2022, 10, 25, "Tuesday, October 25, 2022"},
        {2026, 12, 18, "Friday, December 18, 2026"},
        {1800, 12, 28, "Sunday, December 28, 1800"},  // day 0
        {2024, 2, 29, "Thursday, February 29, 2024"},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusDateText(DateFromYmd(c.y, c.m, c.d)), c.text);
    // Hours without a leading zero, minutes with one.
    EXPECT_EQ(StatusTimeText(TimeFromHms(9, 5, 7)), "9:05");
    // The last hundredth of a day: seconds and hundredths are dropped, not rounded up into the
    // next minute.
    EXPECT_EQ(StatusTimeText(TimeFromHms(23, 59, 59, 99)), "23:59");
    EXPECT_EQ(StatusTimeText(TimeFromHms(0, 0, 0)), "0:00");
}

}  // namespace
}  // namespace vk
