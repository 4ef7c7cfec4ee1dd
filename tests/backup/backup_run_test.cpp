// The backup run from the main window: files-in-use test, what is staged, and the outcome shown.
#include "backup/backup_run.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "app/state.h"
#include "backup/backup.h"
#include "backup/progress_window.h"
#include "backup/staging_lock.h"
#include "resources/main_window_layout.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"
#include "runtime/win32/window.h"
#include "tests/backup/backup_test_support.h"
#include "tests/support/companion_folder.h"
#include "tests/support/scripted_host.h"
#include "zip/files.h"

namespace vk {
namespace {

using test::CompanionFolder;
using test::FakeZipWriter;
using test::FilesIn;
using test::ScopedIniFile;
using test::ScopedScriptedHost;
using M = MainWindowCtl;
using Names = std::vector<std::string>;

// Reads a whole file as bytes. A file that cannot be opened gives the text "<unreadable>", so a
// comparison with expected contents fails visibly and is not mistaken for an empty file. A
// relative name is looked up in the current folder, which the recorder in SetUp relies on.
std::string ReadAll(const std::string& path) {
    std::string out;
    // Sharing both reading and writing lets the open succeed while another handle has the file
    // open for writing, as long as that handle shares reading.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<unreadable>";
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return out;
}

// A companion folder (current), a program folder, a temporary folder with capitals in its name and a
// backup folder; the main window open from its layout; the zip writer recording.
class BackupRunTest : public ::testing::Test {
  protected:
    // Points the global settings at folders of this test's own. GLO and LOC are shared by the
    // whole process, so their earlier values are copied first, for TearDown to put back. The
    // folder settings end in a backslash, while the members program, temp and backups do not.
    void SetUp() override {
        program = test::MakeUniqueTempFolder("vk-prog");
        temp = test::MakeUniqueTempFolder("VK-Temp");
        backups = test::MakeUniqueTempFolder("vk-backups");
        saved = GLO;
        savedLoc = LOC;
        GLO.DATAPATH = app.Data() + "\\";
        GLO.PROGRAMPATH = program + "\\";
        GLO.TEMPPATH = temp + "\\";
        GLO.PREFIX = "Wayledger";
        GLO.INIFILE = ini.Name();
        LOC = MainWindowValues{};
        LOC.DESTINATIONFOLDER = backups;
        // Answers Yes to the files-in-use question so that a run is not stopped by it. For any
        // other message the empty optional leaves the answer to the scripted host. A test that
        // needs No replaces this function.
        host.onMessage = [](const test::ShownMessage& m) -> std::optional<int> {
            if (m.caption == "Files in use") return BUTTON_YES;
            return std::nullopt;
        };
        // Takes its picture of the staging folder at the moment the writer is called, since the
        // current folder is a different one once the run has returned. If a run ends before the
        // write, these members keep what an earlier run left in them.
        zip.duringExecute = [this](const test::ZipCall& call) {
            currentDuringWrite = Path();
            // Relative names on purpose: they show what a writer working from the current folder
            // would find there. If the run had entered the wrong folder, these lists would differ
            // from the expected ones.
            stagedRoot = FilesIn(".");
            stagedData = FilesIn("DATA");
            // Files of the root are keyed by their bare name and files of DATA by "DATA\" and the
            // name, so two files with the same name in both places stay apart.
            for (const std::string& n : stagedRoot) stagedBytes["" + n] = ReadAll(n);
            for (const std::string& n : stagedData) stagedBytes["DATA\\" + n] = ReadAll("DATA\\" + n);
            zipPath = call.text;
        };
        // The window is opened last, when GLO and LOC already hold the test's values. If it cannot
        // be opened, the assertion skips the test body, but TearDown still runs and so must cope
        // with a null window.
        window = ui::Window::Open(kMainWindowLayout);
        ASSERT_NE(window, nullptr);
    }
    // Undoes SetUp in an order that matters: the window goes first, then the current folder is
    // moved away, then the folders are deleted, and the globals come last.
    void TearDown() override {
        window.reset();
        // A run from the window leaves the program folder as the current folder, and Windows does
        // not remove a folder that is some process's current one. Moving to the companion folder
        // frees it.
        EXPECT_TRUE(SetPath(app.Root()));
        for (const std::string& f : {program, temp, backups}) test::RemoveTree(f);
        // This local string hides the fixture's member of the same name. It carries the INI file
        // name across the assignment that overwrites all of GLO.
        std::string ini = GLO.INIFILE;
        GLO = saved;
        GLO.INIFILE = ini;  // ScopedIniFile puts its own back
        LOC = savedLoc;
    }
    // The expected staging path: the temporary folder in lower case plus "vaultkit". The folder is
    // made with capitals in its name so that an exact comparison with this path notices when the
    // lowering is missing.
    std::string Staging() const { return Lower(temp) + "\\vaultkit"; }
    // IsWindowVisible is true only if the control and all its parent windows are shown, so a true
    // answer also says that the main window itself is on screen.
    bool Visible(int c) const { return IsWindowVisible(window->ControlHandle(c)); }
    bool Enabled(int c) const { return IsWindowEnabled(window->ControlHandle(c)); }

    ScopedIniFile ini;
    CompanionFolder app;
    ScopedScriptedHost host;
    FakeZipWriter zip;
    GlobalValues saved;
    MainWindowValues savedLoc;
    std::string program, temp, backups;
    // Reset by hand in TearDown, before the folders go and the globals are restored, and not left
    // to the fixture's destructor, which runs after both.
    std::unique_ptr<ui::Window> window;

    std::string currentDuringWrite, zipPath;
    Names stagedRoot, stagedData;
    std::map<std::string, std::string> stagedBytes;
};

TEST_F(BackupRunTest, StagesTheFilesOfEachKindOfRun) {
    struct Case {
        const char* what;
        bool includeProgram;
        Names programFiles, dataFiles, staleFiles;
        Names root, data;
    } cases[] = {
        {"data",
         false,
         {"upg.tps", "Wayledger.exe", "wlcore.dll"},
         {"Diary.wld", "jobs.tps", "UPG_BACKUP.TPS", "notes.txt", "sub\\old.tps"},
         {},
         {},
         {"Diary.wld", "jobs.tps", "upg_progpath.tps"}},
        {"data without upg.tps",
         false,
         {"Wayledger.exe"},
         {"Diary.wld", "jobs.tps"},
         {},
         {},
         {"Diary.wld", "jobs.tps"}},
        {"program and data",
         true,
         {"Wayledger.exe", "wlcore.dll", "upg.tps", "Upg_Backup.tps", "readme.txt"},
         {"Diary.wld", "jobs.tps", "upg_backup.tps"},
         {},
         {"Wayledger.exe", "wlcore.dll", "upg.tps"},
         {"Diary.wld", "jobs.tps"}},
        {"stale staging files",
         false,
         {},
         {"Diary.wld"},
         {"OLD.CHM", "old.zip", "stale.exe", "DATA\\stale.tps", "DATA\\help.chm"},
         {"OLD.CHM"},
         {"Diary.wld", "help.chm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RemoveTree(program);
        test::RemoveTree(app.Data());
        test::RemoveTree(Staging());
        CreateDirectoryA(program.c_str(), nullptr);
        for (const std::string& f : c.programFiles) ASSERT_TRUE(test::WriteAt(program, f, "program " + f));
        for (const std::string& f : c.dataFiles) ASSERT_TRUE(app.WriteFile("DATA\\" + f, "data " + f));
        for (const std::string& f : c.staleFiles) ASSERT_TRUE(test::WriteAt(Staging(), f, "stale"));
        zip.calls.clear();
        stagedBytes.clear();

        (void)RunBackup(*window, c.includeProgram);

        Names root = c.root, data = c.data;
        std::sort(root.begin(), root.end());
        std::sort(data.begin(), data.end());
        EXPECT_EQ(stagedRoot, root);
        EXPECT_EQ(stagedData, data);
        for (const std::string& f : c.root) {
            if (f != "OLD.CHM") {
                EXPECT_EQ(stagedBytes[f], "program " + f) << f;
            }
        }
        for (const std::string& f : c.data) {
            if (f == "upg_progpath.tps") {
                EXPECT_EQ(stagedBytes["DATA\\" + f], "program upg.tps");
            } else if (f != "help.chm") {
                EXPECT_EQ(stagedBytes["DATA\\" + f], "data " + f) << f;
            }
        }
        EXPECT_EQ(currentDuringWrite, Staging());                 // the temporary folder in lower case
        EXPECT_TRUE(EqualsNoCase(Path(), app.Root())) << Path();  // back in the folder it started in
        EXPECT_EQ(zipPath, backups + "\\" + LOC.ARCHIVENAME);
        EXPECT_EQ(LOC.ARCHIVENAME.rfind("Wayledger Backup_", 0), 0u) << LOC.ARCHIVENAME;
        EXPECT_EQ(LOC.INCLUDEPROGRAM, c.includeProgram);
    }
}

TEST_F(BackupRunTest, SuccessShowsTheTickAndOffersTheNewSet) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    // A positive result from the writer is a success; it is the number of members written, as the
    // quiet run's test checks. Zero or less is not used for success here.
    zip.executeResult = 3;
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written);
    EXPECT_TRUE(LOC.LASTRUNRESULT);
    EXPECT_TRUE(LOC.BACKUPDONE);
    EXPECT_EQ(window->Text(M::PROGRESSTEXT), "Backup Successfully Completed");
    EXPECT_TRUE(Visible(M::TICK));
    EXPECT_FALSE(Visible(M::CROSS));
    // After a success the start button changes its role: it stays enabled but now offers the new
    // set, and the drop button beside it is disabled.
    EXPECT_EQ(window->Text(M::STARTBUTTON2), "View Backup Set");
    EXPECT_TRUE(Enabled(M::STARTBUTTON2));
    EXPECT_FALSE(Enabled(M::STARTDROPBUTTON));
    EXPECT_TRUE(Enabled(M::VIEWFOLDERBUTTON));
    EXPECT_TRUE(Enabled(M::EXIT));
    EXPECT_EQ(host.sounds.back(), Sound::Asterisk);
    // The loop also passes when there was no message at all. It only rules out messages other than
    // the files-in-use question.
    for (const test::ShownMessage& m : host.messages) EXPECT_EQ(m.caption, "Files in use");
    // A written run is the last verified backup, at the moment of the attempt.
    EXPECT_NE(ini.Get("Time"), "");
    EXPECT_EQ(ini.Get("VerifiedTime"), ini.Get("Time"));
    EXPECT_EQ(ini.Get("VerifiedDate"), ini.Get("Date"));
}

// Without file virtualisation a standard user cannot write the settings file in the Windows folder:
// the backup is good, but its moment is not recorded, and both runs say so instead of keeping quiet
// (here the settings file is a folder's name, which the profile calls cannot write either).
TEST_F(BackupRunTest, ASettingsFileThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    const std::string folderAsIni = backups + "\\settings.ini";
    ASSERT_TRUE(CreateDirectoryA(folderAsIni.c_str(), nullptr));
    const std::string kept = GLO.INIFILE;
    GLO.INIFILE = folderAsIni;
    zip.executeResult = 3;
    const BackupOutcome outcome = RunBackup(*window, false);
    const std::string progress = window->Text(M::PROGRESSTEXT);
    ASSERT_TRUE(SetPath(app.Root()));  // the window's run ends in the program folder
    const QuietOutcome quiet = RunBackupQuietly(false, std::chrono::milliseconds(200));
    GLO.INIFILE = kept;
    EXPECT_EQ(outcome, BackupOutcome::Written);
    EXPECT_EQ(progress, "Backup Successfully Completed (the settings file " + folderAsIni +
                            " could not be written, so this backup was not recorded there)");
    EXPECT_EQ(quiet.result, RUN_OK);
    EXPECT_NE(quiet.text.find("the settings file " + folderAsIni + " could not be written"),
              std::string::npos)
        << quiet.text;
    // A settings file that takes the writes says nothing.
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written);
    EXPECT_EQ(window->Text(M::PROGRESSTEXT), "Backup Successfully Completed");
}

// A negative writer result must reach the user unchanged, sign included: -5 appears as "Error
// Code:-5". The buttons for starting and viewing end up disabled and only the exit button is
// enabled among those checked.
TEST_F(BackupRunTest, FailedWriteShowsTheCrossAndTheSignedCode) {
    // An earlier verified backup is planted first. Without it the check at the end could not tell
    // a value that was left alone from one that was never written.
    ASSERT_TRUE(PutIni(settings::kSection, "VerifiedDate", "02/01/2026", GLO.INIFILE));
    ASSERT_TRUE(PutIni(settings::kSection, "VerifiedTime", "08:15", GLO.INIFILE));
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    zip.executeResult = -5;
    EXPECT_EQ(RunBackup(*window, true), BackupOutcome::Failed);
    EXPECT_FALSE(LOC.LASTRUNRESULT);
    EXPECT_FALSE(LOC.BACKUPDONE);
    EXPECT_EQ(window->Text(M::PROGRESSTEXT), "There was a problem creating the backup file.");
    EXPECT_TRUE(Visible(M::CROSS));
    EXPECT_FALSE(Visible(M::TICK));
    EXPECT_FALSE(Enabled(M::STARTBUTTON2));
    EXPECT_FALSE(Enabled(M::STARTDROPBUTTON));
    EXPECT_FALSE(Enabled(M::VIEWFOLDERBUTTON));
    EXPECT_TRUE(Enabled(M::EXIT));
    EXPECT_EQ(window->Text(M::STARTBUTTON2), "Backup Data");
    EXPECT_EQ(host.sounds.back(), Sound::Exclamation);
    const test::ShownMessage& m = host.LastMessage();
    EXPECT_EQ(m.caption, "Backup Error");
    EXPECT_EQ(m.text, "There was a problem creating the backup file.|Error Code:-5");
    EXPECT_EQ(m.icon, Icon::Exclamation);
    EXPECT_EQ(m.buttons, BUTTON_OK);
    // The attempt is recorded; the last verified backup stays the earlier one.
    EXPECT_NE(ini.Get("Time"), "");
    EXPECT_EQ(ini.Get("VerifiedDate"), "02/01/2026");
    EXPECT_EQ(ini.Get("VerifiedTime"), "08:15");
}

// A file held by another program that keeps the set from being complete: a data file held
// deny-read cannot be copied, a file of an earlier run held open cannot be removed from the staging
// folder. No archive is written, and the message names the file.
TEST_F(BackupRunTest, IncompleteSetFailsTheRunAndNamesTheFile) {
    struct Case {
        const char* what;
        bool inStaging;  // the held file lies in the staging folder, not in the data folder
        const char* file;
        DWORD share;
        const char* named;
    } cases[] = {
        {"data file held deny-read", false, "DATA\\jobs.tps", 0,
         "could not be copied and are not in a backup set:|DATA\\jobs.tps"},
        {"earlier staging file held open", true, "DATA\\old.tps", FILE_SHARE_READ | FILE_SHARE_WRITE,
         "could not be removed from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.messages.clear();
        zip.calls.clear();
        test::RemoveTree(Staging());
        ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
        ASSERT_TRUE(app.WriteFile("DATA\\jobs.tps", "j"));
        const std::string path = c.inStaging ? Staging() + "\\" + c.file : app.PathOf(c.file);
        ASSERT_TRUE(test::WriteAt(c.inStaging ? Staging() : app.Root(), c.file, "held"));
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, c.share, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Failed);
        CloseHandle(held);
        EXPECT_EQ(zip.Find("execute"), nullptr);
        EXPECT_FALSE(LOC.LASTRUNRESULT);
        EXPECT_FALSE(LOC.BACKUPDONE);
        EXPECT_TRUE(Visible(M::CROSS));
        EXPECT_EQ(GLO.ZIPRESULT, -3);
        const test::ShownMessage& m = host.LastMessage();
        EXPECT_EQ(m.caption, "Backup Error");
        EXPECT_EQ(m.text.rfind("There was a problem creating the backup file.|Error Code:-3||", 0), 0u)
            << m.text;
        EXPECT_NE(m.text.find("Close the program that holds them"), std::string::npos) << m.text;
        EXPECT_NE(m.text.find(c.named), std::string::npos) << m.text;
        EXPECT_NE(m.text.find("DATA\\" + std::string(c.file).substr(5)), std::string::npos) << m.text;
        EXPECT_EQ(m.text.find("Diary.wld"), std::string::npos) << m.text;
        EXPECT_TRUE(EqualsNoCase(Path(), app.Root()));
        EXPECT_EQ(ini.Get("Time"), "");
    }
}

// A long list of files that could not be copied names the first twelve and counts the rest.
TEST_F(BackupRunTest, TheMissingFileListIsCutAfterTwelveNames) {
    struct Case {
        int held;
        const char* tail;  // what the list ends with
    } cases[] = {{12, "|DATA\\held11.tps"}, {13, "|... and 1 more"}, {20, "|... and 8 more"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        host.messages.clear();
        test::RemoveTree(Staging());
        test::RemoveTree(app.PathOf("DATA"));
        ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
        std::vector<HANDLE> handles;
        for (int i = 0; i < c.held; ++i) {
            char name[32];
            // Numbering starts at 00 and has two digits, so the names sort in the order of their
            // numbers and the twelfth file is held11.tps, the name the first case must end with.
            std::snprintf(name, sizeof name, "DATA\\held%02d.tps", i);
            ASSERT_TRUE(app.WriteFile(name, "held"));
            // A sharing mode of 0 keeps the run from opening the file. The handles are collected
            // because they all have to stay open until RunBackup has returned.
            handles.push_back(CreateFileA(app.PathOf(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
            ASSERT_NE(handles.back(), INVALID_HANDLE_VALUE);
        }
        EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Failed);
        for (HANDLE h : handles) CloseHandle(h);
        const std::string& text = host.LastMessage().text;
        const std::size_t listed = text.find("not in a backup set:");
        ASSERT_NE(listed, std::string::npos) << text;
        // Cuts the list out of the message: from its heading up to the empty line, written as
        // "||", that follows it. If nothing follows, the length becomes very large and substr
        // stops at the end of the text.
        const std::string list = text.substr(listed, text.find("||", listed) - listed);
        int names = 0;
        for (std::size_t p = list.find("|DATA\\held"); p != std::string::npos;
             p = list.find("|DATA\\held", p + 1))
            ++names;
        EXPECT_EQ(names, std::min(c.held, 12)) << list;
        // Tests whether the list ends with the tail. The length is compared first, because the
        // subtraction is unsigned and would wrap round for a list shorter than the tail.
        EXPECT_EQ(list.size() >= std::strlen(c.tail) &&
                      list.compare(list.size() - std::strlen(c.tail), std::strlen(c.tail), c.tail) == 0,
                  true)
            << list;
    }
}

// Without a staging folder to stand in, the writer would archive whatever the current folder holds.
TEST_F(BackupRunTest, NoArchiveWhenTheStagingFolderCannotBeEntered) {
    ASSERT_TRUE(test::WriteAt(temp, "not a folder", "x"));
    GLO.TEMPPATH = temp + "\\not a folder\\";
    zip.executeResult = 3;
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Failed);
    EXPECT_EQ(zip.Find("execute"), nullptr);
    EXPECT_FALSE(LOC.LASTRUNRESULT);
    EXPECT_FALSE(LOC.BACKUPDONE);
    EXPECT_TRUE(Visible(M::CROSS));
    EXPECT_EQ(host.LastMessage().caption, "Backup Error");
    // No program holds anything here: the message says what went wrong instead.
    EXPECT_EQ(host.LastMessage().text.find("Close the program"), std::string::npos)
        << host.LastMessage().text;
    EXPECT_NE(host.LastMessage().text.find("||The staging folder "), std::string::npos)
        << host.LastMessage().text;
    EXPECT_NE(host.LastMessage().text.find("vaultkit could not be opened"), std::string::npos)
        << host.LastMessage().text;
}

// Data files named outside the ANSI code page are listed and copied under their own names (the
// writer takes them from the staging folder as they are).
TEST_F(BackupRunTest, FilesNamedOutsideTheAnsiCodePageAreStagedUnderTheirOwnNames) {
    // The names are UTF-8. Each file holds its own name as its contents, so the sizes checked
    // below are byte counts: 10 for the Japanese name (6 and 4), 9 for the accented one and 9 for
    // plain.tps.
    const std::string names[] = {"\xE6\x97\xA5\xE6\x9C\xAC.tps",  // two Japanese characters
                                 "caf\xC3\xA9.wld", "plain.tps"};
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    for (const std::string& name : names) {
        // Joined here: the test folder's own path helper takes narrow text in the ANSI code page.
        const std::wstring path = win::Wide(app.PathOf("DATA") + "\\" + name);
        // The wide call is needed to create the names exactly; CreateFileA would convert them
        // through the ANSI code page and lose characters that it does not have.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        DWORD put = 0;
        ASSERT_TRUE(WriteFile(h, name.data(), static_cast<DWORD>(name.size()), &put, nullptr));
        CloseHandle(h);
    }
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written) << host.LastMessage().text;
    // The staging folder is read after the run has returned, so this test also relies on the
    // staged files being left in place after a success.
    std::vector<FFRecord> staged;
    Directory(staged, Staging() + "\\DATA\\*.*", 0);
    std::vector<std::string> stagedNames;
    for (const FFRecord& r : staged) stagedNames.push_back(r.FILENAME);
    for (const std::string& name : names) {
        EXPECT_NE(std::find(stagedNames.begin(), stagedNames.end(), name), stagedNames.end())
            << name << " among " << testing::PrintToString(stagedNames);
        // Each file is also looked up by its exact path and not only found in a listing. The size
        // is compared as a signed 32-bit value, the type it is cast to here.
        std::vector<FFRecord> one;
        Directory(one, Staging() + "\\DATA\\" + name, 0);
        ASSERT_EQ(one.size(), 1u) << name;
        EXPECT_EQ(one[0].FILESIZE, static_cast<std::int32_t>(name.size())) << name;
    }
}

TEST_F(BackupRunTest, DiaryInUseAsksAndNoStopsTheRunBeforeItTouchesAnything) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    // The handle shares reading and writing, so the file could still be copied. What is tested is
    // the question, not a failing copy.
    HANDLE held = CreateFileA(app.PathOf("DATA\\Diary.wld").c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Replaces the fixture's answer of Yes with No.
    host.onMessage = [](const test::ShownMessage& m) -> std::optional<int> {
        if (m.caption == "Files in use") return BUTTON_NO;
        return std::nullopt;
    };
    // The state of the window is taken before the run and compared afterwards, so the test does
    // not depend on what the layout starts with.
    const std::string progressBefore = window->Text(M::PROGRESSTEXT);
    const bool exitBefore = Enabled(M::EXIT), backupBefore = Enabled(M::STARTBUTTON2);
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Stopped);
    CloseHandle(held);
    // The main window is left as it was for the shell to close.
    EXPECT_EQ(window->Text(M::PROGRESSTEXT), progressBefore);
    EXPECT_EQ(Enabled(M::EXIT), exitBefore);
    EXPECT_EQ(Enabled(M::STARTBUTTON2), backupBefore);
    // SetUp made a new temporary folder, so a staging folder in it could only have come from this
    // run.
    EXPECT_FALSE(IsFolder(Staging())) << "nothing staged";
    ASSERT_GE(host.messages.size(), 1u);
    const test::ShownMessage& q = host.messages[0];
    EXPECT_EQ(q.caption, "Files in use");
    EXPECT_EQ(
        q.text,
        "The data files are in use by another workstation.|You can backup these files, however, it is safer "
        "|to "
        "perform a backup when no-one else is using|the software.||Do you wish to perform a backup now?");
    EXPECT_EQ(q.icon, Icon::Information);
    EXPECT_EQ(q.buttons, BUTTON_YES | BUTTON_NO);
    EXPECT_EQ(q.defaultButton, BUTTON_YES);
    EXPECT_EQ(host.sounds.at(0), Sound::Asterisk);
    EXPECT_EQ(zip.Find("execute"), nullptr);
}

TEST_F(BackupRunTest, FreeDiaryAsksNothing) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_NE(zip.Find("execute"), nullptr);
}

// A DIARY refused with access denied (a read-only file or share, a user without write permission) is
// not another workstation holding it: each has its own words, and the run without a window its own
// exit code. Wine, run as root, lets a read-only file be opened for writing, so the refusal here is
// Windows' answer to opening a folder as a file: the same access denied.
TEST_F(BackupRunTest, ADiaryRefusedWithAccessDeniedIsNotInUse) {
    const std::string diary = app.PathOf("DATA\\Diary.wld");
    ASSERT_TRUE(CreateDirectoryA(diary.c_str(), nullptr));
    std::string detail;
    const DataFiles state = TestFilesInUse(&detail);
    std::vector<std::string> captions;
    host.onMessage = [&](const test::ShownMessage& m) -> std::optional<int> {
        captions.push_back(m.caption);
        return BUTTON_NO;
    };
    const BackupOutcome answer = RunBackup(*window, false);
    const QuietOutcome out = RunBackupQuietly(false, std::chrono::milliseconds(200));
    ASSERT_TRUE(RemoveDirectoryA(diary.c_str()));
    EXPECT_EQ(state, DataFiles::Denied) << detail;
    EXPECT_EQ(answer, BackupOutcome::Stopped);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0], "Access denied");
    EXPECT_NE(host.messages.at(0).text.find("access is denied"), std::string::npos) << host.messages[0].text;
    EXPECT_EQ(host.messages[0].text.find("in use by another workstation"), std::string::npos);
    EXPECT_EQ(out.result, RUN_ACCESS_DENIED) << out.text;
    EXPECT_NE(out.text.find("read-only"), std::string::npos) << out.text;
    EXPECT_EQ(zip.Find("execute"), nullptr);
    // Held by another program it is still in use.
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    HANDLE held = CreateFileA(diary.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(TestFilesInUse(), DataFiles::InUse);
    CloseHandle(held);
    EXPECT_EQ(TestFilesInUse(), DataFiles::Free);
}

// With "Keep" set, a run that wrote its archive removes the oldest sets beyond the newest few and says
// so on the progress line; safety archives and other files stay. A failed run and a bad value remove
// nothing.
TEST_F(BackupRunTest, KeepRemovesTheOldestSetsAfterAWrittenRunOnly) {
    const Names old = {"Wayledger Backup_20200101_090000.zip", "Wayledger Backup_20200102_090000.zip",
                       "Wayledger Backup_20200103_090000.zip", "Wayledger Backup_20200104_090000.zip",
                       "Wayledger Backup_20200105_090000.zip", "Wayledger Backup_20200106_090000.zip"};
    // One safety archive is older than every set except in name and one is dated later than all
    // the old sets. Neither may be deleted, and neither may take one of the places that Keep
    // allows.
    const Names others = {"Wayledger Before Restore_20200101_000000.zip",
                          "Wayledger Before Restore_20300101_000000.zip", "notes.zip"};
    struct Case {
        const char* keep;
        int executeResult;
        const char* progress;
        std::size_t oldLeft;  // of the old sets, the newest this many remain
    } cases[] = {
        {"3", 1, "Backup Successfully Completed (4 old sets removed)", 2},
        {"7", 1, "Backup Successfully Completed", 6},
        {"0", 1, "Backup Successfully Completed", 6},
        {"3", -5, "There was a problem creating the backup file.", 6},
        {"-1", 1,
         "Backup Successfully Completed (the setting Keep=-1 is not a number of sets from 0 to 9999, so no "
         "old set "
         "was removed)",
         6},
        {"abc", 1,
         "Backup Successfully Completed (the setting Keep=abc is not a number of sets from 0 to 9999, so no "
         "old set "
         "was removed)",
         6},
    };
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    // The archive appears when the write succeeds, as the writer's does.
    zip.duringExecute = [this](const test::ZipCall&) {
        if (zip.executeResult > 0) {
            ASSERT_TRUE(test::WriteAt(backups, LOC.ARCHIVENAME, "new"));
        }
    };
    for (const Case& c : cases) {
        // Sets removed by one case have to be there again for the next, so the folder is emptied
        // and filled anew each time.
        EmptyFolder(backups);
        for (const std::string& n : old) ASSERT_TRUE(test::WriteAt(backups, n, "old"));
        for (const std::string& n : others) ASSERT_TRUE(test::WriteAt(backups, n, "other"));
        ASSERT_TRUE(PutIni(settings::kSection, "Keep", c.keep, GLO.INIFILE));
        zip.executeResult = c.executeResult;
        (void)RunBackup(*window, false);
        EXPECT_EQ(window->Text(M::PROGRESSTEXT), c.progress) << c.keep;
        Names expected = others;
        // The old sets are listed from oldest to newest, so counting back from the end picks the
        // newest. With oldLeft 2 these are the sets of 20200105 and 20200106.
        expected.insert(expected.end(), old.end() - static_cast<std::ptrdiff_t>(c.oldLeft), old.end());
        if (c.executeResult > 0) expected.push_back(LOC.ARCHIVENAME);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(backups), expected) << c.keep;
        host.messages.clear();
    }
}

// A reason longer than the progress text can show, even over its three lines, is shown whole in a
// message after the run; one that fits is not.
TEST_F(BackupRunTest, AReasonTooLongForTheProgressTextIsShownWholeAfterTheRun) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    zip.duringExecute = [this](const test::ZipCall&) {
        ASSERT_TRUE(test::WriteAt(backups, LOC.ARCHIVENAME, "new"));
    };
    for (const bool fits : {true, false}) {
        const std::string keep = fits ? "abc" : std::string(300, 'x');
        ASSERT_TRUE(PutIni(settings::kSection, "Keep", keep, GLO.INIFILE));
        zip.executeResult = 1;
        host.messages.clear();
        (void)RunBackup(*window, false);
        const std::string outcome = "Backup Successfully Completed (the setting Keep=" + keep +
                                    " is not a number of sets from 0 to 9999, so no old set was removed)";
        EXPECT_EQ(window->Text(M::PROGRESSTEXT), outcome);
        EXPECT_EQ(window->TextWhole(M::PROGRESSTEXT), fits);
        int shown = 0;
        for (const test::ShownMessage& m : host.messages) shown += m.caption == "Backup" && m.text == outcome;
        EXPECT_EQ(shown, fits ? 0 : 1) << keep.size();
    }
}

// The wait for another run's staging lock, shortened for the test as the environment allows.
class ShortLockWait {
  public:
    explicit ShortLockWait(const char* ms) { (void)_putenv_s(kStagingLockWaitVariable, ms); }
    ~ShortLockWait() { (void)_putenv_s(kStagingLockWaitVariable, ""); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;
};

// Plays the part of another run by taking the staging lock in this process. The lock is held for
// as long as the returned pointer lives, and reset() gives it up. A null pointer means it was not
// obtained; the result code is dropped.
std::unique_ptr<vkzip::files::Lock> HoldStagingLock() {
    int result = 0;
    return vkzip::files::Files().HoldLock(StagingLockPath(StagingFolder()), result);
}

// Another run (a scheduled one) holds the staging folder: the window's run waits, and after the wait
// says why it made no backup, without touching the staging folder.
TEST_F(BackupRunTest, AnotherRunsStagingLockMakesTheWindowWaitThenSayWhy) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    // The 300 milliseconds come back in the message as "0.3 seconds", so the two have to be
    // changed together.
    ShortLockWait wait("300");
    std::unique_ptr<vkzip::files::Lock> other = HoldStagingLock();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Failed);
    EXPECT_EQ(zip.Find("execute"), nullptr);
    // The lock is held at this moment and yet there is no staging folder, so taking the lock does
    // not create it.
    EXPECT_FALSE(IsFolder(Staging())) << "the staging folder was touched";
    EXPECT_TRUE(Visible(M::CROSS));
    EXPECT_EQ(ini.Get("Time"), "");
    const test::ShownMessage& m = host.LastMessage();
    EXPECT_EQ(m.caption, "Backup Error");
    EXPECT_EQ(m.text,
              "There was a problem creating the backup file.|Error Code:-5||Another backup run has been "
              "using the staging folder " +
                  Staging() +
                  " for 0.3 seconds and has not finished.|No backup was made: run it again when the other "
                  "backup has finished.");
    // Once the other run has ended, the next press backs up.
    other.reset();
    host.messages.clear();
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written);
    EXPECT_NE(zip.Find("execute"), nullptr);
}

// The wait is not shortened here: it has to last longer than the 600 milliseconds after which the
// other thread lets the lock go, or the run would give up first.
TEST_F(BackupRunTest, TheWindowsRunGoesOnWhenTheOtherRunEndsDuringTheWait) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    std::unique_ptr<vkzip::files::Lock> other = HoldStagingLock();
    ASSERT_NE(other, nullptr);
    std::string progressWhileWaiting;
    // The helper thread reads the progress line before it releases the lock. The other way round,
    // the run could already have moved on and replaced the text.
    std::thread first([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        wchar_t text[256] = {};
        // Reading a control's text from another thread sends a message to the thread that owns the
        // window. That thread is inside RunBackup, so the call returns only if the run handles
        // messages while it waits.
        GetWindowTextW(window->ControlHandle(M::PROGRESSTEXT), text, 256);
        progressWhileWaiting = win::Utf8(text);
        other.reset();
    });
    const BackupOutcome outcome = RunBackup(*window, false);
    // The join has to come before progressWhileWaiting is read, since the thread writes it. A
    // thread that was still joinable when destroyed would end the whole program.
    first.join();
    EXPECT_EQ(outcome, BackupOutcome::Written);
    EXPECT_EQ(progressWhileWaiting, "Waiting for another backup run to finish...");
    EXPECT_TRUE(host.messages.empty());
}

// The run ends in the folder it started in, so that what is named relative to it keeps its meaning:
// DIARY ("DATA\Diary.wld") is found by the next run, which asks nothing.
TEST_F(BackupRunTest, ASecondRunFindsTheDataFilesOfTheFirst) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    ASSERT_FALSE(EqualsNoCase(program, app.Root()));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written);
        EXPECT_TRUE(host.messages.empty()) << host.messages.front().caption;
        EXPECT_TRUE(EqualsNoCase(Path(), app.Root())) << Path();
    }
}

// A window's text as the system holds it (no message is sent).
std::string HeldText(HWND hwnd) {
    wchar_t buf[512] = {};
    InternalGetWindowText(hwnd, buf, 512);
    return win::Utf8(buf);
}

// A window's text read the way another program reads it: the answer needs the window's thread to
// serve its messages (1 s at most). Empty when it does not answer.
std::optional<std::string> AnsweredText(HWND hwnd) {
    wchar_t buf[512] = {};
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 1000,
                             &got))
        return std::nullopt;
    return win::Utf8(buf);
}

struct ControlSearch {
    std::string caption, prefix;
    HWND found = nullptr;
};

BOOL CALLBACK FindControl(HWND child, LPARAM p) {
    auto* search = reinterpret_cast<ControlSearch*>(p);
    if (HeldText(child).rfind(search->prefix, 0) != 0) return TRUE;
    search->found = child;
    return FALSE;
}

BOOL CALLBACK FindInWindow(HWND hwnd, LPARAM p) {
    auto* search = reinterpret_cast<ControlSearch*>(p);
    if (HeldText(hwnd) == search->caption) EnumChildWindows(hwnd, FindControl, p);
    return search->found ? FALSE : TRUE;
}

// The control of one of `thread`'s windows captioned `caption` whose text begins with `prefix`.
HWND ControlShowing(DWORD thread, const std::string& caption, const std::string& prefix) {
    ControlSearch search{caption, prefix, nullptr};
    EnumThreadWindows(thread, FindInWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The progress window is up from the start of the staging: it names the file being copied, and the
// program answers another program's questions while it copies.
TEST_F(BackupRunTest, TheProgressWindowShowsTheStagingAndAnswersMeanwhile) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    const std::string block(256 * 1024, 'x');
    for (int i = 0; i < 240; ++i)
        ASSERT_TRUE(app.WriteFile("DATA\\job" + std::to_string(1000 + i) + ".tps", block));
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<bool> stop{false};
    std::string answered;
    std::thread watcher([&] {
        while (!stop && answered.empty()) {
            if (HWND file = ControlShowing(uiThread, std::string(kBackupCaption), "Copying DATA\\")) {
                const std::optional<std::string> text = AnsweredText(file);
                if (text && text->rfind("Copying DATA\\job", 0) == 0) answered = *text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    zip.duringExecute = [&](const test::ZipCall&) { stop = true; };
    EXPECT_EQ(RunBackup(*window, false), BackupOutcome::Written);
    stop = true;
    watcher.join();
    EXPECT_NE(answered, "") << "no file being copied was shown, or the window did not answer";
}

// The copying has begun when the observer is told that the staging started: a window it opens then
// takes its time beside the copying, not before it. The observer waits in StagingStarted for a
// staged file to appear; a run that copied only afterwards would leave it waiting in vain.
TEST_F(BackupRunTest, TheStagingCopiesWhileTheObserverOpensItsWindow) {
    ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(app.WriteFile("DATA\\job" + std::to_string(100 + i) + ".tps", std::string(4096, 'j')));
    struct Observer : BackupObserver {
        std::string stagingData;
        bool copyingSeen = false, copyingAfter = false;
        Names written;
        InUseAnswer FilesInUse(DataFiles, const std::string&) override { return InUseAnswer::Stop; }
        void StagingStarted() override {
            const DWORD began = GetTickCount();
            while (!copyingSeen && GetTickCount() - began < 5000) {
                copyingSeen = !FilesIn(stagingData).empty();
                if (!copyingSeen) Sleep(5);
            }
        }
        void Copying(std::string_view, int) override { copyingAfter = true; }
        WriteOutcome Write(const StagedArchive&) override {
            written = FilesIn("DATA");
            return {static_cast<int>(written.size()), true};
        }
        void Finished(const BackupResult&) override {}
    } observer;
    observer.stagingData = Staging() + "\\DATA";
    BackupRequest request;
    request.lockWait = StagingLockWait();
    const BackupResult result = RunBackupSteps(request, observer);
    EXPECT_EQ(result.end, BackupEnd::Written) << result.text;
    EXPECT_TRUE(observer.copyingSeen) << "nothing was copied while the observer opened its window";
    EXPECT_TRUE(observer.copyingAfter) << "the copying was not reported after the staging started";
    EXPECT_EQ(std::count_if(observer.written.begin(), observer.written.end(),
                            [](const std::string& n) { return n.rfind("job", 0) == 0; }),
              20)
        << "the write began before the staging had ended";
}

// The run without a window: every ending has its code and its words, and nothing is ever shown.
TEST_F(BackupRunTest, TheQuietRunEndsWithTheCodeOfWhatHappenedAndShowsNothing) {
    struct Case {
        const char* what;
        bool diary;
        // Since 0 means that nobody holds the file, this column cannot describe a DIARY opened
        // with no sharing at all.
        DWORD diaryShare;    // DIARY held open by another program with this sharing (0: not held)
        const char* locked;  // a data file held deny-read
        bool lockHeld;       // another run holds the staging lock
        int executeResult;
        const char* keep;
        RunResult result;
        const char* words;  // found in the text
    } cases[] = {
        {"written", true, 0, nullptr, false, 3, "", RUN_OK, ""},
        {"written, Keep not valid", true, 0, nullptr, false, 3, "abc", RUN_NOT_PRUNED, "Keep=abc"},
        {"no DIARY", false, 0, nullptr, false, 3, "", RUN_DATA_MISSING, "DATA\\Diary.wld was not found"},
        {"DIARY in use", true, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, false, 3, "", RUN_FILES_IN_USE,
         "DATA\\Diary.wld is open in another program"},
        {"a data file held", true, 0, "DATA\\Locked.tps", false, 3, "", RUN_STAGING_FAILED,
         "could not be copied and are not in a backup set:|DATA\\Locked.tps"},
        {"staging lock held", true, 0, nullptr, true, 3, "", RUN_LOCK_TIMEOUT,
         "Another backup run has been using"},
        {"write failed", true, 0, nullptr, false, -7, "", RUN_WRITE_FAILED, "The disk is full (code -7)"},
        {"did not verify", true, 0, nullptr, false, -9, "", RUN_VERIFY_FAILED, "(code -9)"},
    };
    ShortLockWait wait("200");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zip.calls.clear();
        host.messages.clear();
        host.sounds.clear();
        test::RemoveTree(Staging());
        (void)RemoveFile(app.PathOf("DATA\\Diary.wld"));
        (void)RemoveFile(app.PathOf("DATA\\Locked.tps"));
        if (c.diary) {
            ASSERT_TRUE(app.WriteFile("DATA\\Diary.wld", "d"));
        }
        ASSERT_TRUE(app.WriteFile("DATA\\jobs.tps", "j"));
        ASSERT_TRUE(PutIni(settings::kSection, "Keep", c.keep, GLO.INIFILE));
        // Emptied before each case, so a value found afterwards was written by this run and not by
        // an earlier case.
        ASSERT_TRUE(PutIni(settings::kSection, "Time", "", GLO.INIFILE));
        ASSERT_TRUE(PutIni(settings::kSection, "VerifiedDate", "02/01/2026", GLO.INIFILE));
        ASSERT_TRUE(PutIni(settings::kSection, "VerifiedTime", "08:15", GLO.INIFILE));
        // Starting from INVALID_HANDLE_VALUE lets the code after the run close just those handles
        // that this case opened.
        HANDLE diary = INVALID_HANDLE_VALUE, locked = INVALID_HANDLE_VALUE;
        if (c.diaryShare)
            diary = CreateFileA(app.PathOf("DATA\\Diary.wld").c_str(), GENERIC_READ | GENERIC_WRITE,
                                c.diaryShare, nullptr, OPEN_EXISTING, 0, nullptr);
        if (c.locked) {
            ASSERT_TRUE(app.WriteFile(c.locked, "l"));
            locked = CreateFileA(app.PathOf(c.locked).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        }
        // Lives until the end of the loop body, so the lock is held during the run and free again
        // for the next case.
        std::unique_ptr<vkzip::files::Lock> other = c.lockHeld ? HoldStagingLock() : nullptr;
        zip.executeResult = c.executeResult;
        const std::string before = Path();

        const QuietOutcome out = RunBackupQuietly(false, StagingLockWait());

        if (diary != INVALID_HANDLE_VALUE) CloseHandle(diary);
        if (locked != INVALID_HANDLE_VALUE) CloseHandle(locked);
        EXPECT_EQ(out.result, c.result) << out.text;
        EXPECT_NE(out.text.find(c.words), std::string::npos) << out.text;
        // The streamed text is evaluated only when the check fails, and then there is at least one
        // message, so front() is not called on an empty list.
        EXPECT_TRUE(host.messages.empty())
            << host.messages.front().caption << ": " << host.messages.front().text;
        EXPECT_TRUE(host.sounds.empty());
        // The quiet run returns to the folder it was started in, while the run from the window
        // ends in the program folder.
        EXPECT_EQ(Path(), before) << "the current folder was not put back";
        // An archive was written in both cases. RUN_NOT_PRUNED only adds that the old sets could
        // not be dealt with.
        const bool wrote = c.result == RUN_OK || c.result == RUN_NOT_PRUNED;
        EXPECT_EQ(LOC.LASTRUNRESULT, wrote);
        EXPECT_EQ(out.members, wrote ? c.executeResult : 0);
        // "Date"/"Time" record each attempt that reached the write, as the window's run does.
        const bool reachedWrite = zip.Find("execute") != nullptr;
        // Works because of how the table is filled: cases that end before the write keep the
        // positive result 3, and only the two that fail in the write have a negative one. The held
        // lock gives false (not written, 3), the full disk true (-7). A new case that stops early
        // needs a positive executeResult as well.
        EXPECT_EQ(reachedWrite, wrote || c.executeResult < 0);
        EXPECT_EQ(ini.Get("Time") != "", reachedWrite);
        // "VerifiedDate"/"VerifiedTime" only when the archive was written and verified.
        EXPECT_EQ(ini.Get("VerifiedTime"), wrote ? ini.Get("Time") : "08:15");
        EXPECT_EQ(ini.Get("VerifiedDate"), wrote ? ini.Get("Date") : "02/01/2026");
        if (reachedWrite) {
            EXPECT_EQ(zip.Find("init"), nullptr) << "progress messages asked for without a window";
            EXPECT_EQ(out.archive, LOC.ARCHIVENAME);
        }
        if (c.lockHeld) {
            // The wait is reported in seconds, so at least the 200 milliseconds set above must
            // have passed.
            EXPECT_GE(out.waited, 0.2);
        }
    }
}

}  // namespace
}  // namespace vk
