// The start-up work of the main window on its own: folders, settings, the last-backup line.
#include "shell/startup.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/settings.h"
#include "app/startup_values.h"
#include "app/state.h"
#include "ini_guard.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "support/companion_folder.h"
#include "support/scripted_host.h"
#include "support/test_env.h"

namespace vk {
namespace {

using test::CompanionFolder;
using test::ProgramStopped;
using test::ScopedEnv;
using test::ScopedScriptedHost;

// TEMP and TMP set (a value) or absent (nullopt) for one case.
struct ScratchEnv {
    // A nullopt goes through ScopedEnv::Unset, so an absent variable stays distinct from one set
    // to blanks; the tests below need both.
    ScratchEnv(const std::optional<std::string>& temp, const std::optional<std::string>& tmp)
        : temp_(temp ? ScopedEnv("TEMP", *temp) : ScopedEnv::Unset("TEMP")),
          tmp_(tmp ? ScopedEnv("TMP", *tmp) : ScopedEnv::Unset("TMP")) {}
    ScopedEnv temp_;
    ScopedEnv tmp_;
};

// The cases run in the application folder of the base fixture, with a scripted host that records
// messages and sounds, so a start-up failure shows up as data the test can compare.
class StartupTest : public test::CompanionFolderTest {
  protected:
    // GLO is shared by the whole process, so it is reset here; otherwise STARTPATH or TEMPPATH
    // from an earlier case could decide a later one. The base goes first, and the settings file
    // gets its bare name, which IniFilePath resolves in the Windows folder.
    void SetUp() override {
        CompanionFolderTest::SetUp();
        GLO = GlobalValues{};
        GLO.INIFILE = "VAULTKIT.INI";
    }
    // The fallback outlives the fixture object, so it is taken back here, before the base ends its
    // own part.
    void TearDown() override {
        SetTempFallbackForTest({});
        CompanionFolderTest::TearDown();
    }
    ScopedScriptedHost host_;
    test::IniGuard ini_;
};

TEST_F(StartupTest, ScratchFolderFromTheEnvironment) {
    struct Case {
        const char* what;
        std::optional<std::string> temp, tmp;
        std::string expected;
    };
    // The cases cover three rules: one backslash joins the parts whether or not the value ends in
    // one, TEMP comes before TMP, and a value of blanks counts as absent. So "   " with "C:\U\"
    // passes over TEMP and gives "C:\U\vaultkit\".
    const Case cases[] = {
        {"TEMP without backslash", "C:\\T", std::nullopt, "C:\\T\\vaultkit\\"},
        {"TEMP with backslash", "C:\\T\\", std::nullopt, "C:\\T\\vaultkit\\"},
        {"TEMP wins over TMP", "C:\\T", "C:\\U", "C:\\T\\vaultkit\\"},
        {"TMP when TEMP is absent", std::nullopt, "C:\\U", "C:\\U\\vaultkit\\"},
        {"TMP when TEMP is blank", "   ", "C:\\U\\", "C:\\U\\vaultkit\\"},
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each setting lasts for one case and is gone before the next is
        // made.
        ScratchEnv env(c.temp, c.tmp);
        EXPECT_EQ(TemporaryFolder(), c.expected) << c.what;
    }
    // A variable that can be used must not lead to the message of the failing path.
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(StartupTest, ScratchFolderIsMadeAndGivenInItsLongForm) {
    const std::string parent = App().PathOf("A rather long folder name");
    ASSERT_TRUE(MakeFolder(parent));
    // On a volume without 8.3 names the short form may equal the long one; the case then still
    // passes but does not exercise the lengthening. The failure text names the form that was
    // given.
    const std::string shortForm = ShortPath(parent);
    ScratchEnv env(shortForm, std::nullopt);

    const std::string folder = TemporaryFolder();

    EXPECT_EQ(folder, AddBackslash(LongPath(parent)) + "vaultkit\\") << "given " << shortForm;
    EXPECT_TRUE(IsFolder(App().PathOf("A rather long folder name\\vaultkit")));
}

// A temporary folder whose long form fills the 255 characters: it keeps its closing backslash, so the
// staging folder lies inside it (in its short form, which names the same folder).
TEST_F(StartupTest, ScratchFolderOfTheLongestLengthKeepsItsBackslash) {
    std::string parent = App().PathOf("T");
    ASSERT_TRUE(MakeFolder(parent));
    // "\vaultkit" has 9 characters, so the parent must have 246. The folder made is then 255 long,
    // and its closing backslash would be the 256th character.
    const std::size_t want = 255 - std::string("\\vaultkit").size();  // the folder made is parent\vaultkit
    while (parent.size() < want) {
        // The letters that still fit after the backslash of this level. The loop condition keeps
        // the size below the target, so the subtraction cannot wrap.
        const std::size_t room = want - parent.size() - 1;
        std::size_t n = std::min<std::size_t>(room, 60);
        // A remainder of 1 would leave the next level a backslash and no name. With room 61 the
        // level takes 59 letters instead of 60, which leaves 2: a backslash and one letter.
        if (room > n && room - n < 2) n = room - 2;
        parent += '\\';  // appended in two steps: GCC 12 warns falsely (-Wrestrict) on "\\" + string
        parent.append(n, 'l');
        ASSERT_TRUE(MakeFolder(parent)) << parent;
    }
    // Also catches an application folder that is already too long, where the loop adds nothing and
    // the length under test is never reached.
    ASSERT_EQ(parent.size() + std::string("\\vaultkit").size(), 255u);
    ScratchEnv env(parent, std::nullopt);
    const std::string folder = TemporaryFolder();
    // Stops the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\') << folder;
    EXPECT_LE(folder.size(), 255u);
    // The result may be a short form, so it is lengthened before comparing. The full form with its
    // backslash has 256 characters, so both endings are accepted for it; the backslash itself was
    // checked on the result above.
    EXPECT_TRUE(EqualsNoCase(LongPath(folder), AddBackslash(parent) + "vaultkit\\") ||
                EqualsNoCase(LongPath(folder), AddBackslash(parent) + "vaultkit"))
        << folder;
}

TEST_F(StartupTest, ScratchFolderFallsBackWhenNeitherVariableIsSet) {
    // The test does not make this folder itself; TemporaryFolder is left to provide both it and
    // "vaultkit" below it.
    const std::string fallbackParent = App().PathOf("temp");
    SetTempFallbackForTest(fallbackParent);
    // Absent and blank must lead to the same fallback. The second pass also shows that a
    // "vaultkit" folder left by the first one is accepted.
    for (const std::optional<std::string>& blank :
         {std::optional<std::string>{}, std::optional<std::string>{" "}}) {
        ScratchEnv env(blank, blank);
        EXPECT_EQ(TemporaryFolder(), AddBackslash(LongPath(fallbackParent + "\\vaultkit")));
        EXPECT_TRUE(IsFolder(fallbackParent + "\\vaultkit"));
    }
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(StartupTest, NoScratchFolderAtAllStopsTheProgram) {
    // The fallback's parent lies below a file, so neither level can be made.
    ASSERT_TRUE(App().WriteFile("blocker", "x"));
    const std::string fallbackParent = App().PathOf("blocker\\temp");
    SetTempFallbackForTest(fallbackParent);
    ScratchEnv env(std::nullopt, std::nullopt);

    // The scripted host turns the end of the program into an exception, so the test goes on and
    // can look at what was shown before it.
    EXPECT_THROW(TemporaryFolder(), ProgramStopped);

    ASSERT_EQ(host_.messages.size(), 1u);
    const test::ShownMessage& m = host_.messages[0];
    EXPECT_EQ(m.caption, "Error creating temporary folder");
    EXPECT_EQ(
        m.text,
        "No temporary folder was specified, and the Windows environment variables TEMP and TMP do not seem "
        "to exist,|so the program tried to create a temporary folder at " +
            fallbackParent + "\\vaultkit, but failed.");
    EXPECT_EQ(m.icon, Icon::Stop);
    EXPECT_EQ(m.buttons, BUTTON_OK);
    // Asserted, not merely expected, because the next line reads the first element.
    ASSERT_FALSE(host_.sounds.empty());
    EXPECT_EQ(host_.sounds[0], Sound::Stop);
}

// The data folder hangs on the current folder and the program folder on the running executable,
// here the test program itself.
TEST_F(StartupTest, DataFolderFollowsTheCurrentFolderAndProgramFolderTheExecutable) {
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string exeFolder = LongPath(exe);
    // The + 1 keeps the closing backslash, which ProgramFolder also returns.
    exeFolder = exeFolder.substr(0, exeFolder.rfind('\\') + 1);
    // If both were the same folder, a mix-up of the two sources would go unnoticed.
    ASSERT_NE(AddBackslash(LongPath(App().Root())), exeFolder) << "the test needs two different folders";

    EXPECT_EQ(DataFolder(), AddBackslash(LongPath(App().Root())) + "DATA\\");
    EXPECT_EQ(ProgramFolder(), exeFolder);
}

TEST_F(StartupTest, BackupFolderDefaultsUnderTheCurrentFolderAndIsMade) {
    const std::string folder = BackupFolder();
    // Unlike the data folder, the backup folder comes without a closing backslash.
    EXPECT_EQ(folder, AddBackslash(LongPath(App().Root())) + "Backups");
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(ini_.Exists()) << "start-up writes nothing to the settings file";
}

TEST_F(StartupTest, BackupFolderFromTheSettingsFile) {
    const std::string configured = App().PathOf("Elsewhere");
    ASSERT_TRUE(PutIni(settings::kSection, "Folder", configured, "VAULTKIT.INI"));
    EXPECT_EQ(BackupFolder(), configured);
    EXPECT_TRUE(IsFolder(configured));
    // A configured folder replaces the default, which must not be made as a side effect.
    EXPECT_FALSE(IsFolder(App().PathOf("Backups")));
}

TEST_F(StartupTest, BlankFolderInTheSettingsFileMeansTheDefault) {
    ASSERT_TRUE(PutIni(settings::kSection, "Folder", "   ", "VAULTKIT.INI"));
    EXPECT_EQ(BackupFolder(), AddBackslash(LongPath(App().Root())) + "Backups");
}

// A relative "Folder" (and any relative path of the start-up values) is taken in the folder the
// program was started in, once, whatever the current folder is later; the window shows it whole.
TEST_F(StartupTest, RelativeFoldersAreTakenInTheStartFolder) {
    const std::string root = AddBackslash(LongPath(App().Root()));
    // The drive and its colon, such as "C:". A path that starts with a backslash takes just this
    // part from the start folder, so "\vk-rooted-bk" becomes "C:\vk-rooted-bk".
    const std::string drive = root.substr(0, 2);
    struct Case {
        const char* folder;
        std::string expected;
    } cases[] = {
        {"relbk", root + "relbk"},
        {".\\rel bk\\", root + "rel bk\\"},
        {"sub\\..\\up", root + "up"},
        {"\\vk-rooted-bk", drive + "\\vk-rooted-bk"},
        {"C:\\vk-whole\\bk", "C:\\vk-whole\\bk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(PutIni(settings::kSection, "Folder", c.folder, "VAULTKIT.INI"));
        // Takes the current folder as the start folder, so each pass has to begin in the
        // application folder.
        MakeStartupValues();
        EXPECT_EQ(GLO.STARTPATH, root);
        EXPECT_EQ(LOC.DESTINATIONFOLDER, c.expected);
        // Later, in another current folder, a path is still taken in the start folder.
        ASSERT_TRUE(SetPath(GLO.TEMPPATH.empty() ? GetEnv("TEMP") : GLO.TEMPPATH));
        EXPECT_EQ(InStartFolder(c.folder), c.expected);
        EXPECT_EQ(InStartFolder("vk.log"), root + "vk.log");
        // Back to the application folder, or the next pass would record the temporary folder as
        // STARTPATH.
        ASSERT_TRUE(SetPath(App().Root()));
    }
    RemoveDirectoryA((drive + "\\vk-rooted-bk").c_str());  // made at the drive's root
}

TEST_F(StartupTest, LastBackupLineComesFromTimeAndDate) {
    struct Case {
        const char* date;  // nullptr: key absent
        const char* time;
        std::string expected;
        const char* verifiedDate = nullptr;  // the last verified backup, absent unless given
        const char* verifiedTime = nullptr;
    };
    // The time decides whether there is a line at all, and closing blanks are dropped. The 22
    // characters of the long date are cut to 20, which loses the "xx". Where a verified pair is
    // given it is shown: 20/10/2022 @ 18:30 wins over the later 25/10/2022 @ 09:05.
    const Case cases[] = {
        {"25/10/2022", "09:05", "Last Backup: 25/10/2022 @ 09:05"},
        {"25/10/2022", "", ""},  // a date without a time shows nothing
        {"25/10/2022", nullptr, ""},
        {nullptr, "09:05", "Last Backup:  @ 09:05"},  // only the time decides
        {nullptr, nullptr, ""},
        {"25/10/2022 ", "09:05  ", "Last Backup: 25/10/2022 @ 09:05"},
        // "Date" is read up to 20 characters.
        {"01234567890123456789xx", "09:05", "Last Backup: 01234567890123456789 @ 09:05"},
        // After a failed attempt the last verified backup is shown.
        {"25/10/2022", "09:05", "Last Backup: 20/10/2022 @ 18:30", "20/10/2022", "18:30"},
        {"25/10/2022", "09:05", "Last Backup: 25/10/2022 @ 09:05", "25/10/2022", "09:05"},
    };
    for (const Case& c : cases) {
        // A null value deletes the key, while "" leaves it there with an empty value. Writing all
        // four keys in each pass therefore clears what the case before left behind.
        WritePrivateProfileStringA(settings::kSection, "Date", c.date, "VAULTKIT.INI");
        WritePrivateProfileStringA(settings::kSection, "Time", c.time, "VAULTKIT.INI");
        WritePrivateProfileStringA(settings::kSection, "VerifiedDate", c.verifiedDate, "VAULTKIT.INI");
        WritePrivateProfileStringA(settings::kSection, "VerifiedTime", c.verifiedTime, "VAULTKIT.INI");
        EXPECT_EQ(LastBackupText(), c.expected)
            << "Date " << (c.date ? c.date : "(absent)") << ", Time " << (c.time ? c.time : "(absent)");
    }
}

}  // namespace
}  // namespace vk

namespace vk {
namespace {

// Stands in for the question to Windows, so the result does not depend on the drives of the test
// machine.
bool DriveZIsRemote(char drive) {
    return drive == 'Z' || drive == 'z';
}

// What Windows does to the folders, from given facts: Wine has no file virtualisation and no mapped
// drives that a task could miss.
TEST(WindowsFindings, VirtualisedFoldersMappedDrivesAndAUtf8MarkAreEachSaid) {
    // A root matches without regard to case and up to a whole folder name: "c:\program files
    // (x86)\..." is found and reported in the spelling of this list, while "C:\Program Files
    // Extra" is not below "C:\Program Files".
    const std::vector<std::string> roots = {"C:\\Program Files (x86)", "C:\\Program Files", "C:\\Windows"};
    const std::vector<std::string> none;
    struct Case {
        const char* what;
        const char* data;
        const char* backup;
        bool virtualised;
        // A mapped drive is reported for a task but not for the window: the same Z:\Backups gives
        // one finding with true and none with false. A UNC folder gives none even for a task.
        bool forTask;
        bool utf8Mark;
        std::vector<std::string> words;  // one piece of each finding, in order
    } cases[] = {
        {"nothing", "C:\\Wayledger\\DATA\\", "C:\\Wayledger\\Backups", true, true, false, {}},
        {"not virtualised",
         "C:\\Program Files (x86)\\Wayledger\\DATA\\",
         "C:\\Program Files (x86)\\W\\B",
         false,
         true,
         false,
         {}},
        {"data and backups under Program Files",
         "c:\\program files (x86)\\Wayledger\\DATA\\",
         "C:\\Program Files (x86)\\Wayledger\\Backups",
         true,
         false,
         false,
         {"Move the Wayledger folder out of C:\\Program Files (x86)", "Choose a backup folder elsewhere"}},
        {"a name that only begins like a root",
         "C:\\Program Files Extra\\DATA\\",
         "C:\\WindowsBackups",
         true,
         false,
         false,
         {}},
        {"backups in the Windows folder",
         "D:\\W\\DATA\\",
         "C:\\Windows\\Backups",
         true,
         false,
         false,
         {"Windows keeps the backups written to C:\\Windows\\Backups"}},
        {"mapped drive, a task",
         "C:\\W\\DATA\\",
         "Z:\\Backups",
         false,
         true,
         false,
         {"mapped drive Z:, which a task"}},
        {"mapped drive, the window", "C:\\W\\DATA\\", "Z:\\Backups", false, false, false, {}},
        {"UNC backup folder", "C:\\W\\DATA\\", "\\\\server\\share\\Backups", false, true, false, {}},
        {"UTF-8 mark",
         "C:\\W\\DATA\\",
         "C:\\W\\Backups",
         false,
         false,
         true,
         {"The settings file C:\\Windows\\VAULTKIT.INI begins with a UTF-8 byte-order mark"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found =
            WindowsFindingsOf(c.data, c.backup, c.virtualised ? roots : none, DriveZIsRemote, c.utf8Mark,
                              "C:\\Windows\\VAULTKIT.INI", c.forTask);
        // Equal counts keep c.words[i] in range below, and make a surplus finding fail as well as
        // a lacking one.
        ASSERT_EQ(found.size(), c.words.size()) << c.what << ": " << (found.empty() ? "" : found[0]);
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NE(found[i].find(c.words[i]), std::string::npos) << c.what << ": " << found[i];
    }
}

// The settings file the program makes is UTF-16LE with its mark, and values outside the ANSI code
// page come back whole; a file that begins with a UTF-8 mark is told apart.
TEST(SettingsFile, ANewOneIsUtf16AndAUtf8MarkIsSeen) {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // The process id keeps test programs running at the same time apart. A full path keeps the
    // profile functions out of the Windows folder.
    const std::string path =
        std::string(temp) + "vk-settings-" + std::to_string(GetCurrentProcessId()) + ".ini";
    // A file left by an earlier process with the same id would spoil the check for Missing.
    DeleteFileA(path.c_str());
    EXPECT_EQ(IniFileEncoding(path), IniEncoding::Missing);
    // The value is given as UTF-8 bytes in sequences of two, three and four; a four-byte one needs
    // a surrogate pair in UTF-16, so the round trip covers that too.
    const std::string folder =
        "C:\\\xd0\x94\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b \xce\xb1\xce\xb2 \xe6\x97\xa5 \xf0\x9f\x93\x93";
    ASSERT_TRUE(PutIni(settings::kSection, "Folder", folder, path));
    EXPECT_EQ(IniFileEncoding(path), IniEncoding::Utf16);
    EXPECT_EQ(GetIni(settings::kSection, "Folder", "", path), folder);
    ASSERT_TRUE(PutIni(settings::kSection, "Time", "09:05", path));
    EXPECT_EQ(IniFileEncoding(path), IniEncoding::Utf16) << "an existing file keeps its encoding";
    EXPECT_EQ(GetIni(settings::kSection, "Folder", "", path), folder);
    // With all four arguments null Windows flushes its cached profile data, so that nothing held
    // from the old file mixes with the one written by hand below.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, nullptr);
    // CREATE_NEW below fails on an existing file, so the deletion has to succeed first.
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const char text[] = "\xEF\xBB\xBF[Copy Data Files]\r\nFolder=C:\\x\r\n";
    DWORD wrote = 0;
    // The - 1 leaves out the closing null of the array, which is not part of the file's text.
    WriteFile(h, text, sizeof text - 1, &wrote, nullptr);
    // The file was opened with share mode 0, so it must be closed before IniFileEncoding can open
    // it.
    CloseHandle(h);
    EXPECT_EQ(IniFileEncoding(path), IniEncoding::Utf8Mark);
    EXPECT_EQ(IniFilePath(path), path) << "a full path is the file itself";
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    // A bare name belongs to the Windows folder, as for the profile functions; case is ignored
    // because Windows paths do not depend on it.
    EXPECT_TRUE(EqualsNoCase(IniFilePath("VAULTKIT.INI"), AddBackslash(windows) + "VAULTKIT.INI"));
    DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace vk
